// The gameplay process on a game with the renderer's window open: its frame step over a real physics world, the
// continue menu's items, the one-time initialisation, the second boss's background and the debug overlay read back
// from the frame. States the later parts build (a running level, a started battle) are set directly.
#include "game/gameplayprocess.h"

#include "game/bosses/boss.h"
#include "game/game.h"
#include "game/menu/continuemenu.h"
#include "sfx/vesk2bossbknode.h"
#include "tests/widgets/hudshown.h"
#include "tests/game/gametesting.h"
#include "widgets/hud.h"

#include "gl/camera.h"
#include "gl/glheaders.h"
#include "p2d/body.h"
#include "p2d/collisionevent.h"
#include "p2d/collisionshapes.h"
#include "p2d/walls.h"
#include "p2d/world.h"
#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/scene.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

namespace
{

// Each tag carries the pointer-to-member type of one field that the tests reach into. The matching
// Expose instantiation below binds the tag to the field, and the tests then use it as
// process->*Exposed<Tag>::member.
struct Running
{
    using type = bool GameplayProcess::*;
};
struct BattleStarted
{
    using type = bool GameplayProcess::*;
};
struct ContinueMenuShown
{
    using type = bool GameplayProcess::*;
};
struct MenuItems
{
    using type = lyr::Hash<unsigned int, std::function<void()>> game::menu::ButtonPopupMenu::*;
};

} // namespace

// The language skips access checks on the arguments of an explicit instantiation, which is what
// lets these lines name non-public members. They stand outside the unnamed namespace because an
// explicit instantiation must sit in a namespace that encloses its template.
template struct gametesting::Expose<Running, &GameplayProcess::m_running>;
template struct gametesting::Expose<BattleStarted, &GameplayProcess::m_battle_started>;
template struct gametesting::Expose<ContinueMenuShown, &GameplayProcess::m_continue_menu_shown>;
template struct gametesting::Expose<MenuItems, &game::menu::ButtonPopupMenu::m_callbacks>;

