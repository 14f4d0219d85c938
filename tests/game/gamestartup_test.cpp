// The start-up sequence with and without the loader screen, the loader screen's start and its load callbacks.
#include "startuptesting.h"

#include "game/gameloader.h"
#include "game/highscoretable.h"
#include "game/progressstatus.h"
#include "utils/resourcetransferprocess.h"

#include "input/controls.h"
#include "input/events.h"
#include "input/keys.h"
#include "resource/factory.h"
#include "sound/sound.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace
{

namespace fs = std::filesystem;
using gametesting::calls;
using gametesting::LoaderQuitting;
using gametesting::LogCapture;
using gametesting::logged;
using gametesting::processRoot;
using gametesting::runtimeFolder;
using gametesting::startsWith;
using gametesting::StartupTest;
using gametesting::withoutTimes;
using gametesting::writeFile;

// Every cause of a failed start, with and without the loader screen.
struct FailureRow
{
    const char* name;
    /// Breaks the staged folder or the script context; withLoader tells which way the sequence runs.
    std::function<void(Game*, bool withLoader)> breakIt;
    /// Without the loader: the box's caption, and its text (null: the fatal text).
    const char* caption;
    const char* boxText;
    /// The fatal text, or its beginning when an error text follows (ending in a blank or a colon and blank); with
    /// the loader its last fatal error. detail: a part of the error text that follows.
    const char* fatal;
    const char* detail;
    /// The sequence's own log line (its beginning), at that priority; null when the sequence logs none.
    const char* logLine;
    lyr::log::Priority priority;
    /// With the loader, whether the fatal text is also an entry.
    bool entry;
};

std::vector<FailureRow> failureRows()
{
    using P = lyr::log::Priority;
    const fs::path bin = processRoot() / "bin";
    const fs::path scripts = processRoot() / "scripts";
    const char* const resources = "Cannot load game resources from sounds.json and resources.json!";
    const char* const unable = "Unable to start game";
    const char* const aliasFailure =
        "Failed to evaluate game, initialization of game.player.Player.setGameplayBoundingBoxOffset ";
    return {
        {"the font thread cannot start",
         [](Game*, bool withLoader) {
             // Only the font thread: the loader's worker starts on the main thread.
             const std::thread::id main = std::this_thread::get_id();
             calls().refuseThreadStart = [withLoader, main] {
                 return !withLoader || std::this_thread::get_id() != main;
             };
         },
         "Unable to start loading fonts!", unable, "Unable to start loading fonts!", "",
         "Failed to start loading fonts", P::DEBUG, false},
        {"fonts.json missing", [bin](Game*, bool) { fs::remove(bin / "fonts.json"); }, resources, unable,
         "Failed to load fonts! Check if fonts.json is correct JSON file or does files from it exist in game directory",
         "", nullptr, P::DEBUG, false},
        {"chapters.json missing", [bin](Game*, bool) { fs::remove(bin / "chapters.json"); },
         "Cannot load chapters.json", unable, "Cannot load chapters.json", "", "Cannot load chapters.json", P::FATAL,
         true},
        {"the core list broken", [bin](Game*, bool) { writeFile(bin / "resources_core.json", "[{"); }, resources,
         unable, "Failed to load resources_core.json: ", "", "Failed to load resources_core.json: ", P::FATAL, true},
        {"sounds.json missing", [bin](Game*, bool) { fs::remove(bin / "sounds.json"); }, resources, unable,
         "Failed to load sounds.json: ", "sounds.json", "Failed to load sounds.json: ", P::FATAL, true},
        {"the bootstrap script fails",
         [](Game* game, bool) {
             ASSERT_TRUE(game->context()->eval(
                 "Object.defineProperty(this, 'game', {set: function() { throw new Error('no game here'); }});"));
         },
         "Error!", nullptr, "Failed to evaluate game, initialization of game object ", "no game here",
         "Failed to evaluate game, initialization of game object ", P::FATAL, true},
        {"an alias fails",
         [](Game* game, bool) {
             ASSERT_TRUE(game->context()->eval("Object.defineProperty(Object.prototype, 'setGameplayBoundingBoxOffset',"
                                               " {set: function() { throw new Error('no alias here'); }});"));
         },
         "Error!", nullptr, aliasFailure, "no alias here", aliasFailure, P::FATAL, true},
        {"init.js missing", [scripts](Game*, bool) { fs::remove(scripts / "init.js"); }, "Error", nullptr,
         "Failed to load init.js", "", "Failed to load init.js", P::FATAL, true},
        {"init.js fails",
         [scripts](Game*, bool) {
             fs::remove(scripts / "init.js");
             writeFile(scripts / "init.js", "throw new Error('init refused');");
         },
         "Error", nullptr, "Failed to evaluate init.js: ", "init refused", "Failed to evaluate init.js: ", P::FATAL,
         true},
        {"the script API fails", [scripts](Game*, bool) { writeFile(scripts / "main.js", "throw new Error('x');"); },
         "Error!", nullptr, "Failed to initialize context", "", nullptr, P::DEBUG, true},
    };
}

/// The text is the row's fatal text: whole, or its beginning followed by an error text holding the detail.
void expectFatalText(const FailureRow& row, const std::string& text)
{
    const std::string fatal = row.fatal;
    if (fatal.back() == ' ') {
        EXPECT_TRUE(startsWith(text, fatal)) << text;
        EXPECT_GT(text.size(), fatal.size()) << "no error text follows";
        EXPECT_NE(text.find(row.detail, fatal.size()), std::string::npos) << text;
    } else {
        EXPECT_EQ(text, fatal);
    }
}

TEST_F(StartupTest, EachFailureWithoutTheLoaderShowsItsBoxAndStopsBeforeTheWindowOpens)
{
    for (const FailureRow& row : failureRows()) {
        SCOPED_TRACE(row.name);
        restart();
        stageSmall();
        row.breakIt(game.get(), false);
        LogCapture log;
        const std::string boxes = runWithoutTheLoader();

        // One box: "[error] caption: text".
        const std::string head = std::string("[error] ") + row.caption + ": ";
        ASSERT_TRUE(startsWith(boxes, head)) << boxes;
        ASSERT_EQ(boxes.back(), '\n');
        const std::string shown = boxes.substr(head.size(), boxes.size() - head.size() - 1);
        if (row.boxText) {
            EXPECT_EQ(shown, row.boxText);
        } else {
            expectFatalText(row, shown);
        }
        if (row.logLine) {
            EXPECT_TRUE(logged(log, row.priority, row.logLine)) << row.logLine;
        }
        if (std::string(row.name) == "fonts.json missing") {
            EXPECT_TRUE(logged(log, lyr::log::Priority::DEBUG, "Loaded chapters.json in "))
                << "reported after the book";
        }
        EXPECT_TRUE(calls().withPrefix("entry: ").empty());
        EXPECT_FALSE(calls().contains("run"));
        EXPECT_FALSE(calls().contains("initRendererControls"));
        EXPECT_TRUE(writtenFiles().empty());
    }
}

TEST_F(StartupTest, EachFailureWithTheLoaderBecomesItsFatalErrorShownAtTheHandOver)
{
    for (const FailureRow& row : failureRows()) {
        SCOPED_TRACE(row.name);
        restart();
        stageSmall();
        row.breakIt(game.get(), true);
        LogCapture log;
        const std::string boxes = runBehindTheLoader();

        const std::vector<std::string> fatals = calls().withPrefix("fatal: ");
        ASSERT_FALSE(fatals.empty());
        const std::string fatal = fatals.back();
        expectFatalText(row, fatal);
        const std::vector<std::string> entries = calls().withPrefix("entry: ");
        EXPECT_EQ(std::count(entries.begin(), entries.end(), fatal), row.entry ? 1 : 0);
        if (row.logLine) {
            EXPECT_TRUE(logged(log, row.priority, row.logLine)) << row.logLine;
        }
        // The loader screen shows its fatal error and ends the game, which then saves nothing.
        EXPECT_EQ(boxes, "[error] Error!: " + fatal + "\n");
        EXPECT_TRUE(game->isExitOnError());
        EXPECT_TRUE(calls().contains("quit"));
        EXPECT_FALSE(calls().contains("initRendererControls"));
        EXPECT_TRUE(writtenFiles().empty());
        if (std::string(row.name) == "the core list broken") {
            const char* const waiting = "Waiting for tree textures to be uploaded to GPU...";
            EXPECT_EQ(std::count(entries.begin(), entries.end(), waiting), 0);
            EXPECT_EQ(std::count(entries.begin(), entries.end(), "Started loading chapters.json"), 1)
                << "the book loads before the errors are reported";
        }
        expectNoLoadCallbacks();
    }
}

TEST_F(StartupTest, WithoutTheLoaderEverythingLoadsWithoutEntriesAndEndsCallingRun)
{
    stageEverything();
    LogCapture log;
    const std::string boxes = runWithoutTheLoader();
    EXPECT_EQ(boxes, "");

    EXPECT_TRUE(calls().withPrefix("entry: ").empty());
    EXPECT_TRUE(calls().withPrefix("percent: ").empty());
    const std::vector<std::string> ending = {"initRendererControls", "initRendererPipeline", "run"};
    const std::vector<std::string> all = calls().calls();
    std::vector<std::string> last;
    for (const std::string& call : all) {
        if (call == "initRendererControls" || call == "initRendererPipeline" || call == "run") {
            last.push_back(call);
        }
    }
    EXPECT_EQ(last, ending);
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().back().text, "Calling run()");
    EXPECT_TRUE(log.atLeast(lyr::log::Priority::FATAL).empty());

    // Everything is in place: the fonts in the default tree, the book, the scripts' work.
    EXPECT_NE(renderer->tree("")->resource("DejaVu Sans Mono"), nullptr);
    EXPECT_NE(renderer->tree("")->resource("sounds/click"), nullptr);
    EXPECT_FALSE(game->isBookEmpty());
    EXPECT_TRUE(game->hasReadHighscores());
    EXPECT_TRUE(game->hasReadProgressStatus());
    EXPECT_TRUE(game->queuedScriptFiles().empty());
    EXPECT_EQ(game->evalAndGet<double>("game.GameplayProcess.maxBallSpeed").valueOr(0), 700);
}

