// Running a Game: the resolution list, the configuration, the credits and disclaimers, the start-up's command line
// and resolution script, the main loop with the files saved when it ends, the one shut-down sequence while other
// threads still load, and the program's restart loop. Each test has a folder of its own (bin/ is the executable's
// folder, work/ the working folder) and runs the real main loop on a window.
#include "game/game.h"

#include "game/console/debugconsole.h"
#include "game/credits.h"
#include "game/jsonwriter.h"
#include "game/loaderscreen.h"
#include "game/natives/gamenatives.h"
#include "game/optionsmenu.h"
#include "game/story/disclaimerscreen.h"
#include "game/storyscreen.h"
#include "gamecallspy.h"
#include "gametesting.h"
#include "gamewindowtesting.h"
#include "tests/support/buildpaths.h"
#include "tests/support/deaddisplay.h"
#include "tests/support/fiforelease.h"
#include "tests/support/stagegame.h"
#include "utils/resourcetransferprocess.h"

#include "imageformats/decoders.h"
#include "input/controls.h"
#include "input/handlers.h"
#include "io/files.h"
#include "io/paths.h"
#include "os/clock.h"
#include "os/executablepath.h"
#include "os/sdl/windowimpl.h"
#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "pipeline/step.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "render/window.h"
#include "sound/updatestep.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The console's history is saved by a stand-in that writes nothing: the test sees the call in the log.
extern "C" {
bool __real__ZNK4game7console12DebugConsole4saveEv(const game::console::DebugConsole* console);
bool __wrap__ZNK4game7console12DebugConsole4saveEv(const game::console::DebugConsole* console)
{
    lyr::log::Log::ref()->debug("test: the console's history saved");
    return __real__ZNK4game7console12DebugConsole4saveEv(console);
}
}

namespace
{

struct LoaderScreenMember
{
    using type = game::LoaderScreen* Game::*;
};

} // namespace

template struct gametesting::Expose<LoaderScreenMember, &Game::m_loader_screen>;

