// Bullet types, the graze settings, the per-bullet graze check and the pool of graze effects, on a Game without a
// window and a manual clock.
#include "../actortesting.h"

#include "game/bullets/bulletsettings.h"
#include "game/bullets/bullettypesettings.h"
#include "game/bullets/grazeanimationstack.h"
#include "game/bullets/grazestate.h"
#include "game/findindefaulttree.h"

#include "animations/animationsanimations.h"
#include "animations/animationscolor.h"
#include "animations/animationsinstance.h"
#include "core/refcountable.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "texture/texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using game::bullets::BulletSettings;
using game::bullets::BulletTypeSettings;
using game::bullets::GrazeAnimationStack;
using game::bullets::GrazeState;
using lyr::Point2D;

/// Sprite options of that rectangle size naming the texture, added under the name.
lyr::Sprite2D::Options* addOptions(lyr::resource::Folder* folder, const std::string& name, const std::string& texture,
                                   double width, double height)
{
    // The folder is given the object and the pointer is returned as well, so that tests can
    // compare identities with what a look-up finds.
    auto* options = new lyr::Sprite2D::Options();
    options->Texture = texture;
    options->Rectangle = lyr::Rect2D(0, 0, width, height);
    // It begins at (4, 8) and not at (0, 0), so a check on the texture coordinates can tell it
    // from the sprite's own rectangle.
    options->TextureRectangle = lyr::Rect2D(4, 8, width, height);
    folder->addResource(name, options, true);
    return options;
}

lyr::Texture* addTexture(lyr::resource::Folder* folder, const std::string& name)
{
    // An empty texture is enough, because these tests compare texture pointers and do not look at
    // pixels.
    auto* texture = new lyr::Texture();
    folder->addResource(name, texture, true);
    return texture;
}

// Fills the default tree with the cases a look-up must tell apart: a look with its texture, a look
// whose texture is missing, and a subtree whose look shares its name with a root resource of
// another class.
class BulletLooks : public gametesting::ActorTest
{
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        root = renderer->tree("")->root();
        sheet = addTexture(root, "sheet");
        tall = addOptions(root, "tall", "sheet", 16, 24);
        addOptions(root, "orphan", "no such texture", 8, 8);
        // A subtree's options under a name the root holds with another class.
        subtree = lyr::makeRef<lyr::resource::Tree>(renderer);
        // The same name is used for a texture here and for options in the subtree. A look-up that
        // stopped at the first match by name would find the wrong class.
        addTexture(root, "shadowed");
        subTexture = addTexture(subtree->root(), "subsheet");
        shadowed = addOptions(subtree->root(), "shadowed", "subsheet", 10, 6);
        ASSERT_TRUE(renderer->tree("")->addSubtree(subtree.get()));
    }

    lyr::resource::Folder* root = nullptr;
    lyr::Texture* sheet = nullptr;
    lyr::Texture* subTexture = nullptr;
    lyr::Sprite2D::Options* tall = nullptr;
    lyr::Sprite2D::Options* shadowed = nullptr;
    lyr::Ref<lyr::resource::Tree> subtree;
};

TEST_F(BulletLooks, DefaultTreeLookUpTakesTheRootThenTheSubtreesByClass)
{
    EXPECT_EQ(game::findInDefaultTree<lyr::Sprite2D::Options>(renderer, "tall"), tall);
    EXPECT_EQ(game::findInDefaultTree<lyr::Sprite2D::Options>(renderer, "shadowed"), shadowed)
        << "the root's texture of that name is of another class";
    EXPECT_EQ(game::findInDefaultTree<lyr::Texture>(renderer, "subsheet"), subTexture);
    // The name exists, but as sprite options. Asking for a texture must give null and not a
    // pointer to an object of the wrong class.
    EXPECT_EQ(game::findInDefaultTree<lyr::Texture>(renderer, "tall"), nullptr);
    EXPECT_EQ(game::findInDefaultTree<lyr::Texture>(renderer, ""), nullptr);
    // A missing renderer gives null, which is why a type can be built without one, as the last row
    // of the next test does.
    EXPECT_EQ(game::findInDefaultTree<lyr::Texture>(nullptr, "sheet"), nullptr);
}

