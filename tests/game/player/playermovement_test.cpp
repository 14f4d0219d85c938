// The player's turning and walking, the walls, the ground height, walking to a point, position callbacks and the
// story moves, with the real Game and the renderer's pipeline on a manual clock.
#include "../actortesting.h"

#include "game/keymapping.h"
#include "game/natives/gamenatives.h"
#include "game/player/player.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "animations/animationstexture.h"
#include "input/events.h"
#include "jsglue/compiledfunction.h"
#include "log/log.h"
#include "log/message.h"
#include "log/target.h"
#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "pipeline/pipeline.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/sprite2d.h"
#include "scene/way.h"

#include "duktape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <utility>
#include <limits>
#include <string>
#include <vector>

namespace player_movement_test
{

using game::player::Player;
using game::player::PlayerState;
using lyr::Point2D;

/// Receives the log's lines with their source file while it lives.
class SourceLog : public lyr::log::Target
{
public:
    struct Line
    {
        lyr::log::Priority priority;
        std::string text;
        std::string file;
    };
    void receive(const lyr::log::Message& m) override
    {
        // A message may carry no file, and building a std::string from a null pointer is
        // undefined, so null becomes an empty string.
        lines.push_back({m.priority(), m.message(), m.file() ? m.file() : ""});
    }
    std::vector<Line> lines;
};

/// A position callback that records the player's x at every call and counts its deletions.
class RecordingCallback : public Player::PositionCallback
{
public:
    // Both pointers lead to variables of the test, which must outlive the callback: the destructor
    // still writes to the counter.
    RecordingCallback(std::vector<double>* calls, int* deleted) : m_calls(calls), m_deleted(deleted) {}
    ~RecordingCallback() override { ++*m_deleted; }
    void call(Player* player) override { m_calls->push_back(player->sprite()->middle().x()); }
    // A copy shares the vector and the counter, so its calls and its deletion are counted together
    // with those of the original.
    Player::PositionCallback* copy() const override { return new RecordingCallback(m_calls, m_deleted); }

private:
    std::vector<double>* m_calls;
    int* m_deleted;
};

using Callbacks = lyr::Vector<lyr::Pair<double, Player::PositionCallback*>>;

// The pairs carry raw pointers. Once the list is passed to insertPositionCallbacks(), the player
// deletes the callbacks, so a test must not delete them itself.
Callbacks callbacks(std::initializer_list<std::pair<double, Player::PositionCallback*>> entries)
{
    Callbacks made;
    for (const auto& [x, callback] : entries) {
        made.push_back(lyr::Pair<double, Player::PositionCallback*>{x, callback});
    }
    return made;
}

// Tests put the player in place with place(), send keys with press() and release(), and let time
// pass with frame(), frames() or after(). The distance walked depends on the number of frames and
// not on the clock, while turns and animations follow the clock.
class MovementTest : public gametesting::ActorTest
{
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        // A window 600 high against 768 scales 384 px/s to 300: at 59 frames per second 5 px a frame.
        script("var game = {GameplayProcess: {defaultScreenHeight: 768, defaultHorizontalSpeed: 384,"
               " maxDamageFrameTime: 250}};");
        // Two frames share 200 ms, so the first shows for 100 ms and the second for the next 100.
        // The story move test picks its times by this.
        addFrames("tavri_main/front_kick", {"kick_a", "kick_b"}, 200);
        addFrames("tavri_main/fly_up", {"fly_a", "fly_b"}, 200);
        player = game->player();
        place(400);
    }
    void TearDown() override
    {
        // The offsets are static and would carry over into the next test, so they are set back to
        // empty rectangles here.
        Player::setPlayerBoundingBoxOffsets(lyr::Rect2D(), lyr::Rect2D(), lyr::Rect2D());
        ActorTest::TearDown();
    }

    /// A fresh 64 x 96 sprite standing on y 0 with its middle at x, and bodies under it, bound to the player.
    void place(double x)
    {
        // A new sprite and a new body for each placement keep one table row's position and flip
        // out of the next.
        sprite.reset(new lyr::Sprite2D());
        sprite->setArea(lyr::Rect2D(x - 32, 0, x + 32, 96));
        hurt.reset(new lyr::p2d::Body());
        hurt->setShape(new lyr::p2d::Circle(Point2D(0, 0), 47));
        // The body starts 20 above the ground line, and the height test expects this distance to
        // stay the same on a slope.
        hurt->setCurrentPosition(Point2D(x, 20));
        player->setBodies(nullptr, hurt.get());
        player->init(sprite.get(), false);
    }

