// The second boss's configuration: its looks, its option records, its animation settings and the lifetime of what
// it holds, on a Game without a window.
#include "../actortesting.h"

#include "game/bosses/oculmorthanimations.h"
#include "game/bosses/oculmorthstatics.h"
#include "game/bosses/oculmorthsynceyes.h"

#include "animations/animationsanimations.h"
#include "animations/animationsgeometry.h"
#include "animations/animationsinstance.h"
#include "p2d/body.h"
#include "pipeline/pipeline.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using game::bosses::EyeStateOptions;
using game::bosses::OculMorthAnimations;
using game::bosses::OculMorthStatics;
using game::bosses::OculMorthSyncEyes;

// Only the angle and the time are set; the frame lists stay empty. The time serves as a label: a
// lookup that returns a state with time 5 found the one added at angle 0.5.
EyeStateOptions stateAt(double angle, double time)
{
    EyeStateOptions state;
    state.angle = angle;
    state.time = time;
    return state;
}

// The flag passed to the lookup is both read and written by the caller's variable, so every row
// gives its value before the call as well as after it. A negative angle is looked up by its size:
// -0.7 finds the same state as 0.7, and only the flag tells the two apart.
TEST(OculMorthStatics, TheNearestEyeStateIsFoundByBisectionWithTiesAboveAndMirroredNegatives)
{
    OculMorthStatics statics;
    bool mirrored = false;
    EXPECT_EQ(statics.nonMiddleStateOptions(0.5, mirrored), nullptr) << "no states";
    // Added out of order: kept sorted, the angles in step.
    statics.addNonMiddleEyeStateOptions(stateAt(1.0, 10));
    // Added second but smaller, so it has to be placed before the 1.0 that is already there. The
    // bisection relies on that order.
    statics.addNonMiddleEyeStateOptions(stateAt(0.5, 5));
    ASSERT_EQ(statics.nonMiddleAngles(), (lyr::Vector<double>{0.5, 1.0}));

    struct Row
    {
        double angle;
        bool mirroredBefore;
        double expectedTime;
        bool expectedMirrored;
    };
    // The two states sit at 0.5 (time 5) and 1.0 (time 10). At 0.75 both are 0.25 away and the
    // upper one wins. The rows of 2.0 appear with both flag values because a clamped lookup does
    // not write the flag for a positive angle, while -2.0 sets it although it is clamped too.
    const Row rows[] = {
        {0.7, true, 5, false},   // 0.2 below against 0.3 above; the flag is set false between two states
        {0.75, false, 10, false}, // a tie goes above
        {2.0, false, 10, false},  // clamped to the last
        {2.0, true, 10, true},    // a clamp leaves the flag as it came in
        {0.1, true, 5, true},     // clamped to the first
        {-0.7, false, 5, true},   // mirrored
        {-2.0, false, 10, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.angle);
        // The flag has to be set anew for each row. Without this the value left by the row before
        // would decide the clamped rows.
        mirrored = row.mirroredBefore;
        const EyeStateOptions* found = statics.nonMiddleStateOptions(row.angle, mirrored);
        // Stops the test here on a null result, as the next check reads through the pointer.
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->time, row.expectedTime);
        EXPECT_EQ(mirrored, row.expectedMirrored);
    }

    // Two states of one angle: the one added last is found.
    OculMorthStatics equal;
    // Equal angles are both kept, in the order they were added. A lookup of exactly 0.5 then has
    // two candidates, with times 1 and 2, and has to settle on the second.
    equal.addNonMiddleEyeStateOptions(stateAt(0.5, 1));
    equal.addNonMiddleEyeStateOptions(stateAt(0.5, 2));
    mirrored = false;
    ASSERT_NE(equal.nonMiddleStateOptions(0.5, mirrored), nullptr);
    EXPECT_EQ(equal.nonMiddleStateOptions(0.5, mirrored)->time, 2);
}