TEST_F(BulletLooks, TypesTakeTheirLooksAndSizes)
{
    const lyr::AColor colour(1, 2, 3, 4);
    struct Row
    {
        const char* name;
        BulletTypeSettings type;
        bool three_part;
        lyr::Sprite2D::Options* top;
        lyr::Sprite2D::Options* main;
        lyr::Sprite2D::Options* bottom;
        double width;
        double length;
    };
    // A simple type takes its size from the look's rectangle, so it is 0 x 0 when the options or
    // their texture are missing. A three-part type keeps the width and length it is given, even if
    // some or all looks are absent.
    const Row rows[] = {
        {"simple 16 x 24", BulletTypeSettings(renderer, "tall", colour, false), false, nullptr, tall, nullptr, 16, 24},
        {"simple from a subtree", BulletTypeSettings(renderer, "shadowed", colour, true), false, nullptr, shadowed,
         nullptr, 10, 6},
        {"simple, options missing", BulletTypeSettings(renderer, "none", colour, true), false, nullptr, nullptr,
         nullptr, 0, 0},
        {"simple, texture missing", BulletTypeSettings(renderer, "orphan", colour, true), false, nullptr, nullptr,
         nullptr, 0, 0},
        {"three-part, middle missing",
         BulletTypeSettings(renderer, "tall", "none", "shadowed", colour, 12, 48, false), true, tall, nullptr, shadowed,
         12, 48},
        {"three-part, one look for every part",
         BulletTypeSettings(renderer, "tall", "tall", "tall", colour, 12, 48, true), true, tall, tall, tall, 12, 48},
        {"three-part, no renderer", BulletTypeSettings(nullptr, "tall", "tall", "tall", colour, 5, 6, true), true,
         nullptr, nullptr, nullptr, 5, 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const BulletTypeSettings& t = row.type;
        EXPECT_EQ(t.three_part, row.three_part);
        EXPECT_EQ(t.top_options, row.top);
        EXPECT_EQ(t.main_options, row.main);
        EXPECT_EQ(t.bottom_options, row.bottom);
        // Derives the expected texture from the expected options, so a look and its texture must
        // be present or absent together. The shadowed look uses the subtree's texture, the tall
        // one the root's.
        auto textureOf = [this](lyr::Sprite2D::Options* options) -> lyr::Texture* {
            return options == nullptr ? nullptr : options == shadowed ? subTexture : sheet;
        };
        EXPECT_EQ(t.top_texture, textureOf(row.top));
        EXPECT_EQ(t.main_texture, textureOf(row.main));
        EXPECT_EQ(t.bottom_texture, textureOf(row.bottom));
        EXPECT_EQ(t.width, row.width);
        EXPECT_EQ(t.length, row.length);
        EXPECT_EQ(t.colour, colour);
    }
    // These two checks pick rows by position, so a row added to the table belongs after the first
    // two.
    EXPECT_FALSE(rows[0].type.deflectable);
    EXPECT_TRUE(rows[1].type.deflectable);

    const BulletTypeSettings none;
    EXPECT_FALSE(none.three_part);
    EXPECT_EQ(none.main_texture, nullptr);
    EXPECT_EQ(none.colour, lyr::AColor(0, 0, 0, 0));
    EXPECT_TRUE(none.deflectable);
}

/// The graze tuning as the scripts give it, each read recorded in "reads".
class GrazeSettings : public BulletLooks
{
protected:
    void SetUp() override
    {
        BulletLooks::SetUp();
        // Wraps each key in a getter that notes its name, so a test can see which keys are read
        // and in what order. The keys are fixed when the wrapper is made, which is why tests that
        // change the full table wrap it again.
        script("var reads = [];"
               "function tuning(values) {"
               "  var o = {};"
               "  Object.keys(values).forEach(function(k) {"
               "    Object.defineProperty(o, k, {get: function() { reads.push(k); return values[k]; }});"
               "  });"
               "  return o;"
               "}"
               "var spark = new lyr.animations.Blinking(); spark.setTime(240);"
               "var full = {grazeDefaultSprite: 'tall', grazeAnimation: spark, grazeSound: 'sounds/graze',"
               "  grazeMaxRadius: 28, grazeMaxSounds: 2, grazeMaxCount: 5, grazeInterval: 300, grazeScoreBonus: 150};"
               "game = {GameplayProcess: tuning(full)};");
    }
    // The fallback differs from the empty string that an untouched list gives, so a failed
    // evaluation cannot pass for no reads at all.
    std::string reads() { return game->evalAndGet<lyr::String>("reads.join()").valueOr("?"); }
    lyr::animations::Animation* spark()
    {
        return game->evalAndGet<lyr::animations::Animation*>("spark").valueOr(nullptr);
    }
};

TEST_F(GrazeSettings, ReadEveryKeyInOrderOrStopAtAMissingLook)
{
    BulletSettings settings;
    settings.init(process);
    // One key appears twice because the score per graze is filled from a second read of it at the
    // end.
    EXPECT_EQ(reads(), "grazeDefaultSprite,grazeAnimation,grazeSound,grazeMaxRadius,grazeMaxSounds,grazeMaxCount,"
                       "grazeInterval,grazeScoreBonus,grazeMaxCount");
    EXPECT_EQ(settings.grazeOptions(), tall);
    EXPECT_EQ(settings.grazeTexture(), sheet);
    EXPECT_EQ(settings.grazeAnimation(), spark());
    EXPECT_EQ(settings.grazeSound(), "sounds/graze");
    EXPECT_EQ(settings.maxRadius(), 28.0);
    EXPECT_EQ(settings.maxGrazeSounds(), 2u);
    EXPECT_EQ(settings.maxCount(), 5u);
    EXPECT_EQ(settings.interval(), 300.0);
    EXPECT_EQ(settings.grazeSoundHoldTime(), 150.0);
    EXPECT_EQ(settings.scorePerGraze(), 5u) << "the most grazes, read again";

    struct Row
    {
        const char* name;
        const char* sprite;
    };
    for (const Row& row : {Row{"options missing", "none"}, Row{"texture missing", "orphan"}, Row{"no name", ""}}) {
        SCOPED_TRACE(row.name);
        // The list of reads is emptied and the radius changed to 99 along with the sprite. An init
        // that went on past the missing look would show itself by an extra read or by the new
        // radius.
        script(std::string("reads = []; full.grazeDefaultSprite = '") + row.sprite + "'; full.grazeMaxRadius = 99;"
               "game.GameplayProcess = tuning(full);");
        BulletSettings fresh;
        fresh.init(process);
        EXPECT_EQ(reads(), "grazeDefaultSprite");
        EXPECT_EQ(fresh.maxCount(), 0u) << "grazing stays off";
        EXPECT_EQ(fresh.grazeOptions(), nullptr);
        // The object filled earlier is run through the failing init too: it must keep its 28, its
        // animation and its look, so a failed init changes nothing instead of clearing.
        settings.init(process);
        EXPECT_EQ(settings.maxRadius(), 28.0) << "every field as it was";
        EXPECT_EQ(settings.grazeAnimation(), spark());
        EXPECT_EQ(settings.grazeOptions(), tall);
    }
}

TEST_F(GrazeSettings, HoldOneReferencePerCopyAndReleaseTheOldAnimation)
{
    lyr::animations::Animation* first = spark();
    // The script also holds on to the animation, so the tests count from this base and not from
    // zero.
    const int32_t base = first->refsCount();
    {
        BulletSettings settings;
        settings.init(process);
        EXPECT_EQ(first->refsCount(), base + 1);
        settings.init(process);
        EXPECT_EQ(first->refsCount(), base + 1) << "a second init releases the one it held";

        BulletSettings copy(settings);
        EXPECT_EQ(first->refsCount(), base + 2);
        BulletSettings assigned;
        assigned = copy;
        // Three objects now hold the animation: the settings, their copy and the assigned one. The
        // move below passes one reference on, so the total stays at three.
        EXPECT_EQ(first->refsCount(), base + 3);
        BulletSettings moved(std::move(assigned));
        EXPECT_EQ(first->refsCount(), base + 3);
        EXPECT_EQ(moved.grazeAnimation(), first);
        EXPECT_EQ(moved.maxRadius(), 28.0);

        script("full.grazeAnimation = new lyr.animations.Blinking(); game.GameplayProcess = tuning(full);");
        settings.init(process);
        // The settings gave up their reference to the first animation. The copy and the moved-to
        // object still hold theirs, which makes two.
        EXPECT_EQ(first->refsCount(), base + 2) << "the new animation replaced the old";
        EXPECT_NE(settings.grazeAnimation(), first);
        // A swap exchanges the animations without changing either count: the settings hold the
        // first one again and the other object the new one.
        settings.swap(moved);
        EXPECT_EQ(settings.grazeAnimation(), first);

        script("delete full.grazeAnimation; game.GameplayProcess = tuning(full);");
        // Unlike a missing look, a missing animation does not stop the init. The one held before
        // is dropped and null is stored.
        moved.init(process);
        EXPECT_EQ(moved.grazeAnimation(), nullptr) << "a missing animation leaves none";
    }
    // The block has ended and its settings are destroyed, so a reference that was not released
    // would leave the count above the base.
    EXPECT_EQ(first->refsCount(), base);
}

/// One bullet's graze check against the process's settings, on the manual clock.
class GrazeCheck : public gametesting::ActorTest
{
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        scene = lyr::makeRef<lyr::Scene>();
        renderer->addScene(scene.get());
        // The check is given the process and reads these settings from it, so they are changed in
        // place: radius 30, at most 3 grazes, 500 ms between them and 3 points for one.
        BulletSettings* settings = process->bulletSettings();
        settings->setMaxRadius(30);
        settings->setMaxCount(3);
        settings->setInterval(500);
        settings->setScorePerGraze(3);
    }
    unsigned int score() { return process->getPlayerStatus()->score; }

    lyr::Ref<lyr::Scene> scene;
};

