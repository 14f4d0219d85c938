#pragma once

// A Game on the process renderer with its window open, for the start-up sequence and the script registration. The
// executable's folder is a folder of the test program's own (processRoot()/bin), staged from the runtime folder whole
// or as a small set of lists; the working folder is an empty one beside it; the scripts may reach the folder above
// the executable's. Frames run on a manual clock; the game's run, quit, input handlers and pipeline steps are
// recorded and never run (startupcalls.h).

#include "startupcalls.h"

#include "game/game.h"
#include "game/loaderscreen.h"
#include "gametesting.h"
#include "gamewindowtesting.h"
#include "tests/support/buildpaths.h"

#include "db/json.h"
#include "os/clock.h"
#include "os/executablepath.h"
#include "plugins/jsglue/context.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "font/ftfont.h"
#include "resource/errors.h"
#include "resource/factory.h"
#include "resource/tree.h"
#include "sound/sound.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace gametesting
{

namespace fs = std::filesystem;

inline const fs::path& runtimeFolder()
{
    static const fs::path folder = lyrtest::paths::zeltRuntimeFolder;
    return folder;
}

// One folder for the whole program: the renderer reads the executable's folder once, when it is made.
inline fs::path processRoot()
{
    static const fs::path root = fs::temp_directory_path() / ("zelt_startup_" + std::to_string(::getpid()));
    return root;
}

inline StartupCalls& calls()
{
    return StartupCalls::instance();
}

inline bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

/// Whether a log line of that priority starts with the prefix.
inline bool logged(const LogCapture& log, lyr::log::Priority priority, const std::string& prefix)
{
    for (const Logged& line : log.lines()) {
        if (line.priority == priority && startsWith(line.text, prefix)) {
            return true;
        }
    }
    return false;
}

/// The calls' texts with the elapsed milliseconds of "... in <ms> ms" replaced by "#".
inline std::vector<std::string> withoutTimes(const std::vector<std::string>& texts)
{
    static const std::regex time(" in [-0-9.e+]+ ms$");
    std::vector<std::string> result;
    for (const std::string& text : texts) {
        result.push_back(std::regex_replace(text, time, " in # ms"));
    }
    return result;
}

/// The "filename" of each entry of a staged resource list.
inline std::vector<std::string> listFiles(const fs::path& list)
{
    std::vector<std::string> files;
    std::string error;
    const picojson::value document = picojson::parse_string(readFile(list), &error);
    for (const picojson::value& entry : document.get<picojson::array>()) {
        files.push_back(entry.get("filename").get<std::string>());
    }
    return files;
}

class StartupTest : public ::testing::Test
{
protected:
    static constexpr int Width = 800;
    static constexpr int Height = 600;

    static void SetUpTestSuite() { lyr::os::set_executable_folder((processRoot() / "bin").string()); }
    static void TearDownTestSuite()
    {
        lyr::os::set_executable_folder("");
        fs::remove_all(processRoot());
    }

    void SetUp() override
    {
        fs::remove_all(processRoot());
        fs::create_directories(bin());
        fs::create_directories(work());
        fs::create_directories(processRoot() / "scripts");
        m_previous_folder = fs::current_path();
        fs::current_path(work());
        lyr::jsglue::Context::setFileRoot(processRoot().string());
        calls().reset();

        registerEngineTypesOnce();
        renderer = lyr::Renderer::ref();
        ASSERT_EQ(renderer->executablePath(), bin().string()) << "the renderer was made before the test program";
        renderer->init(lyr::Settings(Width, Height, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
        ASSERT_TRUE(renderer->initRendererBeforeLoop()) << "no window or context (is a display running?)";
        ScreenResolution::setActualResolution(Width, Height);
        makeGame();
    }

    /// A game on the renderer, whose default tree reads fonts and sounds, as the program's start makes it.
    void makeGame()
    {
        game = std::make_unique<Game>(renderer);
        lyr::resource::Factory* factory = renderer->tree("")->factory();
        factory->add(lyr::freetype::Font::globalMetaData()->name(),
                     new lyr::resource::CreatorFor<lyr::freetype::Font>());
        lyr::irrklang::registerSoundType(*factory);
    }

    void TearDown() override
    {
        calls().reset();
        game.reset();
        renderer->animations()->clearNow();
        renderer->deinitRendererAfterLoop();
        const lyr::os::Clock* mine = lyr::os::Clock::setCurrent(nullptr);
        renderer->reset();
        lyr::os::Clock::setCurrent(mine);
        ScreenResolution::setActualResolution(0, 0);
        lyr::jsglue::Context::setFileRoot("");
        fs::current_path(m_previous_folder);
        fs::remove_all(processRoot());
    }

    /// A new game on the same renderer with the recorder emptied, for the next row of a table.
    void restart()
    {
        calls().reset();
        game.reset();
        renderer->animations()->clearNow();
        renderer->clearScenes();
        renderer->runOnce();
        fs::remove_all(processRoot());
        fs::create_directories(bin());
        fs::create_directories(work());
        fs::create_directories(scripts());
        fs::current_path(work());
        makeGame();
    }

    fs::path bin() const { return processRoot() / "bin"; }
    fs::path work() const { return processRoot() / "work"; }
    fs::path scripts() const { return processRoot() / "scripts"; }

    /// The whole staged runtime folder: its lists, resources, scripts and texts.
    void stageEverything()
    {
        for (const char* name : {"chapters.json", "fonts.json", "resources", "resources_core.json", "sounds.json"}) {
            fs::create_symlink(runtimeFolder() / "bin" / name, bin() / name);
        }
        for (const fs::directory_entry& script : fs::directory_iterator(runtimeFolder() / "scripts")) {
            fs::create_symlink(script.path(), scripts() / script.path().filename());
        }
        fs::create_symlink(runtimeFolder() / "texts", processRoot() / "texts");
    }

    /// Short lists over the staged resources, the staged book and "init.js", and a "main.js" that queues one file.
    void stageSmall()
    {
        for (const fs::path& entry : {bin() / "resources", scripts(), bin() / "chapters.json"}) {
            fs::remove_all(entry);
        }
        fs::create_directories(scripts());
        for (const char* folder : {"atlases", "base", "fonts", "images", "sounds"}) {
            fs::create_directories(bin() / "resources");
            fs::create_symlink(runtimeFolder() / "bin" / "resources" / folder, bin() / "resources" / folder);
        }
        fs::create_symlink(runtimeFolder() / "bin" / "chapters.json", bin() / "chapters.json");
        writeFile(bin() / "resources_core.json",
                  R"([{"type": "lyr::resource::TextureAtlasFile", "filename": "resources/atlases/hud.json"},
                      {"type": "lyr::Texture", "filename": "resources/images/ball.png", "name": "textures/ball"}])");
        writeFile(bin() / "fonts.json",
                  R"([{"type": "lyr::freetype::Font", "filename": "resources/fonts/DejaVuSans.ttf",
                       "name": "DejaVu Sans"}])");
        writeFile(bin() / "sounds.json",
                  R"([{"type": "lyr::irrklang::Sound", "filename": "resources/sounds/click.wav",
                       "name": "sounds/click"}])");
        fs::create_symlink(runtimeFolder() / "scripts" / "init.js", scripts() / "init.js");
        writeFile(scripts() / "main.js", "enqueueJSFiles(['second.js']);");
        writeFile(scripts() / "second.js", "var second = true;");
    }

    /// Frames of 20 ms until the condition holds; false when it still does not after a long while.
    bool framesUntil(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            clock.advance(20);
            renderer->runOnce();
        }
        return true;
    }

    /// Waits, without frames, until the condition holds; false when it still does not after a long while.
    static bool waitUntil(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::yield();
        }
        return true;
    }

    /// The loader's start, then frames until its screen has handed over (the game's handlers installed, or the
    /// fatal error shown); what went to standard error meanwhile.
    std::string runBehindTheLoader()
    {
        ::testing::internal::CaptureStderr();
        game->tryRunLoaderScreen();
        const bool handedOver = framesUntil(
            [this] { return calls().contains("initRendererControls") || game->isExitOnError(); });
        std::string boxes = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(handedOver) << "the loader never handed over";
        return boxes;
    }

    /// The sequence without the loader; what went to standard error.
    std::string runWithoutTheLoader()
    {
        ::testing::internal::CaptureStderr();
        game->performInitialization(false);
        return ::testing::internal::GetCapturedStderr();
    }

    /// The files of the executable's folder that the test did not stage.
    std::vector<std::string> writtenFiles() const
    {
        std::vector<std::string> found;
        for (const char* name : {"highscores.json", "progressstatus.json", "config.json", "console_history.txt"}) {
            if (fs::exists(bin() / name) || fs::exists(work() / name)) {
                found.push_back(name);
            }
        }
        return found;
    }

    /// The load callbacks are gone from the default tree: loading into it reports nothing to the loader.
    void expectNoLoadCallbacks()
    {
        const size_t before = calls().calls().size();
        lyr::resource::ErrorList errors = renderer->tree("")->loadFromFile("no_such_list.json");
        for (lyr::resource::Error* error : errors) {
            delete error;
        }
        errors = renderer->tree("")->loadFromString(R"([{"type": "lyr::irrklang::Sound",
            "filename": "resources/sounds/click2.wav", "name": "sounds/after_start_up"}])");
        EXPECT_TRUE(errors.empty());
        for (lyr::resource::Error* error : errors) {
            delete error;
        }
        EXPECT_EQ(calls().calls().size(), before) << "a load after start-up reached the sequence's callbacks";
    }

    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scopedClock{&clock};
    lyr::Renderer* renderer = nullptr;
    std::unique_ptr<Game> game;

private:
    fs::path m_previous_folder;
};

} // namespace gametesting