    void press(int key)
    {
        // The event goes straight to the player's handler and takes effect before the call
        // returns. No frame is needed for the velocity or the pose to change.
        lyr::input::KeyPressEvent event;
        event.Key = key;
        player->keyPressed(event);
    }
    void release(int key)
    {
        lyr::input::KeyReleaseEvent event;
        event.Key = key;
        player->keyReleased(event);
    }
    int key(game::KeyMappingConfigEntry entry) const { return game->config().m_key_mapping.value(entry); }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            frame();
        }
    }
    /// Time passes, then one frame.
    void after(double ms)
    {
        // The whole time passes in one jump, so after(100) is a single frame and moves the player
        // by one step only.
        clock.advance(ms);
        frame();
    }
    size_t turnTasks() const
    {
        // Counts the marked tasks still in the pipeline. Removals are deferred to a frame, so a
        // finished task may still be counted until the next one.
        size_t found = 0;
        for (lyr::pipeline::Step* step : renderer->pipeline()->userSteps()) {
            found += step->hasMark("tavri_turn") ? 1 : 0;
        }
        return found;
    }
    std::string currentAnimation() const
    {
        const lyr::animations::Instance* current = player->animations()->current;
        // During a turn there is no current animation, and the empty string stands for that in the
        // expected values.
        return current != nullptr ? std::string(current->animationName().c_str()) : std::string();
    }
    double middle() const { return sprite->middle().x(); }

    /// A global script function as a compiled function.
    jsglue::CompiledFunction function(const char* name)
    {
        duk_context* context = game->context()->context();
        duk_get_global_string(context, name);
        // The function is read from the top of the stack and the value is then popped whether or
        // not it could be converted, so the script stack keeps its depth.
        lyr::Maybe<jsglue::CompiledFunction> made = jsglue::CompiledFunction::fromStack(context, -1);
        duk_pop(context);
        EXPECT_TRUE(made.exists()) << name;
        return made.exists() ? made.value() : jsglue::CompiledFunction();
    }
    // The fallback "?" tells a failed read apart from an empty record of calls.
    std::string calls() { return game->evalAndGet<lyr::String>("calls").valueOr("?").c_str(); }

    // The game owns the player. The sprite and the body below are held by the fixture and replaced
    // by place().
    Player* player = nullptr;
    lyr::Ref<lyr::Sprite2D> sprite;
    lyr::Ref<lyr::p2d::Body> hurt;
};

TEST_F(MovementTest, AFrameStepIsTheVelocityOverTheFrameRateDivisor)
{
    const struct
    {
        double fps;
        double divisor;
    } rows[] = {{20, 31}, {29.9, 31}, {30, 31}, {60, 61}};
    // The divisor is the frame rate, but at least 30, plus one: 20 and 29.9 both give 31, and 60
    // gives 61. The other tests run at 59, hence 300 / 60 = 5 px a frame.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fps);
        renderer->setFPSInterpolation(new gametesting::FixedFPS(row.fps));
        place(400);
        press(key(game::KMCE_Right));
        frame();
        EXPECT_NEAR(middle() - 400, 300 / row.divisor, 1e-9);
        // The hurt body has to move by the same amount as the sprite, or hits would land beside
        // the visible figure.
        EXPECT_NEAR(hurt->position().x() - 400, 300 / row.divisor, 1e-9);
    }
}

