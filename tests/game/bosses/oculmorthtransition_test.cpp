// The second boss's eye-state transitions: sorting the eyes, the timeline of eyes and body on a manual clock, pause,
// cancel, missing body animations, the saved record and the lifetime of the body callbacks.
#include "oculmorthtesting.h"

#include "game/bosses/oculmorthanimations.h"
#include "game/bosses/oculmorthtransition.h"

#include "animations/animationsanimations.h"
#include "animations/animationsgeometry.h"
#include "animations/animationsinstance.h"
#include "db/jsonreaders.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace
{

using game::bosses::EyeBehaviourState;
using game::bosses::EyeBehaviourStates;
using game::bosses::EyeStateIndex;
using game::bosses::OculMorth;
using game::bosses::OculMorthTransition;
using Eyes = lyr::Vector<EyeStateIndex>;
using namespace game::bosses;

// The looks the tests give to eyes. The first value is shouldTrack and the second is the angle;
// Ahead and Down differ in the last flag alone. The look decides how long an eye plays: one
// looking ahead takes 200 ms and an Angled one 300 ms, so the moments checked below depend on
// which of them is used.
const EyeBehaviourState Ahead{false, 0.0f, true};
const EyeBehaviourState Tracking{true, 0.0f, false};
const EyeBehaviourState Down{false, 0.0f, false};
const EyeBehaviourState Angled{false, 0.5f, false};

// Holds one boss and one transition at a time on a manual clock. A test builds the boss with
// bossShowing, attaches the action with hold, begins it with run and moves it with step.
// GoogleTest makes a new fixture for each test, so finishes and running start from zero there, but
// a test that loops over several bosses has to clear the boss list itself.
class OculMorthTransitionTest : public gametesting::OculMorthTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the script, the statics and the game used
        // below are taken from it.
        OculMorthTest::SetUp();
        // Replaces the script's toggle with a counter, so a test can tell that the transition's
        // script ran and how many times.
        script("game.OculMorthBossFight.yellow = 0;"
               "game.OculMorthBossFight.toggleYellowState = function() { this.yellow++; };");
        addBodyAnimations();
        player_sprite.reset(new lyr::Sprite2D());
        player_sprite->setArea(lyr::Rect2D(380, 80, 420, 120));
        game->player()->init(player_sprite.get(), false);
        // Starts the underlay hidden so that a test can notice if the appearing body changes its
        // visibility as well as its colour.
        statics()->mainUnderlaySprite()->setVisible(false);
    }

    /// Appear and disappear pairs of 400 ms and a looped idle pair, all turning the sprites (the colours are the
    /// callbacks' alone).
    void addBodyAnimations()
    {
        // The angle range is the same for each animation and does not matter to the tests; the
        // duration and the loop flag do. The 400 ms of the appear and disappear pairs is longer
        // than the 300 ms of an Angled eye, which leaves a stretch where the eyes are done and the
        // body is not.
        const auto turn = [](double time, bool looped) {
            lyr::Ref<lyr::animations::Rotate> made(new lyr::animations::Rotate());
            made->setMinAngle(0);
            made->setMaxAngle(0.5);
            made->setTime(time);
            made->setLooped(looped);
            return made;
        };
        game::bosses::OculMorthAnimations* animations = statics()->animations();
        lyr::Sprite2D* main = statics()->mainSprite();
        lyr::Sprite2D* underlay = statics()->mainUnderlaySprite();
        animations->setAppearAnimations(turn(400, false).get(), turn(400, false).get(), main, underlay);
        animations->setIdleAnimations(turn(1000, true).get(), turn(1000, true).get(), main, underlay);
        animations->setDisappearAnimations(turn(400, false).get(), turn(400, false).get(), main, underlay);
    }

    /// A boss outside the battle's flow (no init), showing the mask with the states, holding the transition.
    OculMorth* bossShowing(unsigned int mask, const EyeBehaviourStates& states)
    {
        // The mask and the sprites are set by hand and must agree: the mask is what a transition
        // compares with its target, while the sprites are what the checks read. The middle bit is
        // handled apart from the loop because it stands for the main sprite, which is not among
        // the five eyes.
        OculMorth* made = makeBoss(10, 10, {}, false);
        made->setStatics(statics());
        made->setCurrentVisualizationState(mask);
        made->setEyeBehaviourStates(states);
        statics()->mainSprite()->setVisible((mask & ESI_Middle) != 0);
        statics()->mainSprite()->setColor((mask & ESI_Middle) != 0 ? opaque : transparent);
        for (EyeStateIndex e : FiveEyes) {
            made->toggleEyeDisplay(e, (mask & e) != 0);
        }
        return made;
    }
    /// The five eyes looking ahead.
    static EyeBehaviourStates aheadStates()
    {
        EyeBehaviourStates states;
        for (EyeStateIndex e : FiveEyes) {
            states.insert(e, Ahead);
        }
        return states;
    }
    // Attaches the transition to the boss, which from then on deletes it along with itself, so the
    // returned pointer is good only as long as the boss lives. It also records the transition in
    // running, which step dereferences without a check.
    OculMorthTransition* hold(OculMorth* owner, OculMorthTransition* transition)
    {
        owner->addAction(transition);
        transition->setProcess(process);
        running = transition;
        return transition;
    }
    // Starts the run directly with a counting callback in place of the boss's own sequence finish.
    // That is why finishes grows in tests that use run, while tests going through
    // forceExecuteAction look at the boss's current action instead.
    void run(OculMorthTransition* transition, OculMorth* owner)
    {
        transition->start(owner, [this](OculMorth*) { ++finishes; });
    }
    /// The clock moves, the animations step, then the transition's frame.
    void step(double ms)
    {
        clock.advance(ms);
        frame();
        running->process();
    }

    // The enum values are mask bits, so spriteIndex turns one into a position from 0 to 4. The
    // same positions are used by eyeFinished, eyeStartOffset and the saved arrays: top, left top,
    // left bottom, right top, right bottom.
    lyr::Sprite2D* eye(EyeStateIndex e) const { return statics()->eyes()[OculMorth::spriteIndex(e)]; }
    lyr::Sprite2D* eyeUnderlay(EyeStateIndex e) const
    {
        return statics()->eyeUnderlays()[OculMorth::spriteIndex(e)];
    }
    static double width(const lyr::Sprite2D* sprite) { return sprite->size().width; }
    int yellow() { return game->evalAndGet<int>("game.OculMorthBossFight.yellow").value(); }
    game::bosses::OculMorthAnimations* animations() const { return statics()->animations(); }

    // The last component is transparency, not opacity: 0 is fully shown and 255 is invisible. An
    // appearing eye therefore counts down from 255 to 0, and a vanishing one counts up.
    const lyr::AColor opaque{255, 255, 255, 0};
    const lyr::AColor transparent{255, 255, 255, 255};
    lyr::Ref<lyr::Sprite2D> player_sprite;
    OculMorthTransition* running = nullptr;
    int finishes = 0;
};

