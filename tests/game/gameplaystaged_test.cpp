// The gameplay's script API on the staged content: the start-up sequence registers it and runs the scripts that
// "main.js" queues; a game played with the action keys only goes through the first chapter; the continuing flag as
// a continued level's start hook sees it.
#include "gametesting.h"
#include "gamewindowtesting.h"

#include "game/artifacts/abstractartifact.h"
#include "game/artifacts/registry.h"
#include "game/bombs/bombs.h"
#include "game/book.h"
#include "game/bullets/bulletregistry.h"
#include "game/cards/cardglobaloptions.h"
#include "game/cards/cards.h"
#include "game/gameplayprocess.h"
#include "game/progressstatus.h"
#include "game/snow/snow.h"
#include "utils/cp1251.h"
#include "widgets/completionbonuspopup.h"
#include "widgets/hud.h"

#include "db/json.h"
#include "input/events.h"
#include "os/executablepath.h"
#include "plugins/jsglue/context.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

// The program's main loop: the tests run the frames themselves (linked with --wrap for Game::run).
extern "C" void __wrap__ZN4Game3runEv(Game*)
{
}

namespace
{

/// A Game in the staged runtime folder (the working folder is its bin/), started as the program starts it.
class StagedGameplayTest : public gametesting::GameWindowTest
{
protected:
    void SetUp() override
    {
        const std::filesystem::path bin = std::filesystem::current_path();
        lyr::os::set_executable_folder(bin.string());
        lyr::jsglue::Context::setFileRoot(bin.parent_path().string());
        ScreenResolution::setDefaultResolution(Width, Height);
        ScreenResolution::setActualResolution(Width, Height);
        GameWindowTest::SetUp();
        process = game->gameplayProcess();
        // The default tree reads fonts and sounds, as the program's default tree does (the test's renderer was made
        // before the types were registered).
        lyr::resource::Tree* tree = renderer->tree("");
        ASSERT_NE(tree, nullptr);
        tree->factory()->add(lyr::freetype::Font::globalMetaData()->name(),
                             new lyr::resource::CreatorFor<lyr::freetype::Font>());
        lyr::irrklang::registerSoundType(*tree->factory());
    }
    void TearDown() override
    {
        GameWindowTest::TearDown();
        lyr::jsglue::Context::setFileRoot("");
        lyr::os::set_executable_folder("");
    }

