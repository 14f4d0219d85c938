// The second boss's eye model, drawing, hits, damage, blinking, aiming, set-up and release, with test actions.
#include "oculmorthtesting.h"

#include "game/bosses/bossfactory.h"
#include "game/bosses/oculmorthsynceyes.h"
#include "game/player/player.h"

#include "sfx/vesk2bossbknode.h"

#include "core/color.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

using game::bosses::EyeBehaviourState;
using game::bosses::EyeStateIndex;
using game::bosses::EyeStateOptions;
using game::bosses::OculMorth;
using gametesting::gameplayCalls;
using lyr::AColor;
using lyr::Point2D;
using Strings = std::vector<std::string>;
namespace b = game::bosses;

// The fourth component counts transparency, not opacity: a shown eye ends at 0 and a hidden one at
// 255, so a fade-in runs the number downwards.
const AColor Opaque(255, 255, 255, 0);
const AColor Transparent(255, 255, 255, 255);
// A colour that no expected drawing result equals. A sprite that still has it after a call was not
// drawn by that call, which is how the tests tell "left alone" from "drawn to the same look".
const AColor Marked(1, 2, 3, 4);

// Adds the player's sprite and a compact view of the sprites' flags to the shared fixture. The
// usual pattern is markAll, one call on the boss, then a comparison of shown() with a string such
// as "vh vv vv vv vv vv".
class OculMorthCoreTest : public gametesting::OculMorthTest
{
protected:
    /// The player's sprite, 20 x 20 around the point.
    void placePlayer(const Point2D& at)
    {
        // The sprite is made and handed to the player on the first call of a test; later calls
        // just move it, so the player keeps the same sprite while the aim changes.
        if (!playerSprite) {
            playerSprite.reset(new lyr::Sprite2D());
            game->player()->init(playerSprite.get(), false);
        }
        playerSprite->setArea(lyr::Rect2D(at.x() - 10, at.y() - 10, at.x() + 10, at.y() + 10));
    }
    /// Every sprite of the statics marked, visible and shown as the flag says.
    void markAll(bool visible)
    {
        // Both colour and visibility are overwritten, so a test can start from all shown or all
        // hidden and catch a change in either direction.
        b::OculMorthStatics* s = statics();
        std::vector<lyr::Sprite2D*> all = {s->mainSprite(), s->mainUnderlaySprite()};
        for (const auto* list : {&s->eyes(), &s->eyeUnderlays(), &s->magicCircles()}) {
            all.insert(all.end(), list->begin(), list->end());
        }
        for (lyr::Sprite2D* sprite : all) {
            sprite->setColor(Marked);
            sprite->setVisible(visible);
        }
    }
    /// "v" or "h" for each sprite of the pairs: main, main underlay, then each eye and its underlay.
    std::string shown() const
    {
        // Eyes and underlays are read by the same index, so the underlay list must be at least as
        // long as the eye list. Five eyes give six pairs, four give five.
        b::OculMorthStatics* s = statics();
        std::string out;
        const auto one = [&out](const lyr::Sprite2D* sprite) { out += sprite->visible() ? 'v' : 'h'; };
        one(s->mainSprite());
        one(s->mainUnderlaySprite());
        for (size_t i = 0; i < s->eyes().size(); ++i) {
            out += ' ';
            one(s->eyes()[i]);
            one(s->eyeUnderlays()[i]);
        }
        return out;
    }

    lyr::Ref<lyr::Sprite2D> playerSprite;
};

TEST_F(OculMorthCoreTest, SpriteIndexesAndTheActiveTestFollowTheStateMasks)
{
    // The middle shares index 0 with the top eye although its picture is the main sprite, not an
    // entry of the eye list. Code that draws or hides by index has to treat the middle apart, or
    // it would touch the top eye.
    const std::pair<EyeStateIndex, unsigned int> indexes[] = {{b::ESI_Middle, 0},  {b::ESI_Top, 0},
                                                              {b::ESI_LeftTop, 1}, {b::ESI_LeftBottom, 2},
                                                              {b::ESI_RightTop, 3}, {b::ESI_RightBottom, 4}};
    for (const auto& [index, sprite] : indexes) {
        EXPECT_EQ(OculMorth::spriteIndex(index), sprite) << index;
    }
    EXPECT_EQ(std::string(b::eyeName(b::ESI_LeftBottom)), "left_bottom");

    // A bare boss without statics is enough here, since the answer depends on the two masks and
    // the changing flag set in the loop.
    lyr::Ref<OculMorth> boss(new OculMorth());
    struct Row
    {
        unsigned int current;
        unsigned int target;
        bool changing;
        EyeStateIndex index;
        bool active;
    };
    // The mask bits are 1 middle, 2 top, 4 left top, 8 left bottom, 16 right top and 32 right
    // bottom, so 62 is the five eyes without the middle. A part is active when its bit is in the
    // current mask, or in the target mask while a change runs: with 2 and 4 the left top eye is
    // active during the change and inactive without it.
    const Row rows[] = {
        {62, 0, false, b::ESI_Top, true},         {62, 0, false, b::ESI_Middle, false},
        {2, 4, true, b::ESI_LeftTop, true},       {2, 4, false, b::ESI_LeftTop, false},
        {2, 4, true, b::ESI_Top, true},           {0, 0, true, b::ESI_RightBottom, false},
        {1, 32, true, b::ESI_RightBottom, true},  {1, 32, false, b::ESI_Middle, true},
    };
    for (const Row& row : rows) {
        boss->setCurrentVisualizationState(row.current);
        boss->setTargetVisualizationState(row.target);
        boss->setIsChangingVisualizationState(row.changing);
        EXPECT_EQ(boss->isStateBodyActive(row.index), row.active)
            << row.current << " " << row.target << " " << row.changing << " " << row.index;
    }
}