// Each row gives the mask on show and the target eyes, and expects three lists. An eye shown now
// but absent from the target hides, one in the target but not shown now appears, and one in both
// is unchanged even if its look differs. The body changes when the middle bit of the two masks
// differs.
TEST_F(OculMorthTransitionTest, EyesAreSortedByWhatIsShownNowAndWhatTheTargetShows)
{
    struct Row
    {
        const char* name;
        // Masks add up the bits middle 1, top 2, left top 4, left bottom 8, right top 16 and right
        // bottom 32. So 62 is the five eyes without the body, 63 adds the body, and a target of
        // left top and right top without the body is 4 + 16 = 20.
        unsigned int from;
        bool showMain;
        std::vector<std::pair<EyeStateIndex, EyeBehaviourState>> targets;
        Eyes hiding, showing, unchanged;
        bool changingMain;
        unsigned int target;
    };
    const std::vector<Row> rows = {
        {"transition_to_5_down_eyes", 62, false,
         {{ESI_Top, Down}, {ESI_LeftTop, Down}, {ESI_LeftBottom, Down}, {ESI_RightTop, Down}, {ESI_RightBottom, Down}},
         {}, {}, {ESI_Top, ESI_LeftTop, ESI_LeftBottom, ESI_RightTop, ESI_RightBottom}, false, 62},
        {"transition_to_top_tracking", 62, false, {{ESI_LeftTop, Tracking}, {ESI_RightTop, Tracking}},
         {ESI_Top, ESI_LeftBottom, ESI_RightBottom}, {}, {ESI_LeftTop, ESI_RightTop}, false, 20},
        {"transition_to_full_middle", 6, true,
         {{ESI_Top, Ahead}, {ESI_LeftTop, Ahead}, {ESI_LeftBottom, Ahead}, {ESI_RightTop, Ahead}, {ESI_RightBottom, Ahead}},
         {}, {ESI_LeftBottom, ESI_RightTop, ESI_RightBottom}, {ESI_Top, ESI_LeftTop}, true, 63},
        {"transition_to_full_middle", 63, true,
         {{ESI_Top, Ahead}, {ESI_LeftTop, Ahead}, {ESI_LeftBottom, Ahead}, {ESI_RightTop, Ahead}, {ESI_RightBottom, Ahead}},
         {}, {}, {ESI_Top, ESI_LeftTop, ESI_LeftBottom, ESI_RightTop, ESI_RightBottom}, false, 63},
        {"intermediate_transition_to_eye_top", 63, false, {{ESI_Top, Tracking}},
         {ESI_LeftTop, ESI_LeftBottom, ESI_RightTop, ESI_RightBottom}, {}, {ESI_Top}, true, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " from " + std::to_string(row.from));
        EyeBehaviourStates targets;
        for (const auto& pair : row.targets) {
            targets.insert(pair.first, pair.second);
        }
        OculMorth* owner = bossShowing(row.from, aheadStates());
        OculMorthTransition* transition = hold(owner, new OculMorthTransition(row.name, row.showMain, targets));
        // The target mask comes from the constructor's arguments, so it can be read before the run
        // starts. The three lists depend on what the boss shows at that moment and are read only
        // after start.
        EXPECT_EQ(transition->targetState(), row.target);
        run(transition, owner);
        EXPECT_EQ(transition->hidingEyes(), row.hiding);
        EXPECT_EQ(transition->showingEyes(), row.showing);
        EXPECT_EQ(transition->unchangedEyes(), row.unchanged);
        EXPECT_EQ(transition->isChangingMain(), row.changingMain);
        EXPECT_EQ(owner->targetVisualizationState(), row.target);
        // Drops this row's boss together with its transition, so the next row begins with a single
        // boss over the shared sprites.
        process->bossList()->clear();
    }
}