TEST_F(StartupTest, BehindTheLoaderTheEntriesFollowTheStepsAndTheProgressEndsAtOne)
{
    stageEverything();
    LogCapture log;
    const std::string boxes = runBehindTheLoader();
    EXPECT_EQ(boxes, "");
    EXPECT_TRUE(log.atLeast(lyr::log::Priority::FATAL).empty());
    EXPECT_TRUE(calls().withPrefix("fatal: ").empty());
    EXPECT_FALSE(game->isExitOnError());

    // The font thread's own entries interleave with the sequence's: they are looked at apart.
    std::vector<std::string> entries;
    std::vector<std::string> fontEntries;
    for (const std::string& entry : withoutTimes(calls().withPrefix("entry: "))) {
        (entry.find("fonts.json") != std::string::npos ? fontEntries : entries).push_back(entry);
    }
    EXPECT_EQ(fontEntries, (std::vector<std::string>{"Started loading fonts.json", "Loaded fonts.json in # ms"}));

    std::vector<std::string> expected = {"Loading highscores.json...", "Loaded highscores.json in # ms",
                                         "Started loading resources_core.json"};
    for (const std::string& file : gametesting::listFiles(runtimeFolder() / "bin" / "resources_core.json")) {
        expected.push_back("Started loading  " + file);
        expected.push_back("Loaded " + file + " in # ms");
    }
    expected.insert(expected.end(), {"Loaded resources_core.json in # ms", "Started copying fonts into main tree...",
                                     "Finished copying fonts into main tree...",
                                     "Waiting for tree textures to be uploaded to GPU...", "Done!",
                                     "Started loading sounds.json"});
    for (const std::string& file : gametesting::listFiles(runtimeFolder() / "bin" / "sounds.json")) {
        expected.push_back("Started loading  " + file);
        expected.push_back("Loaded " + file + " in # ms");
    }
    expected.insert(expected.end(), {"Loaded sounds.json in # ms", "Started loading chapters.json",
                                     "Loaded chapters.json in # ms", "Loading progressstatus.json...",
                                     "Loaded progressstatus.json in # ms", "Evaluated init.js in # ms",
                                     "Loading main.js", "Loaded main.js in # ms", "12 scripts remain to load"});
    for (const char* script : {"hooks.js", "backgrounds.js", "act.js", "chapters.js", "gameplay_looks.js", "bosses.js",
                               "keyboard.js", "menus.js", "screens.js", "story.js", "artifacts.js", "intro.js"}) {
        expected.push_back(std::string("Loading ") + script);
        expected.push_back(std::string("Loaded ") + script + " in # ms");
    }
    expected.insert(expected.end(), {"Reading credits", "Reading disclaimers", "Done"});
    EXPECT_EQ(entries, expected);

    // The progress only grows, and the step that follows "Done" brings it to 1.
    const std::vector<double> percents = calls().percents();
    ASSERT_FALSE(percents.empty());
    for (size_t i = 1; i < percents.size(); ++i) {
        EXPECT_GE(percents[i], percents[i - 1]) << "step " << i;
    }
    const std::vector<std::string> all = calls().calls();
    const auto done = std::find(all.begin(), all.end(), "entry: Done");
    ASSERT_NE(done, all.end());
    ASSERT_NE(done + 1, all.end());
    EXPECT_TRUE(startsWith(*(done + 1), "percent: "));
    EXPECT_NEAR(percents.back(), 1.0, 1e-9);

    // The loader's own step installed the handlers and the steps; the uploads were done on the main thread.
    EXPECT_TRUE(calls().contains("initRendererPipeline"));
    EXPECT_FALSE(game->uploadProcess()->hasTasks());
    EXPECT_TRUE(game->hasReadProgressStatus());
    expectNoLoadCallbacks();
}