// Asking for an index under which nothing was stored gives a record of defaults instead of a
// failure. The indexes 7 and 3 are never stored in this test, so they show the defaults both
// before and after other indexes are written.
TEST(OculMorthStatics, RecordsHoldTheirDefaultsUntilStoredAndAStoredOneIsReplacedUnderItsIndex)
{
    OculMorthStatics statics;
    const auto& barrage = statics.trackingSpreadBarrageOptions(7);
    EXPECT_EQ(barrage.waveCount, 0u);
    EXPECT_EQ(barrage.waveInterval, 0.0);
    EXPECT_EQ(barrage.damageThreshold, 0u);
    EXPECT_EQ(barrage.cycleDelay, 0.0);
    // Both fans of a barrage start from the same values, and these are not all zero: an unset fan
    // has a speed of 10 and a single bullet, but an empty bullet type.
    for (const auto* fan : {&barrage.bullets, &barrage.lastWaveBullets}) {
        EXPECT_EQ(fan->spreadAngle, 0.0);
        EXPECT_EQ(fan->bulletType, "");
        EXPECT_EQ(fan->speed, 10.0);
        EXPECT_EQ(fan->count, 1u);
    }
    EXPECT_TRUE(barrage.emittingEyes.empty());

    const auto& star = statics.starAttackOptions(3);
    EXPECT_EQ(star.growTime, 0.0);
    EXPECT_EQ(star.radius, 0.0);
    EXPECT_EQ(star.spinTime, 0.0);
    EXPECT_EQ(star.turnCount, 0u);
    EXPECT_EQ(star.bulletInterval, 0.0);
    EXPECT_EQ(star.velocity, lyr::Point2D(0, 0));
    EXPECT_EQ(star.bulletType, "");
    EXPECT_EQ(star.bulletSpeed, 0.0);

    game::bosses::TrackingSpreadBarrageAttackOptions stored;
    stored.waveCount = 4;
    stored.emittingEyes = {0, 4};
    statics.setTrackingSpreadBarrageOptions(2, stored);
    // The same local record is changed and stored again under index 2. Reading 6 there shows that
    // the second store replaced the first and that a record already stored does not block a new
    // one.
    stored.waveCount = 6;
    statics.setTrackingSpreadBarrageOptions(2, stored);
    EXPECT_EQ(statics.trackingSpreadBarrageOptions(2).waveCount, 6u);
    EXPECT_EQ(statics.trackingSpreadBarrageOptions(2).emittingEyes, (lyr::Vector<unsigned int>{0, 4}));
    EXPECT_EQ(statics.trackingSpreadBarrageOptions(7).waveCount, 0u) << "the default record is untouched";
    game::bosses::OculMorthStarAttackOptions storedStar;
    // Only the radius differs from the defaults, so index 1 reads 90 while index 3, never stored,
    // still reads 0.
    storedStar.radius = 90;
    statics.setStarAttackOptions(1, storedStar);
    EXPECT_EQ(statics.starAttackOptions(1).radius, 90.0);
    EXPECT_EQ(statics.starAttackOptions(3).radius, 0.0);

    // These records have no index: there is one of each, reached by pointer and present from
    // construction. A caller may write through the pointer without storing anything first.
    const auto* laser = statics.allEyesLaserAttackOptions();
    ASSERT_NE(laser, nullptr);
    EXPECT_EQ(laser->bulletSpeed, 10.0);
    EXPECT_EQ(laser->bulletCount, 1u);
    EXPECT_EQ(laser->beamPeriodCount, 0u);
    EXPECT_EQ(laser->bulletType, "");
    ASSERT_NE(statics.trapBarrageOptions(), nullptr);
    EXPECT_EQ(statics.trapBarrageOptions()->movementTime, 0.0);
    ASSERT_NE(statics.angularBarrageOptions(), nullptr);
    EXPECT_EQ(statics.angularBarrageOptions()->secondBulletAngles, std::make_pair(0.0, 0.0));
    ASSERT_NE(statics.singleEyeLaserOptions(), nullptr);
    EXPECT_EQ(statics.singleEyeLaserOptions()->duration, 0.0);
    ASSERT_NE(statics.animations(), nullptr);
    EXPECT_EQ(statics.animations()->eyeBarrageProperties()->startColor, lyr::AColor(0, 0, 0, 0));
    EXPECT_EQ(statics.executionDelay(), 0.0);
    EXPECT_EQ(statics.middleSpritePosition(), lyr::Point2D(0, 0));
}