// Follows one run from start to end with each kind of eye in it: two hiding, two showing and one
// that stays and starts tracking, while the body appears. The eyes end at 300 ms and the body just
// after 400 ms, and the boss keeps its old mask until the later of the two.
TEST_F(OculMorthTransitionTest, EyesAndBodyPlayTheirTimelinesAndTheBossTakesTheTargetAtTheEnd)
{
    battleStarted() = true;
    EyeBehaviourStates before;
    before.insert(ESI_Top, Ahead).insert(ESI_LeftTop, Angled).insert(ESI_RightBottom, Angled);
    // The starting mask is 2 + 4 + 32 = 38 and has no middle bit, while the target is 1 + 2 + 8 +
    // 16 = 27. The middle bit differs, so the body has to play its appear pair.
    OculMorth* owner = bossShowing(ESI_Top | ESI_LeftTop | ESI_RightBottom, before);
    auto* transition = hold(owner, new OculMorthTransition("timeline", "game.OculMorthBossFight.toggleYellowState();",
                                                           true,
                                                           {{ESI_Top, Tracking},
                                                            {ESI_LeftBottom, Angled},
                                                            {ESI_RightTop, Angled}}));
    run(transition, owner);
    EXPECT_EQ(yellow(), 1) << "the script runs as the run starts executing";
    EXPECT_EQ(transition->hidingEyes(), (Eyes{ESI_LeftTop, ESI_RightBottom}));
    EXPECT_EQ(transition->showingEyes(), (Eyes{ESI_LeftBottom, ESI_RightTop}));
    EXPECT_EQ(transition->unchangedEyes(), (Eyes{ESI_Top}));
    EXPECT_EQ(owner->targetVisualizationState(), 27u);
    EXPECT_TRUE(owner->isChangingVisualizationState());
    EXPECT_EQ(owner->mainTransitionalInstance(), animations()->appearMainInstance());
    EXPECT_EQ(owner->underlayTransitionalInstance(), animations()->appearUnderlayInstance());
    EXPECT_EQ(owner->mainCurrentInstance(), animations()->mainIdleInstance()) << "the idle pair starts at once";
    EXPECT_EQ(owner->underlayCurrentInstance(), animations()->underlayIdleInstance());

    // The eyes' looks at 0, 150 and 300 ms: three frames (10, 20, 30 px; one wider disappearing), the transparency in
    // step.
    struct Moment
    {
        double advance;
        double frameWidth;
        int appearingAlpha;
        int vanishingAlpha;
        bool vanishedHidden;
    };
    // The first number is the advance since the previous row, so the moments are 0, 150 and 300
    // ms. Half-way, 255 * 150 / 300 is 127.5, which is cut to 127 both for the eye fading in and
    // for the one fading out. At 300 ms the vanished eyes are also made invisible, not merely
    // transparent.
    const Moment moments[] = {{0, 10, 255, 0, false}, {150, 20, 127, 127, false}, {150, 30, 0, 255, true}};
    for (const Moment& moment : moments) {
        step(moment.advance);
        SCOPED_TRACE(moment.advance);
        for (EyeStateIndex e : {ESI_LeftBottom, ESI_RightTop}) {
            EXPECT_EQ(width(eye(e)), moment.frameWidth);
            EXPECT_EQ(eye(e)->color().a(), moment.appearingAlpha);
            EXPECT_EQ(eyeUnderlay(e)->color().a(), moment.appearingAlpha);
            EXPECT_TRUE(eye(e)->visible());
        }
        for (EyeStateIndex e : {ESI_LeftTop, ESI_RightBottom}) {
            EXPECT_EQ(width(eye(e)), moment.frameWidth + 1) << "the disappearing frames";
            EXPECT_EQ(eye(e)->color().a(), moment.vanishingAlpha);
            EXPECT_EQ(eye(e)->visible(), !moment.vanishedHidden);
        }
    }
    // The body's start callbacks ran at its first step: the main sprite shown transparent, the underlay's
    // colour alone.
    EXPECT_TRUE(statics()->mainSprite()->visible());
    EXPECT_FALSE(statics()->mainUnderlaySprite()->visible()) << "the underlay's visibility is not touched";
    EXPECT_EQ(statics()->mainUnderlaySprite()->color(), transparent);
    EXPECT_EQ(statics()->mainSprite()->color(), transparent);
    for (unsigned int i = 0; i < 5; ++i) {
        EXPECT_TRUE(transition->eyeFinished(i)) << i;
    }
    EXPECT_FALSE(transition->finished()) << "the body plays 400 ms";
    EXPECT_EQ(finishes, 0);
    // Although the eyes are done, the mask is still the old 2 + 4 + 32. It is replaced when the
    // whole run completes, together with the behaviour states.
    EXPECT_EQ(owner->currentVisualizationState(), 38u);

    // The tracking eye of the unchanged list follows the player every frame.
    player_sprite->moveTo(lyr::Point2D(600, 100));
    step(50);
    const lyr::Point2D at = eye(ESI_Top)->middle();
    // The x difference is the first argument of atan2, so an angle of zero points towards smaller
    // y and a player at a larger x gives a positive angle. The eye itself stays put, so its middle
    // is read once and used for both player positions.
    EXPECT_NEAR(transition->targetStates()[ESI_Top].angle, std::atan2(600 - at.x(), at.y() - 100), 1e-6);
    player_sprite->moveTo(lyr::Point2D(200, 100));
    step(50);
    EXPECT_NEAR(transition->targetStates()[ESI_Top].angle, std::atan2(200 - at.x(), at.y() - 100), 1e-6);
    EXPECT_EQ(finishes, 0) << "400 ms exactly is not past the body's end";

    // The steps so far add up to 0 + 150 + 150 + 50 + 50 = 400 ms. This one makes it 401, and the
    // body's end callbacks, the boss's new mask and the finish callback all fall within it.
    step(1);
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(statics()->mainSprite()->color(), opaque);
    EXPECT_EQ(statics()->mainUnderlaySprite()->color(), opaque);
    EXPECT_EQ(owner->mainTransitionalInstance(), nullptr);
    EXPECT_EQ(owner->underlayTransitionalInstance(), nullptr);
    EXPECT_EQ(owner->currentVisualizationState(), 27u);
    EXPECT_FALSE(owner->isChangingVisualizationState());
    // The target states replace the boss's old ones and are not merged into them. Had they been
    // merged, the hidden left top and right bottom eyes would remain and the size would be 5. The
    // top eye keeps the last angle it tracked, so its look does not jump when the run ends.
    EXPECT_EQ(owner->eyeBehaviourStates().size(), 3u);
    EXPECT_TRUE(owner->eyeBehaviourStates()[ESI_Top].shouldTrack);
    EXPECT_EQ(owner->eyeBehaviourStates()[ESI_Top].angle, transition->targetStates()[ESI_Top].angle);
    EXPECT_EQ(owner->eyeBehaviourStates()[ESI_RightTop], Angled);
    step(500);
    EXPECT_EQ(finishes, 1) << "completion happens once";
}