    GameplayProcess* process = nullptr;
};

TEST_F(StagedGameplayTest, StartUpRegistersTheGameplayApiAndTheLooksReachTheirObjects)
{
    gametesting::LogCapture log;
    game->performInitialization(false);
    for (const gametesting::Logged& line : log.lines()) {
        EXPECT_EQ(line.text.find("Failed to init basic bindings"), std::string::npos) << line.text;
        EXPECT_LT(line.priority, lyr::log::CRITICAL) << line.text;
    }

    // What "gameplay_looks.js" sets, a few values of each object.
    const widgets::HUD* hud = process->hud();
    EXPECT_EQ(hud->style(), "redwood");
    EXPECT_EQ(hud->fontName(), "DejaVu Sans");
    EXPECT_EQ(hud->fontSize(), 25u);
    EXPECT_EQ(hud->topOffset(), 8);
    EXPECT_EQ(hud->timeLabels(), (lyr::Vector<lyr::String>{"Time", "Время"}));
    EXPECT_EQ(process->cardGlobalOptions()->kinds(),
              (lyr::Vector<lyr::String>{"cards/red", "cards/blue", "cards/gold"}));
    EXPECT_EQ(process->cardGlobalOptions()->time(), 600);
    EXPECT_EQ(process->snow()->timeToFinishLevel(), 180000);
    EXPECT_EQ(process->snow()->bulletType(), "snow");
    EXPECT_EQ(process->snow()->labelFont(), "DejaVu Sans");
    EXPECT_EQ(process->bombs()->rocketCount(), 4u);
    EXPECT_EQ(process->bombs()->bezierSecond(), lyr::Point2D(120, 320));
    EXPECT_GE(process->bulletRegistry()->typeNumber("snow"), 0);
    EXPECT_GE(process->bulletRegistry()->typeNumber("spark"), 0);
    const widgets::CompletionBonusPopup::Looks& looks = process->completionBonusPopup()->looks();
    EXPECT_EQ(looks.left_offset, 40);
    EXPECT_EQ(looks.font, "DejaVu Sans");
    // The script's restore() ran last.
    EXPECT_EQ(looks.completion_templates,
              (lyr::Vector<lyr::String>{"Level {0} cleared", utf8_to_cp1251("Уровень {0} пройден")}));
    EXPECT_FALSE(looks.hide_title_overlay_and_hint);
    EXPECT_EQ(game->evalAndGet<lyr::String>("typeof widgets.CompletionBonusPopup.initForActCompletion").valueOr(""),
              "function");
}

/// The staged level with one card only, in the ball's fall line between its start and the player, written under that
/// path.
void writeOneCardLevel(const std::filesystem::path& from, const std::filesystem::path& to)
{
    picojson::value level;
    const std::string error = picojson::parse(level, gametesting::readFile(from));
    ASSERT_TRUE(error.empty()) << from << ": " << error;
    picojson::object& tables = level.get<picojson::object>()["tables"].get<picojson::object>();
    picojson::array& nodes = tables["scenenodes"].get<picojson::array>();
    ASSERT_FALSE(nodes.empty());
    picojson::value card = nodes.front();
    picojson::object& area = card.get<picojson::object>()["area"].get<picojson::object>();
    for (const char* corner : {"p1", "p4"}) {
        area[corner].get<picojson::object>()["x"] = picojson::value(380.0);
    }
    for (const char* corner : {"p2", "p3"}) {
        area[corner].get<picojson::object>()["x"] = picojson::value(420.0);
    }
    // Below the ball's start (400, 330), above the player.
    for (const char* corner : {"p1", "p2"}) {
        area[corner].get<picojson::object>()["y"] = picojson::value(200.0);
    }
    for (const char* corner : {"p3", "p4"}) {
        area[corner].get<picojson::object>()["y"] = picojson::value(256.0);
    }
    nodes = picojson::array{card};
    for (picojson::value& way : tables["ways"].get<picojson::array>()) {
        picojson::object& fields = way.get<picojson::object>();
        if (fields["name"].get<std::string>() == "pivot_points_for_cards") {
            fields["waypoints"] = picojson::value(picojson::array{picojson::value(picojson::object{
                {"x", picojson::value(400.0)}, {"y", picojson::value(228.0)}})});
        }
    }
    gametesting::writeFile(to, level.serialize(true));
}

/// The one artifact the act-complete screen offers.
class OfferedArtifact : public game::artifacts::AbstractArtifact
{
public:
    OfferedArtifact()
        : AbstractArtifact({"white", "white"}, {"white", "white"}, {"Offered", "Offered"}, {"", ""}, 0, false, 0)
    {
    }
};

class FirstChapterTest : public StagedGameplayTest
{
protected:
    /// A frame of 50 ms, then the transition's prefetch thread is waited for, so that what it does lands before the
    /// next frame. The after-clear thread is not: the act's clean-up on it waits for a frame of the main thread.
    void step()
    {
        frame(50);
        game->transition()->tryJoinPrefetchThread();
    }
    void steps(double ms)
    {
        for (double t = 0; t < ms; t += 50) {
            step();
        }
    }
    /// Frames of 50 ms until the condition holds, at most ms in all; true when it held.
    bool runUntil(const std::function<bool()>& condition, double ms)
    {
        for (double t = 0; t < ms; t += 50) {
            if (condition()) {
                return true;
            }
            step();
        }
        return condition();
    }
    void press(lyr::KeyboardKey key)
    {
        lyr::input::KeyPressEvent event;
        event.Key = key;
        renderer->controls()->postEvent(lyr::input::ET_KeyPress, event);
        lyr::input::KeyReleaseEvent release;
        release.Key = key;
        renderer->controls()->postEvent(lyr::input::ET_KeyRelease, release);
    }
    bool inLevel(int chapter, int level) const
    {
        return process->isRunning() && process->getCurrentChapter() == chapter && process->getCurrentLevel() == level;
    }