// Adds resource trees to the actor fixture. The tests put textures and sprite options in the
// default tree or in a subtree of it, then hand their names to the code under test and compare the
// pointers it found with the ones returned here.
class OculMorthStaticsTest : public gametesting::ActorTest
{
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        // A tree that the renderer already has is reused, and one is made only when there is none,
        // so the fixture works with either kind of base setup.
        tree = renderer->tree("");
        if (tree == nullptr) {
            tree = new lyr::resource::Tree(renderer);
            renderer->addTree("", tree);
        }
        addTexture(tree, "textures/oculmorth_test");
    }
    void TearDown() override
    {
        // The subtree exists only in tests that asked for it. It is taken out before the base
        // class tears down, while the tree it hangs from can still be reached.
        if (subtree != nullptr) {
            tree->removeSubtree(subtree);
        }
        ActorTest::TearDown();
    }
    static void addTexture(lyr::resource::Tree* in, const char* name)
    {
        auto* texture = new lyr::Texture();
        texture->m_width = 64;
        texture->m_height = 64;
        // A failed ASSERT leaves only this helper, not the test that called it. The test goes on
        // and fails later at the lookup that needed the texture.
        ASSERT_TRUE(in->root()->addResource(name, texture, true));
    }
    // The texture is given by name and is not looked up here, so options can be made whose texture
    // does not exist. The result of adding is checked with EXPECT because an ASSERT cannot be used
    // in a function that returns a value.
    static lyr::Sprite2D::Options* addOptions(lyr::resource::Tree* in, const std::string& name,
                                              const char* texture = "textures/oculmorth_test")
    {
        auto* options = new lyr::Sprite2D::Options();
        options->Texture = texture;
        options->TextureRectangle = lyr::Rect2D(0, 0, 8, 8);
        options->Rectangle = lyr::Rect2D(0, 0, 8, 8);
        EXPECT_TRUE(in->root()->addResource(name, options, true));
        return options;
    }
    /// A subtree of the default tree holding its own texture and options.
    lyr::Sprite2D::Options* addSubtreeOptions(const std::string& name)
    {
        // The first call makes the subtree together with its texture; later calls in the same test
        // add to that one, so the texture is added once.
        if (subtree == nullptr) {
            subtree = new lyr::resource::Tree(renderer);
            tree->addSubtree(subtree);
            addTexture(subtree, "textures/oculmorth_sub");
        }
        return addOptions(subtree, name, "textures/oculmorth_sub");
    }
    // The animation is only a carrier for its time, which is what the tests compare. The returned
    // Ref accounts for one reference, which matters where reference counts are checked.
    static lyr::Ref<lyr::animations::Animation> rotation(double time)
    {
        auto* rotate = new lyr::animations::Rotate();
        rotate->setMinAngle(0);
        rotate->setMaxAngle(1);
        rotate->setTime(time);
        return lyr::Ref<lyr::animations::Animation>(rotate);
    }
    lyr::Ref<lyr::Sprite2D> sprite()
    {
        lyr::Ref<lyr::Sprite2D> made(new lyr::Sprite2D());
        // The fixture keeps a reference of its own to each sprite. Callers may therefore drop the
        // returned Ref at once and go on using the raw pointer until the test ends.
        sprites.push_back(made);
        return made;
    }

    lyr::resource::Tree* tree = nullptr;
    lyr::resource::Tree* subtree = nullptr;
    std::vector<lyr::Ref<lyr::Sprite2D>> sprites;
};

// A name yields a frame only when it leads to sprite options whose texture can be found as well.
// The names used here break that in three ways: a resource of another kind, options with an
// unknown texture, and a name with nothing behind it.
TEST_F(OculMorthStaticsTest, FramesResolveFromTheDefaultTreeOrItsSubtreesAndUnresolvedNamesAreSkipped)
{
    lyr::Sprite2D::Options* first = addOptions(tree, "eye/a");
    // This resource exists under its name but is a texture, so a lookup for sprite options has to
    // turn it down by type.
    auto* notOptions = new lyr::Texture();
    ASSERT_TRUE(tree->root()->addResource("eye/b", notOptions, true));
    lyr::Sprite2D::Options* third = addOptions(tree, "eye/c");
    lyr::Sprite2D::Options* deep = addSubtreeOptions("eye/deep");
    addOptions(tree, "eye/no_texture", "textures/missing");

    lyr::Vector<TextureOptions> frames;
    // One frame is put in beforehand, so the size of 2 after the call shows that the list was
    // emptied first. Without the clearing it would be 3.
    frames.push_back(TextureOptions{});
    OculMorthStatics::fillTextureOptions(frames, game.get(), {"eye/a", "eye/b", "eye/c"});
    ASSERT_EQ(frames.size(), 2u) << "cleared first, the texture resource skipped";
    EXPECT_EQ(frames[0].options, first);
    EXPECT_EQ(frames[1].options, third);
    EXPECT_EQ(frames[0].texture, tree->get<lyr::Texture>("textures/oculmorth_test"));

    // The same list is filled again. Its two frames go, and of the three names only the one in the
    // subtree gives a frame, so one is left.
    OculMorthStatics::fillTextureOptions(frames, game.get(), {"eye/deep", "eye/no_texture", "eye/missing"});
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].options, deep);
    EXPECT_EQ(frames[0].texture, subtree->get<lyr::Texture>("textures/oculmorth_sub"));

    OculMorthStatics::fillTextureOptions(frames, nullptr, {"eye/a"});
    EXPECT_TRUE(frames.empty()) << "without a game, nothing";

    EyeStateOptions state;
    // After the angle and the time come four name lists, in this order: eye appearing, underlay
    // appearing, eye disappearing, underlay disappearing. The empty third list leaves its frames
    // empty without touching the fourth.
    OculMorthStatics::fillEyeStateOptions(state, game.get(), 0.4, 300, {"eye/a"}, {"eye/c", "eye/a"}, {},
                                          {"eye/deep"});
    EXPECT_EQ(state.angle, 0.4);
    EXPECT_EQ(state.time, 300);
    ASSERT_EQ(state.eyeAppearTextures.size(), 1u);
    EXPECT_EQ(state.eyeAppearTextures[0].options, first);
    ASSERT_EQ(state.underlayAppearTextures.size(), 2u);
    // The frames keep the order of the names: eye/c was given first, so it is frame 0 even though
    // eye/a was added to the tree earlier.
    EXPECT_EQ(state.underlayAppearTextures[0].options, third);
    EXPECT_TRUE(state.eyeDisappearTextures.empty());
    ASSERT_EQ(state.underlayDisappearTextures.size(), 1u);
    EXPECT_EQ(state.underlayDisappearTextures[0].options, deep);

    // The one-name form looks the texture up in the same tree; the list form appends and is all or nothing.
    TextureOptions one;
    EXPECT_TRUE(OculMorthAnimations::tryGetTextureOptions(one, "eye/deep", tree));
    // The options for this name exist, but their texture does not. The call fails and must not
    // have written the options before it noticed.
    EXPECT_FALSE(OculMorthAnimations::tryGetTextureOptions(one, "eye/no_texture", tree));
    EXPECT_EQ(one.options, deep) << "a failure leaves the frame";
    lyr::Vector<TextureOptions> appended{TextureOptions{}};
    EXPECT_FALSE(OculMorthAnimations::tryGetTextureOptions(appended, {"eye/a", "eye/missing", "eye/c"}, tree));
    // The list began with one frame and holds three after the failed call. A false result
    // therefore does not mean an unchanged list; a caller that needs the old frames has to keep
    // them itself.
    EXPECT_EQ(appended.size(), 3u);
    // With no names there is none that could fail, so the call counts as a success.
    EXPECT_TRUE(OculMorthAnimations::tryGetTextureOptions(appended, {}, tree));
}