// The reverse direction: the body is on show, the target has no middle bit, and the idle animation
// must give way to the disappear pair. The sprites stay opaque from the start callback until the
// end callback makes them transparent and invisible.
TEST_F(OculMorthTransitionTest, TheBodyFadesOutThroughTheDisappearCallbacks)
{
    battleStarted() = true;
    OculMorth* owner = bossShowing(63, aheadStates());
    statics()->mainUnderlaySprite()->setVisible(true);
    // The idle instance is made current and also added to the renderer, as it would be on a boss
    // at rest, so that the run has something real to stop.
    owner->setMainCurrentInstance(animations()->mainIdleInstance());
    renderer->animations()->add(animations()->mainIdleInstance());
    auto* transition = hold(owner, new OculMorthTransition("out", false, {{ESI_Top, Tracking}}));
    run(transition, owner);
    EXPECT_EQ(owner->mainCurrentInstance(), nullptr) << "the idle animation stops";
    EXPECT_EQ(owner->mainTransitionalInstance(), animations()->disappearMainInstance());
    step(0);
    EXPECT_EQ(statics()->mainSprite()->color(), opaque);
    EXPECT_EQ(statics()->mainUnderlaySprite()->color(), opaque);
    // One jump carries everything past its end: the four eyes looking ahead need 200 ms and the
    // body 400 ms. The run thus finishes within a single step, leaving only the top eye, whose
    // mask is 2.
    step(401);
    EXPECT_EQ(statics()->mainSprite()->color(), transparent);
    EXPECT_FALSE(statics()->mainSprite()->visible());
    EXPECT_EQ(statics()->mainUnderlaySprite()->color(), transparent);
    EXPECT_FALSE(statics()->mainUnderlaySprite()->visible());
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(owner->currentVisualizationState(), 2u);
}

// Goes through the boss's own action handling instead of run, so that start, pause and resume
// reach the transition the way the boss passes them on. Only the left top eye changes here and the
// body is left alone, so the end of that eye is the end of the run.
TEST_F(OculMorthTransitionTest, NothingMovesBeforeTheBattleOrWhilePaused)
{
    OculMorth* owner = bossShowing(ESI_Top, aheadStates());
    owner->addAction(new OculMorthTransition("two", false, {{ESI_Top, Ahead}, {ESI_LeftTop, Angled}}));
    // The action is looked up by its name because the boss took the pointer. Setting running by
    // hand is needed since hold is not used here.
    auto* transition = static_cast<OculMorthTransition*>(owner->action("two"));
    transition->setProcess(process);
    running = transition;
    owner->forceExecuteAction("two");
    ASSERT_EQ(owner->currentAction(), transition);
    step(500);
    EXPECT_EQ(width(eye(ESI_LeftTop)), 10.0) << "before the battle";
    EXPECT_FALSE(transition->eyeFinished(1));

    // The battle starts: the boss runs the current action's execution again, from its first moment.
    battleStarted() = true;
    // The 500 ms spent before the battle must not count. After this call the eye needs its full
    // 300 ms, so 150 ms later it is on its second frame.
    owner->start();
    step(150);
    EXPECT_EQ(width(eye(ESI_LeftTop)), 20.0);

    game->pause();
    owner->pause();
    step(1000);
    EXPECT_EQ(width(eye(ESI_LeftTop)), 20.0) << "paused";
    game->unpause();
    owner->resume();
    step(100);
    // Played time is 150 ms before the pause and 100 ms after it, 250 in all. 255 - 255 * 250 /
    // 300 is 42.5, cut to 42. Had the paused second counted, the eye would be past its end with an
    // alpha of 0.
    EXPECT_EQ(eye(ESI_LeftTop)->color().a(), int(255 - 255 * 250.0 / 300.0)) << "the paused second did not count";
    step(50);
    EXPECT_EQ(owner->currentAction(), nullptr) << "completed through the boss's sequence finish";
    EXPECT_EQ(owner->currentVisualizationState(), 6u);
}