TEST_F(StartupTest, TheCoreListIsChosenNextToTheExecutableForTheActualResolution)
{
    struct Row
    {
        const char* name;
        std::vector<fs::path> present;  // copies of the small core list
        const char* chosen;
        std::vector<std::string> missing;  // the "does not exists" lines, in order
    };
    const Row rows[] = {
        {"both beside the executable", {"bin/resources_core_1024_768.json", "bin/resources_core_768.json"},
         "resources_core_1024_768.json", {}},
        {"only the height", {"bin/resources_core_768.json"}, "resources_core_768.json",
         {"resources_core_1024_768.json"}},
        {"neither", {}, "resources_core.json", {"resources_core_1024_768.json", "resources_core_768.json"}},
        {"only in the working folder", {"work/resources_core_1024_768.json", "work/resources_core_768.json"},
         "resources_core.json", {"resources_core_1024_768.json", "resources_core_768.json"}},
        {"a folder of that name", {"bin/resources_core_1024_768.json/list.json"}, "resources_core.json",
         {"resources_core_1024_768.json", "resources_core_768.json"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        restart();
        stageSmall();
        ScreenResolution::setActualResolution(1024.7, 768.2);
        const std::string list = gametesting::readFile(bin() / "resources_core.json");
        for (const fs::path& path : row.present) {
            writeFile(processRoot() / path, list);
        }
        LogCapture log;
        EXPECT_EQ(runWithoutTheLoader(), "");

        std::vector<std::string> missing;
        const std::regex attempt("File (.*) does not exists, attempting other file");
        for (const gametesting::Logged& line : log.lines()) {
            std::smatch match;
            if (line.priority == lyr::log::Priority::DEBUG && std::regex_match(line.text, match, attempt) &&
                startsWith(match[1], "resources_core")) {
                missing.push_back(match[1]);
            }
        }
        EXPECT_EQ(missing, row.missing);
        EXPECT_TRUE(logged(log, lyr::log::Priority::DEBUG, std::string("Loaded ") + row.chosen + " in "));
        EXPECT_TRUE(calls().contains("run"));
    }
}

// A saved file start-up cannot read is reported as it is read and kept aside at once, before anything could write
// over it; the game then starts as without it.
TEST_F(StartupTest, ASavedFileThatCannotBeReadIsKeptAsideWhenStartUpReadsIt)
{
    struct Row
    {
        const char* name;
        const char* file;
        fs::path folder;  // relative to the process's root
        const char* text;
        const char* warning;  // null: none
        bool keptAside;
        bool continues;
        /// Puts something else than a file of the text in the file's place: it stays there.
        std::function<void(const fs::path&)> place = nullptr;
    };
    const auto linkToZero = [](const fs::path& file) { fs::create_symlink("/dev/zero", file); };
    const auto folder = [](const fs::path& file) { fs::create_directories(file / "inside"); };
    // One byte beyond each size.
    const std::string beyondTable = std::string(game::HighscoreTable::MaxFileSize - 1, ' ') + "[]";
    const std::string beyondSave = std::string(game::ProgressStatus::MaxFileSize - 1, ' ') + "{}";
    const std::string tableSize = "highscores.json cannot be read (it holds " +
                                  std::to_string(game::HighscoreTable::MaxFileSize + 1) + " bytes, more than the " +
                                  std::to_string(game::HighscoreTable::MaxFileSize) +
                                  " a highscore table can): kept as highscores.json.corrupt";
    const std::string saveSize = "progressstatus.json cannot be read (it holds " +
                                 std::to_string(game::ProgressStatus::MaxFileSize + 1) + " bytes, more than the " +
                                 std::to_string(game::ProgressStatus::MaxFileSize) +
                                 " a saved game can): kept as progressstatus.json.corrupt";
    const char* const level = "progressstatus.json cannot be read (its level 9999 is not in the book of 5 levels): "
                              "kept as progressstatus.json.corrupt";
    const Row rows[] = {
        {"an empty saved game", "progressstatus.json", "bin", "",
         "progressstatus.json cannot be read (it is not JSON): kept as progressstatus.json.corrupt", true, false},
        {"a truncated saved game", "progressstatus.json", "bin", R"({"level":2,"valid":true,"bullets":[{"type")",
         "progressstatus.json cannot be read (it is not JSON): kept as progressstatus.json.corrupt", true, false},
        {"a level outside the book", "progressstatus.json", "bin", R"({"level":9999,"valid":true})", level, true,
         false},
        {"more bosses than a level holds", "progressstatus.json", "bin",
         R"({"level":2,"valid":true,"bosses":[{},{},{},{},{},{},{},{},{}]})",
         "progressstatus.json cannot be read (its bosses hold 9 records, more than the 8 a level can hold): kept as "
         "progressstatus.json.corrupt",
         true, false},
        {"an unreadable saved game in the working folder is only reported", "progressstatus.json", "work", "{",
         "progressstatus.json cannot be read (it is not JSON)", false, false},
        {"a readable saved game", "progressstatus.json", "bin", R"({"level":4,"valid":true})", nullptr, false, true},
        {"a valid save without a level", "progressstatus.json", "bin", R"({"valid":true,"score":120})",
         "progressstatus.json cannot be read (it is marked valid without a level): kept as "
         "progressstatus.json.corrupt",
         true, false},
        {"a valid save at level 1.9", "progressstatus.json", "bin", R"({"level":1.9,"valid":true})",
         "progressstatus.json cannot be read (its level 1.9 is not a whole number): kept as "
         "progressstatus.json.corrupt",
         true, false},
        {"a valid save at level -1", "progressstatus.json", "bin", R"({"level":-1,"valid":true})",
         "progressstatus.json cannot be read (its level -1 is not in the book of 5 levels): kept as "
         "progressstatus.json.corrupt",
         true, false},
        {"a save not to continue without a level reads", "progressstatus.json", "bin", R"({"score":120})", nullptr,
         false, false},
        {"a saved game beyond its size", "progressstatus.json", "bin", beyondSave.c_str(), saveSize.c_str(),
         true, false},
        {"a saved game as a link to /dev/zero", "progressstatus.json", "bin", "",
         "progressstatus.json cannot be read (it is not a regular file)", false, false, linkToZero},
        {"a saved game as a folder", "progressstatus.json", "bin", "",
         "progressstatus.json cannot be read (it is not a regular file)", false, false, folder},
        {"a highscore table beyond its size", "highscores.json", "bin", beyondTable.c_str(),
         tableSize.c_str(), true, false},
        {"a highscore table as a link to /dev/zero", "highscores.json", "bin", "",
         "highscores.json cannot be read (it is not a regular file)", false, false, linkToZero},
        {"a highscore table as a folder", "highscores.json", "bin", "",
         "highscores.json cannot be read (it is not a regular file)", false, false, folder},
        {"an empty highscore table", "highscores.json", "bin", "",
         "highscores.json cannot be read (it is not JSON): kept as highscores.json.corrupt", true, false},
        {"a highscore row out of range", "highscores.json", "bin", R"([{"name":"Ayame","score":100000}])",
         "highscores.json cannot be read (its row 0 is not a name with a score of 0 to 99999): kept as "
         "highscores.json.corrupt",
         true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        restart();
        stageSmall();
        const fs::path file = processRoot() / row.folder / row.file;
        if (row.place) {
            row.place(file);
        } else {
            writeFile(file, row.text);
        }
        LogCapture log;
        EXPECT_EQ(runWithoutTheLoader(), "");

        // Start-up ends by calling run, which the test only records: nothing was written at exit.
        EXPECT_TRUE(calls().contains("run"));
        // The small staging has no texts: their warnings are left out.
        std::vector<std::string> warnings;
        for (const gametesting::Logged& line : log.atLeast(lyr::log::Priority::WARNING)) {
            if (line.text.find("highscores.json") != std::string::npos ||
                line.text.find("progressstatus.json") != std::string::npos) {
                warnings.push_back(line.text);
            }
        }
        std::vector<std::string> expected;
        if (row.warning) {
            // The WARNING names the file's folder.
            const fs::path folder = row.folder == "work" ? fs::current_path() : processRoot() / row.folder;
            std::string warning = row.warning;
            warning.insert(std::strlen(row.file), " in " + folder.string());
            expected.push_back(warning);
        }
        EXPECT_EQ(warnings, expected);
        const fs::path aside = processRoot() / row.folder / (std::string(row.file) + ".corrupt");
        EXPECT_EQ(fs::exists(aside), row.keptAside);
        if (row.keptAside) {
            EXPECT_EQ(gametesting::readFile(aside), row.text);
            EXPECT_FALSE(fs::exists(file));
        } else if (row.place) {
            // Never renamed: the link or the folder stays.
            EXPECT_TRUE(fs::is_symlink(file) || fs::is_directory(file));
        } else {
            EXPECT_EQ(gametesting::readFile(file), row.text);
        }
        EXPECT_EQ(game->canBeContinued(), row.continues);
        if (std::string(row.file) == "highscores.json") {
            EXPECT_EQ(game->highscore()->rows().size(), 10u) << "the default table";
        }
        EXPECT_TRUE(game->hasReadProgressStatus());
        EXPECT_TRUE(game->hasReadHighscores());
    }
}

// A device or a folder in the place of a file that start-up reads whole is never read (reading /dev/zero would never
// end): the start ends as it does without the file.
TEST_F(StartupTest, AFileOfTheStartThatIsNotARegularFileIsTakenAsMissing)
{
    struct Row
    {
        const char* file;
        const char* folder;  // relative to the process's root
        const char* caption;
    };
    const char* const resources = "Cannot load game resources from sounds.json and resources.json!";
    const Row rows[] = {
        {"chapters.json", "bin", "Cannot load chapters.json"},
        {"sounds.json", "bin", resources},
        {"resources_core.json", "bin", resources},
        {"fonts.json", "bin", resources},
        {"init.js", "scripts", "Error"},
    };
    const std::pair<const char*, std::function<void(const fs::path&)>> kinds[] = {
        {"a link to /dev/zero", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }},
        {"a folder", [](const fs::path& file) { fs::create_directories(file / "inside"); }},
    };
    for (const Row& row : rows) {
        for (const auto& [kind, place] : kinds) {
            SCOPED_TRACE(std::string(row.file) + " as " + kind);
            restart();
            stageSmall();
            const fs::path file = processRoot() / row.folder / row.file;
            fs::remove(file);
            place(file);
            const std::string boxes = runWithoutTheLoader();
            EXPECT_TRUE(startsWith(boxes, std::string("[error] ") + row.caption + ": ")) << boxes;
            EXPECT_FALSE(calls().contains("run"));
            EXPECT_TRUE(fs::is_symlink(file) || fs::is_directory(file));
        }
    }
}

TEST_F(StartupTest, EscDuringTheCoreLoadStopsAfterTheFontThreadIsJoined)
{
    stageSmall();
    std::mutex mutex;
    std::condition_variable changed;
    bool quit = false;
    // Esc comes while the core list loads; the fonts are still loading then.
    calls().afterEntry = [&](const std::string& entry) {
        if (startsWith(entry, "Started loading  ")) {
            game->loaderScreen()->*gametesting::Exposed<LoaderQuitting>::member = true;
            std::lock_guard<std::mutex> lock(mutex);
            quit = true;
            changed.notify_all();
        }
    };
    calls().beforeFonts = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return quit; });
    };
    game->tryRunLoaderScreen();
    ASSERT_TRUE(waitUntil([] { return calls().contains("performInitialization ended"); }));

    const std::vector<std::string> all = calls().calls();
    const auto fontsEnded = std::find(all.begin(), all.end(), "loadFonts ended");
    EXPECT_LT(fontsEnded, std::find(all.begin(), all.end(), "performInitialization ended"))
        << "the sequence returned before the font thread had ended";
    std::vector<std::string> entries;
    for (const std::string& entry : withoutTimes(calls().withPrefix("entry: "))) {
        if (entry.find("fonts.json") == std::string::npos) {
            entries.push_back(entry);
        }
    }
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back(), "Loaded resources_core.json in # ms") << "stopped at the quit check after the fonts";
    EXPECT_LT(calls().percents().back(), 0.25 + 1e-9);
    EXPECT_TRUE(calls().withPrefix("fatal: ").empty());
    EXPECT_FALSE(game->hasReadProgressStatus());
    expectNoLoadCallbacks();
}