TEST_F(MovementTest, TheKeysTurnThenWalk)
{
    const int left = key(game::KMCE_Left);
    const int right = key(game::KMCE_Right);
    // What a case must leave behind. A pose of 0 is standing, 1 turning and 2 walking.
    struct Expected
    {
        bool flipped;
        const char* options; // null: not checked
        double vx;
        int pose;
        size_t turnTasks;
        const char* current;
        bool footsteps;
    };
    // The velocity is already set while the player turns, so he moves from the first frame, but
    // the walk animation and the footsteps wait for the turn task. A turn begun out of a walk
    // differs: its footsteps go on.
    const Expected turningLeft{true, "tavri_main/tavri_turn_1", -300, 1, 1, "", false};
    const Expected walkingLeft{true, nullptr, -300, 2, 0, "tavri_main/walk", true};
    const Expected standing{true, nullptr, 0, 0, 0, "tavri_main/idle_back", false};
    const struct
    {
        const char* name;
        std::function<void()> steps;
        Expected expected;
    } cases[] = {
        {"left from standing", [&] { press(left); }, turningLeft},
        {"the walk 100 ms later", [&] { press(left), after(100); }, walkingLeft},
        {"not yet at 99 ms", [&] { press(left), after(99); }, turningLeft},
        {"left while walking left", [&] { press(left), after(100), press(left), frame(); }, walkingLeft},
        {"right while walking left",
         [&] { press(left), after(100), press(right); },
         {false, "tavri_main/tavri_turn_1", 300, 1, 1, "", true}},
        {"left released while walking left", [&] { press(left), after(100), release(left); }, standing},
        {"then right released", [&] { press(left), after(100), release(left), release(right); }, standing},
        {"right released while walking left", [&] { press(left), after(100), release(right); }, walkingLeft},
        {"the move flag clear",
         [&] { player->state()->can_move = false, press(left), after(100); },
         {false, "", 0, 0, 0, "tavri_main/idle_back", false}},
        {"a pause of 300 ms during the turn",
         [&] {
             // The 300 ms of the pause do not count towards the turn: 50 before and 49 after make
             // 99, one short of the 100 it takes.
             press(left), clock.advance(50);
             game->pause(), player->pause(), after(300);
             game->unpause(), player->resume(), after(49);
         },
         turningLeft},
        {"and its end",
         [&] {
             // The same times plus 1 ms make 100, and the walk begins.
             press(left), clock.advance(50);
             game->pause(), player->pause(), after(300);
             game->unpause(), player->resume(), after(49), after(1);
         },
         walkingLeft},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        place(400);
        c.steps();
        frame(); // applies the deferred removals
        const Expected& e = c.expected;
        EXPECT_EQ(sprite->flipX(), e.flipped);
        // The image is not compared where a running animation sets it.
        if (e.options) {
            EXPECT_EQ(sprite->optionsName(), e.options);
        }
        EXPECT_DOUBLE_EQ(player->velocity().x(), e.vx);
        EXPECT_DOUBLE_EQ(player->velocity().y(), 0.0);
        EXPECT_EQ(player->state()->pose, e.pose);
        EXPECT_EQ(turnTasks(), e.turnTasks);
        EXPECT_EQ(currentAnimation(), e.current);
        EXPECT_EQ(player->isFootstepSoundPlaying(), e.footsteps);
        // One case clears this flag, so it is set again for the cases that follow.
        player->state()->can_move = true;
    }
}

TEST_F(MovementTest, EveryBindingAKeyMatchesActs)
{
    // The toggle is checked against this starting value, so the test does not depend on whether
    // the overlay is on at first.
    const bool overlay = game->isDebugOverlayEnabled();
    // A reference to the live configuration: the player sees a changed binding at the next key
    // press. The old binding is saved so that it can be put back.
    game::KeyMappingConfig& keys = game->config().m_key_mapping;
    const lyr::KeyboardKey left = keys.value(game::KMCE_Left);
    keys.setValue(game::KMCE_Left, static_cast<lyr::KeyboardKey>(280));
    press(280);
    // Code 280 now matches two bindings, and one press must serve both: it toggles the overlay and
    // turns the player left. A handler that stopped at the first match would fail here.
    EXPECT_NE(game->isDebugOverlayEnabled(), overlay);
    EXPECT_EQ(player->state()->pose, PlayerState::Turning);
    EXPECT_LT(player->velocity().x(), 0);
    // The old key is nothing now.
    keys.setValue(game::KMCE_Left, left);
    press(280);
    EXPECT_EQ(game->isDebugOverlayEnabled(), overlay);
    // With the binding restored, releasing 280 is not a release of the left key, so the player
    // keeps moving left.
    release(280);
    EXPECT_LT(player->velocity().x(), 0);
}