// Here the pause comes before the run, so there is no running timer to stop: the timers have to be
// held from their creation. Without that, the 1000 ms that pass before resume would finish the 300
// ms eye at once.
TEST_F(OculMorthTransitionTest, ARunStartedWhilePausedHoldsItsEyeTimersUntilResumed)
{
    battleStarted() = true;
    game->pause();
    OculMorth* owner = bossShowing(ESI_Top, aheadStates());
    auto* transition = hold(owner, new OculMorthTransition("two", false, {{ESI_Top, Ahead}, {ESI_LeftTop, Angled}}));
    run(transition, owner);
    clock.advance(1000);
    game->unpause();
    transition->resume();
    step(150);
    EXPECT_EQ(width(eye(ESI_LeftTop)), 20.0) << "half-way after 150 ms of play";
    EXPECT_EQ(eye(ESI_LeftTop)->color().a(), 127);
}

TEST_F(OculMorthTransitionTest, EdgeCasesOfARun)
{
    battleStarted() = true;
    {
        SCOPED_TRACE("nothing changes: done inside start");
        OculMorth* owner = bossShowing(63, aheadStates());
        // The mask says that everything is shown, yet the states hold just the top eye with
        // another look. A differing look does not make an eye change, so the run has nothing to
        // wait for and start completes it. The boss still receives the five target states, with
        // the top eye now Ahead.
        owner->setEyeBehaviourStates(EyeBehaviourStates().insert(ESI_Top, Angled));
        auto* transition = hold(owner, new OculMorthTransition("full", "game.OculMorthBossFight.toggleYellowState();",
                                                               true,
                                                               {{ESI_Top, Ahead},
                                                                {ESI_LeftTop, Ahead},
                                                                {ESI_LeftBottom, Ahead},
                                                                {ESI_RightTop, Ahead},
                                                                {ESI_RightBottom, Ahead}}));
        run(transition, owner);
        EXPECT_EQ(finishes, 1);
        EXPECT_EQ(yellow(), 1);
        EXPECT_EQ(owner->eyeBehaviourStates().size(), 5u);
        EXPECT_EQ(owner->eyeBehaviourStates()[ESI_Top], Ahead);
        EXPECT_EQ(owner->mainTransitionalInstance(), nullptr);
        // The blocks of this test share one fixture, so the boss and the finish count have to be
        // cleared by hand before the next one.
        process->bossList()->clear();
        finishes = 0;
    }
    {
        SCOPED_TRACE("only eyes change: the body is left alone");
        OculMorth* owner = bossShowing(62, aheadStates());
        owner->setMainCurrentInstance(animations()->mainIdleInstance());
        auto* transition =
            hold(owner, new OculMorthTransition("tracking", false, {{ESI_LeftTop, Tracking}, {ESI_RightTop, Tracking}}));
        run(transition, owner);
        EXPECT_TRUE(transition->mainFinished());
        EXPECT_TRUE(transition->underlayFinished());
        EXPECT_FALSE(transition->isChangingMain());
        EXPECT_EQ(owner->mainCurrentInstance(), animations()->mainIdleInstance());
        EXPECT_EQ(owner->mainTransitionalInstance(), nullptr);
        // With no body change the appear instance gets no callbacks, so nothing of this run is
        // tied to the shared animations.
        EXPECT_EQ(animations()->appearMainInstance()->startCallbackCount(), 0u);

        SCOPED_TRACE("a hiding eye the boss's states no longer hold finishes at once");
        // A hiding eye takes its look from the boss's current states, not from the target. With
        // that entry gone there is nothing to time it by, so it jumps to its last frame at 10 ms,
        // while the left bottom eye still plays its 200 ms.
        owner->eyeBehaviourStates().erase(ESI_Top);
        step(10);
        EXPECT_TRUE(transition->eyeFinished(0));
        EXPECT_EQ(width(eye(ESI_Top)), 31.0) << "the last disappearing frame of the look ahead";
        EXPECT_FALSE(transition->eyeFinished(2));
        process->bossList()->clear();
    }
    {
        SCOPED_TRACE("an eye whose offset reaches its time finishes without a timer");
        OculMorth* owner = bossShowing(62, aheadStates());
        auto* transition =
            hold(owner, new OculMorthTransition("tracking", false, {{ESI_LeftTop, Tracking}, {ESI_RightTop, Tracking}}));
        // The start_time entries are how much of its time each eye had already played. The top eye
        // looks ahead and has played 200 of 200 ms, so nothing remains for a timer; the left
        // bottom one has 100 ms left and the right bottom one its full time.
        transition->load(owner,
                         picojson::parse_string(R"({"finished": [0, 1, 0, 1, 0], "start_time": [200, 0, 100, 0, 0],
                                                    "main_sprite_finished": true, "underlay_sprite_finished": true})"),
                         lyr::Size2D(800, 600), [this](OculMorth*) { ++finishes; });
        transition->startExecuting();
        EXPECT_TRUE(transition->eyeFinished(0)) << "the look ahead takes 200 ms";
        EXPECT_FALSE(transition->eyeFinished(2));
        clock.advance(50);
        const picojson::value saved = transition->save();
        // After 50 ms the unfinished eyes give 100 + 50 = 150 and 0 + 50 = 50. The top eye's 200
        // is not kept, since a finished eye is written with an offset of 0.
        EXPECT_EQ(picojson::to_type<lyr::Vector<double>>(picojson::get_property(saved, "start_time")).value(),
                  (lyr::Vector<double>{0, 0, 150, 0, 50}));
        process->bossList()->clear();
    }
}