namespace
{

namespace fs = std::filesystem;
using gametesting::GameCallSpy;
using gametesting::LogCapture;
using gametesting::readFile;
using gametesting::writeFile;

const char* const SaveNames[] = {"config.json", "highscores.json", "progressstatus.json", "console_history.txt"};

/// The texts of the lines of that priority holding part, in order.
std::vector<std::string> linesWith(const LogCapture& log, lyr::log::Priority priority, const std::string& part)
{
    std::vector<std::string> found;
    for (const gametesting::Logged& line : log.lines()) {
        if (line.priority == priority && line.text.find(part) != std::string::npos) {
            found.push_back(line.text);
        }
    }
    return found;
}

/// How a WARNING names a saved file in a folder: "<name> in <folder>".
std::string named(const std::string& name, const fs::path& folder)
{
    return name + " in " + folder.string();
}

/// The index of the first line holding part; -1 when none.
int indexOf(const LogCapture& log, const std::string& part)
{
    for (size_t i = 0; i < log.lines().size(); ++i) {
        if (log.lines()[i].text.find(part) != std::string::npos) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

/// What start-up does with the console's history when "menus.js" asks: the maximum set, then the file read.
void readHistoryAsAScriptDoes(Game* game)
{
    ASSERT_TRUE(game::natives::registerNatives(
        game, game->context(),
        {"_game_console_debugconsole_set_history_max_commands", "_game_console_debugconsole_try_load"}));
    lyr::String error;
    ASSERT_TRUE(game->context()->eval("_game_console_debugconsole_set_history_max_commands(50);"
                                      "_game_console_debugconsole_try_load();",
                                      true, &error))
        << error;
}

/// The first bytes of a file (of a large one with holes too).
std::string firstBytes(const fs::path& file, size_t count)
{
    std::string bytes(count, '\0');
    std::ifstream(file, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(count));
    return bytes;
}

/// Every name a saved file at the path can be kept aside as, in the order they are tried.
std::vector<fs::path> asideNames(const fs::path& file)
{
    std::vector<fs::path> names = {file.string() + ".corrupt"};
    for (int number = 1; number <= 99; ++number) {
        names.push_back(file.string() + ".corrupt." + std::to_string(number));
    }
    return names;
}

/// Spins (no sleep) until the condition holds; false after a long while.
bool spinUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

class GameRun : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { gametesting::registerEngineTypesOnce(); }

    void SetUp() override
    {
        root = fs::temp_directory_path() / ("zelt_gamerun_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(bin());
        fs::create_directories(work());
        lyr::os::set_executable_folder(bin().string());
        m_previous_folder = fs::current_path();
        fs::current_path(work());

        renderer = lyr::Renderer::ref();
        renderer->init(lyr::Settings(800, 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
        GameCallSpy::instance().reset();
        game = std::make_unique<Game>(renderer);
    }

    void TearDown() override
    {
        GameCallSpy::instance().reset();
        game::setFileWriter(nullptr);
        game.reset();
        resetRenderer();
        ScreenResolution::setDefaultResolution(0, 0);
        ScreenResolution::setActualResolution(0, 0);
        fs::current_path(m_previous_folder);
        lyr::os::set_executable_folder("");
        fs::remove_all(root);
    }

    void resetRenderer()
    {
        // What the reset makes must not keep this test's clock.
        const lyr::os::Clock* mine = lyr::os::Clock::setCurrent(nullptr);
        renderer->reset();
        lyr::os::Clock::setCurrent(mine);
    }

    /// The staged game, with no file of an earlier run, as the working folder and the executable's folder.
    void stageGame()
    {
        lyrtest::stageGame(root, bin());
        fs::current_path(bin());
    }

    /// The game program beside the executable's folder's files.
    void linkProgram()
    {
        std::error_code error;
        fs::create_hard_link(lyrtest::paths::zeltExecutable, bin() / "zelt", error);
        if (error) {
            fs::copy_file(lyrtest::paths::zeltExecutable, bin() / "zelt");
        }
    }

    /// A new game on the reset renderer, for the next row of a table.
    void restartGame()
    {
        GameCallSpy::instance().reset();
        game.reset();
        resetRenderer();
        renderer->init(lyr::Settings(800, 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
        for (const char* name : SaveNames) {
            fs::remove(bin() / name);
        }
        game = std::make_unique<Game>(renderer);
    }

    /// What start-up does before it runs the game: the resolutions, the configuration and the renderer's settings
    /// ("resolutions.js" stands for the default 800 x 600).
    void startUpToRun()
    {
        game->optionsMenu()->setPossibleResolutionsWithoutChecking(game->loadListOfResolutions("supported_resolutions.txt"));
        ScreenResolution::setDefaultResolution(800, 600);
        ScreenResolution::setActualResolution(800, 600);
        game->tryLoadConfig();
        const auto& actual = ScreenResolution::actualResolution();
        const auto width = static_cast<unsigned int>(actual.first);
        const auto height = static_cast<unsigned int>(actual.second);
        game->optionsMenu()->setCurrentResolution(std::to_string(width) + "X" + std::to_string(height));
        renderer->init(lyr::Settings(width, height, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
    }

    /// Game::run with a step at the start of every frame: the clock moves on by 100 ms, then onFrame(frame) runs
    /// (frames counted from 1). After 3000 frames the window is closed whatever onFrame does.
    void runGame(const std::function<void(int frame)>& onFrame)
    {
        auto frames = std::make_shared<int>(0);
        renderer->pipeline()->prepend(new lyr::pipeline::Process(lyr::pipeline::makeFunction([this, frames, onFrame] {
            clock.advance(100);
            const int frame = ++*frames;
            onFrame(frame);
            if (frame == 3000) {
                ADD_FAILURE() << "the game was still running after 3000 frames";
                renderer->quit();
            }
        })));
        game->run();
    }

    /// Game::run, closing the window in the first frame.
    void runAndClose()
    {
        runGame([this](int frame) {
            if (frame == 1) {
                renderer->quit();
            }
        });
    }

    fs::path bin() const { return root / "bin"; }
    fs::path work() const { return root / "work"; }

    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scopedClock{&clock};
    fs::path root;
    lyr::Renderer* renderer = nullptr;
    std::unique_ptr<Game> game;

private:
    fs::path m_previous_folder;
};

TEST_F(GameRun, TheResolutionListKeepsTheValidLinesInFileOrder)
{
    struct Row
    {
        const char* name;
        const char* inWork; // null: no file in the working folder
        const char* inBin;  // null: no file next to the executable
        std::vector<std::string> expected;
        std::vector<std::string> invalid; // the lines logged as invalid
    };
    const Row rows[] = {
        {"the program's example", "640x480\r\n\n1024 X 768\nfoo\n0X600\n800X\nAX600\n", nullptr,
         {"640X480", "1024X768"}, {"AX600"}},
        {"the game's example", "1024x768\n 1280 X 720 \nabc\n0X600\n640X480X1\naxb\n", nullptr,
         {"1024X768", "1280X720"}, {"AXB"}},
        {"no file", nullptr, nullptr, {"800X600"}, {}},
        {"no valid line", "\n\nX\n-1X5\n", nullptr, {"800X600"}, {}},
        {"numbers written anew, duplicates kept", "0800x600\n800X600x\n+1024\tX768px\n", nullptr,
         {"800X600", "800X600", "1024X768"}, {}},
        {"beyond an int", "99999999999X600\n1X1\n", nullptr, {"1X1"}, {"99999999999X600"}},
        {"next to the executable", nullptr, "1280X720\n", {"1280X720"}, {}},
        {"the working folder first", "640X480\n", "1280X720\n", {"640X480"}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(work() / "resolutions.txt");
        fs::remove(bin() / "resolutions.txt");
        if (row.inWork) {
            writeFile(work() / "resolutions.txt", row.inWork);
        }
        if (row.inBin) {
            writeFile(bin() / "resolutions.txt", row.inBin);
        }
        LogCapture log;
        const lyr::Vector<lyr::String> list = game->loadListOfResolutions("resolutions.txt");
        EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()), row.expected);
        std::vector<std::string> invalid;
        for (const std::string& line : linesWith(log, lyr::log::DEBUG, "Invalid resolution provided: ")) {
            invalid.push_back(line.substr(std::string("Invalid resolution provided: ").size()));
        }
        EXPECT_EQ(invalid, row.invalid);
    }
}

TEST_F(GameRun, TheConfigurationIsReadFromTheWorkingFolderFirstThenNextToTheExecutable)
{
    struct Row
    {
        const char* name;
        const char* inWork;
        const char* inBin;
        double musicVolume;
        bool readNone;
        /// The working folder's copy cannot be read: it is not JSON.
        bool workUnread;
    };
    const Row rows[] = {
        {"both: the working folder's", R"({"music_volume":0.5})", R"({"music_volume":0.6})", 0.5, false, false},
        {"only next to the executable", nullptr, R"({"music_volume":0.6})", 0.6, false, false},
        {"a malformed one in the working folder", "{", R"({"music_volume":0.6})", 0.6, false, true},
        {"neither: the defaults", nullptr, nullptr, 0.3, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        restartGame();
        fs::remove(work() / "config.json");
        if (row.inWork) {
            writeFile(work() / "config.json", row.inWork);
        }
        if (row.inBin) {
            writeFile(bin() / "config.json", row.inBin);
        }
        LogCapture log;
        game->tryLoadConfig();
        EXPECT_DOUBLE_EQ(game->config().m_music_volume, row.musicVolume);
        std::vector<std::string> warnings;
        if (row.readNone) {
            warnings.push_back("Cannot load config.json");
        }
        if (row.workUnread) {
            warnings.push_back(named("config.json", fs::current_path()) + " cannot be read (it is not JSON)");
        }
        EXPECT_EQ(linesWith(log, lyr::log::WARNING, ""), warnings);
    }
}

// A device or a folder in the place of a file the game reads at start is never read (reading /dev/zero would never
// end) nor renamed: the game goes on as without the file, with a WARNING for a file of the player's.
TEST_F(GameRun, AFileReadAtStartThatIsNotARegularFileIsTakenAsMissingAndLeftInPlace)
{
    struct Row
    {
        const char* file;
        /// Reads the file as start-up does; checks what the game then holds.
        std::function<void(Game*)> readAndCheck;
        /// The WARNINGs, a saved file's name standing for the one that it cannot be read.
        std::vector<std::string> warnings;
    };
    const Row rows[] = {
        {"config.json",
         [](Game* game) {
             game->tryLoadConfig();
             EXPECT_DOUBLE_EQ(game->config().m_music_volume, 0.3);
         },
         {"Cannot load config.json", "config.json"}},
        {"supported_resolutions.txt",
         [](Game* game) {
             const lyr::Vector<lyr::String> list = game->loadListOfResolutions("supported_resolutions.txt");
             EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()), std::vector<std::string>{"800X600"});
         },
         {}},
        {"console_history.txt",
         [](Game* game) {
             game->loadConsoleHistory();
             EXPECT_TRUE(game->debugConsole()->history().commands().empty());
         },
         {"console_history.txt"}},
    };
    const std::pair<const char*, std::function<void(const fs::path&)>> kinds[] = {
        {"a link to /dev/zero", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }},
        {"a folder", [](const fs::path& file) { fs::create_directories(file / "inside"); }},
    };
    for (const Row& row : rows) {
        for (const auto& [kind, place] : kinds) {
            SCOPED_TRACE(std::string(row.file) + " as " + kind);
            restartGame();
            const fs::path file = bin() / row.file;
            fs::remove_all(file);
            fs::remove_all(work() / row.file);
            place(file);
            LogCapture log;
            row.readAndCheck(game.get());
            std::vector<std::string> warnings = row.warnings;
            if (!warnings.empty()) {
                warnings.back() = named(row.file, bin()) + " cannot be read (it is not a regular file)";
            }
            EXPECT_EQ(linesWith(log, lyr::log::WARNING, ""), warnings);
            EXPECT_TRUE(fs::is_symlink(file) || fs::is_directory(file));
            EXPECT_FALSE(fs::exists(bin() / (std::string(row.file) + ".corrupt")));
            fs::remove_all(file);
        }
    }
}

TEST_F(GameRun, CreditsAndDisclaimersAreTwoTextsEvenWhenTheirFilesAreMissing)
{
    {
        LogCapture log;
        game->tryReadCredits();
        game->tryReadDisclaimers();
        EXPECT_EQ(game->credits()->texts(), (lyr::Vector<lyr::String>{"", ""}));
        EXPECT_EQ(game->storyScreen()->disclaimerScreen()->disclaimerTexts(), (lyr::Vector<lyr::String>{"", ""}));
        EXPECT_EQ(linesWith(log, lyr::log::WARNING, "Failed to load "),
                  (std::vector<std::string>{"Failed to load ../texts/credits.txt",
                                            "Failed to load ../texts/credits_ru.txt",
                                            "Failed to load ../texts/disclaimer.txt",
                                            "Failed to load ../texts/disclaimer_ru.txt"}));
    }
    // Both are read; only the missing one is empty.
    writeFile(root / "texts" / "credits.txt", "Made by\r\nus\n");
    writeFile(root / "texts" / "disclaimer_ru.txt", "\xcf\xf0\xe8");
    LogCapture log;
    game->tryReadCredits();
    game->tryReadDisclaimers();
    EXPECT_EQ(game->credits()->texts(), (lyr::Vector<lyr::String>{"Made by\nus\n", ""}));
    EXPECT_EQ(game->storyScreen()->disclaimerScreen()->disclaimerTexts(), (lyr::Vector<lyr::String>{"", "\xcf\xf0\xe8"}));
    EXPECT_EQ(log.atLeast(lyr::log::WARNING).size(), 2u);
}

TEST_F(GameRun, RunOpensTheFixedZeltWindowAtTheConfiguredSizeAndClosingItSavesTheConfiguration)
{
    writeFile(bin() / "supported_resolutions.txt", "800X600\n1024X768\n");
    writeFile(bin() / "config.json", R"({"resolution":"1024X768","music_volume":0.5})");
    // Start-up has not read these: they stay as they are.
    writeFile(bin() / "highscores.json", R"([{"name":"Ayame","score":500}])");
    writeFile(bin() / "progressstatus.json", R"({"level":3,"valid":true})");
    startUpToRun();

    LogCapture log;
    std::string title;
    bool fixed = false;
    lyr::Size2I size;
    runGame([&](int frame) {
        if (frame == 1) {
            title = renderer->window()->title();
            fixed = renderer->window()->fixed();
            size = renderer->window()->implementation()->clientSize();
            renderer->quit();
        }
    });
    EXPECT_EQ(title, "Zelt");
    EXPECT_TRUE(fixed);
    EXPECT_EQ(size, lyr::Size2I(1024, 768));
    EXPECT_FALSE(renderer->window()->valid()) << "closed";

    const std::string config = readFile(bin() / "config.json");
    EXPECT_NE(config.find(R"("resolution":"1024X768")"), std::string::npos) << config;
    EXPECT_NE(config.find(R"("music_volume":0.500000)"), std::string::npos) << config;
    EXPECT_EQ(readFile(bin() / "highscores.json"), R"([{"name":"Ayame","score":500}])");
    EXPECT_EQ(readFile(bin() / "progressstatus.json"), R"({"level":3,"valid":true})");
    EXPECT_FALSE(fs::exists(bin() / "console_history.txt"));
    EXPECT_FALSE(fs::exists(work() / "config.json")) << "written next to the executable only";

    const int entering = indexOf(log, "Entering Game::run()");
    const int saving = indexOf(log, "Started saving config.json");
    const int leaving = indexOf(log, "Leaving Game::run()");
    EXPECT_TRUE(entering >= 0 && entering < saving && saving < leaving) << entering << " " << saving << " " << leaving;
    EXPECT_TRUE(linesWith(log, lyr::log::DEBUG, "Started saving highscores.json").empty());
    EXPECT_TRUE(linesWith(log, lyr::log::DEBUG, "Started saving progressstatus.json").empty());
    EXPECT_TRUE(log.atLeast(lyr::log::WARNING).empty());
}

TEST_F(GameRun, AtExitOnlyTheFilesStartUpReadAreSavedAndNothingAfterAFatalError)
{
    struct Row
    {
        const char* name;
        bool highscoresRead;
        bool progressRead;
        bool consoleRead;
        bool exitOnError;
    };
    const Row rows[] = {
        {"stopped before reading them", false, false, false, false},
        {"everything read", true, true, true, false},
        {"the highscores read, not the saved game", true, false, false, false},
        {"everything read, then a fatal error", true, true, true, true},
    };
    const std::string oldConfig = R"({"music_volume":0.1})";
    const std::string oldHighscores = R"([{"name":"Ayame","score":500}])";
    const std::string oldProgress = R"({"level":3,"valid":true})";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        restartGame();
        writeFile(bin() / "config.json", oldConfig);
        writeFile(bin() / "highscores.json", oldHighscores);
        writeFile(bin() / "progressstatus.json", oldProgress);
        if (row.highscoresRead) {
            game->markHighscoresRead();
        }
        if (row.progressRead) {
            game->markProgressStatusRead();
        }
        if (row.consoleRead) {
            game->markConsoleHistoryRead();
        }
        if (row.exitOnError) {
            game->toggleExitOnError();
        }
        game->optionsMenu()->setCurrentResolution("800X600");
        LogCapture log;
        runAndClose();

        const bool saves = !row.exitOnError;
        EXPECT_EQ(readFile(bin() / "config.json") != oldConfig, saves);
        EXPECT_EQ(readFile(bin() / "highscores.json") != oldHighscores, saves && row.highscoresRead);
        EXPECT_EQ(readFile(bin() / "progressstatus.json") != oldProgress, saves && row.progressRead);
        EXPECT_FALSE(fs::exists(bin() / "highscores.json.corrupt"));
        EXPECT_FALSE(fs::exists(bin() / "progressstatus.json.corrupt"));

        // In that order, each announced.
        std::vector<std::string> expected;
        if (saves && row.consoleRead) {
            expected.push_back("test: the console's history saved");
        }
        if (saves) {
            expected.push_back("Started saving config.json");
        }
        if (saves && row.highscoresRead) {
            expected.push_back("Started saving highscores.json");
        }
        if (saves && row.progressRead) {
            expected.push_back("Started saving progressstatus.json");
        }
        std::vector<std::string> seen;
        for (const gametesting::Logged& line : log.lines()) {
            if (line.priority == lyr::log::DEBUG &&
                (line.text.rfind("Started saving ", 0) == 0 || line.text == "test: the console's history saved")) {
                seen.push_back(line.text);
            }
        }
        EXPECT_EQ(seen, expected);
        EXPECT_TRUE(log.atLeast(lyr::log::WARNING).empty());
    }

    // What was written reads back.
    restartGame();
    game->markHighscoresRead();
    game->markProgressStatusRead();
    game->progressStatus().m_level = 0;
    game->progressStatus().m_has_played_story = true;
    runAndClose();
    game::HighscoreTable table;
    EXPECT_TRUE(table.load((bin() / "highscores.json").string()));
    EXPECT_EQ(table.rows().size(), 10u);
    game::ProgressStatus status;
    EXPECT_TRUE(status.load((bin() / "progressstatus.json").string(), game->book()));
    EXPECT_TRUE(status.m_has_played_story);
}

// A write that fails before its rename, as a full disk makes it: the temporary file is written in part and removed.
bool failingWriter(const lyr::String& path, const lyr::String& text)
{
    const lyr::String target =
        lyr::util::isAbsolutePath(path) ? path : lyr::util::concatPaths(lyr::os::executable_folder(), path);
    std::string pattern = lyr::temporaryFilePattern(target);
    const int fd = ::mkstemp(pattern.data());
    if (fd >= 0) {
        (void)!::write(fd, text.data(), text.size() / 2);
        ::close(fd);
        ::unlink(pattern.c_str());
    }
    errno = ENOSPC;
    return false;
}

TEST_F(GameRun, AFailedSaveLeavesTheOldFileByteForByteAndIsAWarning)
{
    const std::string oldConfig = R"({"music_volume":0.1})";
    const std::string oldHighscores = "[\n  {\"name\": \"Ayame\", \"score\": 500}\n]";
    const std::string oldProgress = R"({"level":3,"valid":true})";
    writeFile(bin() / "config.json", oldConfig);
    writeFile(bin() / "highscores.json", oldHighscores);
    writeFile(bin() / "progressstatus.json", oldProgress);
    game->markHighscoresRead();
    game->markProgressStatusRead();
    game::setFileWriter(&failingWriter);

    LogCapture log;
    runAndClose();
    EXPECT_EQ(readFile(bin() / "config.json"), oldConfig);
    EXPECT_EQ(readFile(bin() / "highscores.json"), oldHighscores);
    EXPECT_EQ(readFile(bin() / "progressstatus.json"), oldProgress);
    EXPECT_EQ(game::removeLeftoverTemporaryFiles("config.json") + game::removeLeftoverTemporaryFiles("highscores.json") +
                  game::removeLeftoverTemporaryFiles("progressstatus.json"),
              0);
    const std::string reason = std::strerror(ENOSPC);
    EXPECT_EQ(linesWith(log, lyr::log::WARNING, ""),
              (std::vector<std::string>{"Cannot save config.json", "Failed to save highscores.json: " + reason,
                                        "Failed to save progressstatus.json: " + reason}));

    // The saved game's own writers report the same way.
    LogCapture again;
    game->invalidateAndSaveProgress();
    game->save();
    EXPECT_EQ(readFile(bin() / "progressstatus.json"), oldProgress);
    EXPECT_EQ(linesWith(again, lyr::log::WARNING, "Failed to save progressstatus.json: ").size(), 2u);
}

// Start-up judges each saved file once, as it reads it: an unreadable one is kept aside then, and the saves at exit
// never read the old file again.
TEST_F(GameRun, ASavedFileThatCannotBeReadIsKeptAsideByStartUpBeforeItIsOverwritten)
{
    struct Row
    {
        const char* name;
        const char* file;
        const char* before;
        const char* corruptBefore; // null: none; "/": a folder at every name it could be kept as
        bool keptAside;
        bool overwritten;
        const char* why = "it is not JSON";
        /// Written after start-up has read the file: the exit does not read it again.
        const char* afterStart = nullptr;
        /// The name it is kept as after the file's own.
        const char* keptAs = ".corrupt";
    };
    // One byte beyond the size of a configuration.
    const std::string largeConfig = std::string(game::Config::MaxFileSize - 1, ' ') + "{}";
    const std::string largeWhy = "it holds " + std::to_string(game::Config::MaxFileSize + 1) +
                                 " bytes, more than the " + std::to_string(game::Config::MaxFileSize) +
                                 " a configuration can";
    const Row rows[] = {
        {"a malformed saved game", "progressstatus.json", R"({"level":3,)", nullptr, true, true},
        {"a configuration beyond its size", "config.json", largeConfig.c_str(), nullptr, true, true,
         largeWhy.c_str()},
        {"a saved game that is no object", "progressstatus.json", "[3]", nullptr, true, true, "it is not a JSON object"},
        {"an older copy aside stays", "progressstatus.json", "{", "older", true, true, "it is not JSON", nullptr,
         ".corrupt.1"},
        {"a highscore table that is no array", "highscores.json", R"({"name":"Ayame"})", nullptr, true, true,
         "it is not a JSON array"},
        {"a highscore row out of range", "highscores.json", R"([{"name":"Ayame","score":100000}])", nullptr, true, true,
         "its row 0 is not a name with a score of 0 to 99999"},
        {"a readable saved game stays where it is", "progressstatus.json", R"({"level":3})", nullptr, false, true},
        {"a readable highscore table stays where it is", "highscores.json", "[]", nullptr, false, true},
        {"a malformed configuration", "config.json", R"({"keys":{"left":)", nullptr, true, true},
        {"an empty configuration", "config.json", "", nullptr, true, true},
        {"a configuration written as an array reads as defaults", "config.json", "[1]", nullptr, false, true},
        {"every name aside taken: nothing is overwritten", "progressstatus.json", "{", "/", false, false},
        {"a saved game whose level is not in the book", "progressstatus.json", R"({"level":6,"valid":true})", nullptr,
         true, true, "its level 6 is not in the book of 6 levels"},
        {"a saved game with more bosses than a level holds", "progressstatus.json",
         R"({"bosses":[{},{},{},{},{},{},{},{},{}]})", nullptr, true, true,
         "its bosses hold 9 records, more than the 8 a level can hold"},
        {"a saved game spoiled after start-up is not read again", "progressstatus.json", R"({"level":3})", nullptr,
         false, true, "", "{"},
        {"a highscore table spoiled after start-up is not read again", "highscores.json", "[]", nullptr, false, true,
         "", "{"},
        {"a configuration spoiled after start-up is not read again", "config.json", "{}", nullptr, false, true, "",
         "{"},
    };
    // Two chapters of three levels each.
    const std::string chapter =
        R"({"name": [], "sprite": "", "levels": ["a", "b", "c"], "act_theme": "", "script_hint": ""})";
    std::string error;
    const picojson::value book = picojson::parse_string("[" + chapter + "," + chapter + "]", &error);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        restartGame();
        ASSERT_TRUE(game->book().load(book));
        const fs::path file = bin() / row.file;
        const fs::path aside = bin() / (std::string(row.file) + ".corrupt");
        const fs::path kept = bin() / (std::string(row.file) + row.keptAs);
        for (const fs::path& name : asideNames(file)) {
            fs::remove_all(name);
        }
        // Any JSON value is a configuration.
        writeFile(bin() / "config.json", "{}");
        writeFile(file, row.before);
        if (row.corruptBefore && std::string(row.corruptBefore) == "/") {
            for (const fs::path& name : asideNames(file)) {
                fs::create_directories(name / "inside");
            }
        } else if (row.corruptBefore) {
            writeFile(aside, row.corruptBefore);
        }
        LogCapture log;
        // What start-up does with the three files (the working folder holds none).
        game->tryLoadConfig();
        game->loadHighscores();
        game->loadProgressStatus();
        if (row.afterStart) {
            writeFile(file, row.afterStart);
        }
        const std::string atExit = readFile(file);
        runAndClose();

        if (row.keptAside) {
            EXPECT_EQ(readFile(kept), row.before);
            if (row.corruptBefore) {
                EXPECT_EQ(readFile(aside), row.corruptBefore);
            }
            std::vector<std::string> expected;
            if (std::string(row.file) == "config.json") {
                expected.push_back("Cannot load config.json");
            }
            expected.push_back(named(row.file, bin()) + " cannot be read (" + row.why + "): kept as " + row.file +
                               row.keptAs);
            EXPECT_EQ(linesWith(log, lyr::log::WARNING, ""), expected);
        } else if (!row.corruptBefore) {
            EXPECT_FALSE(fs::exists(aside));
            EXPECT_TRUE(log.atLeast(lyr::log::WARNING).empty());
        }
        EXPECT_EQ(readFile(file) != atExit, row.overwritten);
        if (!row.overwritten) {
            EXPECT_TRUE(fs::is_directory(aside));
            EXPECT_EQ(linesWith(log, lyr::log::WARNING, "Failed to save ").size(), 1u);
            EXPECT_EQ(linesWith(log, lyr::log::WARNING,
                                named("progressstatus.json", bin()) +
                                    " cannot be read (it is not JSON) and could not be kept aside "
                                    "(progressstatus.json.corrupt to progressstatus.json.corrupt.99 are all taken)")
                          .size(),
                      1u);
        }
    }
}

// A name entered on the highscore screen is saved by start-up's verdict on the file, as the exit's save is: a table
// that could not be kept aside is moved before the entry's save, or left as it is when it still cannot be.
TEST_F(GameRun, ANameEnteredSavesTheTableOnlyWhereStartUpsVerdictLetsIt)
{
    struct Row
    {
        const char* name;
        /// The folders at every name the table could be kept as are gone before the name is entered.
        bool wayClearedBeforeEntry;
    };
    const Row rows[] = {
        {"the place aside still taken: the table is left as it is", false},
        {"the place aside free by then: the table is kept aside, then written", true},
    };
    const std::string unreadable = R"([{"name":"Ayame","score":)";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        restartGame();
        const fs::path file = bin() / "highscores.json";
        const fs::path aside = bin() / "highscores.json.corrupt";
        writeFile(file, unreadable);
        for (const fs::path& name : asideNames(file)) {
            fs::remove_all(name);
            fs::create_directories(name / "inside");
        }
        LogCapture log;
        game->loadHighscores();
        ASSERT_EQ(linesWith(log, lyr::log::WARNING, "is left as it is").size(), 1u);
        if (row.wayClearedBeforeEntry) {
            for (const fs::path& name : asideNames(file)) {
                fs::remove_all(name);
            }
        }

        game::HighscoreTable* table = game->highscore();
        table->setMaxEditableLength(12);
        table->submitHighscore(500);
        ASSERT_TRUE(table->isEditing());
        table->tryInsertText("K");
        table->finishEditing();
        EXPECT_FALSE(table->isEditing());

        if (row.wayClearedBeforeEntry) {
            EXPECT_EQ(readFile(aside), unreadable);
            EXPECT_NE(readFile(file).find(R"("name": "K")"), std::string::npos) << readFile(file);
            EXPECT_TRUE(linesWith(log, lyr::log::WARNING, "Failed to save").empty());
        } else {
            EXPECT_EQ(readFile(file), unreadable);
            EXPECT_TRUE(fs::is_directory(aside));
            EXPECT_EQ(linesWith(log, lyr::log::WARNING,
                                "Failed to save highscores.json: it cannot be read and could not be kept aside "
                                "(highscores.json.corrupt to highscores.json.corrupt.99 are all taken)")
                          .size(),
                      1u);
        }
    }
}

// A saved file the player keeps elsewhere through a link next to the executable is written where the link leads, and
// the link stays; an unreadable one is kept aside in its own folder, so that the exit's save goes there too.
TEST_F(GameRun, ASavedFileBehindALinkIsWrittenThroughIt)
{
    struct Row
    {
        const char* file;
        const char* readable;
    };
    const Row rows[] = {
        {"config.json", "{}"},
        {"highscores.json", R"([{"name":"Ann","score":300}])"},
        {"progressstatus.json", R"({"level":3})"},
    };
    const fs::path elsewhere = root / "elsewhere";
    for (const Row& row : rows) {
        for (const bool readable : {true, false}) {
            SCOPED_TRACE(std::string(row.file) + (readable ? " readable" : " unreadable"));
            restartGame();
            fs::remove_all(elsewhere);
            fs::create_directories(elsewhere);
            // A relative link through a chain: the name next to the executable, then the player's own file.
            const fs::path target = elsewhere / (std::string("mine_") + row.file);
            const std::string before = readable ? row.readable : "{";
            writeFile(target, before);
            fs::create_symlink("middle.json", elsewhere / "link.json");
            fs::create_symlink(target.filename(), elsewhere / "middle.json");
            fs::create_symlink("../elsewhere/link.json", bin() / row.file);
            LogCapture log;
            game->tryLoadConfig();
            game->loadHighscores();
            game->loadProgressStatus();
            runAndClose();

            EXPECT_TRUE(fs::is_symlink(bin() / row.file));
            EXPECT_TRUE(fs::is_symlink(elsewhere / "link.json"));
            EXPECT_TRUE(fs::is_symlink(elsewhere / "middle.json"));
            const std::string written = readFile(target);
            EXPECT_NE(written, before);
            EXPECT_TRUE(game::parseJsonText(written).exists()) << written;
            if (readable && std::string(row.file) == "highscores.json") {
                EXPECT_NE(written.find("Ann"), std::string::npos) << written;
            }
            const fs::path aside = elsewhere / (target.filename().string() + ".corrupt");
            EXPECT_EQ(fs::exists(aside), !readable);
            if (!readable) {
                EXPECT_EQ(readFile(aside), before);
                const std::vector<std::string> kept = linesWith(
                    log, lyr::log::WARNING,
                    named(row.file, bin()) + " cannot be read (it is not JSON): the file it links to is kept as ");
                ASSERT_EQ(kept.size(), 1u);
                EXPECT_TRUE(fs::equivalent(kept[0].substr(kept[0].find(" kept as ") + 9), aside)) << kept[0];
            }
            EXPECT_FALSE(fs::exists(bin() / (std::string(row.file) + ".corrupt")));
            EXPECT_TRUE(linesWith(log, lyr::log::WARNING, "Failed to save").empty());
        }
    }
}

// The files of the player's that start-up reads, the console's history among them (read when a script asks): one
// that could not be read is kept aside where it can be (a regular file: beyond its size, refused by the system), else
// left as it is (a folder, a FIFO, a link to one), with one WARNING, and the exit's save never writes over it, also
// when start-up read a copy in the working folder instead. A readable history is read and saved back.
TEST_F(GameRun, ASavedFileThatCannotBeReadIsKeptAsideOrLeftAsItIsNeverWrittenOver)
{
    using game::console::ConsoleHistory;
    struct SavedFile
    {
        const char* name;
        /// Reads the file as start-up does.
        std::function<void(Game*)> read;
        /// What start-up says before its verdict on an unreadable one.
        std::vector<std::string> warnings;
        /// A file that reads.
        const char* readable;
    };
    const SavedFile files[] = {
        {"console_history.txt", readHistoryAsAScriptDoes, {}, "a\nb"},
        {"config.json", [](Game* game) { game->tryLoadConfig(); }, {"Cannot load config.json"}, "{}"},
        {"highscores.json", [](Game* game) { game->loadHighscores(); }, {}, "[]"},
        {"progressstatus.json", [](Game* game) { game->loadProgressStatus(); }, {}, "{}"},
    };
    const fs::path elsewhere = root / "elsewhere";
    const std::string tooLargeWhy = "it holds " + std::to_string(ConsoleHistory::MaxFileSize + 1) +
                                    " bytes, more than the " + std::to_string(ConsoleHistory::MaxFileSize) +
                                    " a console history can";
    // Holes: a file beyond the history's limit that takes no room.
    const auto large = [](const fs::path& file) {
        writeFile(file, "a\nb");
        fs::resize_file(file, ConsoleHistory::MaxFileSize + 1);
    };
    const auto fifo = [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); };
    const auto linkToNull = [](const fs::path& file) { fs::create_symlink("/dev/null", file); };
    enum class After
    {
        Saved,      // read, then written back with the command added
        KeptAside,  // renamed to "<name>.corrupt" beside where it was, the exit's save written in its place
        LeftAsItIs, // the same thing stays in the place
    };
    struct Row
    {
        const char* name;
        /// Makes the thing at the path: the file next to the executable, or what a link there names.
        std::function<void(const fs::path&)> make;
        bool linked;
        /// Read as another user (a root test cannot be refused otherwise).
        bool refused;
        After after;
        /// Why it cannot be read; empty when it can.
        std::string why;
        bool historyOnly;
        /// The working folder holds a copy that reads, which start-up reads first.
        bool readableInWork = false;
    };
    const std::string refusedWhy = "reading it fails: " + std::string(std::strerror(EACCES));
    const std::string notRegular = "it is not a regular file";
    const Row rows[] = {
        {"a readable history", [](const fs::path& file) { writeFile(file, "a\r\nb\n"); }, false, false,
         After::Saved, "", true},
        {"a history beyond the size read", large, false, false, After::KeptAside, tooLargeWhy, true},
        {"a link to a history beyond the size read", large, true, false, After::KeptAside, tooLargeWhy, true},
        {"a folder in its place", [](const fs::path& file) { fs::create_directories(file / "inside"); }, false, false,
         After::LeftAsItIs, notRegular, true},
        {"refused by the system", [](const fs::path& file) { writeFile(file, "a\nb"); }, false, true,
         After::KeptAside, refusedWhy, false},
        {"a FIFO in its place", fifo, false, false, After::LeftAsItIs, notRegular, false},
        {"a link to a FIFO", fifo, true, false, After::LeftAsItIs, notRegular, false},
        {"a FIFO, a copy read in the working folder", fifo, false, false, After::LeftAsItIs, notRegular, false, true},
        {"a link to a FIFO, a copy read in the working folder", fifo, true, false, After::LeftAsItIs, notRegular,
         false, true},
        {"a link to /dev/null, a copy read in the working folder", linkToNull, false, false, After::LeftAsItIs,
         notRegular, false, true},
    };
    for (const SavedFile& saved : files) {
        for (const Row& row : rows) {
            if (row.historyOnly && saved.name != std::string(ConsoleHistory::FileName)) {
                continue;
            }
            SCOPED_TRACE(std::string(saved.name) + ": " + row.name);
            restartGame();
            fs::remove_all(elsewhere);
            fs::create_directories(elsewhere);
            const fs::path place = row.linked ? elsewhere / "mine" : bin() / saved.name;
            const fs::path aside = place.string() + ".corrupt";
            row.make(place);
            if (row.linked) {
                fs::create_symlink(place, bin() / saved.name);
            }
            const fs::file_type kind = fs::symlink_status(place).type();
            if (row.readableInWork) {
                writeFile(work() / saved.name, saved.readable);
            }

            LogCapture log;
            // Another user: no rights on the file, the rights of a player who owns the folder.
            const bool asAnother = row.refused && ::geteuid() == 0;
            if (row.refused) {
                ::chmod(place.c_str(), 0);
            }
            if (asAnother) {
                fs::permissions(bin(), fs::perms::all);
                ::setfsuid(65534);
            }
            saved.read(game.get());
            if (asAnother) {
                ::setfsuid(0);
                fs::permissions(bin(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                           fs::perms::others_read | fs::perms::others_exec);
            }
            const lyr::Vector<lyr::String>& history = game->debugConsole()->history().commands();
            const std::vector<std::string> read = {"a", "b"};
            const bool historyRead = row.after == After::Saved ||
                                     (row.readableInWork && saved.name == std::string(ConsoleHistory::FileName));
            EXPECT_EQ(std::vector<std::string>(history.begin(), history.end()),
                      historyRead ? read : std::vector<std::string>());
            game->debugConsole()->history().pushCommand("added");
            runAndClose();

            std::vector<std::string> warnings;
            if (!row.why.empty()) {
                if (!row.readableInWork) {
                    warnings = saved.warnings;
                }
                const std::string cannot = named(saved.name, bin()) + " cannot be read (" + row.why + ")";
                if (row.after == After::LeftAsItIs) {
                    warnings.push_back(cannot);
                } else if (row.linked) {
                    warnings.push_back(cannot + ": the file it links to is kept as " + aside.string());
                } else {
                    warnings.push_back(cannot + ": kept as " + saved.name + ".corrupt");
                }
            }
            EXPECT_EQ(linesWith(log, lyr::log::WARNING, ""), warnings);
            EXPECT_EQ(row.linked || kind == fs::file_type::symlink, fs::is_symlink(bin() / saved.name));
            switch (row.after) {
            case After::Saved:
                EXPECT_EQ(readFile(place), "a\nb\nadded");
                EXPECT_FALSE(fs::exists(aside));
                break;
            case After::KeptAside:
                ::chmod(aside.c_str(), 0600);
                EXPECT_EQ(firstBytes(aside, 3), "a\nb");
                EXPECT_TRUE(fs::is_regular_file(place));
                EXPECT_NE(firstBytes(place, 3), "a\nb");
                if (saved.name == std::string(ConsoleHistory::FileName)) {
                    EXPECT_EQ(readFile(place), "added");
                }
                break;
            case After::LeftAsItIs:
                EXPECT_EQ(fs::symlink_status(place).type(), kind);
                EXPECT_FALSE(fs::exists(aside));
                break;
            }
            fs::remove_all(bin() / saved.name);
            fs::remove_all(aside);
            fs::remove_all(work() / saved.name);
        }
    }
}

// Start-up reads each saved file of the player's from the first folder whose copy reads: a copy in the working folder
// that cannot be read (not what the file holds, a FIFO) is reported with its folder and left as it is, and the copy
// next to the executable is read, so that the exit writes the player's own data back there. An unreadable copy next to
// the executable is kept aside as always; without one the exit writes the defaults there.
TEST_F(GameRun, AnUnreadableCopyInTheWorkingFolderLetsStartUpReadTheOneNextToTheExecutable)
{
    using game::console::ConsoleHistory;
    struct SavedFile
    {
        const char* name;
        /// Reads the file as start-up does.
        std::function<void(Game*)> read;
        /// The player's own copy, and what the file the exit writes holds of it.
        const char* players;
        const char* playersWritten;
        /// What the file the exit writes from the defaults holds.
        const char* defaultsWritten;
        /// Makes a regular file beginning with "{" that cannot be read, and says why.
        std::function<void(const fs::path&)> spoil;
        std::string spoiledWhy;
    };
    const auto notJson = [](const fs::path& file) { writeFile(file, "{"); };
    // Holes: beyond the size read, taking no room.
    const auto tooLarge = [](const fs::path& file) {
        writeFile(file, "{");
        fs::resize_file(file, ConsoleHistory::MaxFileSize + 1);
    };
    const std::string tooLargeWhy = "it holds " + std::to_string(ConsoleHistory::MaxFileSize + 1) +
                                    " bytes, more than the " + std::to_string(ConsoleHistory::MaxFileSize) +
                                    " a console history can";
    const SavedFile files[] = {
        {"config.json", [](Game* game) { game->tryLoadConfig(); }, R"({"music_volume":0.6})",
         R"("music_volume":0.600000)", R"("music_volume":0.300000)", notJson, "it is not JSON"},
        {"highscores.json", [](Game* game) { game->loadHighscores(); }, R"([{"name":"Ayame","score":500}])",
         R"("name": "Ayame")", R"("name": "Unnamed")", notJson, "it is not JSON"},
        {"progressstatus.json", [](Game* game) { game->loadProgressStatus(); }, R"({"bomb_count":7})",
         R"("bomb_count":7.000000)", R"("bomb_count":3.000000)", notJson, "it is not JSON"},
        {"console_history.txt", readHistoryAsAScriptDoes, "mine", "mine\nadded", "added", tooLarge, tooLargeWhy},
    };
    enum class Beside
    {
        Players,    // the player's own copy, which reads
        Missing,    // none
        Unreadable, // one that cannot be read either
    };
    struct Row
    {
        const char* name;
        /// A FIFO in the working folder; otherwise a file that cannot be read.
        bool fifo;
        Beside beside;
    };
    const Row rows[] = {
        {"spoiled in the working folder, the player's copy beside the executable", false, Beside::Players},
        {"a FIFO in the working folder, the player's copy beside the executable", true, Beside::Players},
        {"spoiled in the working folder, none beside the executable", false, Beside::Missing},
        {"a FIFO in the working folder, none beside the executable", true, Beside::Missing},
        {"spoiled in both folders", false, Beside::Unreadable},
        {"a FIFO in the working folder, spoiled beside the executable", true, Beside::Unreadable},
    };
    for (const SavedFile& saved : files) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(saved.name) + ": " + row.name);
            restartGame();
            const fs::path inWork = work() / saved.name;
            const fs::path beside = bin() / saved.name;
            const fs::path aside = beside.string() + ".corrupt";
            if (row.fifo) {
                ASSERT_EQ(::mkfifo(inWork.c_str(), 0600), 0);
            } else {
                saved.spoil(inWork);
            }
            const fs::file_type workKind = fs::symlink_status(inWork).type();
            const uintmax_t workSize = row.fifo ? 0 : fs::file_size(inWork);
            if (row.beside == Beside::Players) {
                writeFile(beside, saved.players);
            } else if (row.beside == Beside::Unreadable) {
                saved.spoil(beside);
            }

            LogCapture log;
            saved.read(game.get());
            game->debugConsole()->history().pushCommand("added");
            runAndClose();

            std::vector<std::string> warnings;
            if (saved.name == std::string("config.json") && row.beside != Beside::Players) {
                warnings.push_back("Cannot load config.json");
            }
            warnings.push_back(named(saved.name, fs::current_path()) + " cannot be read (" +
                               (row.fifo ? "it is not a regular file" : saved.spoiledWhy) + ")");
            if (row.beside == Beside::Unreadable) {
                warnings.push_back(named(saved.name, bin()) + " cannot be read (" + saved.spoiledWhy + "): kept as " +
                                   saved.name + ".corrupt");
            }
            EXPECT_EQ(linesWith(log, lyr::log::WARNING, ""), warnings);

            // The working folder's copy is left as it is.
            EXPECT_EQ(fs::symlink_status(inWork).type(), workKind);
            if (!row.fifo) {
                EXPECT_EQ(fs::file_size(inWork), workSize);
                EXPECT_EQ(firstBytes(inWork, 1), "{");
            }
            // Next to the executable: the player's data written back, or the defaults.
            const std::string written = readFile(beside);
            const char* expected = row.beside == Beside::Players ? saved.playersWritten : saved.defaultsWritten;
            EXPECT_NE(written.find(expected), std::string::npos) << written;
            EXPECT_EQ(fs::exists(aside), row.beside == Beside::Unreadable);
            if (row.beside == Beside::Unreadable) {
                EXPECT_EQ(firstBytes(aside, 1), "{");
            }
            fs::remove_all(inWork);
            fs::remove_all(beside);
            fs::remove_all(aside);
        }
    }
}