    /// The start-up, then a book whose first chapter holds the one-card levels, and the title screen's first
    /// seconds.
    void startUpWithOneCardLevels()
    {
        ASSERT_NO_FATAL_FAILURE(writeOneCardLevel("../levels/1-1.json", folder / "1-1.json"));
        ASSERT_NO_FATAL_FAILURE(writeOneCardLevel("../levels/1-2.json", folder / "1-2.json"));
        game->performInitialization(false);
        ASSERT_EQ(game->book().m_chapters.size(), 2u);
        game->book().m_chapters[0].m_levels = {(folder / "1-1.json").string(), (folder / "1-2.json").string()};
        steps(3000);
    }
    void TearDown() override
    {
        // The screen's transition settles before the game goes: its threads run on the game.
        EXPECT_TRUE(runUntil([&] { return game->isKeyboardEventsEnabled(); }, 20000));
        StagedGameplayTest::TearDown();
        std::filesystem::remove_all(folder);
    }

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zelt_" + std::to_string(::getpid()) + "_first_chapter");
};

TEST_F(FirstChapterTest, ActionKeysAloneLeadThroughTheFirstChapterToTheScreenBeforeActTwo)
{
    gametesting::LogCapture log;
    ASSERT_NO_FATAL_FAILURE(startUpWithOneCardLevels());
    game->artifactRegistry()->addArtifact(new OfferedArtifact());

    game->startNewGame();
    for (int level = 0; level < 2; ++level) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(runUntil([&] { return inLevel(0, level); }, 20000));
        ASSERT_EQ(process->cards()->cards().size(), 1u);
        // The battle starts; the ball falls onto the card, the level's only one.
        press(lyr::X);
        ASSERT_TRUE(runUntil([&] { return process->isCompletionPopupFinished(); }, 20000));
        EXPECT_EQ(process->getPlayerStatus()->enemy_life, 0u);
        // The popup's end lets a key leave the level.
        press(lyr::X);
    }
    // The act-complete screen takes keys once its transition has ended.
    ASSERT_TRUE(runUntil([&] { return process->isActComplete() && game->isKeyboardEventsEnabled(); }, 20000));
    press(lyr::X);
    EXPECT_TRUE(runUntil([&] { return process->isScreenBeforeAct() && process->getCurrentChapter() == 1; }, 20000));
    EXPECT_EQ(process->getPlayerStatus()->active_artifacts, (lyr::Vector<unsigned int>{0}));
    for (const gametesting::Logged& line : log.lines()) {
        EXPECT_LT(line.priority, lyr::log::CRITICAL) << line.text;
    }
}

TEST_F(FirstChapterTest, TheContinuingFlagHoldsDuringAContinuedLevelsStartHookOnly)
{
    ASSERT_NO_FATAL_FAILURE(startUpWithOneCardLevels());
    ASSERT_TRUE(game->context()->eval("game.GameplayProcess.onLevelStart = function(chapter, level) {"
                                      "  game.continuingAtStart = is_continuing_game(); };",
                                      true, nullptr));
    auto continuingAtStart = [this] { return game->evalAndGet<bool>("game.continuingAtStart"); };

    // The saved game is at the second level of the book.
    game->progressStatus().m_valid = true;
    game->progressStatus().m_level = 1;
    game->enterContinueScreen();
    ASSERT_TRUE(runUntil([&] { return inLevel(0, 1); }, 20000));
    EXPECT_TRUE(continuingAtStart().valueOr(false));
    EXPECT_FALSE(game->evalAndGet<bool>("is_continuing_game()").valueOr(true));

    // A new game after it.
    ASSERT_TRUE(runUntil([&] { return game->isKeyboardEventsEnabled(); }, 20000));
    ASSERT_TRUE(game->context()->eval("game.continuingAtStart = undefined;", true, nullptr));
    game->startNewGame();
    EXPECT_FALSE(game->evalAndGet<bool>("is_continuing_game()").valueOr(true));
    ASSERT_TRUE(runUntil([&] { return inLevel(0, 0); }, 20000));
    EXPECT_FALSE(continuingAtStart().valueOr(true));
}

} // namespace