// The main sprite and its underlay move together, so a pair of animations is cut to one common
// time. The four pairs differ only in their setter, their getters and whether they loop, which is
// why one loop with member pointers covers them all.
TEST_F(OculMorthStaticsTest, BodyPairsTakeTheShorterTimeAndFreshInstancesBoundToTheirSprites)
{
    OculMorthAnimations animations;
    using Setter = void (OculMorthAnimations::*)(lyr::animations::Animation*, lyr::animations::Animation*,
                                                 lyr::Sprite2D*, lyr::Sprite2D*);
    using Getter = lyr::animations::Instance* (OculMorthAnimations::*)() const;
    struct Row
    {
        const char* name;
        Setter set;
        Getter main;
        Getter underlay;
        bool looped;
    };
    const Row rows[] = {
        {"appear", &OculMorthAnimations::setAppearAnimations, &OculMorthAnimations::appearMainInstance,
         &OculMorthAnimations::appearUnderlayInstance, false},
        {"idle", &OculMorthAnimations::setIdleAnimations, &OculMorthAnimations::mainIdleInstance,
         &OculMorthAnimations::underlayIdleInstance, true},
        {"disappear", &OculMorthAnimations::setDisappearAnimations, &OculMorthAnimations::disappearMainInstance,
         &OculMorthAnimations::disappearUnderlayInstance, false},
        {"ball", &OculMorthAnimations::setBallAnimations, &OculMorthAnimations::mainBallInstance,
         &OculMorthAnimations::underlayBallInstance, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto main = rotation(400);
        auto underlay = rotation(250);
        // Both animations start with the opposite of the expected setting. The check after the
        // call can then pass only if the setter wrote the value itself.
        main->setLooped(!row.looped);
        underlay->setLooped(!row.looped);
        lyr::Ref<lyr::Sprite2D> mainSprite = sprite();
        lyr::Ref<lyr::Sprite2D> underlaySprite = sprite();

        // A null piece changes nothing.
        (animations.*row.set)(main.get(), nullptr, mainSprite.get(), underlaySprite.get());
        (animations.*row.set)(main.get(), underlay.get(), mainSprite.get(), nullptr);
        // Still null at this point for every pair. Since one object serves all the rows, this also
        // shows that setting an earlier pair did not create the main instance of a later one.
        EXPECT_EQ((animations.*row.main)(), nullptr);
        // The time is untouched, so all four pieces are checked before either animation is
        // changed. Shortening first would have left 250 here for the call without an underlay
        // sprite.
        EXPECT_EQ(main->time(), 400);

        (animations.*row.set)(main.get(), underlay.get(), mainSprite.get(), underlaySprite.get());
        // The shorter of 400 and 250 is written to both animations themselves, not to copies.
        // Whoever else holds the 400 animation sees 250 from now on.
        EXPECT_EQ(main->time(), 250);
        EXPECT_EQ(underlay->time(), 250);
        EXPECT_EQ(main->looped(), row.looped);
        EXPECT_EQ(underlay->looped(), row.looped);
        // This reference outlives the second call below. It allows the old instance to be compared
        // and its count to be read after the setter has let go of it.
        lyr::Ref<lyr::animations::Instance> first((animations.*row.main)());
        ASSERT_TRUE(first);
        EXPECT_EQ(first->animation(), main.get());
        EXPECT_EQ(first->object(), static_cast<lyr::db::Object*>(mainSprite.get()));
        EXPECT_FALSE(first->restoresStateOnFinish());
        lyr::animations::Instance* under = (animations.*row.underlay)();
        ASSERT_NE(under, nullptr);
        EXPECT_EQ(under->animation(), underlay.get());
        EXPECT_EQ(under->object(), static_cast<lyr::db::Object*>(underlaySprite.get()));
        EXPECT_FALSE(under->restoresStateOnFinish());

        // Set again: new instances; the old one lives on while someone holds it.
        (animations.*row.set)(main.get(), underlay.get(), mainSprite.get(), underlaySprite.get());
        EXPECT_NE((animations.*row.main)(), first.get());
        // Only the test's own reference is left, so the setter released the instance it replaced.
        EXPECT_EQ(first->refsCount(), 1);
    }
    // The loop's references to these animations are gone by now, so what is read here is kept
    // alive by the settings object itself.
    EXPECT_EQ(animations.appearMainAnimation()->looped(), false);
    EXPECT_EQ(animations.idleUnderlayAnimation()->looped(), true);
}

// The number of charge instances follows the number of circles given: 5, then 3, then 6. Each step
// checks which instances stay, which are released and which are new, for both kinds of charge on
// the same object.
TEST_F(OculMorthStaticsTest, ChargeInstancesFollowTheCircleListAndRunTheNewAnimation)
{
    OculMorthAnimations animations;
    using Setter = void (OculMorthAnimations::*)(lyr::animations::Animation*, const lyr::Vector<lyr::Sprite2D*>&);
    using Getter = const lyr::Vector<lyr::animations::Instance*>& (OculMorthAnimations::*)() const;
    const std::pair<Setter, Getter> kinds[] = {
        {&OculMorthAnimations::setMagicCircleChargeAnimation, &OculMorthAnimations::magicCircleChargeInstances},
        {&OculMorthAnimations::setMagicCircleChargeEyeBarrageAnimation,
         &OculMorthAnimations::magicCircleChargeEyeBarrageInstances},
    };
    for (const auto& [set, get] : kinds) {
        lyr::Vector<lyr::Sprite2D*> circles;
        for (int i = 0; i < 6; ++i) {
            // The Ref returned by sprite() ends with this statement. The raw pointer stays good
            // because the fixture holds the sprite as well.
            circles.push_back(sprite().get());
        }
        const auto firstCircles = [&](size_t n) { return lyr::Vector<lyr::Sprite2D*>(circles.begin(), circles.begin() + n); };
        (animations.*set)(nullptr, firstCircles(5));
        EXPECT_TRUE((animations.*get)().empty()) << "a null animation changes nothing";

        auto first = rotation(100);
        (animations.*set)(first.get(), firstCircles(5));
        ASSERT_EQ((animations.*get)().size(), 5u);
        // Holding every instance keeps the released ones in existence. Their counts can be read
        // later, and no new instance can be given the address of an old one, which the comparisons
        // further down depend on.
        std::vector<lyr::Ref<lyr::animations::Instance>> held;
        for (auto* instance : (animations.*get)()) {
            held.emplace_back(instance);
            EXPECT_FALSE(instance->restoresStateOnFinish());
        }

        auto second = rotation(200);
        (animations.*set)(second.get(), firstCircles(3));
        ASSERT_EQ((animations.*get)().size(), 3u);
        EXPECT_EQ(held[3]->refsCount(), 1) << "released";
        EXPECT_EQ(held[4]->refsCount(), 1) << "released";
        // Two references: the one in held and the one in the list, which kept this instance
        // because its circle position is still in use.
        EXPECT_EQ(held[0]->refsCount(), 2);

        // Growing from 3 to 6 keeps the first three instances and makes three more. Positions 3
        // and 4 had instances earlier, but those were given up when the list shrank and must not
        // come back.
        auto third = rotation(300);
        (animations.*set)(third.get(), circles);
        const auto& instances = (animations.*get)();
        ASSERT_EQ(instances.size(), 6u);
        for (size_t i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            if (i < 3) {
                EXPECT_EQ(instances[i], held[i].get()) << "kept";
            } else {
                EXPECT_NE(instances[i], held[3].get());
                EXPECT_NE(instances[i], held[4].get());
                EXPECT_FALSE(instances[i]->restoresStateOnFinish());
            }
            // Kept instances have to change over too: the first three ran the second animation
            // until now, and each has to end up with the third one and with the circle at its own
            // position.
            EXPECT_EQ(instances[i]->animation(), third.get());
            EXPECT_EQ(instances[i]->object(), static_cast<lyr::db::Object*>(circles[i]));
        }
        EXPECT_EQ(third->refsCount(), 8) << "the test, the slot and the six instances";
        // Only the local variable still holds the second animation, so neither its slot nor any of
        // the three instances that ran it kept a reference.
        EXPECT_EQ(second->refsCount(), 1) << "released when replaced";
    }
}

// Each setter resolves all its names first and stores only if that worked, so a failed call leaves
// the names and the numbers of the last successful one. The failing calls pass numbers that differ
// from the stored ones to make a partial store visible.
TEST_F(OculMorthStaticsTest, BeamStarAndRotationSettingsChangeOnlyWhenEveryNameResolves)
{
    lyr::Sprite2D::Options* top = addOptions(tree, "beam/top");
    lyr::Sprite2D::Options* body = addOptions(tree, "beam/body");
    lyr::Sprite2D::Options* deep = addSubtreeOptions("beam/deep");
    OculMorthAnimations animations;

    EXPECT_TRUE(animations.setBeamProperties(renderer, "beam/top", {"beam/body", "beam/deep"}, 1, 2, 3, 4, 5, 6, 7));
    EXPECT_EQ(animations.beamTopOptions().options, top);
    ASSERT_EQ(animations.beamMainOptionList().size(), 2u);
    EXPECT_EQ(animations.beamMainOptionList()[1].options, deep);
    // The getters are listed in the order of the setter's arguments, and the arguments were 1 to
    // 7. Two values stored in each other's place would show up as a wrong number.
    const double numbers[] = {animations.beamAnimationTime(),     animations.beamWindupTime(),
                              animations.beamDefaultWidth(),      animations.beamStartWidth(),
                              animations.beamCollisionWidth(),    animations.beamVerticalEyeRadius(),
                              animations.beamHorizontalEyeRadius()};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(numbers[i], i + 1);
    }

    struct Row
    {
        const char* name;
        std::function<bool()> set;
    };
    // In the first case the top name and the first body name do resolve and only the last one
    // fails. That is the case in which storing while resolving would already have replaced the
    // top.
    const Row failing[] = {
        {"beam body name", [&] { return animations.setBeamProperties(renderer, "beam/body", {"beam/top", "nope"}, 9, 9, 9, 9, 9, 9, 9); }},
        {"beam top name", [&] { return animations.setBeamProperties(renderer, "nope", {"beam/top"}, 9, 9, 9, 9, 9, 9, 9); }},
        {"beam without renderer", [&] { return animations.setBeamProperties(nullptr, "beam/top", {}, 9, 9, 9, 9, 9, 9, 9); }},
    };
    for (const Row& row : failing) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(row.set());
        EXPECT_EQ(animations.beamTopOptions().options, top);
        EXPECT_EQ(animations.beamMainOptionList().size(), 2u);
        EXPECT_EQ(animations.beamAnimationTime(), 1);
        EXPECT_EQ(animations.beamHorizontalEyeRadius(), 7);
    }

    EXPECT_TRUE(animations.setStarProperties(renderer, "beam/body", "beam/top", {"beam/deep"}, 120));
    EXPECT_EQ(animations.starEye().options, body);
    EXPECT_EQ(animations.defaultLightning().options, top);
    ASSERT_EQ(animations.lightningOptions().size(), 1u);
    EXPECT_EQ(animations.lightningTime(), 120);
    // Each set breaks one name: the star's eye, the default lightning, or the second entry of the
    // lightning list. The last shows that one good entry before the bad one is not stored either.
    for (const auto& names : {std::vector<std::string>{"nope", "beam/top", "beam/top"},
                              std::vector<std::string>{"beam/top", "nope", "beam/top"},
                              std::vector<std::string>{"beam/top", "beam/top", "nope"}}) {
        SCOPED_TRACE(names[0] + "," + names[1] + "," + names[2]);
        EXPECT_FALSE(animations.setStarProperties(renderer, names[0], names[1], {"beam/body", names[2]}, 5));
        EXPECT_EQ(animations.starEye().options, body);
        EXPECT_EQ(animations.defaultLightning().options, top);
        EXPECT_EQ(animations.lightningOptions().size(), 1u);
        EXPECT_EQ(animations.lightningTime(), 120);
    }

    EXPECT_TRUE(animations.setMagicCircleRotationProperties(renderer, {"beam/top", "beam/deep"}, 50, 600));
    EXPECT_EQ(animations.magicCircleRotationProperties().size(), 2u);
    EXPECT_FALSE(animations.setMagicCircleRotationProperties(renderer, {"beam/top", "nope"}, 1, 1));
    EXPECT_EQ(animations.magicCircleRotationProperties().size(), 2u);
    EXPECT_EQ(animations.magicCircleRotationSpeed(), 50);
    // An empty list is a valid setting and not a failure: the old frames are dropped and both
    // speeds are stored.
    EXPECT_TRUE(animations.setMagicCircleRotationProperties(renderer, {}, 70, 800));
    EXPECT_TRUE(animations.magicCircleRotationProperties().empty());
    EXPECT_EQ(animations.magicCircleRotationSpeed(), 70);
    EXPECT_EQ(animations.magicCirclePowerUpSpeed(), 800);

    // This setter takes no renderer and returns nothing. The two option names are kept as text and
    // not looked up here, so names without any resource are accepted.
    animations.setEyeBarrageProperties(0.5, 1.5, lyr::AColor(1, 2, 3, 4), lyr::AColor(5, 6, 7, 8), "a", "b");
    const auto* properties = animations.eyeBarrageProperties();
    EXPECT_EQ(properties->startAngle, 0.5);
    EXPECT_EQ(properties->endAngle, 1.5);
    EXPECT_EQ(properties->startColor, lyr::AColor(1, 2, 3, 4));
    EXPECT_EQ(properties->endColor, lyr::AColor(5, 6, 7, 8));
    EXPECT_EQ(properties->startOptions, "a");
    EXPECT_EQ(properties->endOptions, "b");
}