// Stops half-way, when the sprites are between two states, and expects what was shown before the
// run: appearing eyes hidden again, vanishing ones opaque at the last frame of their old look, the
// body gone. Both masks return to 38, and the finish callback is not called even after the body's
// time has passed.
TEST_F(OculMorthTransitionTest, CancelPutsTheBossBackWithoutFinishing)
{
    battleStarted() = true;
    EyeBehaviourStates before;
    before.insert(ESI_Top, Ahead).insert(ESI_LeftTop, Angled).insert(ESI_RightBottom, Angled);
    OculMorth* owner = bossShowing(ESI_Top | ESI_LeftTop | ESI_RightBottom, before);
    auto* transition = hold(owner, new OculMorthTransition("timeline", true,
                                                           {{ESI_Top, Tracking},
                                                            {ESI_LeftBottom, Angled},
                                                            {ESI_RightTop, Angled}}));
    run(transition, owner);
    step(0);
    step(150);
    transition->cancel(owner);
    EXPECT_TRUE(transition->finished());
    EXPECT_EQ(owner->currentVisualizationState(), 38u);
    EXPECT_EQ(owner->targetVisualizationState(), 38u);
    EXPECT_FALSE(owner->isChangingVisualizationState());
    for (EyeStateIndex e : {ESI_LeftBottom, ESI_RightTop}) {
        EXPECT_FALSE(eye(e)->visible());
        EXPECT_EQ(eye(e)->color(), transparent);
    }
    for (EyeStateIndex e : {ESI_LeftTop, ESI_RightBottom}) {
        EXPECT_TRUE(eye(e)->visible());
        EXPECT_EQ(eye(e)->color(), opaque);
        EXPECT_EQ(width(eye(e)), 30.0) << "the last frame of its look";
    }
    EXPECT_FALSE(statics()->mainSprite()->visible());
    EXPECT_EQ(owner->mainTransitionalInstance(), nullptr);
    // The instance has to leave the renderer too, or the body would go on turning after the run
    // was called off.
    EXPECT_FALSE(renderer->animations()->hasProcesses(animations()->appearMainInstance()));
    step(1000);
    EXPECT_EQ(finishes, 0);
    EXPECT_EQ(owner->currentVisualizationState(), 38u);
}

TEST_F(OculMorthTransitionTest, MissingBodyAnimationsCountAsDoneWithOneWarning)
{
    // Resetting the statics drops the animations added in SetUp. fillStatics brings back the rest
    // but not the body pairs, so the body ought to change from 62 to 63 with nothing to play. The
    // run then goes straight to the shown, opaque end, with a single warning for the pair.
    process->bossStatics()->reset();
    fillStatics();
    gametesting::LogCapture log;
    OculMorth* owner = bossShowing(62, aheadStates());
    auto* transition = hold(owner, new OculMorthTransition("full", true,
                                                           {{ESI_Top, Ahead},
                                                            {ESI_LeftTop, Ahead},
                                                            {ESI_LeftBottom, Ahead},
                                                            {ESI_RightTop, Ahead},
                                                            {ESI_RightBottom, Ahead}}));
    run(transition, owner);
    EXPECT_EQ(finishes, 1);
    EXPECT_TRUE(statics()->mainSprite()->visible());
    EXPECT_EQ(statics()->mainSprite()->color(), opaque);
    EXPECT_EQ(owner->currentVisualizationState(), 63u);
    std::vector<std::string> warnings;
    for (const auto& line : log.lines()) {
        if (line.priority == lyr::log::WARNING) {
            warnings.push_back(line.text);
        }
    }
    EXPECT_EQ(warnings, std::vector<std::string>{"OculMorth transition full: body animations missing"});
}

// Checks the whole record in the middle of a run. Eyes 1 and 3 are unchanged and so written as
// finished with offset 0, while the three hiding ones have played 150 of their 200 ms. Damage goes
// on from the boss's count: 2 taken before the run plus 1 during it gives 3.
TEST_F(OculMorthTransitionTest, TheSavedRecordWritesFinishedEyesAsDoneAndAnUnchangedBodyAsFinished)
{
    battleStarted() = true;
    OculMorth* owner = bossShowing(62, aheadStates());
    owner->setDamageTakenBetweenActions(2);
    auto* transition =
        hold(owner, new OculMorthTransition("tracking", false, {{ESI_LeftTop, Tracking}, {ESI_RightTop, Tracking}}));
    run(transition, owner);
    transition->onDamageTaken(1);
    step(150);
    const picojson::value saved = transition->save();
    const picojson::value expected = picojson::parse_string(R"({
        "target_show_main": false, "is_changing_main": false,
        "finished": [0, 1, 0, 1, 0], "start_time": [150, 0, 150, 0, 150],
        "main_sprite_finished": true, "main_sprite_start_time": 0,
        "underlay_sprite_finished": true, "underlay_sprite_start_time": 0,
        "main_sprite_color": {"r": 255, "g": 255, "b": 255, "a": 255}, "main_sprite_visible": false,
        "underlay_sprite_color": {"r": 255, "g": 255, "b": 255, "a": 0}, "underlay_sprite_visible": false,
        "damage_taken": 3})");
    EXPECT_EQ(saved, expected) << saved.serialize();
}