TEST_F(OculMorthCoreTest, ShowingHidingBlinkingAndRestoringWithFiveAndWithFourEyes)
{
    // The round with four eyes shows what happens when the statics are short of an eye: calls for
    // a single eye work for those present, while calls that go over all the parts handle the main
    // sprite and leave the eyes alone.
    for (unsigned int eyes : {5u, 4u}) {
        SCOPED_TRACE(std::to_string(eyes) + " eyes");
        if (eyes == 4) {
            process->bossStatics()->reset();
            fillStatics(4);
        }
        b::OculMorthStatics* s = statics();
        OculMorth* boss = makeBoss(10, 10, {"idle"});
        const std::string rest(eyes == 5 ? "vv vv vv vv vv vv" : "vv vv vv vv vv");

        // One eye on and off: colour and both flags, the magic circle left alone.
        markAll(true);
        // The right top eye is entry 3 of the lists. Its magic circle sits at the same index, so
        // the marks on entry 3 of all three lists show which of them the call reaches.
        boss->hideEye(b::ESI_RightTop);
        EXPECT_EQ(s->eyes()[3]->color(), Transparent);
        EXPECT_EQ(s->eyeUnderlays()[3]->color(), Transparent);
        EXPECT_FALSE(s->eyes()[3]->visible());
        EXPECT_FALSE(s->eyeUnderlays()[3]->visible());
        EXPECT_EQ(s->magicCircles()[3]->color(), Marked);
        EXPECT_TRUE(s->magicCircles()[3]->visible());
        boss->showEye(b::ESI_RightTop);
        EXPECT_EQ(s->eyes()[3]->color(), Opaque);
        EXPECT_TRUE(s->eyeUnderlays()[3]->visible());
        // The fifth eye, when the statics have it.
        markAll(true);
        // The right bottom eye is entry 4, which is past the end of a list of four. The call then
        // has to change nothing, hence the unchanged row of "vv".
        boss->hideEye(b::ESI_RightBottom);
        EXPECT_EQ(shown(), eyes == 5 ? "vv vv vv vv vv hh" : rest);

        // The blink: active parts only (middle, top, and left bottom through the target while changing).
        boss->setCurrentVisualizationState(1 | 2);
        boss->setTargetVisualizationState(8);
        boss->setIsChangingVisualizationState(true);
        markAll(true);
        boss->toggleActiveSpritesVisibility(false);
        // Masks 1 | 2 and 8 choose the main sprite and entries 0 and 2. The blink turns off the
        // sprite and leaves its underlay as it was, giving "hv". With four eyes even the top eye,
        // which is present, stays "vv".
        EXPECT_EQ(shown(), eyes == 5 ? "hv hv vv hv vv vv" : "hv vv vv vv vv");
        markAll(false);
        boss->toggleActiveSpritesVisibility(true);
        // Started from all hidden, the opposite call turns on the same sprites and again no
        // underlay, so what is seen is "vh" for an active part and "hh" for the rest.
        EXPECT_EQ(shown(), eyes == 5 ? "vh vh hh vh hh hh" : "vh hh hh hh hh");

        // Restoring: active shown, the rest hidden, all opaque; underlays and magic circles hidden.
        markAll(true);
        boss->restoreSpriteVisibilityFromStates();
        if (eyes == 5) {
            // Restoring writes every eye, not just the active ones: inactive eyes go to "hh" and
            // still get the opaque colour, so a later show by flag alone would not find them
            // transparent.
            EXPECT_EQ(shown(), "vh vh hh vh hh hh");
            for (size_t i = 0; i < 5; ++i) {
                EXPECT_EQ(s->eyes()[i]->color(), Opaque);
                EXPECT_EQ(s->eyeUnderlays()[i]->color(), Opaque);
                EXPECT_FALSE(s->magicCircles()[i]->visible());
            }
        } else {
            // The eyes keep the marked colour and their circles stay visible, which shows that the
            // short list is left before any eye is written; the main pair is restored all the
            // same.
            EXPECT_EQ(shown(), "vh vv vv vv vv");
            EXPECT_EQ(s->eyes()[0]->color(), Marked);
            EXPECT_TRUE(s->magicCircles()[0]->visible());
        }
        EXPECT_EQ(s->mainSprite()->color(), Opaque);
        EXPECT_EQ(s->mainUnderlaySprite()->color(), Opaque);
        // The list lets go of this round's boss, so the next round starts with its own boss and
        // statics.
        process->bossList()->clear();
    }
}