// The statics are destroyed while a scene and the animation process still hold some of the same
// objects. Each holder has its own reference, so the order in which they let go must not matter.
TEST_F(OculMorthStaticsTest, DestroyedWhileTheAnimationsProcessAndASceneHoldPiecesEachKeepsItsOwn)
{
    auto statics = std::make_unique<OculMorthStatics>();
    lyr::Ref<lyr::Scene> scene(new lyr::Scene());
    const auto piece = [&](lyr::Vector<lyr::Sprite2D*>& list) {
        auto* made = new lyr::Sprite2D();
        // This reference belongs to the list the sprite is put in. The lists hold plain pointers,
        // so whoever adds an entry has to take the reference for it.
        made->addRef();
        scene->addNode(made);
        list.push_back(made);
        return made;
    };
    lyr::Vector<lyr::Sprite2D*> loose;
    statics->setMainSprite(piece(loose));
    statics->setMainUnderlaySprite(piece(loose));
    // The setters have taken references of their own by now, so the two taken for the loose list
    // are given back. Doing this before the setters ran would leave only the scene's.
    loose.front()->delRef();
    loose.back()->delRef();
    for (int i = 0; i < 5; ++i) {
        piece(statics->mutableEyes());
        piece(statics->mutableEyeUnderlays());
        piece(statics->mutableMagicCircles());
        auto* body = new lyr::p2d::Body();
        body->addRef();
        statics->mutableEyeBodies().push_back(body);
        auto* instance = new lyr::animations::Instance();
        instance->addRef();
        // The Ref from rotation() ends with this statement; from then on the instance's own
        // reference keeps the animation.
        instance->setAnimation(rotation(1000).get());
        instance->setObject(statics->eyes()[i]);
        statics->mutableEyeInstances().push_back(instance);
    }
    lyr::Ref<lyr::p2d::Body> mainBody(new lyr::p2d::Body());
    statics->setMainBody(mainBody.get());
    auto* animations = statics->animations();
    for (auto set : {&OculMorthAnimations::setAppearAnimations, &OculMorthAnimations::setIdleAnimations,
                     &OculMorthAnimations::setDisappearAnimations, &OculMorthAnimations::setBallAnimations}) {
        (animations->*set)(rotation(400).get(), rotation(300).get(), statics->mainSprite(),
                           statics->mainUnderlaySprite());
    }
    animations->setMagicCircleChargeAnimation(rotation(200).get(), statics->magicCircles());
    animations->setMagicCircleChargeEyeBarrageAnimation(rotation(200).get(), statics->magicCircles());

    // The process runs some of them when the statics go.
    renderer->animations()->add(statics->eyeInstances()[0]);
    renderer->animations()->add(animations->mainIdleInstance());
    renderer->animations()->add(animations->magicCircleChargeInstances()[2]);
    frame();
    // Read before the reset, since the statics cannot be asked afterwards. The scene's references
    // keep both pointers usable.
    lyr::Sprite2D* eye = statics->eyes()[0];
    lyr::Sprite2D* main = statics->mainSprite();
    statics.reset();
    EXPECT_EQ(mainBody->refsCount(), 1);
    // The step of 100 is shorter than each of the three running animations (1000, 300 and 200), so
    // the process is still turning sprites in the following frames.
    clock.advance(100);
    frame();
    frame();
    // The scene still draws from both; the process still turns them.
    EXPECT_GT(eye->refsCount(), 0);
    EXPECT_GT(main->refsCount(), 0);
    renderer->animations()->clear();
    frame();
}

