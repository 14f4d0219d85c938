// Game::initContext: the game's natives and classes, the grouping snippet, the components' registrations, "main.js"
// and the scripts it queues, with and without the loader screen.
#include "../startuptesting.h"

#include "game/natives/gamenatives.h"

#include "jsglue/callables.h"

#include <map>

namespace
{

namespace fs = std::filesystem;
using gametesting::calls;
using gametesting::LogCapture;
using gametesting::logged;
using gametesting::processRoot;
using gametesting::StartupTest;
using gametesting::withoutTimes;
using gametesting::writeFile;

// The smallest set of objects the grouping snippet can hang its aliases on. game.StoryScreen is
// not among them although one alias below lives in it, so a run has to create that object itself.
const char* const Bootstrap = "game = {}; game.player = {}; game.player.Player = {};";

// In the order in which the components must be tried, since the tests compare the whole list. The
// spelling matters too: the same strings select the component that is made to fail and serve as
// keys of the failure messages.
const std::vector<std::string> Components = {
    "GameplayProcess",     "game::artifacts::Registry", "game::OptionsMenu", "game::DefeatScreen",
    "game::VictoryScreen", "widgets::VirtualKeyboard",  "game::MainMenu",
};

// A test first writes the scripts, then runs the bootstrap where it is wanted, optionally adds the
// loader, starts the log capture and calls initContext last. What happened is read back from the
// script globals, the recorded calls, the captured log and the remaining queue. Tests that loop
// over rows call restart() first, so the helpers after it work on the new game and its context.
class InitContextTest : public StartupTest
{
protected:
    /// The scripts folder holds exactly these files (name, text).
    void writeScripts(const std::map<std::string, std::string>& files)
    {
        // Emptying the folder keeps files of an earlier call from answering for this one; the row
        // without a main.js depends on that file being absent.
        fs::remove_all(scripts());
        fs::create_directories(scripts());
        for (const auto& [name, text] : files) {
            writeFile(scripts() / name, text);
        }
    }

    // The ASSERT leaves just this helper when it fails; the calling test is marked as failed but
    // runs on.
    void bootstrap() { ASSERT_TRUE(game->context()->eval(Bootstrap)); }

    /// A loader screen for the game (which deletes it), not started; "test_quit()" makes it report quitting.
    game::LoaderScreen* addLoaderScreen()
    {
        auto* loader = new game::LoaderScreen();
        loader->setGame(game.get());
        // Sets the game's field through a pointer to member, in place of whatever startup step
        // would normally create the screen.
        game.get()->*gametesting::Exposed<gametesting::GameLoaderScreen>::member = loader;
        lyr::jsglue::Context* context = game->context();
        ::jsglue::AbstractContext::Entry entry(context, false, false);
        // The lambda keeps the plain loader pointer, so a script may call test_quit() only while
        // the game that owns the loader is alive.
        context->registerCallable("test_quit", new ::jsglue::VoidLambda<>([loader] {
                                      loader->*gametesting::Exposed<gametesting::LoaderQuitting>::member = true;
                                  }),
                                  true);
        return loader;
    }

    std::string text(const std::string& expression)
    {
        return std::string(game->evalAndGet<lyr::String>(expression).valueOr("<none>"));
    }

