// The player's animation instances and the repel field's look, on a fixture tree.
#include "../actortesting.h"
#include "../gametesting.h"

#include "game/player/playeranimations.h"

#include "animations/animationsanimations.h"
#include "animations/animationscomposite.h"
#include "animations/animationsinstance.h"
#include "animations/animationstexture.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/sprite2d.h"

#include <gtest/gtest.h>

namespace
{

using game::player::PlayerAnimations;
using lyr::animations::Instance;

// The fixture supplies the two frame lists that the slide kick is composed from, so that init()
// finds both. Each test builds its own PlayerAnimations and calls init() before reset(), except
// the field test, which needs neither.
class PlayerAnimationsTest : public gametesting::ActorTest
{
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        // A tree that is already registered is reused. Otherwise a new one is added to the
        // renderer first, because addFrames() writes through its root.
        tree = renderer->tree("");
        if (tree == nullptr) {
            tree = new lyr::resource::Tree(renderer);
            renderer->addTree("", tree);
        }
        addFrames("tavri_main/slide_kick_jump", 150);
        addFrames("tavri_main/slide_kick_kick", 200);
    }

    // The time is that of the whole list, not of one frame: the composite test adds 150 and 200 to
    // get 350. A failed ASSERT_TRUE leaves only this helper, so the calling test runs on with the
    // failure recorded.
    void addFrames(const char* name, double time)
    {
        auto* frames = new lyr::animations::OptionList();
        frames->setList({"a", "b"});
        frames->setTime(time);
        ASSERT_TRUE(tree->root()->addResource(name, frames, true));
    }

    // Lists the twelve moves that reset() binds to the sprite. The field's instance is left out
    // because it plays on its own sprite. A move added to reset() belongs here too, and the
    // reference counts of 13 below change with it.
    static std::vector<Instance*> moves(const PlayerAnimations& a)
    {
        return {a.punch,           a.walk,     a.standing,  a.hurt_up_left, a.hurt_up_right,
                a.hurt_down_left,  a.hurt_down_right, a.blinking, a.flip_kick, a.slide_kick,
                a.front_kick,      a.fly_up};
    }

    lyr::resource::Tree* tree = nullptr;
};

TEST_F(PlayerAnimationsTest, ResetBindsEveryMoveToTheLastSpriteOnly)
{
    PlayerAnimations animations;
    animations.init(renderer);
    lyr::Ref<lyr::Sprite2D> first(new lyr::Sprite2D());
    lyr::Ref<lyr::Sprite2D> second(new lyr::Sprite2D());
    animations.reset(renderer, first.get(), false);
    // One reference is the test's own Ref and twelve come from the bound moves.
    EXPECT_EQ(first->refsCount(), 13);
    const std::vector<Instance*> made = moves(animations);
    // These three pointers are set by hand so that the next reset() has something to clear. If
    // they stayed set, the player would go on from a move chosen for the previous sprite.
    animations.current = animations.walk;
    animations.secondary = animations.blinking;
    animations.chosen_hurt = animations.hurt_up_left;
    animations.reset(renderer, second.get(), false);
    EXPECT_EQ(animations.current, nullptr);
    EXPECT_EQ(animations.secondary, nullptr);
    EXPECT_EQ(animations.chosen_hurt, nullptr);
    // The vectors compare pointers, so equality means that the second reset() kept the same twelve
    // instances and only changed their object.
    EXPECT_EQ(moves(animations), made) << "made once";
    for (Instance* move : moves(animations)) {
        ASSERT_NE(move, nullptr);
        EXPECT_EQ(move->object(), second.get());
        EXPECT_EQ(move->refsCount(), 1);
    }
    // The first sprite falls from 13 to 1: a move still holding it would keep the old sprite
    // alive.
    EXPECT_EQ(first->refsCount(), 1);
    EXPECT_EQ(second->refsCount(), 13);
    EXPECT_FALSE(animations.punch->restoresStateOnFinish());
    EXPECT_TRUE(animations.walk->restoresStateOnFinish());
    EXPECT_EQ(animations.slide_kick->animation(), animations.slide_kick_composite);

    // A null sprite is a valid argument: the instances survive but let go of their object, which
    // takes the second sprite from 13 back to 1.
    animations.reset(renderer, nullptr, false);
    EXPECT_EQ(second->refsCount(), 1);
    for (Instance* move : moves(animations)) {
        EXPECT_EQ(move->object(), nullptr);
    }
}