/// A step that runs a call each pass.
class CallStep : public lyr::pipeline::AbstractProcess
{
public:
    explicit CallStep(std::function<void()> call) : m_call(std::move(call)) {}
    void _process() override { m_call(); }

private:
    // The call captures the test's local variables by reference, so the step has to leave the
    // pipeline before they go out of scope.
    std::function<void()> m_call;
};

/// The eye sync that counts its passes and its deletion.
class CountingSync : public OculMorthSyncEyes
{
public:
    CountingSync(int* runs, int* deleted) : m_runs(runs), m_deleted(deleted) {}
    // The count lives in the test and not in the process, so it can be read after the process is
    // gone. A second deletion would show as 2.
    ~CountingSync() override { ++*m_deleted; }
    void _process() override { ++*m_runs; }

private:
    int* m_runs;
    int* m_deleted;
};

// The removal is asked for by another step of the same pass, while the pipeline is walking its
// processes. The sync has to stop at once, yet it may be deleted only one time, even when two
// removals are asked for in that pass.
TEST_F(OculMorthStaticsTest, TheEyeSyncRemovedDuringAPassRunsNoMoreAndIsDeletedOnce)
{
    lyr::pipeline::Pipeline* pipeline = renderer->pipeline();
    struct Row
    {
        const char* name;
        bool levelBuildRemovesByMark; // in the same pass, after the statics
    };
    for (const Row row : {Row{"alone", false}, Row{"with the level build's removal", true}}) {
        SCOPED_TRACE(row.name);
        int runs = 0;
        int deleted = 0;
        OculMorthStatics statics;
        bool remove = false;
        auto* caller = new CallStep([&] {
            if (remove) {
                statics.removeSyncEyesProcess(renderer);
                if (row.levelBuildRemovesByMark) {
                    pipeline->removeByMarkWith(OculMorthSyncEyes::markName());
                }
                remove = false;
            }
        });
        // Appended before the sync, so in each pass this step runs first. That makes the removal
        // happen just before the sync's turn.
        pipeline->append(caller);
        auto* sync = new CountingSync(&runs, &deleted);
        pipeline->append(sync);
        statics.setSyncEyesProcess(sync);
        frame();
        EXPECT_EQ(runs, 1);
        // The first pass ran with the flag down and counted one run. The step clears the flag
        // after use, so the removal is asked for in one pass only.
        remove = true;
        frame();
        EXPECT_EQ(runs, 1) << "disabled at once, before it is reached in the pass";
        EXPECT_EQ(statics.syncEyesProcess(), nullptr);
        // The deletion is checked only after one more frame, which leaves the pipeline time to
        // finish a removal that was asked for in mid-pass.
        frame();
        EXPECT_EQ(deleted, 1);
        EXPECT_FALSE(pipeline->contains(OculMorthSyncEyes::markName()));
        pipeline->removeFromPipeline(caller, true);
        frame();
    }
}