    // Copies the queue into a vector so that it can be compared with the expected list in one
    // step, order included.
    std::vector<std::string> queue() const
    {
        return std::vector<std::string>(game->queuedScriptFiles().begin(), game->queuedScriptFiles().end());
    }
};

TEST_F(InitContextTest, TheNativesAreGroupedAndTheComponentsRegisteredInOrder)
{
    // The type is taken while main.js runs and kept in a global. Asking for typeof lyr.irrklang
    // after initContext would not tell whether the plugin was there before the scripts.
    writeScripts({{"main.js", "var audioBeforeScripts = typeof lyr.irrklang;"}});
    bootstrap();
    LogCapture log;
    EXPECT_TRUE(game->initContext(false, nullptr, 0.2));
    EXPECT_TRUE(log.atLeast(lyr::log::Priority::FATAL).empty());

    // Walks the game's own table, so a native added there is checked here without touching the
    // test.
    for (const game::natives::NativeRow& row : game::natives::nativeTable()) {
        EXPECT_EQ(text(std::string("typeof ") + row.name), "function") << row.name;
    }
    EXPECT_EQ(text("typeof scripting_context"), "object");
    EXPECT_EQ(text("audioBeforeScripts"), "object") << "the audio plugin comes before the scripts";

    // Three classes under sfx; the spanning sprite only under its global name.
    EXPECT_EQ(text("Object.keys(sfx).sort().join()"),
              "CirculateSpanningSprite,MovingHieroglyphs,MovingHieroglyphsProcess");
    EXPECT_EQ(text("typeof SFXSpanningSprite"), "function");
    // typeof on a missing property gives "undefined" instead of throwing, which makes the absence
    // testable as a text.
    EXPECT_EQ(text("typeof sfx.SpanningSprite"), "undefined");
    EXPECT_EQ(text("String(sfx.MovingHieroglyphs === SFXMovingHieroglyphs)"), "true");

    // Every alias is the very function of its global, which stays defined.
    const char* const aliases[][2] = {
        {"game.player.Player.clearHeightWay", "_game_player_clear_height_way"},
        {"game.player.Player.forceReachPoint", "_game_player_force_reach_point"},
        {"game.player.Player.playFrontKickAnimation", "_game_player_play_front_kick_animation"},
        {"game.player.Player.playFlyUpAnimation", "_game_player_play_fly_up_animation"},
        {"game.player.Player.setVisible", "_game_player_set_player_visible"},
        {"game.player.Player.area", "_game_player_area"},
        {"game.player.Player.stop", "_game_player_stop"},
        {"game.player.Player.setBallRepelFieldAnimation", "_game_player_set_ball_repel_field_animation"},
        {"game.StoryScreen.proceedToNextLevel", "_game_story_screen_proceed_to_next_level"},
        {"game.playTheme", "_game_play_theme"},
        {"game.stopTheme", "_game_stop_theme"},
        {"game.disableKeyboardEvents", "_game_disable_keyboard_events"},
        {"game.enableKeyboardEvents", "_game_enable_keyboard_events"},
        {"game.setHasPlayedStory", "_game_set_has_played_story"},
        {"game.hasPlayedStory", "_game_has_played_story"},
        {"game.getCurrentChapterName", "_game_get_current_chapter_name"},
        {"game.getCurrentChapterSprite", "_game_get_current_chapter_sprite"},
        {"game.playSound", "_play_sound"},
        {"game.onInstanceStart", "_set_on_instance_start_callback"},
        {"game.onInstanceEnd", "_set_on_instance_end_callback"},
        {"game.playInstance", "_play_instance"},
        {"game.cancelInstance", "_cancel_instance"},
        {"game.addDelayedTask", "_add_delayed_task"},
        {"game.addNodeToLastScene", "_add_node_to_last_scene"},
        {"game.scriptedPlayLoopedSound", "_scripted_play_looped_sound"},
        {"game.scriptedCancelLoopedSound", "_scripted_cancel_looped_sound"},
        {"game.setInstancesObjectToPlayer", "_set_instances_object_to_player"},
        {"querySprite2D", "query_sprite2d"},
        {"queryLabel", "query_label"},
    };
    // The typeof test comes first because it does not throw on an undeclared name: a missing
    // global yields "false" rather than an error, and two undefined values cannot pass as equal.
    for (const auto& alias : aliases) {
        EXPECT_EQ(text(std::string("String(typeof ") + alias[1] + " === 'function' && " + alias[0] + " === " +
                       alias[1] + ")"),
                  "true")
            << alias[0];
    }

    EXPECT_EQ(calls().withPrefix("tryInitContext: "), Components);
}

TEST_F(InitContextTest, AFailingComponentIsLoggedAndTheChainGoesOn)
{
    // The first message logged for each component. The wording is not uniform: the first two name
    // the method, the other five just the class, so it is spelled out instead of being built from
    // the component's name.
    const std::map<std::string, std::string> failures = {
        {"GameplayProcess", "Failed to init basic bindings in GameplayProcess::tryInitContext"},
        {"game::artifacts::Registry", "Failed to init basic bindings in game::artifacts::Registry::tryInitContext"},
        {"game::OptionsMenu", "Failed to init basic bindings in game::OptionsMenu"},
        {"game::DefeatScreen", "Failed to init basic bindings in game::DefeatScreen"},
        {"game::VictoryScreen", "Failed to init basic bindings in game::VictoryScreen"},
        {"widgets::VirtualKeyboard", "Failed to init basic bindings in widgets::VirtualKeyboard"},
        {"game::MainMenu", "Failed to init basic bindings in game::MainMenu"},
    };
    for (const std::string& component : Components) {
        SCOPED_TRACE(component);
        // The exact comparisons below hold for the record of a single run, so each component gets
        // a freshly started game.
        restart();
        writeScripts({{"main.js", "var mainRan = true;"}});
        bootstrap();
        calls().failingComponents = {component};
        LogCapture log;
        EXPECT_TRUE(game->initContext(false, nullptr, 0.2)) << "a component never changes the result";

        std::vector<std::string> fatal;
        for (const gametesting::Logged& line : log.atLeast(lyr::log::Priority::FATAL)) {
            fatal.push_back(line.text);
        }
        // Exactly two lines, the general message and then the reason. For game::MainMenu these are
        // "Failed to init basic bindings in game::MainMenu" and "game::MainMenu refused".
        EXPECT_EQ(fatal, (std::vector<std::string>{failures.at(component), component + " refused"}));
        // The full list even when GameplayProcess, the first one, refuses: the components after it
        // are still tried.
        EXPECT_EQ(calls().withPrefix("tryInitContext: "), Components);
        EXPECT_EQ(text("String(mainRan)"), "true");
    }
}

TEST_F(InitContextTest, WithoutTheBootstrapTheSnippetFailsTheChainIsSkippedAndMainJsStillRuns)
{
    // bootstrap() is left out on purpose, so the name game does not exist when the snippet runs.
    writeScripts({{"main.js", "var mainRan = true;"}});
    LogCapture log;
    EXPECT_TRUE(game->initContext(false, nullptr, 0.2)) << "the result depends on the scripts only";

    const std::vector<gametesting::Logged> fatal = log.atLeast(lyr::log::Priority::FATAL);
    // An ASSERT, because the next two lines index into the vector.
    ASSERT_EQ(fatal.size(), 2u);
    EXPECT_EQ(fatal[0].text, "Failed to init basic bindings in Game::initContext");
    // The second line carries the script error. Its exact wording is left open; it just has to
    // mention the name that was missing.
    EXPECT_NE(fatal[1].text.find("game"), std::string::npos) << fatal[1].text;
    EXPECT_TRUE(calls().withPrefix("tryInitContext: ").empty());
    EXPECT_EQ(text("typeof game"), "undefined");
    EXPECT_EQ(text("String(mainRan)"), "true");
    // What the snippet did not reach stays registered.
    EXPECT_EQ(text("typeof _play_sound"), "function");
    EXPECT_EQ(text("typeof enqueueJSFiles"), "function");
    EXPECT_EQ(text("typeof scripting_context"), "object");
}

TEST_F(InitContextTest, TheQueuedScriptsLoadInOrderUntilOneFails)
{
    // One run without the loader screen: the files to write, then what initContext returns and
    // leaves behind.
    struct Row
    {
        // Also selects the additional check at the end of the loop for "main.js missing", so
        // renaming that row there means changing the comparison too.
        const char* name;
        std::map<std::string, std::string> files;
        bool result;
        // What is still queued after the run. Once main.js has succeeded the queue ends up empty,
        // even if a queued script failed; if main.js fails, its entries stay.
        std::vector<std::string> queueAfter;
        std::map<std::string, std::string> globals;  // expression: its value as a text
        std::vector<std::string> debugLines;         // in this order among the DEBUG lines
        std::vector<std::string> absent;             // DEBUG lines that must not appear
    };
    // The first row shows that the log does not prove execution: second.js gets its "Loading" and
    // "Loaded" lines although first.js threw, yet secondRan stays undefined. In the third row
    // b.js, queued by a.js, is neither loaded nor left in the queue: the scripts to load are those
    // queued by the time main.js ends.
    const Row rows[] = {
        {"two queued, the first fails",
         {{"main.js", "enqueueJSFiles(['first.js', 'second.js']);"},
          {"first.js", "throw new Error('first fails');"},
          {"second.js", "var secondRan = true;"}},
         false,
         {},
         {{"typeof secondRan", "undefined"}},
         {"Loading main.js", "Loaded main.js in # ms", "Loading first.js", "Loaded first.js in # ms",
          "Loading second.js", "Loaded second.js in # ms"},
         {}},
        {"nothing queued",
         {{"main.js", "var mainRan = true;"}},
         true,
         {},
         {{"String(mainRan)", "true"}},
         {"Loading main.js", "Loaded main.js in # ms"},
         {}},
        {"a queued script queues more",
         {{"main.js", "enqueueJSFiles(['a.js']);"},
          {"a.js", "enqueueJSFiles(['b.js']); var aRan = true;"},
          {"b.js", "var bRan = true;"}},
         true,
         {},
         {{"String(aRan)", "true"}, {"typeof bRan", "undefined"}},
         {"Loading a.js", "Loaded a.js in # ms"},
         {"Loading b.js"}},
        {"main.js missing", {{"a.js", "var aRan = true;"}}, false, {}, {{"typeof aRan", "undefined"}}, {}, {}},
        {"main.js fails after queueing",
         {{"main.js", "enqueueJSFiles(['a.js']); throw new Error('late');"}, {"a.js", "var aRan = true;"}},
         false,
         {"a.js"},
         {{"typeof aRan", "undefined"}},
         {"Loaded main.js in # ms"},
         {"Loading a.js"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        restart();
        writeScripts(row.files);
        bootstrap();
        LogCapture log;
        EXPECT_EQ(game->initContext(false, nullptr, 0.2), row.result);

        EXPECT_EQ(queue(), row.queueAfter);
        for (const auto& [expression, value] : row.globals) {
            EXPECT_EQ(text(expression), value) << expression;
        }
        std::vector<std::string> debug;
        for (const gametesting::Logged& line : log.lines()) {
            if (line.priority == lyr::log::Priority::DEBUG) {
                debug.push_back(line.text);
            }
        }
        // Load times differ from run to run; they are replaced by "#", giving "Loaded main.js in #
        // ms".
        debug = withoutTimes(debug);
        auto next = debug.begin();
        for (const std::string& expected : row.debugLines) {
            // Each search starts where the previous one matched, so other lines may lie in between
            // but the order must hold. After a miss next is at the end, and the remaining
            // expectations fail as well.
            next = std::find(next, debug.end(), expected);
            EXPECT_NE(next, debug.end()) << "missing or out of order: " << expected;
        }
        for (const std::string& absent : row.absent) {
            for (const std::string& line : debug) {
                // Compares the beginning of the line, so text following the script's name would
                // not hide a load.
                EXPECT_FALSE(gametesting::startsWith(line, absent)) << line;
            }
        }
        if (std::string(row.name) == "main.js missing") {
            EXPECT_TRUE(logged(log, lyr::log::Priority::FATAL, "Unable to load ../scripts/main.js"));
        }
    }
}

TEST_F(InitContextTest, BehindTheLoaderMainJsCountsTwoPartsOfTheShareAndEachQueuedScriptOne)
{
    // One run with the loader screen, where progress is reported and a script can ask to quit.
    struct Row
    {
        const char* name;
        std::map<std::string, std::string> files;
        std::vector<std::string> entries;
        // The last value is also what the progress variable must hold after the run, so the list
        // may not be empty.
        std::vector<double> percents;  // from 0.3, with the share 0.2
        std::vector<std::string> queueAfter;
        // An empty text means there is nothing to check.
        const char* notRun;  // a global the quit kept from being set
    };
    // The share is split into two parts for main.js plus one per queued script. Two scripts make
    // four parts of 0.05: 0.3 + 2 * 0.05 = 0.4, then 0.45 and 0.5. With an empty queue main.js
    // takes the whole 0.2 and ends at 0.5. With one script there are three parts, so main.js ends
    // at 0.3 + 0.2 * 2 / 3. A quit inside one.js still reports its 0.45, but its "Loaded" entry is
    // missing and both names stay queued.
    const Row rows[] = {
        {"two queued",
         {{"main.js", "enqueueJSFiles(['one.js', 'two.js']);"}, {"one.js", "var one = 1;"}, {"two.js", "var two = 2;"}},
         {"Loading main.js", "Loaded main.js in # ms", "2 scripts remain to load", "Loading one.js",
          "Loaded one.js in # ms", "Loading two.js", "Loaded two.js in # ms"},
         {0.4, 0.45, 0.5},
         {},
         ""},
        {"nothing queued",
         {{"main.js", "var mainRan = true;"}},
         {"Loading main.js", "Loaded main.js in # ms", "0 scripts remain to load"},
         {0.5},
         {},
         ""},
        {"quit while main.js runs",
         {{"main.js", "enqueueJSFiles(['one.js']); test_quit();"}, {"one.js", "var one = 1;"}},
         {"Loading main.js", "Loaded main.js in # ms"},
         {0.3 + 0.2 * 2 / 3},
         {"one.js"},
         "one"},
        {"quit while a queued script runs",
         {{"main.js", "enqueueJSFiles(['one.js', 'two.js']);"}, {"one.js", "test_quit();"}, {"two.js", "var two = 2;"}},
         {"Loading main.js", "Loaded main.js in # ms", "2 scripts remain to load", "Loading one.js"},
         {0.4, 0.45},
         {"one.js", "two.js"},
         "two"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        restart();
        writeScripts(row.files);
        bootstrap();
        addLoaderScreen();
        // Passed by address: initContext starts from this value and advances it.
        double progress = 0.3;
        LogCapture log;
        // Quitting is not a failure, so the result is true for the two quit rows as well.
        EXPECT_TRUE(game->initContext(true, &progress, 0.2));

        // Unlike the log check in the test above, this compares the complete list, so an
        // additional entry fails it.
        EXPECT_EQ(withoutTimes(calls().withPrefix("entry: ")), row.entries);
        const std::vector<double> percents = calls().percents();
        // Stops here on a different count, since the loop reads both lists by the same index.
        ASSERT_EQ(percents.size(), row.percents.size());
        for (size_t i = 0; i < percents.size(); ++i) {
            // The steps are floating-point sums, so they are compared with a tolerance instead of
            // exactly.
            EXPECT_NEAR(percents[i], row.percents[i], 1e-12) << "step " << i;
        }
        EXPECT_NEAR(progress, row.percents.back(), 1e-12);
        EXPECT_EQ(queue(), row.queueAfter);
        if (row.notRun[0]) {
            EXPECT_EQ(text(std::string("typeof ") + row.notRun), "undefined");
        }
        // The loader entry is expected in the log too, at DEBUG priority; the row is picked by its
        // name.
        if (std::string(row.name) == "nothing queued") {
            EXPECT_TRUE(logged(log, lyr::log::Priority::DEBUG, "0 scripts remain to load"));
        }
    }
}

} // namespace