TEST_F(PlayerAnimationsTest, TheStandingAnimationFollowsTheLook)
{
    PlayerAnimations animations;
    animations.init(renderer);
    lyr::Ref<lyr::Sprite2D> sprite(new lyr::Sprite2D());
    animations.reset(renderer, sprite.get(), false);
    // Kept to show that changing the look renames this same instance instead of making another
    // one.
    Instance* standing = animations.standing;
    EXPECT_EQ(standing->animationName(), "tavri_main/idle_back");
    // The last argument picks the look: false gives idle_back and true gives idle.
    animations.reset(renderer, sprite.get(), true);
    EXPECT_EQ(animations.standing, standing);
    EXPECT_EQ(standing->animationName(), "tavri_main/idle");
    const struct
    {
        Instance* instance;
        const char* name;
    } rows[] = {{animations.punch, "tavri_main/punch"},
                {animations.walk, "tavri_main/walk"},
                {animations.hurt_up_left, "tavri_main/hurt_up_left"},
                {animations.hurt_up_right, "tavri_main/hurt_up_right"},
                {animations.hurt_down_left, "tavri_main/hurt_down_left"},
                {animations.hurt_down_right, "tavri_main/hurt_down_right"},
                {animations.blinking, "tavri_main/hurt_blinking"},
                {animations.flip_kick, "tavri_main/flip_kick"},
                {animations.front_kick, "tavri_main/front_kick"},
                {animations.fly_up, "tavri_main/fly_up"}};
    // Two moves are missing from the rows: standing, whose name was checked above, and slide_kick,
    // which plays the composite.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.instance->animationName(), row.name);
    }
}

TEST_F(PlayerAnimationsTest, TheSlideKickCompositeIsMadeOnceLoopedOverBothTimes)
{
    PlayerAnimations animations;
    animations.init(renderer);
    lyr::animations::Sequential* composite = animations.slide_kick_composite;
    ASSERT_NE(composite, nullptr);
    EXPECT_TRUE(composite->looped());
    // 150 ms of the jump plus 200 ms of the kick.
    EXPECT_DOUBLE_EQ(composite->time(), 350.0);
    EXPECT_EQ(composite->size(), 2u);
    // A repeated init() must neither rebuild the composite nor append the parts again, and the
    // count of 1 shows that no extra reference stays behind.
    animations.init(renderer);
    EXPECT_EQ(animations.slide_kick_composite, composite);
    EXPECT_EQ(composite->refsCount(), 1);
}

TEST_F(PlayerAnimationsTest, AMissingSlideKickPartIsLoggedAndLeftOut)
{
    // The part has to go before init(), which is where the composite collects its parts.
    tree->root()->removeResource("tavri_main/slide_kick_kick", true);
    gametesting::LogCapture log;
    PlayerAnimations animations;
    animations.init(renderer);
    ASSERT_NE(animations.slide_kick_composite, nullptr);
    EXPECT_EQ(animations.slide_kick_composite->size(), 1u);
    EXPECT_DOUBLE_EQ(animations.slide_kick_composite->time(), 150.0);
    const std::vector<gametesting::Logged> warnings = log.atLeast(lyr::log::WARNING);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].text.find("tavri_main/slide_kick_kick"), std::string::npos);
    // With one part of 150 ms the composite is still usable, so reset() makes a slide kick
    // instance from it as usual.
    lyr::Ref<lyr::Sprite2D> sprite(new lyr::Sprite2D());
    animations.reset(renderer, sprite.get(), false);
    EXPECT_NE(animations.slide_kick, nullptr);
}

TEST_F(PlayerAnimationsTest, PauseAndResumeReachOnlyTheCurrentAndTheSecondary)
{
    PlayerAnimations animations;
    animations.init(renderer);
    lyr::Ref<lyr::Sprite2D> sprite(new lyr::Sprite2D());
    animations.reset(renderer, sprite.get(), false);
    // After reset() both current and secondary are null, so these calls must cope with null
    // pointers and leave the twelve moves alone.
    animations.pause();
    animations.resume();
    for (Instance* move : moves(animations)) {
        EXPECT_FALSE(move->paused());
    }
    // Only a started instance pauses: both play for a frame first.
    addFrames("tavri_main/walk", 480);
    addFrames("tavri_main/hurt_blinking", 1400);
    // The instances go straight to the renderer's animations, because pause() and resume() find
    // their targets through current and secondary, which are set only after the start.
    renderer->animations()->add(animations.walk);
    renderer->animations()->add(animations.blinking);
    frame();
    ASSERT_TRUE(animations.walk->started());
    ASSERT_TRUE(animations.blinking->started());
    animations.current = animations.walk;
    animations.secondary = animations.blinking;
    animations.pause();
    EXPECT_TRUE(animations.walk->paused());
    EXPECT_TRUE(animations.blinking->paused());
    // The standing animation is neither current nor secondary, so pause() passes it by.
    EXPECT_FALSE(animations.standing->paused());
    animations.resume();
    EXPECT_FALSE(animations.walk->paused());
    EXPECT_FALSE(animations.blinking->paused());
    // The instances belong to a local object while the renderer outlives the test body, so the
    // running list is emptied before they go.
    renderer->animations()->clearNow();
}

TEST_F(PlayerAnimationsTest, TheFieldPlaysItsLoopedFramesOnItsOwnSprite)
{
    PlayerAnimations animations;
    // The field is complete straight after construction, without init() or reset().
    EXPECT_EQ(animations.field_instance->object(), animations.field_sprite.get());
    EXPECT_EQ(animations.field_instance->animation(), animations.field_frames.get());
    EXPECT_TRUE(animations.field_frames->looped());
    EXPECT_FALSE(animations.field_instance->restoresStateOnFinish());
    EXPECT_EQ(animations.field_sprite->refsCount(), 2) << "its own and the field instance's";
}

} // namespace