// A script that saves the console's history before it loaded it leaves the player's file as it is.
TEST_F(GameRun, AScriptSavesTheConsoleHistoryOnlyOnceItWasRead)
{
    writeFile(bin() / "console_history.txt", "mine");
    ASSERT_TRUE(game::natives::registerNatives(game.get(), game->context(), {"_game_console_debugconsole_save"}));
    const auto save = [this] {
        lyr::String error;
        ASSERT_TRUE(game->context()->eval("_game_console_debugconsole_save();", true, &error)) << error;
    };
    save();
    EXPECT_EQ(readFile(bin() / "console_history.txt"), "mine");

    readHistoryAsAScriptDoes(game.get());
    game->debugConsole()->history().pushCommand("added");
    save();
    EXPECT_EQ(readFile(bin() / "console_history.txt"), "mine\nadded");
}

// An unreadable saved file is kept aside under a name nothing holds yet, start after start: what holds
// "<name>.corrupt" or a later name (a player's own file, a link to nowhere, a copy kept before) stays as it is.
TEST_F(GameRun, AFileKeptAsideNeverReplacesWhatHoldsANameAside)
{
    using game::console::ConsoleHistory;
    const auto notJson = [](const fs::path& file, const std::string& text) { writeFile(file, "{" + text); };
    struct Row
    {
        const char* name;
        /// Reads the file as start-up does.
        std::function<void(Game*)> read;
        /// Makes an unreadable file whose bytes begin with the text (after "{" for JSON).
        std::function<void(const fs::path&, const std::string&)> spoil;
    };
    const Row rows[] = {
        {"config.json", [](Game* game) { game->tryLoadConfig(); }, notJson},
        {"highscores.json", [](Game* game) { game->loadHighscores(); }, notJson},
        {"progressstatus.json", [](Game* game) { game->loadProgressStatus(); }, notJson},
        // Holes: beyond the size read, taking no room.
        {"console_history.txt", readHistoryAsAScriptDoes,
         [](const fs::path& file, const std::string& text) {
             writeFile(file, "{" + text);
             fs::resize_file(file, ConsoleHistory::MaxFileSize + 1);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path file = bin() / row.name;
        const std::vector<fs::path> names = asideNames(file);
        for (const fs::path& name : names) {
            fs::remove_all(name);
        }
        writeFile(names[0], "the player's");
        fs::create_symlink("nowhere", names[1]);
        const std::pair<std::string, size_t> starts[] = {{"first", 2}, {"second", 3}};
        for (const auto& [start, number] : starts) {
            SCOPED_TRACE(start);
            restartGame();
            row.spoil(file, start);
            LogCapture log;
            row.read(game.get());
            const std::vector<std::string> kept = linesWith(log, lyr::log::WARNING, " kept as ");
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_TRUE(kept[0].ends_with(": kept as " + names[number].filename().string())) << kept[0];
            EXPECT_FALSE(fs::exists(file));
        }
        EXPECT_EQ(readFile(names[0]), "the player's");
        EXPECT_EQ(fs::read_symlink(names[1]), fs::path("nowhere"));
        EXPECT_EQ(firstBytes(names[2], 6), "{first");
        EXPECT_EQ(firstBytes(names[3], 7), "{second");
        EXPECT_FALSE(fs::exists(names[4]));
        for (const fs::path& name : names) {
            fs::remove_all(name);
        }
    }
}

// A save killed between writing its temporary file and the rename leaves that file, named as only the writer names
// it, beside the file it writes; the next start-up removes those before any save is read. A player's own files of
// any other name stay, beside the executable and in the folder a linked save leads to.
TEST_F(GameRun, StartUpRemovesTheTemporaryFilesOfKilledSavesOnly)
{
    using gametesting::temporaryFileOf;
    struct Row
    {
        const char* name;
        /// Each save is a link next to the executable to the player's own folder, where saves write.
        bool linked;
    };
    const Row rows[] = {
        {"saves beside the executable", false},
        {"saves linked to the player's folder", true},
    };
    // Copies a player keeps, of the shape the game's temporary files once had (the name, ".", six letters or
    // digits) among them, and names that are almost the game's.
    const std::vector<std::string> players = {
        "progressstatus.json.backup", "highscores.json.old001", "config.json.ABC123", "console_history.txt.backup",
        "config.json.backup", "highscores.json.backup", "config.json.corrupt", temporaryFileOf("config.json", "Ab12C"),
        temporaryFileOf("config.json", "Ab12Cd7"), temporaryFileOf("config.json", "Ab-2Cd"),
        temporaryFileOf("other.json"), temporaryFileOf("Config.json"),
    };
    const fs::path mine = root / "mine";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        restartGame();
        fs::remove_all(mine);
        fs::create_directories(mine);
        const fs::path written = row.linked ? mine : bin();
        std::vector<fs::path> leftovers;
        for (const char* name : SaveNames) {
            if (row.linked) {
                writeFile(mine / name, "");
                fs::create_symlink(mine / name, bin() / name);
            }
            leftovers.push_back(written / temporaryFileOf(name));
            leftovers.push_back(written / temporaryFileOf(name, "000aaa"));
        }
        std::vector<fs::path> kept;
        for (const fs::path& folder : {bin(), mine}) {
            for (const std::string& name : players) {
                kept.push_back(folder / name);
            }
        }
        for (const fs::path& file : leftovers) {
            writeFile(file, "{");
        }
        for (const fs::path& file : kept) {
            writeFile(file, "{}");
        }
        const fs::path folder = written / temporaryFileOf("highscores.json", "FOLDER");
        fs::create_directories(folder / "inside");
        game->toggleExitOnError();
        const char* argv[] = {"zelt"};
        LogCapture log;
        game->runWithArguments(1, const_cast<char**>(argv));

        for (const fs::path& file : leftovers) {
            EXPECT_FALSE(fs::exists(file)) << file;
        }
        for (const fs::path& file : kept) {
            EXPECT_EQ(readFile(file), "{}") << file;
            fs::remove(file);
        }
        EXPECT_TRUE(fs::is_directory(folder));
        fs::remove_all(folder);
        std::vector<std::string> removed;
        for (const char* name : SaveNames) {
            removed.push_back("Removed 2 leftover temporary file(s) of " + std::string(name));
        }
        EXPECT_EQ(linesWith(log, lyr::log::MESSAGE, "Removed "), removed);
    }
}

TEST_F(GameRun, WithoutTheResolutionScriptStartUpStopsBeforeTheWindowAfterReadingTheOptions)
{
    writeFile(bin() / "supported_resolutions.txt", "1024X768\n");
    game->toggleExitOnError();
    const char* argv[] = {"zelt", "--load2-5", "--use-virtual-keyboard"};
    LogCapture log;
    game->runWithArguments(3, const_cast<char**>(argv));

    EXPECT_FALSE(game->isExitOnError()) << "cleared first";
    EXPECT_TRUE(game->isSkipLoader());
    EXPECT_TRUE(game->isLoadLevelRequested());
    EXPECT_EQ(game->requestedChapter(), 2u);
    EXPECT_EQ(game->requestedLevel(), 5u);
    EXPECT_TRUE(game->useVirtualKeyboard());
    EXPECT_EQ(game->optionsMenu()->possibleResolutions(), lyr::Vector<lyr::String>{"1024X768"});
    const std::vector<std::string> fatal = linesWith(log, lyr::log::FATAL, "resolutions.js");
    ASSERT_FALSE(fatal.empty());
    EXPECT_EQ(fatal.back(), "Cannot load resolutions.js");
    EXPECT_FALSE(renderer->window()->valid());
    EXPECT_TRUE(linesWith(log, lyr::log::MESSAGE, "Renderer successfully initialized!").empty());
    for (const char* name : SaveNames) {
        EXPECT_FALSE(fs::exists(bin() / name)) << name;
    }
    // The log file was opened next to the executable with its own format.
    const std::string file = readFile(bin() / "log.txt");
    EXPECT_NE(file.find("[DEBUG] Executable path is \n"), std::string::npos) << file;
    EXPECT_NE(file.find("[DEBUG] " + bin().string() + "\n"), std::string::npos) << file;
    EXPECT_NE(file.find("[DEBUG] Loaded 1 resolutions\n"), std::string::npos) << file;
}

TEST_F(GameRun, ALogFileThatIsNotARegularFileLeavesTheConsoleLogWithOneWarningAndStartUpGoesOn)
{
    writeFile(bin() / "supported_resolutions.txt", "1024X768\n");
    const fs::path logFile = bin() / "log.txt";
    struct Case
    {
        const char* name;
        std::function<void()> make;
        // The FIFO a waiting open would need a reader on; empty when there is none.
        fs::path fifo;
        const char* why;
    } cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(logFile.c_str(), 0600), 0); }, logFile, "it is a FIFO"},
        {"a folder", [&] { fs::create_directory(logFile); }, {}, "it is a folder"},
        {"a link to a FIFO",
         [&] {
             ASSERT_EQ(::mkfifo((bin() / "pipe").c_str(), 0600), 0);
             fs::create_symlink("pipe", logFile);
         },
         bin() / "pipe", "it is a FIFO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartGame();
        fs::remove_all(logFile);
        fs::remove(bin() / "pipe");
        c.make();
        const fs::file_type kind = fs::symlink_status(logFile).type();
        const char* argv[] = {"zelt"};
        LogCapture log;
        lyrtest::FifoRelease release(c.fifo.string());
        game->runWithArguments(1, const_cast<char**>(argv));
        EXPECT_FALSE(release.finish()) << "start-up waited on the log file";
        const std::vector<std::string> expected = {"The log file " + logFile.string() + " is not written (" + c.why +
                                                   "): the log goes to the console only"};
        EXPECT_EQ(linesWith(log, lyr::log::WARNING, "The log file"), expected);
        EXPECT_EQ(fs::symlink_status(logFile).type(), kind) << "left as it was";
        EXPECT_EQ(game->optionsMenu()->possibleResolutions(), lyr::Vector<lyr::String>{"1024X768"}) << "went on";
    }
}