TEST_F(OculMorthCoreTest, UpdateEyeDrawsTheFrameTransparencyAndVisibilityOfTheElapsedTime)
{
    OculMorth* boss = makeBoss(10, 10, {"idle"});
    b::OculMorthStatics* s = statics();
    // updateEye takes the index in the sprite lists, not a state index, so 2 is the left bottom
    // eye.
    lyr::Sprite2D* eye = s->eyes()[2];
    lyr::Sprite2D* underlay = s->eyeUnderlays()[2];
    struct Row
    {
        // The widths identify the frame drawn, as the frames differ in size. When appearing the
        // eye goes through 10, 20 and 30 and the underlay through 40 and 50; the disappearing
        // frames are one unit wider.
        const char* name;
        double time;
        bool disappearing;
        bool hasElapsed;
        double elapsed;
        bool visibleBefore;
        double eyeWidth;
        double underlayWidth;
        int alpha; // -1: unchanged
        bool visibleAfter;
    };
    // This is 5e-7 of the run short of its end. Frame choice and visibility already treat it as
    // the end, but the alpha is still worked out from the share itself: 255 * 0.9999995 is cut to
    // 254, not 255.
    const double nearlyOne = 1000.0 - 5e-4;
    // Appearing runs the alpha from 255 to 0 and disappearing from 0 to 255, cut to a whole
    // number, so half-way gives 127 both ways. Appearing turns the sprites visible while short of
    // the end; disappearing hides them at the end. In the other cases the flag stays as it was,
    // which is why each row also gives the visibility before the call.
    const Row rows[] = {
        {"a time of 0 counts as 1 ms: half-way", 0, false, true, 0.5, false, 20, 40, 127, true},
        {"appearing at the start", 300, false, true, 0, false, 10, 40, 255, true},
        {"appearing past the end: visibility unchanged", 300, false, true, 400, false, 30, 50, 0, false},
        {"disappearing at the end", 300, true, true, 300, true, 31, 51, 255, false},
        {"disappearing half-way: visibility unchanged", 300, true, true, 150, true, 21, 41, 127, true},
        {"appearing just below the end: last frames", 1000, false, true, nearlyOne, false, 30, 50, 0, false},
        {"disappearing just below the end: last frames, hidden", 1000, true, true, nearlyOne, true, 31, 51, 254,
         false},
        {"no elapsed time: the last frames and nothing else", 300, false, false, 0, false, 30, 50, -1, false},
        {"a negative time counts as the start", 300, false, true, -50, false, 10, 40, 255, true},
        {"an undefined time counts as the start", 300, true, true, std::nan(""), true, 11, 41, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const EyeStateOptions options = look(0, row.time, "look/update");
        // Colour, visibility and flip are set back for every row, because the same two sprites are
        // reused and a result of the row before could pass for this one's.
        for (lyr::Sprite2D* sprite : {eye, underlay}) {
            sprite->setColor(Marked);
            sprite->setVisible(row.visibleBefore);
            sprite->setFlipX(false);
        }
        // A null elapsed time is different from 0: null draws the last frames without touching
        // colour or visibility, while 0 draws the first frames and starts the fade. The flip is
        // written in both cases.
        boss->updateEye(2, &options, true, row.disappearing, row.hasElapsed ? &row.elapsed : nullptr);
        EXPECT_DOUBLE_EQ(eye->size().width, row.eyeWidth);
        EXPECT_DOUBLE_EQ(underlay->size().width, row.underlayWidth);
        EXPECT_EQ(eye->texture(), texture);
        for (lyr::Sprite2D* sprite : {eye, underlay}) {
            EXPECT_EQ(sprite->color(), row.alpha < 0 ? Marked : AColor(255, 255, 255, uint8_t(row.alpha)));
            EXPECT_EQ(sprite->visible(), row.visibleAfter);
            EXPECT_TRUE(sprite->flipX());
        }
    }

    // An empty frame list, an eye the statics lack and no options draw nothing.
    EyeStateOptions empty = look(0, 300, "look/update");
    // Only the underlay's list is emptied, yet the eye must stay undrawn too. Both lists are thus
    // checked before either sprite is changed, and a pair is never left half drawn.
    empty.underlayAppearTextures.clear();
    eye->setColor(Marked);
    eye->setFlipX(false);
    const double half = 150;
    boss->updateEye(2, &empty, true, false, &half);
    boss->updateEye(5, &empty, true, false, &half);
    boss->updateEye(2, nullptr, true, false, &half);
    EXPECT_EQ(eye->color(), Marked);
    EXPECT_FALSE(eye->flipX());
}

TEST_F(OculMorthCoreTest, AnimatedEyesTrackThePlayerLookAheadOrHoldAnAngle)
{
    OculMorth* boss = makeBoss(10, 10, {"idle"});
    b::OculMorthStatics* s = statics();
    lyr::Sprite2D* top = s->eyes()[0]; // at (400, 520)
    // Below and to the right: a = atan2(100, 120) ~ 0.69, nearest look 0.5.
    placePlayer(Point2D(500, 400));
    // The fields are, in order, whether the eye follows the player, its angle, and whether it uses
    // the middle look. The call writes the new angle back into this object, and the next call
    // compares against it.
    EyeBehaviourState tracking{true, 0.0f, false};
    top->setFlipX(true);
    EXPECT_TRUE(boss->updateEyeAnimated(b::ESI_Top, tracking, false, nullptr));
    EXPECT_FLOAT_EQ(tracking.angle, float(std::atan2(100.0, 120.0)));
    EXPECT_DOUBLE_EQ(top->size().width, 30) << "the last frame of the look";
    EXPECT_FALSE(top->flipX());
    // Not redrawn while the angle stays within 1e-6.
    top->setFlipX(true);
    EXPECT_TRUE(boss->updateEyeAnimated(b::ESI_Top, tracking, false, nullptr));
    EXPECT_TRUE(top->flipX());
    // To the left: a negative angle draws the look mirrored.
    placePlayer(Point2D(300, 400));
    // The size of the angle selects the look and its sign the mirroring, so one set of looks
    // serves both sides: -0.69 uses the same look as 0.69, flipped.
    EXPECT_TRUE(boss->updateEyeAnimated(b::ESI_Top, tracking, false, nullptr));
    EXPECT_FLOAT_EQ(tracking.angle, float(std::atan2(-100.0, 120.0)));
    EXPECT_TRUE(top->flipX());
    // With an elapsed time it draws (and reports the look's end) even at the same angle.
    const double early = 100;
    const double late = 300;
    EXPECT_FALSE(boss->updateEyeAnimated(b::ESI_Top, tracking, false, &early));
    EXPECT_DOUBLE_EQ(top->size().width, 10) << "a third of the way: the first frame";
    EXPECT_TRUE(boss->updateEyeAnimated(b::ESI_Top, tracking, false, &late));

    // The middle look (200 ms) and a fixed angle (2.4: the 2.5 look, 300 ms).
    EyeBehaviourState middle{false, 2.0f, true};
    const double at200 = 200;
    EXPECT_TRUE(boss->updateEyeAnimated(b::ESI_LeftTop, middle, true, &at200));
    EXPECT_DOUBLE_EQ(s->eyes()[1]->size().width, 31);
    EXPECT_FALSE(s->eyes()[1]->visible());
    // An eye that does not follow the player keeps the angle given, sign included. The same 200 ms
    // that end the middle look fall short of this one's 300, so the result is false.
    EyeBehaviourState fixed{false, -2.4f, false};
    EXPECT_FALSE(boss->updateEyeAnimated(b::ESI_LeftBottom, fixed, false, &at200));
    EXPECT_TRUE(s->eyes()[2]->flipX());
    EXPECT_FLOAT_EQ(fixed.angle, -2.4f);

    // Statics without non-middle looks: nothing drawn, done.
    b::OculMorthStatics none;
    for (auto* list : {&none.mutableEyes(), &none.mutableEyeUnderlays()}) {
        lyr::Sprite2D* sprite = list == &none.mutableEyes() ? s->eyes()[0] : s->eyeUnderlays()[0];
        // The lists own a reference to every sprite in them. These sprites are already owned by
        // the boss's statics, so a second reference is taken before they go into another list.
        sprite->addRef();
        list->push_back(sprite);
    }
    boss->setStatics(&none);
    top->setColor(Marked);
    EyeBehaviourState angled{false, 1.0f, false};
    // Returning true matters when there is nothing to draw: a caller waiting for the look's end
    // would otherwise wait forever.
    EXPECT_TRUE(boss->updateEyeAnimated(b::ESI_Top, angled, false, &early));
    EXPECT_EQ(top->color(), Marked);
    // An eye past the lists is done at once.
    EXPECT_TRUE(boss->updateEyeAnimated(b::ESI_LeftTop, angled, false, &early));
    // The boss holds a plain pointer to the statics, so the real ones are put back before the
    // local object goes out of scope.
    boss->setStatics(s);
}

TEST_F(OculMorthCoreTest, TrackingEyesReAimEveryFrameOnlyWhileNoTransitionRuns)
{
    OculMorth* boss = makeBoss(10, 10, {"idle"});
    placePlayer(Point2D(500, 400));
    b::EyeBehaviourStates states;
    states.insert(b::ESI_Top, EyeBehaviourState{true, 0.0f, false});
    // This eye has a fixed angle and stands beside the tracking one, to show that the per-frame
    // aiming leaves it at 1.0.
    states.insert(b::ESI_LeftTop, EyeBehaviourState{false, 1.0f, false});
    boss->setEyeBehaviourStates(states);
    boss->setIsChangingVisualizationState(true);
    // While a change runs, the stored angle stays at 0 although the player is in place. The same
    // call after the flag is cleared brings the new angle.
    boss->process();
    EXPECT_FLOAT_EQ(boss->eyeBehaviourStates()[b::ESI_Top].angle, 0.0f) << "not while changing";
    boss->setIsChangingVisualizationState(false);
    boss->process();
    EXPECT_FLOAT_EQ(boss->eyeBehaviourStates()[b::ESI_Top].angle, float(std::atan2(100.0, 120.0)));
    EXPECT_FLOAT_EQ(boss->eyeBehaviourStates()[b::ESI_LeftTop].angle, 1.0f);
    // A missing eye reads the default state.
    EXPECT_EQ(boss->eyeBehaviourStates()[b::ESI_RightBottom], (EyeBehaviourState{false, 0.0f, false}));
}

TEST_F(OculMorthCoreTest, InitShowsTheFiveEyesRegistersTheBodiesAndPerformsTheFirstStep)
{
    b::OculMorthStatics* s = statics();
    auto* sixth = new lyr::p2d::Body();
    // The body list owns a reference like the sprite lists do. The sixth body has no matching eye
    // and shows how init deals with a surplus.
    sixth->addRef();
    s->mutableEyeBodies().push_back(sixth);
    process->getPlayerStatus()->score = 0;
    OculMorth* boss = makeBoss(10, 10, {"first", "second"});
    EXPECT_EQ(take(), (Strings{"start first", "startExecuting first"}));
    EXPECT_EQ(boss->currentAction(), boss->action("first"));
    EXPECT_EQ(boss->statics(), s);
    // 62 sets the bits of the five eyes and not the middle's, so a new fight starts with the main
    // body closed to hits.
    EXPECT_EQ(boss->currentVisualizationState(), 62u);
    EXPECT_EQ(boss->targetVisualizationState(), 0u);
    EXPECT_FALSE(boss->isChangingVisualizationState());
    EXPECT_EQ(boss->eyeBehaviourStates().size(), 5u);
    for (EyeStateIndex eye : b::FiveEyes) {
        EXPECT_EQ(boss->eyeBehaviourStates()[eye], (EyeBehaviourState{false, 0.0f, true})) << eye;
    }
    EXPECT_EQ(boss->executionDelay(), 500.0);
    EXPECT_EQ(boss->invincibilityTime(), 1000.0);
    EXPECT_EQ(boss->invincibilityTransitions(), 10);
    EXPECT_EQ(boss->playerDamageScoreBonus(), 50);
    EXPECT_EQ(boss->action("first")->gameplayProcess(), process);

    // The bodies: all in "boss" and the boss list; the main one placed at the middle plus its offset.
    process->world()->performQueuedCommands();
    const lyr::Vector<lyr::p2d::Body*> grouped = process->world()->allBodiesInGroup("boss");
    EXPECT_EQ(grouped.size(), 7u);
    EXPECT_EQ(s->mainBody()->position(), Point2D(400, 410));
    EXPECT_EQ(boss->bodyStates()[s->mainBody()], b::ESI_Middle);
    for (size_t i = 0; i < 6; ++i) {
        lyr::p2d::Body* body = s->eyeBodies()[i];
        EXPECT_EQ(process->bossList()->getByBody(body), boss) << i;
        EXPECT_NE(std::find(grouped.begin(), grouped.end(), body), grouped.end()) << i;
        // Bodies are matched to eyes by position in the list, so the order of the eye bodies has
        // to follow FiveEyes. The sixth reads as ESI_None.
        EXPECT_EQ(boss->bodyStates()[body], i < 5 ? b::FiveEyes[i] : b::ESI_None) << i;
    }
    // The loop above has already read this body's state through the index operator. It is still
    // not contained, so reading an unknown body does not add it.
    EXPECT_FALSE(boss->bodyStates().contains(sixth));
    // The sixth body's hit is ignored.
    EXPECT_FALSE(process->bossList()->onBossHit(sixth));
    EXPECT_EQ(boss->life(), 10);
    EXPECT_EQ(boss->name(), "OculMorth");
    lyr::Ref<b::Boss> made(process->bossFactory()->tryMake("OculMorth"));
    ASSERT_NE(made.get(), nullptr);
    EXPECT_EQ(made->name(), "OculMorth");
}

TEST_F(OculMorthCoreTest, HitsCountOnActivePartsAndDamageEndsInDeath)
{
    b::OculMorthStatics* s = statics();
    OculMorth* boss = makeBoss(7, 7, {"idle"});
    // The killing hit makes the list drop its reference. This one keeps the boss alive so that its
    // life can still be read, and the count of 1 at the end shows that the list's is gone.
    lyr::Ref<OculMorth> held(boss);
    boss->setExecutionDelay(800);
    process->getPlayerStatus()->enemy_life = 100;
    process->getPlayerStatus()->score = 0;
    take();

    lyr::Ref<lyr::p2d::Body> stranger(new lyr::p2d::Body());
    EXPECT_FALSE(boss->onBossHit(stranger.get())) << "not the boss's body";
    // The boss still has its first mask, 62, in which the middle's bit is missing.
    EXPECT_FALSE(process->bossList()->onBossHit(s->mainBody())) << "the middle is hidden";
    EXPECT_EQ(boss->life(), 7);

    // The left top eye only in the target while a transition runs: the hit counts, for the running action.
    boss->setCurrentVisualizationState(1 | 2);
    boss->setTargetVisualizationState(4);
    boss->setIsChangingVisualizationState(true);
    gameplayCalls().clear();
    EXPECT_TRUE(process->bossList()->onBossHit(s->eyeBodies()[1]));
    EXPECT_EQ(boss->life(), 6);
    EXPECT_EQ(gameplayCalls().sounds, Strings{"sounds/death1"});
    EXPECT_EQ(gameplayCalls().decrement_enemy_life, (std::vector<std::pair<unsigned int, bool>>{{1, false}}));
    EXPECT_EQ(process->getPlayerStatus()->score, 50u);
    EXPECT_EQ(take(), Strings{"onDamageTaken 1 idle"});
    EXPECT_TRUE(boss->isInvincible());
    // Within the invincibility: true, nothing taken.
    clock.advance(500);
    gameplayCalls().clear();
    EXPECT_TRUE(process->bossList()->onBossHit(s->mainBody()));
    EXPECT_EQ(boss->life(), 6);
    EXPECT_TRUE(gameplayCalls().sounds.empty());
    // The transition ended without that eye: ignored.
    boss->setIsChangingVisualizationState(false);
    clock.advance(600);
    EXPECT_FALSE(process->bossList()->onBossHit(s->eyeBodies()[1]));
    EXPECT_EQ(boss->life(), 6);

    // The delay halves once, on the hit that leaves int(7 * 0.5) = 3.
    for (int life = 5; life >= 1; --life) {
        clock.advance(1100);
        const double before = boss->executionDelay();
        EXPECT_TRUE(process->bossList()->onBossHit(s->eyeBodies()[0]));
        EXPECT_EQ(boss->life(), life);
        EXPECT_EQ(boss->executionDelay(), life == 3 ? before / 2 : before) << life;
    }
    EXPECT_EQ(boss->executionDelay(), 400.0);

    // The killing hit: false, every body out of the list, and with no on-death script the level ends.
    clock.advance(1100);
    running() = true;
    process->getPlayerStatus()->initial_lives = 5;
    EXPECT_FALSE(process->bossList()->onBossHit(s->eyeBodies()[0]));
    EXPECT_EQ(boss->life(), 0);
    EXPECT_EQ(process->bossList()->getByBody(s->mainBody()), nullptr);
    for (lyr::p2d::Body* body : s->eyeBodies()) {
        EXPECT_EQ(process->bossList()->getByBody(body), nullptr);
    }
    EXPECT_FALSE(process->bossList()->hasActiveBosses());
    EXPECT_TRUE(process->isCompletionPopupShown());
    EXPECT_EQ(held->refsCount(), 1);
    process->clearCompletionPopupDisplayFlags();
}

// No life a saved game or a script gives makes a boss that cannot be beaten: a saved life below 1, or one that is no
// number, reads as 1 with a WARNING, and a hit from a life at or below 0 (the lowest int too) ends the fight as the one
// from 1 does; the highest life takes the hit as any other.
TEST_F(OculMorthCoreTest, NoLifeGivenMakesABossThatCannotBeBeaten)
{
    struct Row
    {
        const char* name;
        const char* saved;  // null: the life is set as a script sets it
        int set;
        const char* warning;
        /// The first hit leaves the boss one life less, listed.
        bool survives = false;
    };
    const Row rows[] = {
        {"saved 0", R"({"life": 0, "max_life": 10})", 0, "OculMorth: the saved life 0 is below 1 and reads as 1"},
        {"saved -5", R"({"life": -5, "max_life": 10})", 0, "OculMorth: the saved life -5 is below 1 and reads as 1"},
        {"saved a word", R"({"life": "abc", "max_life": 10})", 0,
         "OculMorth: the saved life \"abc\" is not a life and reads as 1"},
        {"set to the lowest int", nullptr, std::numeric_limits<int>::min(), nullptr},
        {"set to -5", nullptr, -5, nullptr},
        {"set to -1", nullptr, -1, nullptr},
        {"set to 0", nullptr, 0, nullptr},
        {"set to 1", nullptr, 1, nullptr},
        {"set to the highest int", nullptr, std::numeric_limits<int>::max(), nullptr, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OculMorth* boss = makeBoss(10, 10, {"idle"});
        // Capturing starts after the boss is made, so the list compared below holds warnings from
        // setting the life and none from the set-up.
        gametesting::LogCapture log;
        if (row.saved) {
            boss->deserializeLifeStats(picojson::parse_string(row.saved), 10);
            // The value is already corrected on loading, so the hit later starts from 1. The rows
            // without saved text pass their number on unchanged and leave it to the hit to deal
            // with it.
            EXPECT_EQ(boss->life(), 1);
        } else {
            boss->setLife(row.set);
        }
        std::vector<std::string> warnings;
        for (const auto& line : log.atLeast(lyr::log::WARNING)) {
            warnings.push_back(line.text);
        }
        EXPECT_EQ(warnings, row.warning ? std::vector<std::string>{row.warning} : std::vector<std::string>());
        running() = true;
        process->getPlayerStatus()->initial_lives = 5;
        if (row.survives) {
            clock.advance(1100);
            process->bossList()->process();
            EXPECT_TRUE(process->bossList()->onBossHit(statics()->eyeBodies()[0]));
            EXPECT_EQ(boss->life(), row.set - 1);
            EXPECT_TRUE(process->bossList()->hasActiveBosses());
            // This boss outlives its row, so the list is emptied by hand before the next row puts
            // its own boss there.
            process->bossList()->clear();
            continue;
        }
        // Hits out of the invincibility until the fight ends (or plainly never will).
        int hits = 0;
        bool survived = false;
        // The limit of 20 keeps a boss that does not die from hanging the test; the count is then
        // compared with 1, so such a boss shows up as a failed expectation.
        while (process->bossList()->hasActiveBosses() && hits < 20) {
            clock.advance(1100);
            process->bossList()->process();
            survived = process->bossList()->onBossHit(statics()->eyeBodies()[0]);
            ++hits;
        }
        EXPECT_EQ(hits, 1) << "the first hit ends the fight";
        EXPECT_FALSE(survived);
        EXPECT_FALSE(process->bossList()->hasActiveBosses());
        EXPECT_TRUE(process->isCompletionPopupShown());
        process->bossList()->clear();
        process->clearCompletionPopupDisplayFlags();
    }
}

TEST_F(OculMorthCoreTest, TheKillingHitReleasesABossOnlyTheListHeld)
{
    // The list's reference only: the boss goes inside its own hit (clean under the address sanitizer).
    b::OculMorthStatics* s = statics();
    OculMorth* boss = makeBoss(1, 4, {"idle"});
    running() = true;
    process->getPlayerStatus()->initial_lives = 5;
    int deleted = 0;
    // The counter lives in the test and not in the action, since the action goes together with the
    // boss. After the hit the boss pointer must not be used, and only the counter and the list are
    // read.
    act(boss, "idle")->deleted = &deleted;
    EXPECT_FALSE(process->bossList()->onBossHit(s->eyeBodies()[2]));
    EXPECT_EQ(deleted, 1) << "the boss and its actions are gone";
    EXPECT_FALSE(process->bossList()->hasActiveBosses());
    process->clearCompletionPopupDisplayFlags();
    // tryTakeDamage exists for callers outside the hit path.
    OculMorth* other = makeBoss(3, 3, {"idle"});
    other->tryTakeDamage(1);
    other->tryTakeDamage(1);
    EXPECT_EQ(other->life(), 2) << "the second within the invincibility";
}

TEST_F(OculMorthCoreTest, AWithOnDeathScriptBossStaysListedAndItsActionRunsOn)
{
    b::OculMorthStatics* s = statics();
    OculMorth* boss = makeBoss(1, 4, {"idle", "next"});
    // The script counts its own runs, starting from 0 when the variable does not exist yet. The
    // value "1" read below therefore says that it ran exactly once, not merely that it ran.
    boss->setOnDeathCallback("var died = (typeof died === 'undefined' ? 0 : died) + 1;");
    act(boss, "idle")->noteProcess = true;
    take();
    EXPECT_FALSE(process->bossList()->onBossHit(s->eyeBodies()[0]));
    EXPECT_EQ(std::string(game->evalAndGet<lyr::String>("'' + died").valueOr("")), "1");
    EXPECT_TRUE(process->bossList()->hasActiveBosses());
    // The boss stays in the list but its bodies do not, so a further bullet cannot reach it while
    // its last action goes on.
    EXPECT_EQ(process->bossList()->getByBody(s->eyeBodies()[0]), nullptr);
    process->bossList()->process();
    EXPECT_EQ(take(), Strings{"process idle"});
    // It ends by itself; nothing follows at life 0.
    act(boss, "idle")->finish();
    EXPECT_EQ(boss->delayedTasks().count(), 0u);
    boss->performNextActionNow();
    EXPECT_EQ(take(), Strings{"finish idle"});
}

TEST_F(OculMorthCoreTest, TheActivePartsBlinkThroughTheInvincibilityOnlyInTheBattle)
{
    b::OculMorthStatics* s = statics();
    OculMorth* boss = makeBoss(10, 10, {"idle"});
    boss->setCurrentVisualizationState(1 | 2);
    const auto blinkAt = [](bool visible) {
        return std::string(visible ? "vh vh" : "hv hv") + " vv vv vv vv";
    };

    // Before the battle, and while paused, nothing blinks.
    markAll(true);
    // The hit starts the invincibility even before the battle, so the unchanged picture below is
    // due to the missing battle and later the pause, not to a timer that is not running.
    EXPECT_TRUE(process->bossList()->onBossHit(s->mainBody()));
    clock.advance(150);
    boss->process();
    EXPECT_EQ(shown(), "vv vv vv vv vv vv");
    battleStarted() = true;
    game->setPaused(true);
    boss->process();
    EXPECT_EQ(shown(), "vv vv vv vv vv vv");
    game->setPaused(false);
    // Together with the first 150 ms this makes 1150, past the 1000 of the invincibility, so the
    // next hit starts a fresh timer for the blinking.
    clock.advance(1000);
    boss->process();
    EXPECT_FALSE(boss->isInvincible());

    // 1000 ms, 10 transitions: a swap every 100 ms, the sprite shown in the odd periods.
    markAll(true);
    EXPECT_TRUE(process->bossList()->onBossHit(s->mainBody()));
    for (int period = 0; period < 10; ++period) {
        // Samples are taken in the middle of the 100 ms periods, at 50, 150 and so on up to 950,
        // away from the swaps. Period 0 hides the active sprites, period 1 shows them, and period
        // 9 shows them again.
        clock.advance(period == 0 ? 50 : 100);
        boss->process();
        EXPECT_EQ(shown(), blinkAt(period % 2 == 1)) << "period " << period;
    }
    // Paused in the middle of a period: the timer stands still.
    boss->pause();
    clock.advance(5000);
    boss->resume();
    boss->process();
    EXPECT_TRUE(boss->isInvincible());
    clock.advance(100);
    boss->process();
    EXPECT_EQ(shown(), blinkAt(true)) << "all active parts visible at the end";
    EXPECT_FALSE(boss->isInvincible());
    EXPECT_EQ(boss->elapsedInvincibility(), 0.0);
}

TEST_F(OculMorthCoreTest, TheTargetIsAnActivePartsBody)
{
    b::OculMorthStatics* s = statics();
    OculMorth* boss = makeBoss(10, 10, {"idle"});
    const auto nextDraw = [this](uint32_t seed) {
        game->reseedGenerator(seed);
        return game->randomInt(0, 1000000);
    };

    boss->setCurrentVisualizationState(1);
    game->reseedGenerator(7);
    EXPECT_EQ(boss->target(), Point2D(400, 410));
    // This draw has to come before nextDraw seeds the generator again. It equals the first number
    // after seed 7, so target() took none from the generator; a needless draw would shift every
    // later random result.
    const int after = game->randomInt(0, 1000000);
    EXPECT_EQ(after, nextDraw(7)) << "no draw for a single part";

    boss->setCurrentVisualizationState(2 | 16);
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        game->reseedGenerator(seed);
        // The draw that target() will make is made in advance with the same seed. Mask 2 | 16
        // leaves the top and right top eyes, in list order, so 0 stands for body 0 and 1 for body
        // 3.
        const int drawn = game->randomInt(0, 1);
        game->reseedGenerator(seed);
        EXPECT_EQ(boss->target(), s->eyeBodies()[drawn == 0 ? 0 : 3]->position()) << seed;
    }

    boss->setCurrentVisualizationState(0);
    EXPECT_EQ(boss->target(), Point2D(0, 0));
    // With fewer than five eye bodies only the middle is aimed at.
    boss->setCurrentVisualizationState(62);
    // The list's own reference is given back before the entry is removed, as removing the pointer
    // alone would leave the body without an owner to free it.
    s->mutableEyeBodies().back()->delRef();
    s->mutableEyeBodies().pop_back();
    EXPECT_EQ(boss->target(), Point2D(0, 0));
}

TEST_F(OculMorthCoreTest, ReleasingTheSpritesTakesTheActionsSyncProcessAndBackground)
{
    OculMorth* boss = makeBoss(10, 10, {"idle", "other"});
    int deleted = 0;
    act(boss, "idle")->deleted = &deleted;
    act(boss, "other")->deleted = &deleted;
    // With an intermediate action running, the boss points at one action as current and at another
    // as intermediate. Both pointers have to be cleared on release, since both actions are
    // deleted.
    boss->performIntermediateAction("other");
    ASSERT_TRUE(boss->isRunningIntermediateAction());
    script("game.OculMorthBossFightManager.cleared = 0;");
    auto* sync = new b::OculMorthSyncEyes();
    // The same process is known to the statics and to the renderer's pipeline. The release empties
    // the statics' pointer at once, while the pipeline lets go in the frame after it.
    process->bossStatics()->setOculMorthSyncEyes(sync);
    renderer->pipeline()->append(sync);
    frame();
    ASSERT_EQ(pending("oculmorth_sync_eyes"), 1);
    const sfx::Vesk2BossBKNode* before = process->vesk2BossBKNode();
    // Keeps the old background node alive, so the new one cannot be given the same memory and the
    // comparison of the two pointers stays meaningful.
    lyr::Ref<sfx::Vesk2BossBKNode> keep(process->vesk2BossBKNode());

    process->bossList()->releaseSprites(game.get());
    EXPECT_EQ(deleted, 2);
    EXPECT_TRUE(boss->actions().empty());
    EXPECT_EQ(boss->currentAction(), nullptr);
    EXPECT_EQ(boss->intermediateAction(), nullptr);
    EXPECT_EQ(statics()->syncEyesProcess(), nullptr);
    frame();
    EXPECT_EQ(pending("oculmorth_sync_eyes"), 0) << "the eye-sync process is gone after the pass";
    EXPECT_EQ(game->evalAndGet<int>("game.OculMorthBossFightManager.cleared").valueOr(-1), 1);
    EXPECT_NE(process->vesk2BossBKNode(), before);
    // One frame of the list after the release uses neither action (clean under the address sanitizer).
    process->bossList()->process();
    boss->pause();
    boss->resume();
    boss->renderDebugShapes();
    EXPECT_TRUE(boss->serialize().is<picojson::object>());
}

} // namespace