// Left then right within the turn: the clearing removes the first turn task only, the second starts its walk.
TEST_F(MovementTest, TheSecondTurnOfTwoOutlivesTheClearing)
{
    // A turn takes 100 ms, so a second key after 50 ms finds the first task still waiting, and two
    // are in the pipeline.
    press(key(game::KMCE_Left));
    after(50);
    press(key(game::KMCE_Right));
    EXPECT_EQ(turnTasks(), 2u);
    player->clearPipelineTasks();
    EXPECT_EQ(player->animations()->current, nullptr);
    // The first task would be 149 ms old by now and past its end. The pose is still turning, so it
    // was removed and did not start a walk.
    after(99); // the second's 99 ms
    EXPECT_EQ(turnTasks(), 1u);
    EXPECT_EQ(player->state()->pose, PlayerState::Turning);
    // At 100 ms after the second key its own task ends and starts the walk to the right.
    after(1);
    EXPECT_EQ(player->state()->pose, PlayerState::Walking);
    EXPECT_EQ(currentAnimation(), "tavri_main/walk");
    EXPECT_GT(player->velocity().x(), 0);
}

TEST_F(MovementTest, TheMovingBoxStopsExactlyAtTheWalls)
{
    // The moving box spans the sprite; the walls are at -5 and 805.
    Player::setPlayerBoundingBoxOffsets(lyr::Rect2D(), lyr::Rect2D(), lyr::Rect2D(0, 0, 64, 96));
    // With steps of 5 px, a box at -3 would go to -8 and is held at -5. On the other side a right
    // edge at 803 would reach 808 and is held at 805. From 2 the full step to -3 fits, so the
    // walls must not shorten it.
    const struct
    {
        const char* name;
        double left; // the box's left edge
        game::KeyMappingConfigEntry direction;
        double after; // after one frame
    } rows[] = {
        {"a step that would cross the left wall", -3, game::KMCE_Left, -5},
        {"a step short of it", 2, game::KMCE_Left, -3},
        {"right from the left wall", -5, game::KMCE_Right, 0},
        {"a step that would cross the right wall", 803 - 64, game::KMCE_Right, 805 - 64},
        {"a step short of it", 798 - 64, game::KMCE_Right, 803 - 64},
        {"left from the right wall", 805 - 64, game::KMCE_Left, 800 - 64},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows give the left edge, while place() takes the middle, which is half the width of
        // 64 further right.
        place(row.left + 32);
        press(key(row.direction));
        frame();
        EXPECT_DOUBLE_EQ(player->getWallCollideArea(true)[0].x(), row.after);
        // The body must move by the shortened step too, otherwise it would drift away from the
        // sprite at the wall.
        EXPECT_DOUBLE_EQ(hurt->position().x(), row.after + 32);
    }
}

TEST_F(MovementTest, TheGroundHeightFollowsTheHeightWay)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Between two points the height is interpolated: at 50 it is 10 + 20 * 50 / 100 = 20, and at
    // 150 on the second segment 30 - 30 * 50 / 100 = 15. Outside the way the nearest end's height
    // holds. At a vertical pair the segment that comes first wins, so 50 gives 10 and not 30. NaN
    // compares false with any number, so no segment takes it and the result is 0.
    const struct
    {
        const char* name;
        std::vector<Point2D> points;
        double x;
        double height;
    } rows[] = {
        {"between", {{0, 10}, {100, 30}}, 50, 20},
        {"left of the first", {{0, 10}, {100, 30}}, -40, 10},
        {"right of the last", {{0, 10}, {100, 30}}, 140, 30},
        {"on a point", {{0, 10}, {100, 30}, {200, 0}}, 100, 30},
        {"on the second segment", {{0, 10}, {100, 30}, {200, 0}}, 150, 15},
        {"one point", {{7, 3}}, 50, 3},
        {"no point", {}, 50, 0},
        {"a vertical pair", {{0, 0}, {50, 10}, {50, 30}, {100, 0}}, 50, 10},
        {"an x no pair encloses", {{0, 10}, {100, 30}}, nan, 0},
    };
    lyr::Ref<lyr::Way> way(new lyr::Way());
    // The way is set once and its points are changed afterwards, so the player must read them at
    // every request and not keep heights from before.
    player->setHeightWay(way.get());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The way is shared by the rows, so the points of the previous row are taken out first.
        while (!way->wayPoints().empty()) {
            way->removePoint(0);
        }
        for (const Point2D& point : row.points) {
            way->addPoint(point);
        }
        EXPECT_DOUBLE_EQ(player->recomputePlayerElevation(row.x), row.height);
    }
    // Without a way the ground is flat at 0.
    player->setHeightWay(nullptr);
    EXPECT_DOUBLE_EQ(player->recomputePlayerElevation(50), 0.0);

    // A step puts the box's bottom on the ground line under the new middle.
    Player::setPlayerBoundingBoxOffsets(lyr::Rect2D(), lyr::Rect2D(), lyr::Rect2D(0, 0, 64, 96));
    for (const Point2D& point : {Point2D(0, 10), Point2D(100, 30)}) {
        way->addPoint(point);
    }
    // The height is taken after the step and not before it: from 45 the middle goes to 50, where
    // the ground is 20. From -20 it goes to -15, still left of the way, which gives 10, and from
    // 130 to 135, which gives 30.
    const struct
    {
        double from;
        double bottom;
    } steps[] = {{45, 20}, {-20, 10}, {130, 30}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.from);
        place(step.from);
        player->setHeightWay(way.get());
        press(key(game::KMCE_Right));
        frame();
        EXPECT_DOUBLE_EQ(player->getWallCollideArea(true)[0].y(), step.bottom);
        // The middle is half the sprite's height of 96 above the ground.
        EXPECT_DOUBLE_EQ(sprite->middle().y(), step.bottom + 48);
        EXPECT_DOUBLE_EQ(hurt->position().y(), 20 + step.bottom);
    }
}