namespace
{

using gametesting::Exposed;

lyr::p2d::Body* circleBody(const lyr::Point2D& center, double radius)
{
    auto* body = new lyr::p2d::Body();
    // The circle is centred on the body's own origin, so the position set next is also the
    // circle's centre, and the distances in the tests can be worked out from positions and radii
    // alone.
    body->setShape(new lyr::p2d::Circle(lyr::Point2D(0, 0), radius));
    body->setCurrentPosition(center);
    return body;
}

// Every test gets its own window and Game, while the renderer behind ref() is shared, so TearDown
// has to bring it back to a fresh state for the next test.
class GameplayProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        renderer = lyr::Renderer::ref();
        renderer->init(lyr::Settings(800, 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
        // When this fails, googletest skips the test body but still runs TearDown. The game is
        // then still null, and deleting a null pointer does nothing.
        ASSERT_TRUE(renderer->initRendererBeforeLoop()) << "no window or context (is a display running?)";
        game = new Game(renderer);
        process = game->gameplayProcess();
    }
    void TearDown() override
    {
        // The game was built on the renderer, so it goes first, while the renderer and its context
        // still exist.
        delete game;
        renderer->deinitRendererAfterLoop();
        renderer->reset();
    }

    bool& running() { return process->*Exposed<Running>::member; }
    bool& battleStarted() { return process->*Exposed<BattleStarted>::member; }
    // Calls the item's callback directly, without opening the menu or selecting anything. The
    // assertion on a missing item leaves only this helper, not the test that called it.
    void runMenuItem(game::menu::ButtonPopupMenu* menu, unsigned int item)
    {
        const lyr::Hash<unsigned int, std::function<void()>>& items = menu->*Exposed<MenuItems>::member;
        ASSERT_TRUE(items.contains(item));
        items[item]();
    }

    lyr::Renderer* renderer = nullptr;
    Game* game = nullptr;
    GameplayProcess* process = nullptr;
};

// The world steps, and the ball moves, only in a running level's battle and never while the game is paused.
TEST_F(GameplayProcessTest, TheFrameStepMovesTheLevelOnlyInTheBattleAndNeverWhilePaused)
{
    process->createWorld();
    ASSERT_NE(process->world(), nullptr);
    lyr::p2d::Body* ball = circleBody(lyr::Point2D(100, 300), 10);
    // The speed points along positive x only, so a step of the world shows as a growing x.
    ball->setCurrentTangentialVelocity(lyr::Point2D(600, 0));
    process->addBodyToWorldGroup("ball", ball);
    process->ball()->set(nullptr, nullptr, ball);

    struct Row
    {
        const char* name;
        bool running;
        bool battle;
        bool paused;
        bool moves;
    };
    // Each of the first three rows breaks exactly one of the three conditions (running, in battle,
    // not paused), so a check that went missing fails under its own row's name. The last row meets
    // them all.
    const Row rows[] = {
        {"no level running", false, true, false, false},
        {"before the battle", true, false, false, false},
        {"paused in the battle", true, true, true, false},
        {"the battle", true, true, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        running() = row.running;
        battleStarted() = row.battle;
        game->setPaused(row.paused);
        // All rows share one ball, so its starting x is read anew for each row.
        const double x = ball->position().x();
        for (int frame = 0; frame < 3; ++frame) {
            process->runGameplayPipeline();
        }
        EXPECT_EQ(ball->position().x() > x, row.moves) << ball->position().x();
    }
}

// A collision handler of the world step that pauses the game pauses it at once: the step reads the flag again.
TEST_F(GameplayProcessTest, AHandlerThatPausesTheGameStopsTheLevelFromThatFrameOn)
{
    process->createWorld();
    lyr::p2d::World* world = process->world();
    lyr::p2d::Body* ball = circleBody(lyr::Point2D(100, 300), 10);
    ball->setCurrentTangentialVelocity(lyr::Point2D(600, 0));
    process->addBodyToWorldGroup("ball", ball);
    process->ball()->set(nullptr, nullptr, ball);
    // The gap to close is 125 - 100 - 10 - 10 = 5, so the ball meets the card soon after it starts
    // to move.
    process->addBodyToWorldGroup("cards", circleBody(lyr::Point2D(125, 300), 10));
    int hits = 0;
    world->addHandler("ball", "cards", [this, &hits](const lyr::p2d::BasicCollisionEvent&) {
        ++hits;
        game->pause();
    });
    running() = true;
    battleStarted() = true;
    // The loop ends with the frame of the first hit. The limit of ten frames turns a collision
    // that never comes into a failure below instead of an endless loop.
    for (int frame = 0; frame < 10 && hits == 0; ++frame) {
        process->runGameplayPipeline();
    }
    ASSERT_EQ(hits, 1);
    EXPECT_TRUE(game->isPaused());
    // Taken after the frame in which the handler paused the game. The next frame must leave
    // exactly this position and must not report the contact again.
    const lyr::Point2D stopped = ball->position();
    process->runGameplayPipeline();
    EXPECT_EQ(ball->position(), stopped);
    EXPECT_EQ(hits, 1);
}

// Continuing restores the configured lives, raises the bombs to the configured count but never lowers them, and
// shows the values on the HUD; giving up heads for the defeat screen, a place that is not a level.
TEST_F(GameplayProcessTest, TheContinueMenusItems)
{
    game->config().m_life_count = 4;
    game->config().m_bomb_count = 3;
    struct Row
    {
        const char* name;
        uint32_t bombs;
        uint32_t expectedBombs;
    };
    // With 3 configured, the result is the larger of the two counts: 1 becomes 3, while 6 stays 6.
    const Row rows[] = {
        {"fewer bombs than configured", 1, 3},
        {"more bombs than configured", 6, 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Everything is set again for each row, because the item run in the row before has changed
        // it: one continue is used up (2 to 1), and score and combo drop to 0.
        game::player::Status* status = process->getPlayerStatus();
        status->lives = 0;
        status->bombs = row.bombs;
        status->score = 500;
        status->combo = 7;
        status->continues_left = 2;
        process->*Exposed<ContinueMenuShown>::member = true;
        runMenuItem(process->continueMenu(), 0);
        EXPECT_EQ(status->lives, 4u);
        EXPECT_EQ(status->bombs, row.expectedBombs);
        EXPECT_EQ(status->score, 0u);
        EXPECT_EQ(status->combo, 0u);
        EXPECT_EQ(status->continues_left, 1u);
        EXPECT_FALSE(process->isContinueMenuShown());
        // The HUD holds its own copy of the values, so a correct status alone does not prove that
        // the player sees them.
        const widgets::HUD::PlayerInfo shown = hudtesting::shown(process->hud());
        EXPECT_EQ(shown.life, 4u);
        EXPECT_EQ(shown.bombs, row.expectedBombs);
        EXPECT_EQ(shown.score, 0u);
    }

    // Gives the process a level to leave: after the second item this place must have moved from
    // the current location to the previous one.
    process->recordLocation(LevelLocation::levelAt(1, 2));
    runMenuItem(process->continueMenu(), 1);
    ASSERT_TRUE(process->currentLocation().exists());
    EXPECT_EQ(process->currentLocation().value(), LevelLocation::notALevel());
    ASSERT_TRUE(process->previousLocation().exists());
    EXPECT_EQ(process->previousLocation().value(), LevelLocation::levelAt(1, 2));
}

TEST_F(GameplayProcessTest, InitEvaluatesTheScriptHookOnce)
{
    ASSERT_TRUE(game->context()->eval("var initCalls = 0;"
                                      "var game = {GameplayProcess: {init: function() { initCalls++; }}};"));
    process->init();
    // A failed evaluation reads as -1, which keeps it apart from a hook that was not called, which
    // reads as 0.
    EXPECT_EQ(game->evalAndGet<int>("initCalls").valueOr(-1), 1);
}

TEST_F(GameplayProcessTest, BossesAndTheSecondBossBackground)
{
    EXPECT_EQ(process->tryMakeBoss("nobody registered this"), nullptr);

    // This reference keeps the old node alive after the process drops its own, so its count can
    // still be read. The count of 2 is the process's reference and this one.
    lyr::Ref<sfx::Vesk2BossBKNode> old(process->vesk2BossBKNode());
    ASSERT_NE(old.get(), nullptr);
    EXPECT_EQ(old->refsCount(), 2);
    process->resetVesk2BossBKNode();
    // As the old node still exists, the new one cannot have been given the same address, and
    // comparing the pointers is meaningful.
    EXPECT_NE(process->vesk2BossBKNode(), old.get());
    EXPECT_EQ(old->refsCount(), 1) << "the process let go of the old background";
    EXPECT_EQ(process->vesk2BossBKNode()->refsCount(), 1);
}

// The overlay reads back from the frame: the wall lines in green, the ball's outline in red.
TEST_F(GameplayProcessTest, TheDebugOverlayDrawsTheWallsAndTheBallInTheirColours)
{
    auto* scene = new lyr::Scene();
    scene->setCamera(new lyr::OrthographicCamera());
    renderer->add(scene);
    std::vector<unsigned char> pixels;
    // The step runs in every runOnce and overwrites the pixels, so the checks see the latest frame
    // only. It captures locals by reference, so frames may run only while this test's body is
    // active.
    renderer->pipeline()->insertStep(lyr::pipeline::PIT_End, new lyr::pipeline::Process(lyr::pipeline::makeFunction([&]() {
        process->tryRenderDebugOverlay();
        glFinish();
        pixels.assign(800 * 600 * 4, 0);
        glReadPixels(0, 0, 800, 600, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    })));
    const auto pixel = [&pixels](int x, int y) {
        // Four bytes per pixel, rows counted from the bottom as OpenGL does: (400, 500) starts at
        // byte (500 * 800 + 400) * 4 = 1601600. Nothing checks the range, and near looks one pixel
        // further, so probed points must stay off the window's edge.
        const unsigned char* p = &pixels[(static_cast<size_t>(y) * 800 + x) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // Within a pixel of the point, in the colour's channel alone: smoothed lines spread over two rows at half
    // strength.
    const auto near = [&pixel](int x, int y, int channel) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const std::array<int, 3> seen = pixel(x + dx, y + dy);
                // A line at half strength gives about 127 and passes the limit of 80. White or
                // mixed colours fail, since the other two channels must stay below 40.
                bool only = seen[channel] > 80;
                for (int i = 0; i < 3; ++i) {
                    only = only && (i == channel || seen[i] < 40);
                }
                if (only) {
                    return true;
                }
            }
        }
        return false;
    };
    const int red = 0;
    const int green = 1;

    // Nothing to draw yet: no walls, no ball.
    renderer->runOnce();
    // Shows that the inserted step ran at all. Without it, the check that no green is there would
    // have no frame to look at.
    ASSERT_FALSE(pixels.empty());
    EXPECT_FALSE(near(400, 500, green));

    // The top wall lies 100 below the window's top edge.
    ASSERT_TRUE(game->context()->eval("var game = {GameplayProcess: {topWallOffset: 100}};"));
    process->createWorld();
    // The offset has to be in the script before this point. With 600 rows counted from the bottom,
    // the wall's line lies at y = 600 - 100 = 500.
    process->createWalls();
    ASSERT_NE(process->walls(), nullptr);
    // With radius 50 the outline crosses y = 300 at x = 350 and x = 450, the two points probed
    // below.
    lyr::p2d::Body* ball = circleBody(lyr::Point2D(400, 300), 50);
    process->addBodyToWorldGroup("ball", ball);
    process->ball()->set(nullptr, nullptr, ball);
    renderer->runOnce();

        for (int x : {100, 400, 700}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(near(x, 500, green)) << "the top wall's line across the window";
    }
    // A line drawn with its axes swapped would stand at x = 500 and pass through this point, which
    // is 50 away from the ball's outline.
    EXPECT_FALSE(near(500, 300, green)) << "a horizontal wall is not drawn as a vertical line";
    EXPECT_TRUE(near(450, 300, red)) << "the ball's outline, first corner right of the centre";
    EXPECT_TRUE(near(350, 300, red));
    EXPECT_FALSE(near(400, 300, red)) << "an outline, not a disc";
}

} // namespace