TEST_F(GameRun, TheProgramWithoutTheResolutionScriptShowsTheErrorOpensNoWindowAndWritesNothing)
{
    linkProgram();
    writeFile(bin() / "supported_resolutions.txt", "800X600\n");
    const std::string command = "cd '" + work().string() + "' && LYR_NONINTERACTIVE=1 '" + (bin() / "zelt").string() +
                                "' --skip-loader > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << readFile(work() / "err.txt");

    EXPECT_NE(readFile(work() / "err.txt").find("Cannot load resolutions.js: Unable to start game\n"), std::string::npos)
        << readFile(work() / "err.txt");
    const std::string log = readFile(bin() / "log.txt");
    EXPECT_NE(log.find("[FATAL] Cannot load resolutions.js\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Renderer successfully initialized!"), std::string::npos) << "no window";
    EXPECT_EQ(log.find("Entering Game::run()"), std::string::npos);
    for (const char* name : SaveNames) {
        EXPECT_FALSE(fs::exists(bin() / name)) << name;
        EXPECT_FALSE(fs::exists(work() / name)) << name;
    }
}

// Without a display SDL would fall back to its offscreen driver and the game would run unseen: the player is told at
// once, on standard error, and the program fails before it reads or writes anything. Asked for, that driver runs.
TEST_F(GameRun, TheProgramWithoutADisplaySaysSoAndFailsUnlessADriverWithoutOneIsAskedFor)
{
    linkProgram();
    writeFile(bin() / "supported_resolutions.txt", "800X600\n");
    const std::string dead = lyrtest::deadDisplay();
    struct Row
    {
        const char* name;
        std::string environment; // set before the program, after DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER are unset
        int status;
        std::string says; // on standard error
    };
    const Row rows[] = {
        {"DISPLAY unset", "LYR_NONINTERACTIVE=1", 1, "Cannot open a display: DISPLAY is not set"},
        {"DISPLAY naming no server", "LYR_NONINTERACTIVE=1 DISPLAY=" + dead, 1,
         "Cannot open the display \"" + dead + "\""},
        // The error box cannot be shown there: its text goes to standard error.
        {"DISPLAY naming no server, interactive", "DISPLAY=" + dead, 1, "Cannot open the display \"" + dead + "\""},
        // No resolution script in this folder: the start goes past the display and ends there, as without one.
        {"the offscreen driver asked for", "LYR_NONINTERACTIVE=1 SDL_VIDEODRIVER=offscreen", 0,
         "Cannot load resolutions.js"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(bin() / "log.txt");
        const std::string command = "cd '" + work().string() +
                                    "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u LYR_NONINTERACTIVE " +
                                    row.environment + " '" + (bin() / "zelt").string() +
                                    "' --skip-loader > out.txt 2> err.txt";
        const int status = std::system(command.c_str());
        const std::string err = readFile(work() / "err.txt");
        ASSERT_TRUE(WIFEXITED(status)) << err;
        EXPECT_EQ(WEXITSTATUS(status), row.status) << err;
        EXPECT_NE(err.find(row.says), std::string::npos) << err;
        const std::string log = readFile(bin() / "log.txt");
        EXPECT_EQ(log.find("Renderer successfully initialized!"), std::string::npos) << "no window";
        for (const char* name : SaveNames) {
            EXPECT_FALSE(fs::exists(bin() / name)) << name;
            EXPECT_FALSE(fs::exists(work() / name)) << name;
        }
    }
}

TEST_F(GameRun, TheProgramWhoseWindowCannotBeMadeFails)
{
    stageGame();
    linkProgram();
    // The offscreen driver makes its GL windows through EGL: without the library no window is made.
    const std::string command = "cd '" + bin().string() +
                                "' && LYR_NONINTERACTIVE=1 SDL_VIDEODRIVER=offscreen SDL_VIDEO_EGL_DRIVER='" +
                                (root / "no-egl.so").string() + "' ./zelt > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << readFile(bin() / "err.txt");
    const std::string log = readFile(bin() / "log.txt");
    EXPECT_NE(log.find("Cannot create window"), std::string::npos) << log;
}

TEST_F(GameRun, ShuttingDownWhileAScreenChangeWaitsForTheMainLoopJoinsEveryThreadAndSaves)
{
    // A screen's tree whose textures take a frame each to reach the GPU, and as many to leave it.
    const unsigned char pixels[4 * 4 * 3] = {};
    std::string list = "[";
    for (int i = 0; i < 60; ++i) {
        const fs::path image = bin() / ("tile" + std::to_string(i) + ".bmp");
        ASSERT_TRUE(lyr::imageformats::dumpToBMP(image.string(), 4, 4, 3, pixels));
        list += std::string(i > 0 ? "," : "") + R"({"type":"lyr::Texture","filename":")" + image.string() +
                R"(","name":"tile)" + std::to_string(i) + R"(","no-mipmaps":true})";
    }
    // Under the name the game falls back on, read from the working folder.
    writeFile(work() / "resources" / "screen_base.json", list + "]");

    enum class Stage
    {
        PrefetchUploading,
        AfterClearUnloading
    };
    struct Row
    {
        const char* name;
        Stage stage;
        bool quitEvent; // the game's quit handler is installed, as its input set-up does
    };
    const Row rows[] = {
        {"the window closed while the prefetch task waits for uploads", Stage::PrefetchUploading, true},
        {"Game::quit without the quit event while the prefetch task waits for uploads", Stage::PrefetchUploading,
         false},
        {"the window closed while the after-clear task waits for unloads", Stage::AfterClearUnloading, true},
        {"Game::quit without the quit event while the after-clear task waits for unloads",
         Stage::AfterClearUnloading, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        restartGame();
        game->markHighscoresRead();
        game->markProgressStatusRead();
        Game* g = game.get();
        if (row.quitEvent) {
            renderer->controls()->add(lyr::input::HandlerTypeAndConditions(lyr::input::ET_Quit),
                                      new lyr::input::VoidStdFunctionHandler([g] { g->onQuit(); }));
        }
        game->transition()->addTaskForPrefetchThread([g] { return g->performLoadingTree("screen", "screen_base"); });
        if (row.stage == Stage::AfterClearUnloading) {
            game->transition()->addAfterClearTask([g] { g->performUnloadingTree("screen"); });
        }

        bool requested = false;
        std::chrono::steady_clock::time_point requestedAt;
        runGame([&](int frame) {
            if (frame == 1) {
                g->transition()->startTransition([] {}, [] {}, "screen", game::LTT_Fade);
            }
            utils::ResourceTransferProcess* busy =
                row.stage == Stage::PrefetchUploading ? g->uploadProcess() : g->unloadProcess();
            if (!requested && frame > 1 && busy->hasTasks()) {
                requested = true;
                requestedAt = std::chrono::steady_clock::now();
                if (row.quitEvent) {
                    renderer->quit(); // as the window manager closes it
                } else {
                    g->quit();
                }
            }
        });
        ASSERT_TRUE(requested);
        std::cout << row.name << ": run returned "
                  << std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - requestedAt).count()
                  << " ms after the request\n";

        EXPECT_TRUE(game->isShuttingDown());
        EXPECT_TRUE(game->transition()->isPrefetchFinished());
        EXPECT_FALSE(game->transition()->hasTasksToExecutedAfterClear()) << "the after-clear run ended";
        if (row.stage == Stage::PrefetchUploading) {
            EXPECT_EQ(std::string(game->transition()->lastPrefetchTaskResult().errorMessage()), "Shutting down");
        } else {
            EXPECT_TRUE(game->transition()->lastPrefetchTaskResult().isSuccess());
        }
        for (const char* name : {"config.json", "highscores.json", "progressstatus.json"}) {
            EXPECT_TRUE(fs::exists(bin() / name)) << name;
        }
    }
}