TEST_F(MovementTest, WalkingToAPoint)
{
    // Each function leaves its own letter, so the string shows which ones ran, how often and in
    // what order.
    script("var calls = '';"
           "function reach() { calls += 'A'; }"
           "function other() { calls += 'B'; }"
           "function fails() { calls += 'F'; throw new Error('reach failed'); }");
    // The walk ends once the rest is no longer than a step, without a last jump onto the point.
    // From 100 towards 400 that is at 395, after 295 / 5 = 59 frames. From 400 towards 103 it is
    // at 105: at 110 the remaining 7 px still exceed a step.
    const struct
    {
        const char* name;
        double from;
        double to;
        const char* function;
        const char* second; // asked 10 frames later, to 500
        int frames;
        double stoppedAt;
        const char* called;
    } rows[] = {
        {"a point closer than one step", 100, 102, "reach", nullptr, 0, 100, "A"},
        // Met within one step: |step| >= |middle - point|.
        {"300 pixels right", 100, 400, "reach", nullptr, 59, 395, "A"},
        {"left", 400, 103, "reach", nullptr, 59, 105, "A"},
        {"a throwing function", 100, 400, "fails", nullptr, 59, 395, "F"},
        {"a second request drops the first function", 100, 400, "reach", "other", 79, 495, "B"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        script("calls = '';");
        place(row.from);
        // A new log for each row keeps the critical line of the throwing function out of the rows
        // after it.
        lyr::Ref<SourceLog> log(new SourceLog());
        lyr::log::Log::ref()->addTarget(log.get());
        player->forceReachPoint(row.to, function(row.function));
        // The row with 2 px to go is already within a step, so there is no walk or turn to look at
        // here.
        if (row.to != 102) {
            EXPECT_EQ(calls(), "");
            EXPECT_EQ(sprite->flipX(), row.to < row.from) << "the key of that side";
            EXPECT_EQ(player->state()->pose, PlayerState::Turning);
        }
        // The 20 extra frames would show a function running twice or a player who walks on after
        // arriving.
        for (int i = 0; i < row.frames + 20; ++i) {
            // The second request comes after ten frames, at x 150. It must replace both the target
            // and the function: the player passes 395 without calling the first one and stops at
            // 495.
            if (i == 10 && row.second) {
                player->forceReachPoint(500, function(row.second));
            }
            after(1000.0 / 59);
        }
        lyr::log::Log::ref()->removeTarget(log.get());
        EXPECT_EQ(calls(), row.called);
        EXPECT_DOUBLE_EQ(middle(), row.stoppedAt);
        EXPECT_FALSE(player->isMoving());
        EXPECT_EQ(player->state()->pose, PlayerState::Standing);
        std::vector<SourceLog::Line> critical;
        for (const SourceLog::Line& line : log->lines) {
            if (line.priority == lyr::log::CRITICAL) {
                critical.push_back(line);
            }
        }
        // An exception from the script does not escape into the frame: it ends up as one critical
        // log line, and the player has stopped as in the other rows.
        if (std::string(row.function) == "fails") {
            ASSERT_EQ(critical.size(), 1u);
            EXPECT_NE(critical[0].text.find("reach failed"), std::string::npos) << critical[0].text;
            EXPECT_EQ(critical[0].file, "game\\player\\player");
        } else {
            EXPECT_TRUE(critical.empty());
        }
    }
}

// A reach function that asks for the next point: the walk goes on to it, and each function runs once.
TEST_F(MovementTest, AReachFunctionMayChainTheNextWalk)
{
    place(100);
    // The script starts both walks through this native function, the second from inside the first
    // one's callback. The player must therefore have finished with the first request before he
    // calls its function, or he would wipe out the new one.
    ASSERT_TRUE(game::natives::registerNatives(game.get(), game->context(), {"_game_player_force_reach_point"}));
    script("var calls = '';"
           "_game_player_force_reach_point(300, function () {"
           "  calls += 'A';"
           "  _game_player_force_reach_point(500, function () { calls += 'B'; });"
           "});");
    double atFirst = 0;
    // The first walk takes 195 / 5 = 39 frames and the second 200 / 5 = 40, so 120 frames leave
    // room to notice a function that runs again.
    for (int i = 0; i < 120; ++i) {
        after(1000.0 / 59);
        // The test for 0 keeps the first position seen after the call, before the second walk
        // changes it.
        if (calls() == "A" && atFirst == 0) {
            atFirst = middle();
        }
    }
    EXPECT_EQ(calls(), "AB");
    EXPECT_DOUBLE_EQ(atFirst, 295);
    EXPECT_DOUBLE_EQ(middle(), 495);
    EXPECT_FALSE(player->isMoving());
    EXPECT_EQ(currentAnimation(), "tavri_main/idle_back");
}

TEST_F(MovementTest, PositionCallbacksRunOnEveryMovingFrameAtOrPastTheirX)
{
    std::vector<double> first;
    std::vector<double> second;
    int deleted = 0;
    // Callbacks are stored by level name and run in story mode for the current level, so both
    // settings are needed before the walk.
    player->setIsStoryMode(true);
    player->setCurrentStoryLevel("L");
    place(50);
    player->insertPositionCallbacks("L", callbacks({{100.0, new RecordingCallback(&first, &deleted)},
                                                    {200.0, new RecordingCallback(&second, &deleted)}}));
    press(key(game::KMCE_Right));
    frames(30); // 5 px a frame: x 55 to 200
    // A callback is not used up by its first call. The one at 100 runs at 100, 105 and so on up to
    // 200, which is 21 times, while the one at 200 has its single call in the last frame. A
    // callback meant to act once has to see to that itself.
    std::vector<double> expected;
    for (double x = 100; x <= 200; x += 5) {
        expected.push_back(x);
    }
    EXPECT_EQ(first, expected);
    EXPECT_EQ(second, std::vector<double>{200});

    // Standing: none.
    player->stop(false);
    frames(3);
    EXPECT_EQ(first.size(), expected.size());

    // Another story level current: none.
    player->setCurrentStoryLevel("M");
    press(key(game::KMCE_Right));
    frames(3);
    EXPECT_EQ(first.size(), expected.size());

    // A new list for the level deletes the old callbacks and runs instead.
    std::vector<double> replaced;
    player->setCurrentStoryLevel("L");
    player->insertPositionCallbacks("L", callbacks({{0.0, new RecordingCallback(&replaced, &deleted)}}));
    // Both old callbacks are deleted during the insertion itself, before another frame runs.
    EXPECT_EQ(deleted, 2);
    // The player is still walking from the last key press and is far past 0, so the new callback
    // runs in both frames.
    frames(2);
    EXPECT_EQ(first.size(), expected.size());
    EXPECT_EQ(replaced.size(), 2u);
    // Deleted while what they record into lives.
    player->insertPositionCallbacks("L", Callbacks());
    EXPECT_EQ(deleted, 3);
    player->setIsStoryMode(false);
}

/// Replaces its level's list from inside the call, deleting itself.
class ReplacingCallback : public Player::PositionCallback
{
public:
    explicit ReplacingCallback(int* runs) : m_runs(runs) {}
    void call(Player* player) override
    {
        ++*m_runs;
        // This removes the list the player is going through, this object included. The object must
        // stay alive until call() returns, because the next line still reads one of its members.
        player->insertPositionCallbacks("L", Callbacks());
        *m_runs += m_marker; // read after its own replacement
    }
    Player::PositionCallback* copy() const override { return new ReplacingCallback(m_runs); }

private:
    int* m_runs;
    // Being a member, the value has to be read from the object itself, and it makes a finished run
    // count 1 + 10.
    int m_marker = 10;
};

TEST_F(MovementTest, ACallbackMayReplaceItsOwnList)
{
    int runs = 0;
    std::vector<double> later;
    int deleted = 0;
    player->setIsStoryMode(true);
    player->setCurrentStoryLevel("L");
    place(50);
    player->insertPositionCallbacks(
        "L", callbacks({{0.0, new ReplacingCallback(&runs)}, {0.0, new RecordingCallback(&later, &deleted)}}));
    press(key(game::KMCE_Right));
    frames(3);
    // Exactly one complete run: a second one would give 22, and a run cut short at the replacement
    // 1.
    EXPECT_EQ(runs, 11);
    EXPECT_TRUE(later.empty()) << "the replaced list stops";
    // The second callback is deleted along with its list although it was never called.
    EXPECT_EQ(deleted, 1);
    player->insertPositionCallbacks("L", Callbacks());
    player->setIsStoryMode(false);
}

TEST_F(MovementTest, TheStoryMoves)
{
    game::player::PlayerAnimations* animations = player->animations();
    // The count may already be above zero, so the later check compares against this value.
    const size_t callbacks = animations->front_kick->endCallbackCount();
    player->playFrontKickAnimation();
    // The still image is set at once and covers the time until the animation starts in the next
    // frame.
    EXPECT_EQ(sprite->optionsName(), "tavri_punch/tavri_kick_1");
    EXPECT_EQ(animations->current, animations->front_kick);
    after(0); // the animations start in the next frame
    EXPECT_EQ(sprite->optionsName(), "kick_a");
    // At 150 of 200 ms the second frame is showing. Another 100 ms pass the end, and the end
    // callback brings back the standing animation.
    after(150);
    EXPECT_EQ(sprite->optionsName(), "kick_b");
    after(100);
    EXPECT_EQ(sprite->optionsName(), "tavri_main/tavri_back_1");
    EXPECT_EQ(animations->current, animations->standing);
    player->playFrontKickAnimation();
    // End callbacks are added at each play and stay on the instance after it finishes, so two
    // plays add two.
    EXPECT_EQ(animations->front_kick->endCallbackCount(), callbacks + 2) << "one more at every play";
    after(0);
    // The second kick is played to its end, so that its callback cannot switch to standing in the
    // middle of the fly up.
    after(250);

    // A fly up told to stay stays on its last frame.
    player->playFlyUpAnimation(false);
    EXPECT_EQ(sprite->optionsName(), "tavri_punch/fly_up_1");
    after(0);
    after(150);
    EXPECT_EQ(sprite->optionsName(), "fly_b");
    // Now 250 ms have passed and the animation is over, yet the last frame stays and fly_up
    // remains current. With false there is no return to standing.
    after(100);
    EXPECT_EQ(sprite->optionsName(), "fly_b");
    EXPECT_EQ(animations->current, animations->fly_up);
}

TEST_F(MovementTest, TheMovementStepLeavesOnce)
{
    lyr::pipeline::Pipeline* pipeline = renderer->pipeline();
    const size_t steps = pipeline->userSteps().size();
    player->removeStepFromPipeline();
    // The player forgets the step at once, but the pipeline drops it only in the next frame, so
    // the count is compared after frame().
    EXPECT_EQ(player->movementStep(), nullptr);
    // A second removal finds no step and must do nothing: the count falls by one and not by two.
    player->removeStepFromPipeline();
    frame();
    EXPECT_EQ(pipeline->userSteps().size(), steps - 1);
    // A key press still reaches the player, but without the step nothing carries the velocity over
    // to the sprite, so he stays at 400.
    press(key(game::KMCE_Right));
    frames(3);
    EXPECT_DOUBLE_EQ(middle(), 400);
}

} // namespace player_movement_test