TEST_F(GrazeCheck, ARadiusCountAndIntervalDecideWhenABulletScores)
{
    struct Row
    {
        const char* name;
        Point2D bullet;
        bool grazes;
    };
    // The edge counts as inside: 18 * 18 + 24 * 24 = 900, exactly 30 squared. For (22, 22) both
    // axes are within 30, but the sum is 968, so a check per axis alone would wrongly let it
    // graze.
    const Row rows[] = {
        {"distance 30, on the radius", {18, 24}, true},
        {"distance about 31.1, both axes within", {22, 22}, false},
        {"beyond on x", {31, 0}, false},
        {"beyond on y", {0, -31}, false},
        {"on the player", {0, 0}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a new state, since one that had already grazed would have to wait for the
        // interval. The score keeps adding up, so its difference is compared.
        GrazeState state;
        const unsigned int before = score();
        state.process(process, row.bullet, Point2D(0, 0));
        EXPECT_EQ(state.hasGrazed(), row.grazes);
        EXPECT_EQ(score() - before, row.grazes ? 3u : 0u);
    }

    // A bullet that stays close scores at 0, 500 and 1000 ms after its first graze, and never again.
    GrazeState state;
    const unsigned int before = score();
    std::vector<double> grazes;
    double now = 0;
    // The list holds absolute times, and the clock is advanced by the gap between them. 499 and
    // 999 lie one millisecond short of the interval, while 500 and 1000 meet it exactly and count.
    for (double t : {0.0, 100.0, 499.0, 500.0, 999.0, 1000.0, 1500.0, 2000.0, 5000.0}) {
        clock.advance(t - now);
        now = t;
        const unsigned int count = state.count();
        state.process(process, Point2D(5, 5), Point2D(0, 0));
        if (state.count() != count) {
            grazes.push_back(t);
        }
    }
    EXPECT_EQ(grazes, (std::vector<double>{0, 500, 1000}));
    // Three grazes of 3 points make 9. From 1500 ms on the interval has passed, but the most of 3
    // is reached.
    EXPECT_EQ(score() - before, 9u);

    state.reset();
    EXPECT_FALSE(state.hasGrazed());
    EXPECT_EQ(state.count(), 0u);
    state.process(process, Point2D(5, 5), Point2D(0, 0));
    EXPECT_EQ(state.count(), 1u) << "placed again, it scores again";

    // The change applies to the process's settings, so it comes after the checks that still need
    // grazing.
    process->bulletSettings()->setMaxCount(0);
    GrazeState off;
    off.process(process, Point2D(0, 0), Point2D(0, 0));
    EXPECT_FALSE(off.hasGrazed()) << "a most of 0 turns grazing off";
    off.process(nullptr, Point2D(0, 0), Point2D(0, 0));
    EXPECT_FALSE(off.hasGrazed());
}

TEST_F(GrazeCheck, APauseHoldsTheIntervalOnlyOnceTheBulletHasGrazed)
{
    GrazeState state;
    // Before the first graze there is no interval to hold, so pausing must leave the timer
    // unstarted.
    state.pause();
    EXPECT_FALSE(state.timer().started()) << "the timer is not in use before the first graze";
    state.resume();
    state.process(process, Point2D(1, 1), Point2D(0, 0));
    ASSERT_EQ(state.count(), 1u);
    state.pause();
    // These 1000 ms pass during the pause and do not count. The 400 after the resume are too few,
    // and 100 more reach the interval of 500 exactly.
    clock.advance(1000);
    state.resume();
    clock.advance(400);
    state.process(process, Point2D(1, 1), Point2D(0, 0));
    EXPECT_EQ(state.count(), 1u) << "400 ms of play since the graze";
    clock.advance(100);
    state.process(process, Point2D(1, 1), Point2D(0, 0));
    EXPECT_EQ(state.count(), 2u);

    // A reset keeps the timer running.
    state.reset();
    // The reset clears the count but does not stop the timer, so the two must not be taken for one
    // state.
    EXPECT_TRUE(state.timer().running());
}

TEST_F(GrazeCheck, AGrazeShowsAnEffectWhereTheBulletIsInTheLastScene)
{
    auto top = lyr::makeRef<lyr::Scene>();
    // Added after the fixture's scene, this one is the last in the renderer. The effect must go
    // here and leave the other scene empty.
    renderer->addScene(top.get());
    GrazeAnimationStack* stack = process->grazeAnimationStack();
    const size_t free = stack->freeEffects().size();
    GrazeState state;
    // The bullet is (10, 10) away from the player, about 14.1 and so within the radius of 30. The
    // two points differ so that the effect's place shows whose position is used.
    state.process(process, Point2D(40, 50), Point2D(30, 40));
    ASSERT_EQ(stack->effectsInUse().size(), 1u);
    EXPECT_EQ(stack->freeEffects().size(), free - 1);
    // The effects in use are keyed by their sprite, and the value is the animation instance, which
    // is looked up in the renderer's list below.
    lyr::Sprite2D* sprite = stack->effectsInUse().begin()->first;
    EXPECT_EQ(sprite->scene(), top.get());
    EXPECT_EQ(sprite->middle(), Point2D(40, 50));
    EXPECT_EQ(scene->objectCount(), 0u);
    // A found instance has an index of 0 or more, so this shows that the effect's animation was
    // added to the renderer and not merely taken from the pool.
    EXPECT_GE(renderer->animations()->find(stack->effectsInUse().begin()->second), 0);
}

// Works on separate stacks instead of the process's own, so the pool sizes are not touched by
// grazes, and plays effects with a short animation that a test can run to its end.
class GrazeEffects : public GrazeCheck
{
protected:
    void SetUp() override
    {
        GrazeCheck::SetUp();
        blink = lyr::makeRef<lyr::animations::Blinking>();
        // The tests step the clock by 200 ms, well past these 100, so that an animation that has
        // begun is over.
        blink->setTime(100);
    }
    /// Takes an effect and plays it in the scene, as a graze does.
    GrazeAnimationStack::Effect play(GrazeAnimationStack& stack)
    {
        GrazeAnimationStack::Effect effect = stack.take();
        // The animation is set before the instance joins the renderer's list. The pair's first
        // member is the sprite and the second the instance that animates it.
        effect.second->setAnimation(blink.get());
        scene->addNode(effect.first);
        renderer->animations()->add(effect.second);
        return effect;
    }

    lyr::Ref<lyr::animations::Blinking> blink;
};

TEST_F(GrazeEffects, ThePoolGrowsWhenDryAndTakesBackWhatEnds)
{
    GrazeAnimationStack stack;
    EXPECT_EQ(stack.freeEffects().size(), 20u);
    std::vector<GrazeAnimationStack::Effect> taken;
    for (int i = 0; i < 20; ++i) {
        taken.push_back(play(stack));
    }
    EXPECT_TRUE(stack.freeEffects().empty());
    taken[0].first->setArea(lyr::Rect2D(0, 0, 7, 9));
    // Together with the line above, all twenty effects in use get the same area. A new effect
    // copies one of them, and the test must not depend on which.
    for (int i = 1; i < 20; ++i) {
        taken[i].first->setArea(lyr::Rect2D(0, 0, 7, 9));
    }
    // Taken from the empty pool but never played, so its sprite is in no scene and no animation
    // will end it. It stays in use until it is given back by hand.
    const GrazeAnimationStack::Effect extra = stack.take();
    EXPECT_EQ(stack.effectsInUse().size(), 21u);
    EXPECT_EQ(extra.first->size(), lyr::Size2D(7, 9)) << "a new effect copies the look of one in use";
    EXPECT_EQ(extra.second->animation(), blink.get());
    EXPECT_EQ(extra.second->object(), extra.first);
    // The callback on the end is what returns a pair to the pool, so a newly made pair must have
    // it like the first twenty, and exactly once.
    EXPECT_EQ(extra.second->endCallbackCount(), 1u);

    // Ended animations give their pairs back and take their sprites out of the scene.
    EXPECT_EQ(scene->objectCount(), 20u);
    clock.advance(10);
    frame();
    clock.advance(200);
    frame();
    frame();
    EXPECT_EQ(stack.freeEffects().size(), 20u);
    // The extra effect is the one left in use, while the twenty that were played came back by
    // themselves.
    EXPECT_EQ(stack.effectsInUse().size(), 1u);
    EXPECT_EQ(scene->objectCount(), 0u);

    // Not in use: nothing; the extra one back: 21 for good.
    stack.returnIntoStack(taken[0].first);
    stack.returnIntoStack(nullptr);
    // The first sprite was already returned when its animation ended. Accepting it again would
    // list one pair twice, and two grazes could then share a sprite.
    EXPECT_EQ(stack.freeEffects().size(), 20u);
    stack.returnIntoStack(extra.first);
    EXPECT_EQ(stack.freeEffects().size(), 21u);
    EXPECT_TRUE(stack.effectsInUse().empty());
}

TEST_F(GrazeEffects, APairWhoseEndCallbackWasTakenOffGetsItBackWhenTaken)
{
    GrazeAnimationStack stack;
    const GrazeAnimationStack::Effect first = stack.take();
    // Without its end callback the pair would stay in use after its animation, because nothing
    // would return it. Taking it must add the callback again.
    first.second->clearCallbacksOnEnd();
    stack.returnIntoStack(first.first);
    const GrazeAnimationStack::Effect again = play(stack);
    // The rest of the test relies on the pair given back being the next one taken.
    ASSERT_EQ(again.first, first.first);
    EXPECT_EQ(again.second->endCallbackCount(), 1u);
    clock.advance(10);
    frame();
    clock.advance(200);
    frame();
    frame();
    EXPECT_EQ(stack.freeEffects().size(), 20u);
    EXPECT_TRUE(stack.effectsInUse().empty());
    EXPECT_EQ(scene->objectCount(), 0u);
}

TEST_F(GrazeEffects, ResetAndInitPutEveryEffectBackAndGiveItTheLook)
{
    GrazeAnimationStack stack;
    const GrazeAnimationStack::Effect a = play(stack);
    play(stack);
    // Stands for a callback left on a pair by its last user. After the reset and the next take it
    // must be gone, so that it does not run for the next graze.
    a.second->addCallbackOnStart(lyr::animations::makeFunctionCall([] {}));
    stack.reset();
    EXPECT_EQ(stack.freeEffects().size(), 20u);
    EXPECT_TRUE(stack.effectsInUse().empty());
    EXPECT_EQ(a.first->scene(), scene.get()) << "a reset leaves the sprites where they are";

    // A taken effect has exactly the stack's end callback.
    const GrazeAnimationStack::Effect again = stack.take();
    EXPECT_EQ(again.second->startCallbackCount(), 0u);
    EXPECT_EQ(again.second->endCallbackCount(), 1u);

    lyr::resource::Folder* root = renderer->tree("")->root();
    lyr::Texture* texture = addTexture(root, "sparks");
    addOptions(root, "spark", "sparks", 24, 24);
    // Only the look and the animation are given here, since those are what the stack takes from
    // the settings in this test.
    script("var grazeSpark = new lyr.animations.Blinking();"
           "game = {GameplayProcess: {grazeDefaultSprite: 'spark', grazeAnimation: grazeSpark}};");
    BulletSettings settings;
    settings.init(process);
    // One effect is still in use at this point. The init brings it back before giving out the
    // look, so no pair is left with the old one.
    stack.init(&settings);
    ASSERT_EQ(stack.freeEffects().size(), 20u) << "the one in use came back first";
    for (const GrazeAnimationStack::Effect& effect : stack.freeEffects()) {
        EXPECT_EQ(effect.first->texture(), texture);
        EXPECT_EQ(effect.first->size(), lyr::Size2D(24, 24));
        // The coordinates begin at (4, 8) and come from the texture rectangle of the options,
        // while the size of 24 x 24 comes from their sprite rectangle.
        EXPECT_EQ(effect.first->textureCoordinates(), lyr::Rect2D(4, 8, 24, 24));
        EXPECT_EQ(effect.second->animation(), settings.grazeAnimation());
    }

    const GrazeAnimationStack::Effect shown = stack.take();
    scene->addNode(shown.first);
    EXPECT_EQ(shown.first->texture(), texture) << "in a scene it keeps its look";
    // Returned before the next init, so that the free list is whole again when the settings
    // without a look are applied.
    stack.returnIntoStack(shown.first);

    // Without a look only the animation changes.
    BulletSettings empty;
    // These settings were never filled, so they have neither look nor animation. The texture from
    // before stays on the sprites, but the animation is replaced by null.
    stack.init(&empty);
    EXPECT_EQ(stack.freeEffects().front().first->texture(), texture);
    EXPECT_EQ(stack.freeEffects().front().second->animation(), nullptr);
}

} // namespace