TEST_F(GameRun, ClosingTheLoaderScreenWhileItsWorkerWaitsForTheMainLoopEndsTheGame)
{
    std::atomic<bool> handedOver{true};
    std::atomic<bool> returned{false};
    GameCallSpy::instance().initialization = [&](Game* g) {
        handedOver = g->runOnMainThread([] {});
        returned = true;
    };
    game->markHighscoresRead();
    runGame([&](int frame) {
        if (frame != 1) {
            return;
        }
        auto* loader = new game::LoaderScreen();
        loader->setGame(game.get());
        game.get()->*gametesting::Exposed<LoaderScreenMember>::member = loader;
        const size_t queued = renderer->pipeline()->queuedCount();
        ASSERT_TRUE(loader->init(0));
        // The worker's hand-off waits for the next frame, which the window's close comes before.
        ASSERT_TRUE(spinUntil([&] { return renderer->pipeline()->queuedCount() > queued || returned; }));
        renderer->quit();
    });
    EXPECT_TRUE(returned);
    EXPECT_FALSE(handedOver) << "refused once the game shut down";
    EXPECT_TRUE(game->isShuttingDown());
    EXPECT_TRUE(fs::exists(bin() / "highscores.json"));
}

TEST_F(GameRun, ARestartBuildsASecondGameWithTheSameOptionsThatLogsEachLineOnce)
{
    stageGame();
    game.reset();

    const char* argv[] = {"zelt", "--skip-loader", "--use-virtual-keyboard"};
    int rounds = 0;
    bool restart = false;
    bool secondUsesTheKeyboard = false;
    do {
        auto current = std::make_unique<Game>(renderer);
        Game* g = current.get();
        const int round = rounds++;
        auto frames = std::make_shared<int>(0);
        renderer->pipeline()->prepend(new lyr::pipeline::Process(lyr::pipeline::makeFunction([this, g, round, frames] {
            clock.advance(100);
            if (++*frames != 3) {
                return;
            }
            if (round == 0) {
                g->optionsMenu()->saveAndRestartGame();
            } else {
                g->quit();
            }
        })));
        g->runWithArguments(3, const_cast<char**>(argv));
        restart = g->isRestartRequired();
        if (round == 1) {
            secondUsesTheKeyboard = g->useVirtualKeyboard();
        }
        current.reset();
        if (restart) {
            // As the program does: a reset renderer, which has a new pipeline and a new log.
            resetRenderer();
            lyr::irrklang::installUpdateStep(renderer->pipeline());
        }
    } while (restart && rounds < 3);

    EXPECT_EQ(rounds, 2);
    EXPECT_TRUE(secondUsesTheKeyboard);
    EXPECT_TRUE(fs::exists(bin() / "config.json"));
    // The second game's log file, started anew, with each line once.
    const std::string log = readFile(bin() / "log.txt");
    for (const char* line : {"Executable path is ", "Renderer successfully initialized!", "Entering Game::run()",
                             "Started saving config.json", "Leaving Game::run()"}) {
        EXPECT_EQ(occurrences(log, line), 1u) << line << "\n" << log;
    }
}

} // namespace