// Each row is a record with something absent or malformed. The two eye arrays stand or fall
// together: unless both have exactly five entries, both are dropped and no eye counts as finished,
// even where the finished array itself looks complete. A negative offset becomes 0, and the rest
// of a record is still read.
TEST_F(OculMorthTransitionTest, LoadingTakesDefaultsForWhatARecordLacksOrGetsWrong)
{
    struct Row
    {
        const char* record;
        std::array<bool, 5> finished;
        std::array<double, 5> offsets;
        unsigned int damage;
        lyr::AColor mainColor;
        bool visible;
    };
    const lyr::AColor white(255, 255, 255, 0);
    const std::array<bool, 5> none{false, false, false, false, false};
    const std::array<double, 5> zero{0, 0, 0, 0, 0};
    const Row rows[] = {
        {R"({"finished": [1, 0, 0, 1, 0], "start_time": [0, 50, 20, 0, 100]})", {true, false, false, true, false},
         {0, 50, 20, 0, 100}, 0, white, false},
        {R"({"finished": [1, 1, 1, 1], "start_time": [0, 0, 0, 0]})", none, zero, 0, white, false},
        {R"({"finished": [1, 1, 1, 1, 1, 1], "start_time": [0, 0, 0, 0, 0, 0]})", none, zero, 0, white, false},
        {R"({"finished": [1, 1, 1, 1, 1], "start_time": [0, 0, 0, 0]})", none, zero, 0, white, false},
        {R"({"finished": [1, 1, 1, 1, 1]})", none, zero, 0, white, false},
        {R"({"finished": [0, 0, 0, 0, 0], "start_time": [-30, 0, 0, 0, 0]})", none, zero, 0, white, false},
        {R"({"damage_taken": -0.5})", none, zero, 0, white, false},
        {R"({"damage_taken": -0.0000005})", none, zero, 0, white, false},
        {R"({"damage_taken": 3.9})", none, zero, 3, white, false},
        {R"({"damage_taken": "3"})", none, zero, 0, white, false},
        {R"({"main_sprite_color": {"r": 10, "g": 20, "b": 30, "a": 40}, "main_sprite_visible": true,
             "underlay_sprite_visible": true})",
         none, zero, 0, lyr::AColor(10, 20, 30, 40), true},
        {"[]", none, zero, 0, white, false},
    };
    battleStarted() = true;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.record);
        OculMorth* owner = bossShowing(62, aheadStates());
        // The sprites get values that no row expects, so a default passes only if loading really
        // wrote it and did not leave the old colour or visibility in place.
        statics()->mainSprite()->setColor(lyr::AColor(1, 1, 1, 1));
        statics()->mainSprite()->setVisible(true);
        statics()->mainUnderlaySprite()->setColor(lyr::AColor(1, 1, 1, 1));
        statics()->mainUnderlaySprite()->setVisible(true);
        auto* transition = hold(owner, new OculMorthTransition("tracking", false, {{ESI_LeftTop, Tracking}}));
        transition->load(owner, picojson::parse_string(row.record), lyr::Size2D(800, 600),
                         [this](OculMorth*) { ++finishes; });
        for (unsigned int i = 0; i < 5; ++i) {
            EXPECT_EQ(transition->eyeFinished(i), row.finished[i]) << i;
            EXPECT_EQ(transition->eyeStartOffset(i), row.offsets[i]) << i;
        }
        EXPECT_EQ(transition->damageTaken(), row.damage);
        EXPECT_EQ(statics()->mainSprite()->color(), row.mainColor);
        EXPECT_EQ(statics()->mainUnderlaySprite()->color(), white);
        EXPECT_EQ(statics()->mainSprite()->visible(), row.visible);
        EXPECT_EQ(statics()->mainUnderlaySprite()->visible(), row.visible);
        EXPECT_TRUE(transition->hidingEyes().empty()) << "loading fills no list";
        process->bossList()->clear();
    }
    EXPECT_EQ(finishes, 0);
}

// Saves a run at 150 ms, deletes it, and loads the record into another boss. The first half checks
// that deletion detaches the body's callbacks; the second, that loading draws the saved moment,
// holds it until the battle starts and then plays only what remained.
TEST_F(OculMorthTransitionTest, ARunSavedHalfWayContinuesOnAFreshBossAtTheBattleStart)
{
    battleStarted() = true;
    EyeBehaviourStates before;
    before.insert(ESI_Top, Ahead).insert(ESI_LeftTop, Angled).insert(ESI_RightBottom, Angled);
    const auto make = [] {
        return new OculMorthTransition("timeline", true,
                                       {{ESI_Top, Tracking}, {ESI_LeftBottom, Angled}, {ESI_RightTop, Angled}});
    };
    OculMorth* first = bossShowing(38, before);
    run(hold(first, make()), first);
    step(0);
    step(150);
    const picojson::value saved = running->save();
    EXPECT_EQ(picojson::get_property_or_default<double>(saved, "main_sprite_start_time", -1), 150.0);
    EXPECT_TRUE(picojson::get_property_or_default<bool>(saved, "is_changing_main", false));
    process->bossList()->clear();
    EXPECT_EQ(animations()->appearMainInstance()->endCallbackCount(), 0u) << "the deleted run left nothing behind";
    EXPECT_FALSE(renderer->animations()->hasProcesses(animations()->appearMainInstance()));

    // The boss's own record gives the state from before the run.
    battleStarted() = false;
    OculMorth* second = bossShowing(38, before);
    // Loading goes on from a boss already in the middle of a change, so the target mask and the
    // changing flag are set first. The current mask stays 38, since the sets of hiding and showing
    // eyes are worked out from it again.
    second->setTargetVisualizationState(27);
    second->setIsChangingVisualizationState(true);
    OculMorthTransition* loaded = hold(second, make());
    loaded->load(second, saved, lyr::Size2D(800, 600), [this](OculMorth*) { ++finishes; });
    EXPECT_EQ(width(eye(ESI_RightTop)), 20.0) << "drawn at its saved moment";
    EXPECT_EQ(eye(ESI_RightTop)->color().a(), 127);
    EXPECT_TRUE(statics()->mainSprite()->visible());
    EXPECT_EQ(statics()->mainSprite()->color(), transparent);
    step(1000);
    EXPECT_EQ(width(eye(ESI_RightTop)), 20.0) << "nothing continues before the battle starts";
    // The 1000 ms that went by before the battle must not leak into the offsets, or saving a
    // waiting game again and again would move the run forward.
    EXPECT_EQ(loaded->save(), saved) << "saved again before the battle: the same moment";

    battleStarted() = true;
    loaded->startExecuting();
    // A step of 0 ms lets the body's animation begin at this moment. The eyes then end at 150 +
    // 149 + 1 = 300 ms, and the body, which also goes on from 150, is past its 400 ms only with
    // the last step, at 401.
    step(0);
    step(149);
    EXPECT_FALSE(loaded->eyeFinished(3));
    step(1);
    EXPECT_TRUE(loaded->eyeFinished(3));
    EXPECT_FALSE(eye(ESI_LeftTop)->visible());
    step(100);
    EXPECT_EQ(finishes, 0) << "the body at 400 ms of its 400";
    step(1);
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(second->currentVisualizationState(), 27u);
    EXPECT_EQ(statics()->mainSprite()->color(), opaque);
}