// Here the pipeline deletes the process first and the statics are left with a pointer to something
// that no longer exists. Removing it must clear that pointer without reading through it or
// deleting again.
TEST_F(OculMorthStaticsTest, AProcessALevelBuildHasDeletedIsOnlyForgotten)
{
    lyr::pipeline::Pipeline* pipeline = renderer->pipeline();
    int runs = 0;
    int deleted = 0;
    OculMorthStatics statics;
    auto* sync = new CountingSync(&runs, &deleted);
    pipeline->append(sync);
    statics.setSyncEyesProcess(sync);
    pipeline->removeByMarkWith(OculMorthSyncEyes::markName());
    frame();
    ASSERT_EQ(deleted, 1);
    statics.removeSyncEyesProcess(renderer);
    EXPECT_EQ(statics.syncEyesProcess(), nullptr);
    frame();
    EXPECT_EQ(deleted, 1);
    // Nothing stored: nothing happens, with or without a renderer.
    statics.removeSyncEyesProcess(nullptr);
    // Both processes count into the same variable. The first deletion made it 1, so 2 means that
    // this one went exactly once, and no frame is run in between.
    auto* other = new CountingSync(&runs, &deleted);
    pipeline->append(other);
    statics.setSyncEyesProcess(other);
    statics.removeSyncEyesProcess(renderer);
    EXPECT_EQ(deleted, 2) << "outside a pass, removed and deleted at once";
}

} // namespace