TEST_F(StartupTest, LeavingDuringTheUploadWaitEndsItWithoutTheMainLoop)
{
    struct Row
    {
        const char* name;
        std::function<void(lyr::Renderer*, Game*)> leave;
        /// Whether leaving runs the game's shut-down sequence, which also empties the upload queue.
        bool shutsDown;
    };
    const Row rows[] = {
        {"Esc",
         [](lyr::Renderer* renderer, Game*) {
             lyr::input::KeyPressEvent event;
             event.Key = lyr::Esc;
             renderer->controls()->postEvent(lyr::input::ET_KeyPress, event);
         },
         true},
        {"the window closed",
         [](lyr::Renderer* renderer, Game*) {
             renderer->controls()->postEvent(lyr::input::ET_Quit, lyr::input::QuitEvent());
         },
         true},
        // What the screen's destructor does: the quit flag alone, the textures still queued.
        {"the quit flag alone",
         [](lyr::Renderer*, Game* game) {
             game->loaderScreen()->*gametesting::Exposed<LoaderQuitting>::member = true;
             ASSERT_TRUE(waitUntil([] { return calls().contains("performInitialization ended"); }))
                 << "the wait never looked at the quit flag";
         },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        restart();
        stageSmall();
        std::atomic<bool> waiting{false};
        calls().afterEntry = [&](const std::string& entry) {
            if (entry == "Waiting for tree textures to be uploaded to GPU...") {
                waiting = true;
            }
        };
        game->tryRunLoaderScreen();
        // No frame runs from here on: only the main loop would upload the textures.
        ASSERT_TRUE(waitUntil([&] { return waiting.load(); }));
        row.leave(renderer, game.get());
        EXPECT_TRUE(calls().contains("performInitialization ended")) << "the loader waited for its worker";
        EXPECT_EQ(game->isShuttingDown(), row.shutsDown);
        if (!row.shutsDown) {
            EXPECT_TRUE(game->uploadProcess()->hasTasks());
        }

        // Stopped at the quit check that ends the wait: nothing after it was read.
        const std::vector<std::string> entries = calls().withPrefix("entry: ");
        EXPECT_EQ(std::count(entries.begin(), entries.end(), "Started loading sounds.json"), 0);
        EXPECT_TRUE(game->hasReadHighscores());
        EXPECT_FALSE(game->hasReadProgressStatus()) << "an unread saved game must not be written at exit";
        EXPECT_TRUE(writtenFiles().empty());
    }
}

TEST_F(StartupTest, TheLoadCallbacksReportEachEntryAndSpreadTheListsWorth)
{
    stageSmall();
    // Four entries, then a list whose second entry fails.
    const std::string four = R"([
        {"type": "lyr::irrklang::Sound", "filename": "resources/sounds/click.wav", "name": "a"},
        {"type": "lyr::irrklang::Sound", "filename": "resources/sounds/click2.wav", "name": "b"},
        {"type": "lyr::irrklang::Sound", "filename": "resources/sounds/pause.wav", "name": "c"},
        {"type": "lyr::irrklang::Sound", "filename": "resources/sounds/unpause.wav", "name": "d"}])";
    const std::string failing = R"([
        {"type": "lyr::irrklang::Sound", "filename": "resources/sounds/graze.wav", "name": "e"},
        {"type": "lyr::irrklang::Sound", "filename": "resources/sounds/missing.wav", "name": "f"}])";
    lyr::Ref<lyr::resource::Tree> tree = lyr::makeRef<lyr::resource::Tree>(renderer);
    lyr::irrklang::registerSoundType(*tree->factory());
    game::LoaderScreen loader;
    double progress = 0.1;
    {
        game::LoaderLoadCallbacks callbacks(tree.get(), &loader, &progress);
        EXPECT_TRUE(tree->loadFromString(four).empty());
        EXPECT_EQ(withoutTimes(calls().withPrefix("entry: ")),
                  (std::vector<std::string>{"Started loading  resources/sounds/click.wav",
                                            "Loaded resources/sounds/click.wav in # ms",
                                            "Started loading  resources/sounds/click2.wav",
                                            "Loaded resources/sounds/click2.wav in # ms",
                                            "Started loading  resources/sounds/pause.wav",
                                            "Loaded resources/sounds/pause.wav in # ms",
                                            "Started loading  resources/sounds/unpause.wav",
                                            "Loaded resources/sounds/unpause.wav in # ms"}));
        const std::vector<double> percents = calls().percents();
        ASSERT_EQ(percents.size(), 4u);
        for (size_t i = 0; i < percents.size(); ++i) {
            EXPECT_NEAR(percents[i], 0.1 + 0.05 * static_cast<double>(i + 1), 1e-12);
        }

        calls().reset();
        callbacks.setMultiplier(3);
        lyr::resource::ErrorList errors = tree->loadFromString(failing);
        ASSERT_EQ(errors.size(), 1u);
        const std::string text = lyr::resource::format(errors, "{0}", "\n");
        for (lyr::resource::Error* error : errors) {
            delete error;
        }
        // Each error becomes the fatal error, then an entry; the failed entry still counts as loaded.
        EXPECT_EQ(calls().withPrefix("fatal: "), std::vector<std::string>{text});
        const std::vector<std::string> entries = calls().withPrefix("entry: ");
        ASSERT_EQ(entries.size(), 5u);
        EXPECT_EQ(entries[3], text);
        const std::vector<double> percents3 = calls().percents();
        ASSERT_EQ(percents3.size(), 2u);
        EXPECT_NEAR(percents3.back() - percents3.front(), 3 * 0.05 / 2, 1e-12);
    }
    calls().reset();
    EXPECT_TRUE(tree->loadFromString(R"([{"type": "lyr::irrklang::Sound",
        "filename": "resources/sounds/graze.wav", "name": "g"}])").empty());
    EXPECT_TRUE(calls().calls().empty()) << "the callbacks went with their owner";
}

TEST_F(StartupTest, AMissingLoaderListEndsTheStartWithItsFileNameInTheBox)
{
    stageSmall();
    fs::remove(bin() / "resources" / "base");
    LogCapture log;
    ::testing::internal::CaptureStderr();
    game->tryRunLoaderScreen();
    const std::string boxes = ::testing::internal::GetCapturedStderr();

    const std::string expected = "Failed to load resources/loader_base.json: ";
    ASSERT_TRUE(startsWith(boxes, "[error] Error: " + expected)) << boxes;
    EXPECT_TRUE(logged(log, lyr::log::Priority::FATAL, expected));
    EXPECT_EQ(game->loaderScreen(), nullptr);
    EXPECT_EQ(renderer->tree("loader_base"), nullptr);
    EXPECT_TRUE(renderer->tree("")->subtrees().empty());
    EXPECT_FALSE(calls().contains("run"));
}

} // namespace