// Nothing is left to play, so there is no timer or animation end to trigger completion. Loading
// must not complete the run by itself, and startExecuting has to notice that everything is done
// and finish it, giving the boss the target mask 27 and its idle animation.
TEST_F(OculMorthTransitionTest, ARecordWithEverythingFinishedCompletesAtTheBattleStart)
{
    EyeBehaviourStates before;
    before.insert(ESI_Top, Ahead).insert(ESI_LeftTop, Angled).insert(ESI_RightBottom, Angled);
    OculMorth* owner = bossShowing(38, before);
    owner->setTargetVisualizationState(27);
    owner->setIsChangingVisualizationState(true);
    auto* transition = hold(owner, new OculMorthTransition("timeline", true,
                                                           {{ESI_Top, Tracking},
                                                            {ESI_LeftBottom, Angled},
                                                            {ESI_RightTop, Angled}}));
    transition->load(owner, picojson::parse_string(R"({"target_show_main": true, "is_changing_main": true,
        "finished": [1, 1, 1, 1, 1], "start_time": [0, 0, 0, 0, 0],
        "main_sprite_finished": true, "underlay_sprite_finished": true, "main_sprite_visible": true})"),
                     lyr::Size2D(800, 600), [this](OculMorth*) { ++finishes; });
    EXPECT_FALSE(eye(ESI_LeftTop)->visible()) << "a finished vanishing eye stays hidden";
    EXPECT_TRUE(eye(ESI_RightTop)->visible());
    EXPECT_EQ(finishes, 0);
    battleStarted() = true;
    transition->startExecuting();
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(owner->currentVisualizationState(), 27u);
    EXPECT_EQ(owner->eyeBehaviourStates()[ESI_RightTop], Angled);
    EXPECT_EQ(statics()->mainSprite()->color(), opaque);
    EXPECT_EQ(owner->mainCurrentInstance(), animations()->mainIdleInstance());
}

// The body's animation instances belong to the statics and outlive the transition, so callbacks
// left on them would point to a deleted object. Two ways of losing the transition in mid-fade are
// tried: the boss's death, and the release of its sprites followed by clearing the list.
TEST_F(OculMorthTransitionTest, ATransitionDeletedWhileItsBodyFadesLeavesNoCallbackBehind)
{
    for (const bool kill : {true, false}) {
        SCOPED_TRACE(kill ? "the boss dies without an on-death script" : "the level releases the sprites");
        battleStarted() = true;
        OculMorth* owner = bossShowing(62, aheadStates());
        owner->setLife(1);
        owner->addAction(new OculMorthTransition("transition_to_full_middle", true,
                                                 {{ESI_Top, Ahead},
                                                  {ESI_LeftTop, Ahead},
                                                  {ESI_LeftBottom, Ahead},
                                                  {ESI_RightTop, Ahead},
                                                  {ESI_RightBottom, Ahead}}));
        owner->action("transition_to_full_middle")->setProcess(process);
        owner->forceExecuteAction("transition_to_full_middle");
        // Uses the clock and frame directly instead of step, because running is not set in this
        // test and the transition will soon be deleted. The first frame starts the body and the
        // second brings it to 100 of its 400 ms, so its end callbacks are still waiting.
        clock.advance(0);
        frame();
        clock.advance(100);
        frame();
        if (kill) {
            owner->takeDamage(1);
            EXPECT_TRUE(process->bossList()->bosses().empty()) << "the list let go of the dead boss";
        } else {
            owner->releaseSprites(game.get());
            process->bossList()->clear();
        }
        EXPECT_EQ(animations()->appearMainInstance()->endCallbackCount(), 0u);
        EXPECT_EQ(animations()->appearUnderlayInstance()->startCallbackCount(), 0u);
        EXPECT_FALSE(renderer->animations()->hasProcesses(animations()->appearMainInstance()));
        // Under the sanitizers a callback of the deleted transition would write to freed memory here.
        for (int i = 0; i < 6; ++i) {
            clock.advance(100);
            frame();
        }
    }
}

} // namespace
