// Resource trees, fonts, the book and level databases of a Game, and the hand-off of work to the main thread, on a
// renderer with its window open.
#include "game/game.h"

#include "game/maintheme.h"
#include "gametesting.h"
#include "tests/irrklang/tone.h"
#include "utils/resourcetransferprocess.h"

#include "animations/animationsanimations.h"
#include "animations/animationsgroup.h"
#include "db/dbdatabase.h"
#include "font/ftfont.h"
#include "font/ftfontimpl.h"
#include "imageformats/decoders.h"
#include "jsglue/callables.h"
#include "pipeline/pipeline.h"
#include "pipeline/step.h"
#include "render/mainloop.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "resource/resource.h"
#include "resource/tree.h"
#include "resource/factory.h"
#include "scene/scenegraph.h"
#include "sound/sound.h"
#include "texture/texture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using gametesting::LogCapture;
using gametesting::writeFile;

// The lists that load fonts name this absolute path, so those tests need the DejaVu font installed
// there on the machine that runs them.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// One folder for the whole program: the renderer reads the executable's folder once, when it is made.
fs::path processRoot()
{
    // The process id in the name keeps two runs of the program apart, since each wipes its folder
    // before and after a test. Being static, the path is worked out on the first call and stays
    // the same for the whole process.
    static const fs::path root = fs::temp_directory_path() / ("zelt_gameresources_" + std::to_string(::getpid()));
    return root;
}

// Waits, without sleeping, until the condition holds; false when it still does not after a long while.
bool spinUntil(const std::function<bool()>& condition)
{
    // The steady clock is used so that a change of the system time can neither cut the wait short
    // nor stretch it. The condition is tested before the deadline, so one that already holds
    // succeeds at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

std::string fontEntry(const std::string& name)
{
    // The name goes into the JSON as it stands, without escaping, so it must hold no quote or
    // backslash. fontEntry("sans") gives an object whose "name" is "sans" and whose "filename" is
    // the DejaVu path.
    return R"({"type":"lyr::freetype::Font","filename":")" + std::string(kDejaVu) + R"(","name":")" + name + R"("})";
}

// Collects the texts of the captured lines that have exactly this priority and contain the part,
// in the order they were logged. Comparing the whole result therefore checks the order and the
// number of messages as well as their wording.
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

// Records its calls; the first call of a registering callback registers another for the same name.
class RecordingCallback : public lyr::util::PointerCallback<Game>
{
public:
    // The log is borrowed, not owned: the vector must outlive every call made through this
    // callback or a copy of it.
    RecordingCallback(std::vector<std::string>* log, std::string name, bool registers = false)
        : m_log(log), m_name(std::move(name)), m_registers(registers)
    {
    }
    void call(Game* game) override
    {
        m_log->push_back(m_name);
        if (m_registers) {
            // The flag is cleared before the new callback is added, so a later round does not add
            // another one. With "first" registering, round one logs "first" and round two logs
            // "first" and, at its end, "first added".
            m_registers = false;
            game->addStartCallback("level", new RecordingCallback(m_log, m_name + " added"));
        }
    }
    // The copy writes to the same log under the same name but leaves out the registering flag, so
    // a copy only records.
    lyr::util::PointerCallback<Game>* copy() const override { return new RecordingCallback(m_log, m_name); }

private:
    std::vector<std::string>* m_log;
    std::string m_name;
    bool m_registers;
};

class GameResources : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // This has to come before the first Renderer::ref() in the program, because the renderer
        // reads the folder only when it is made. SetUp asserts that the order was kept.
        lyr::os::set_executable_folder((processRoot() / "bin").string());
        lyr::registerTextureResourceTypes();
        lyr::registerSceneGraphClasses();
    }
    static void TearDownTestSuite()
    {
        lyr::os::set_executable_folder("");
        fs::remove_all(processRoot());
    }

    void SetUp() override
    {
        // Clears whatever a run that ended early may have left behind, so that a test sees only
        // the files it writes itself.
        fs::remove_all(processRoot());
        fs::create_directories(bin());
        fs::create_directories(work());
        m_previous_folder = fs::current_path();
        // The working folder and the executable's folder are kept apart on purpose: a file found
        // in one cannot be mistaken for a file found in the other. The current folder belongs to
        // the whole process, hence the saved path that TearDown restores.
        fs::current_path(work());

        renderer = lyr::Renderer::ref();
        // A failed assertion here or below ends SetUp and skips the test body, but TearDown still
        // runs, so it has to cope with a game that was never made.
        ASSERT_EQ(renderer->executablePath(), bin().string()) << "the renderer was made before the test program";
        renderer->init(lyr::Settings(800, 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f));
        ASSERT_TRUE(renderer->initRendererBeforeLoop()) << "no window or context (is a display running?)";
        // The resolution differs from the 800 by 600 window, so the folder names derived from it,
        // such as 1024x768, cannot come from the window's size by accident.
        ScreenResolution::setActualResolution(1024, 768);
        game = std::make_unique<Game>(renderer);
    }
    void TearDown() override
    {
        // The game goes first, since it was built on the renderer and must not outlast the
        // renderer's shutdown.
        game.reset();
        renderer->deinitRendererAfterLoop();
        renderer->reset();
        ScreenResolution::setActualResolution(0, 0);
        // The process steps out of the work folder before the folder is deleted; otherwise it
        // would be left with a current folder that no longer exists.
        fs::current_path(m_previous_folder);
        fs::remove_all(processRoot());
    }

    fs::path bin() const { return processRoot() / "bin"; }
    fs::path work() const { return processRoot() / "work"; }

    // A resource list next to the executable, under resources/base/.
    void writeList(const std::string& name, const std::vector<std::string>& entries)
    {
        std::string list = "[";
        for (const std::string& entry : entries) {
            // The list starts as a lone bracket, so a size above 1 means an entry is already there
            // and a comma is due. Two entries a and b give [a,b], and no entries give [].
            list += (list.size() > 1 ? "," : "") + entry;
        }
        writeFile(bin() / "resources" / "base" / (name + ".json"), list + "]");
    }

    // Runs the main loop on this thread while work runs on a thread of its own, started in the first frame; the
    // loop ends with the frame in which the work is seen finished (or when onFrame stops it). onFrame runs first
    // in every frame; afterLoop runs once the loop has ended, before the work is waited for.
    void runWhileLooping(const std::function<void()>& work,
                         const std::function<void(bool finished)>& onFrame = {},
                         const std::function<void()>& afterLoop = {}, bool asTheGamesRun = true)
    {
        std::atomic<bool> finished{false};
        std::thread worker;
        // The step is prepended so that starting the worker and calling onFrame come ahead of the
        // other steps of the frame. It captures this function's locals by reference, which is why
        // it has to be removed before the function returns.
        lyr::pipeline::Step* step = renderer->pipeline()->prepend(new lyr::pipeline::Process(
            lyr::pipeline::makeFunction([&] {
                // A thread object that was never started is not joinable, so this is true in the
                // first frame only. The worker stays joinable after its work has ended, until the
                // join below, so it is not started a second time.
                if (!worker.joinable()) {
                    worker = std::thread([&] {
                        work();
                        // Set last, so a frame that sees it true also sees everything the work
                        // wrote. An exception that leaves the work would end the program, so the
                        // work has to catch what it expects.
                        finished = true;
                    });
                }
                // Read once per frame, so that onFrame and the decision to stop act on the same
                // value. If the work ends while onFrame is running, the loop goes on for one more
                // frame, and that frame reports it as finished.
                const bool seen = finished;
                if (onFrame) {
                    onFrame(seen);
                }
                if (seen) {
                    renderer->mainLoop()->stop();
                }
            })));
        // As the game's run does.
        if (asTheGamesRun) {
            game->appendTransferProcesses();
        }
        renderer->mainLoop()->run(false);
        // The worker may still be blocked on something that only a frame could have run. afterLoop
        // is the chance to release it; after the join it would be too late, because the join would
        // not return.
        if (afterLoop) {
            afterLoop();
        }
        // Results that the work stored in plain variables may be read by the test from here on,
        // because the join orders them before it. At least one frame must have run, as joining a
        // thread that was never started throws.
        worker.join();
        renderer->pipeline()->removeFromPipeline(step, true);
    }

    bool isSubtreeOfDefault(lyr::resource::Tree* tree) const
    {
        // Compares pointers rather than names, so another tree of the same name would not count.
        for (lyr::resource::Tree* subtree : renderer->tree("")->subtrees()) {
            if (subtree == tree) {
                return true;
            }
        }
        return false;
    }

    lyr::Renderer* renderer = nullptr;
    std::unique_ptr<Game> game;

private:
    fs::path m_previous_folder;
};

TEST_F(GameResources, ResourceFileNamePicksTheFirstListNextToTheExecutable)
{
    struct Row
    {
        const char* name;
        double width;
        double height;
        std::vector<std::string> files;   // relative to the root: bin/... or work/...
        std::vector<std::string> folders; // the same, made as folders
        std::string expected;
        std::vector<std::string> missing; // the candidates reported missing, in order
    };
    const std::string exact = "resources/1024x768/sample.json";
    const std::string byHeight = "resources/768/sample.json";
    const std::string base = "resources/base/sample.json";
    // The candidates are tried in a fixed order: the full resolution, the height alone, then the
    // base folder. With only the height's file, the 1024x768 path is reported missing and the 768
    // path is returned. When all three are absent, the plain path under resources is returned
    // although no file is there.
    const Row rows[] = {
        {"the resolution's folder", 1024, 768, {"bin/" + exact, "bin/" + byHeight}, {}, exact, {}},
        {"only the height's folder", 1024, 768, {"bin/" + byHeight}, {}, byHeight, {exact}},
        {"only the base folder", 1024, 768, {"bin/" + base}, {}, base, {exact, byHeight}},
        {"nothing", 1024, 768, {}, {}, "resources/sample.json", {exact, byHeight, base}},
        {"only in the working folder", 1024, 768, {"work/" + exact, "work/" + byHeight, "work/" + base}, {},
         "resources/sample.json", {exact, byHeight, base}},
        {"a folder where the list is expected", 1024, 768, {"bin/" + base}, {"bin/" + exact}, base, {exact, byHeight}},
        {"a fractional resolution is truncated", 1024.9, 768.7, {"bin/" + exact}, {}, exact, {}},
        {"a resolution no integer holds", 1e300, 768, {"bin/" + byHeight}, {}, byHeight,
         {"resources/0x768/sample.json"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both folders are emptied between rows; a file left from an earlier row would satisfy a
        // candidate that this row expects to be missing.
        fs::remove_all(bin() / "resources");
        fs::remove_all(work() / "resources");
        for (const std::string& file : row.files) {
            writeFile(processRoot() / file, "[]");
        }
        for (const std::string& folder : row.folders) {
            fs::create_directories(processRoot() / folder);
        }
        ScreenResolution::setActualResolution(row.width, row.height);
        // A fresh capture for each row, so that the messages of earlier rows are not counted in
        // this one.
        LogCapture log;
        EXPECT_EQ(std::string(game->resourceFileName("sample")), row.expected);
        std::vector<std::string> expectedLines;
        // The whole message is compared, so its exact wording is part of what is expected, along
        // with the order of the candidates.
        for (const std::string& candidate : row.missing) {
            expectedLines.push_back("File " + candidate + " does not exists, attempting other file");
        }
        EXPECT_EQ(linesWith(log, lyr::log::DEBUG, "does not exists"), expectedLines);
    }
}

TEST_F(GameResources, RunOnMainThreadRunsAtOnceOnTheMainThreadOrBeforeTheMainLoop)
{
    // Each case identifies the thread on which the function ran. The main thread and a worker both
    // write this variable, but never at the same time: the worker is joined before the test goes
    // on.
    std::thread::id ranOn;
    const auto record = [&] { ranOn = std::this_thread::get_id(); };

    EXPECT_TRUE(game->runOnMainThread(record));
    EXPECT_EQ(ranOn, std::this_thread::get_id());

    // No main loop runs: a loading thread at start-up runs it itself.
    bool handed = false;
    std::thread::id workerId;
    std::thread worker([&] {
        workerId = std::this_thread::get_id();
        handed = game->runOnMainThread(record);
    });
    worker.join();
    EXPECT_TRUE(handed);
    EXPECT_EQ(ranOn, workerId);

    // The renderer's loop runs, but not the game's run: no frame is bound to come for the game.
    runWhileLooping([&] {
        workerId = std::this_thread::get_id();
        handed = game->runOnMainThread(record);
    }, {}, {}, false);
    EXPECT_TRUE(handed);
    EXPECT_EQ(ranOn, workerId);

    // The game is shutting down: nothing runs, on any thread.
    game->markShuttingDown();
    // A default thread id stands for no thread at all. It is still in place after both refused
    // calls, which shows that the function ran on neither thread.
    ranOn = std::thread::id();
    EXPECT_FALSE(game->runOnMainThread(record));
    std::thread late([&] { handed = game->runOnMainThread(record); });
    late.join();
    EXPECT_FALSE(handed);
    EXPECT_EQ(ranOn, std::thread::id());
}

TEST_F(GameResources, RunOnMainThreadHandsTheFunctionToTheNextFrameAndWaitsForIt)
{
    // Counted by the prepended step, so the value is already 2 when later steps of the second
    // frame run. The worker starts in the first frame, before its count, so a function run within
    // that frame would have recorded 0 or 1; hence the bound of 2.
    std::atomic<int> frames{0};
    std::atomic<int> ranInFrame{-1};
    std::thread::id ranOn;
    bool handed = false;
    runWhileLooping([&] { handed = game->runOnMainThread([&] {
                              ranOn = std::this_thread::get_id();
                              ranInFrame = frames.load();
                          }); },
                    [&](bool) { ++frames; });
    EXPECT_TRUE(handed);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_GE(ranInFrame.load(), 2) << "not in the frame that was running when it was handed over";

    // What the function throws reaches the caller, as a direct call's would.
    bool threw = false;
    // The function throws on the main thread while the catch stands on the worker. The exception
    // therefore has to be carried across to the waiting call; left where it was thrown, it would
    // come out of the main loop instead.
    runWhileLooping([&] {
        try {
            game->runOnMainThread([] { throw std::runtime_error("refused"); });
        } catch (const std::runtime_error&) {
            threw = true;
        }
    });
    EXPECT_TRUE(threw);
}

TEST_F(GameResources, AWaitingCallerGivesUpWhenTheGameShutsDownAndItsTaskDoesNothing)
{
    bool ran = false;
    // Atomic because the main thread polls it while the worker stores the result. It starts as
    // true so that the change to false can come only from the call giving up.
    std::atomic<bool> handed{true};
    runWhileLooping([&] { handed = game->runOnMainThread([&] { ran = true; }); },
                    [&](bool finished) {
                        if (finished) {
                            return;
                        }
                        // The caller's task waits for the end of this frame; no frame comes before it gives up.
                        ASSERT_TRUE(spinUntil([&] { return renderer->pipeline()->queuedCount() > 0; }));
                        game->markShuttingDown();
                        ASSERT_TRUE(spinUntil([&] { return !handed; })) << "the caller kept waiting";
                    });
    EXPECT_FALSE(handed);
    // One more frame gives the abandoned task its chance to run. It must not call the function,
    // because the caller has already returned and what the function captured by reference may be
    // gone.
    renderer->runOnce(); // the task that was left behind
    EXPECT_FALSE(ran);
}

TEST_F(GameResources, ACallerWhoseTaskIsDeletedUnrunReturnsFalse)
{
    bool ran = false;
    bool handed = true;
    runWhileLooping([&] { handed = game->runOnMainThread([&] { ran = true; }); },
                    [&](bool finished) {
                        if (!finished) {
                            ASSERT_TRUE(spinUntil([&] { return renderer->pipeline()->queuedCount() > 0; }));
                        }
                        // The loop is stopped in its first frame, with the task still queued, so
                        // the worker is left waiting when the loop ends. Clearing the pipeline
                        // afterwards destroys the task, and that alone has to release the caller;
                        // otherwise the join would hang.
                        renderer->mainLoop()->stop();
                    },
                    [&] { renderer->pipeline()->clearNow(); });
    EXPECT_FALSE(handed);
    EXPECT_FALSE(ran);
}

TEST_F(GameResources, AScriptOnALoadingThreadHandsWorkOverWhileTheMainLoopRunsScriptCallbacks)
{
    std::thread::id ranOn;
    // The script on the worker calls back into C++, which then waits for a frame. If the context's
    // lock were held during that wait, the main thread would block in its own eval and never reach
    // the point where the task runs, so both would wait for each other.
    game->context()->registerCallable("handOver", new ::jsglue::RetLambda0<bool>([&] {
                                          return game->runOnMainThread([&] { ranOn = std::this_thread::get_id(); });
                                      }),
                                      true);
    // The variables are made before the loop starts, because the first frame's callback may add to
    // frames before the worker's script has run.
    ASSERT_TRUE(game->context()->eval("var frames = 0; var handed = false;"));
    bool evaluated = false;
    // The main thread's callbacks need the context's lock, which the loading thread's script holds.
    runWhileLooping([&] { evaluated = game->context()->eval("handed = handOver();"); },
                    [&](bool) { game->context()->eval("frames = frames + 1;"); });
    EXPECT_TRUE(evaluated);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    // The fallback values are ones that fail the expectations, so a variable that cannot be read
    // shows up as a failed test.
    EXPECT_TRUE(game->evalAndGet<bool>("handed").valueOr(false));
    EXPECT_GE(game->evalAndGet<double>("frames").valueOr(0), 1);
}

TEST_F(GameResources, ALoadingTaskRegistersOnTheMainThreadAndUploadsBeforeItReturns)
{
    const unsigned char pixels[4 * 4 * 3] = {};
    ASSERT_TRUE(lyr::imageformats::dumpToBMP((bin() / "tile.bmp").string(), 4, 4, 3, pixels));
    ASSERT_TRUE(lyrtest::writeTone((bin() / "tone.wav").string(), {lyrtest::kWav16, 1, 44100, 0.05}));
    writeList("screen_base",
              {R"({"type":"lyr::Texture","filename":")" + (bin() / "tile.bmp").string() +
                   R"(","name":"tile","no-mipmaps":true})",
               R"({"type":"lyr::irrklang::Sound","filename":")" + (bin() / "tone.wav").string() +
                   R"(","name":"tone"})",
               fontEntry("sans")});

    // Starts as an error, and the flags below start with failing values too, so that a work or a
    // check that never ran cannot pass for a success.
    game::PrefetchTaskResult result = game::PrefetchTaskResult::error("not run");
    bool uploadedBeforeReturn = false;
    bool registeredBeforeItsFrame = true;
    bool checked = false;
    runWhileLooping(
        [&] {
            result = game->performLoadingTree("screen", "screen_base");
            // Looked up on the worker straight after the task returns, with no frame awaited in
            // between, so the texture must already be on the GPU at that moment. The tree is
            // tested for null so that a failed load leaves the flag false.
            lyr::resource::Tree* tree = renderer->tree("screen");
            auto* tile = tree ? tree->get<lyr::Texture>("tile") : nullptr;
            uploadedBeforeReturn = tile != nullptr && tile->isOnGPU();
        },
        [&](bool) {
            if (checked) {
                return;
            }
            checked = true;
            // The loaded tree's registration waits for the end of this frame.
            ASSERT_TRUE(spinUntil([&] {
                return renderer->pipeline()->queuedCount() > 0 || renderer->tree("screen") != nullptr ||
                       game->uploadProcess()->hasTasks();
            }));
            registeredBeforeItsFrame =
                renderer->tree("screen") != nullptr || !renderer->tree("")->subtrees().empty();
        });
    ASSERT_TRUE(result.isSuccess()) << result.errorMessage();
    EXPECT_FALSE(registeredBeforeItsFrame);
    EXPECT_TRUE(uploadedBeforeReturn);
    lyr::resource::Tree* tree = renderer->tree("screen");
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(isSubtreeOfDefault(tree));
    EXPECT_NE(tree->get<lyr::irrklang::Sound>("tone"), nullptr);
    EXPECT_NE(tree->get<lyr::freetype::Font>("sans"), nullptr);
    EXPECT_NE(renderer->tree("")->get<lyr::Texture>("tile"), nullptr) << "the default tree finds it";

    // The unloading task takes the textures off the GPU before the tree leaves.
    lyr::Ref<lyr::Texture> tile(tree->get<lyr::Texture>("tile"));
    runWhileLooping([&] { result = game->performUnloadingTree("screen"); });
    EXPECT_TRUE(result.isSuccess());
    EXPECT_EQ(renderer->tree("screen"), nullptr);
    EXPECT_TRUE(renderer->tree("")->subtrees().empty());
    EXPECT_FALSE(tile->isOnGPU());
}

TEST_F(GameResources, OnTheMainThreadTheTreeTasksTransferTheTexturesThemselves)
{
    const unsigned char pixels[4 * 4 * 3] = {};
    ASSERT_TRUE(lyr::imageformats::dumpToBMP((bin() / "tile.bmp").string(), 4, 4, 3, pixels));
    writeList("screen_base", {R"({"type":"lyr::Texture","filename":")" + (bin() / "tile.bmp").string() +
                              R"(","name":"tile","no-mipmaps":true})"});
    // No frame comes while this thread waits: waiting for one would never end.
    ASSERT_TRUE(game->performLoadingTree("screen", "screen_base").isSuccess());
    ASSERT_NE(renderer->tree("screen"), nullptr);
    lyr::Ref<lyr::Texture> tile(renderer->tree("screen")->get<lyr::Texture>("tile"));
    ASSERT_TRUE(tile);
    EXPECT_TRUE(tile->isOnGPU());
    // The upload process was not involved: with no frame to drain it, a task left there would
    // still be pending now.
    EXPECT_FALSE(game->uploadProcess()->hasTasks());

    EXPECT_TRUE(game->performUnloadingTree("screen").isSuccess());
    EXPECT_EQ(renderer->tree("screen"), nullptr);
    EXPECT_FALSE(tile->isOnGPU());
}

TEST_F(GameResources, ATreeAlreadyLoadedIsKeptByTheNextUnloadingTaskOnly)
{
    writeList("fonts_base", {fontEntry("sans")});
    // A tree without textures or sounds needs no frames: the tasks run on this thread.
    ASSERT_TRUE(game->performLoadingTree("shared", "fonts_base").isSuccess());
    lyr::resource::Tree* tree = renderer->tree("shared");
    ASSERT_NE(tree, nullptr);

    // Loading a tree that is already there does not read the list again but marks the tree as
    // needed. The next unloading uses up the mark and leaves the tree in place; the one after that
    // removes it.
    EXPECT_TRUE(game->performLoadingTree("shared", "fonts_base").isSuccess());
    EXPECT_EQ(renderer->tree("shared"), tree) << "not loaded again";
    EXPECT_TRUE(game->performUnloadingTree("shared").isSuccess());
    EXPECT_EQ(renderer->tree("shared"), tree) << "the screen being entered needs it";
    EXPECT_TRUE(game->performUnloadingTree("shared").isSuccess());
    EXPECT_EQ(renderer->tree("shared"), nullptr);
    EXPECT_TRUE(renderer->tree("")->subtrees().empty());

    // A transition clears the marks it did not use.
    ASSERT_TRUE(game->performLoadingTree("shared", "fonts_base").isSuccess());
    ASSERT_TRUE(game->performLoadingTree("shared", "fonts_base").isSuccess());
    // Without this, the mark of the second load would still stand and the unloading below would
    // leave the tree registered.
    game->clearListOfTreesThatCannotBeUnloaded();
    EXPECT_TRUE(game->performUnloadingTree("shared").isSuccess());
    EXPECT_EQ(renderer->tree("shared"), nullptr);

    EXPECT_TRUE(game->performUnloadingTree("never_loaded").isSuccess());
}

TEST_F(GameResources, AFailingListRegistersNothingAndReportsItsErrors)
{
    struct Row
    {
        const char* name;
        const char* list; // null: no list at all
        std::string file;
        const char* error; // a part of the formatted errors
    };
    // With no list anywhere, the three candidate folders fail one after the other and the plain
    // path is used, which is why that row's file has no base folder in it.
    const Row rows[] = {
        {"malformed list", "[{", "resources/base/broken.json", ""},
        {"missing resource", R"([{"type":"lyr::Texture","filename":"missing.bmp","name":"gone"}])",
         "resources/base/broken.json", "\"gone\""},
        {"no list", nullptr, "resources/broken.json", "broken.json"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(bin() / "resources");
        if (row.list) {
            writeFile(bin() / "resources" / "base" / "broken.json", row.list);
        }
        LogCapture log;
        const game::PrefetchTaskResult result = game->performLoadingTree("broken", "broken");
        ASSERT_TRUE(result.isError());
        const std::string message = result.errorMessage();
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // for the prefix. The next check then asks for text beyond it.
        EXPECT_EQ(message.rfind("Failed to load " + row.file + ": ", 0), 0u) << message;
        EXPECT_GT(message.size(), ("Failed to load " + row.file + ": ").size()) << "the errors follow";
        EXPECT_NE(message.find(row.error), std::string::npos) << message;
        // The message that is returned is also logged, once and word for word, as a fatal error.
        EXPECT_EQ(linesWith(log, lyr::log::FATAL, "Failed to load "), std::vector<std::string>{message});
        EXPECT_EQ(renderer->tree("broken"), nullptr);
        EXPECT_TRUE(renderer->tree("")->subtrees().empty());
    }
}

TEST_F(GameResources, TreeTasksNeverWaitForGoodOnceTheGameShutsDown)
{
    const unsigned char pixels[4 * 4 * 3] = {};
    ASSERT_TRUE(lyr::imageformats::dumpToBMP((bin() / "tile.bmp").string(), 4, 4, 3, pixels));
    writeList("screen_base", {R"({"type":"lyr::Texture","filename":")" + (bin() / "tile.bmp").string() +
                              R"(","name":"tile","no-mipmaps":true})"});

    // Before the game's run no frame drains the upload process: the uploads wait for that run, not the task.
    std::thread early([&] { EXPECT_TRUE(game->performLoadingTree("early", "screen_base").isSuccess()); });
    early.join();
    EXPECT_NE(renderer->tree("early"), nullptr);
    EXPECT_TRUE(game->uploadProcess()->hasTasks());

    // The processes are in the pipeline but no frames run: the task waits until the processes are closed.
    game->appendTransferProcesses();
    // The launch policy forces a real thread. A deferred call would not start until get(), and the
    // wait for the tree below would run out.
    auto waiting = std::async(std::launch::async, [&] { return game->performLoadingTree("screen", "screen_base"); });
    // Once the tree is registered, the task has only its upload left to wait for. The wait also
    // ends if the task returns early, so that the failure shows in the checks that follow.
    ASSERT_TRUE(spinUntil([&] {
        return renderer->tree("screen") != nullptr ||
               waiting.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }));
    game->markShuttingDown();
    game->uploadProcess()->close();
    game->unloadProcess()->close();
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(1)), std::future_status::ready);
    const game::PrefetchTaskResult result = waiting.get();
    EXPECT_TRUE(result.isError());
    EXPECT_EQ(std::string(result.errorMessage()), "Shutting down");

    EXPECT_TRUE(game->performUnloadingTree("screen").isSuccess()) << "returns at once";

    // The main thread refuses the registration: nothing is registered.
    renderer->tree("")->removeSubtree(renderer->tree("screen"));
    renderer->removeTree("screen");
    const game::PrefetchTaskResult refused = game->performLoadingTree("screen", "screen_base");
    EXPECT_EQ(std::string(refused.errorMessage()), "Shutting down");
    EXPECT_EQ(renderer->tree("screen"), nullptr);
    EXPECT_EQ(renderer->tree("")->subtrees().size(), 1u) << "only the early tree";
}

TEST_F(GameResources, FontsLoadIntoTheirOwnTreeAndAreCopiedIntoTheDefaultTree)
{
    // Limits that differ from the expected ones are set first, so the 25 and 30 read back below
    // must have been set by loading the fonts.
    lyr::freetype::Font::setMinCacheFontSize(10);
    lyr::freetype::Font::setMaxCacheFontSize(36);
    writeFile(bin() / "fonts.json", "[" + fontEntry("main") + "," + fontEntry("title") + "]");

    LogCapture log;
    std::thread fontThread([&] { game->loadFonts(); });
    fontThread.join();
    EXPECT_TRUE(game->areFontsLoaded());
    EXPECT_EQ(lyr::freetype::FontImpl::minCacheFontSize(), 25u);
    EXPECT_EQ(lyr::freetype::FontImpl::maxCacheFontSize(), 30u);
    EXPECT_EQ(linesWith(log, lyr::log::DEBUG, "Started loading fonts.json").size(), 1u);
    EXPECT_EQ(linesWith(log, lyr::log::DEBUG, "Loaded fonts.json in ").size(), 1u);
    EXPECT_TRUE(log.atLeast(lyr::log::FATAL).empty());
    lyr::resource::Tree* fonts = renderer->tree("fonts");
    ASSERT_NE(fonts, nullptr);
    auto* main = fonts->get<lyr::freetype::Font>("main");
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(isSubtreeOfDefault(fonts));

    // A same-named resource of the default tree gives way.
    lyr::resource::Tree* defaultTree = renderer->tree("");
    // The default tree's factory must know the font type before a list naming it can be read; an
    // empty result from loadFromString means that there were no errors.
    defaultTree->factory()->add("lyr::freetype::Font", new lyr::resource::CreatorFor<lyr::freetype::Font>());
    ASSERT_TRUE(defaultTree->loadFromString("[" + fontEntry("main") + "]").empty());
    // This reference keeps the old font alive once the default tree lets go of it, so that its
    // count can still be read. Both counts are taken after the reference is made, so any
    // difference comes from the copying alone.
    lyr::Ref<lyr::resource::Resource> replaced(defaultTree->root()->resource("main"));
    const int32_t references = main->refsCount();
    const int32_t replacedReferences = replaced->refsCount();
    game->copyFontsToMainTree();
    EXPECT_EQ(defaultTree->root()->resource("main"), main);
    EXPECT_NE(defaultTree->root()->resource("title"), nullptr);
    // The default tree adds a reference of its own while the fonts tree keeps the one it had, so
    // the two trees share one font object.
    EXPECT_EQ(main->refsCount(), references + 1);
    EXPECT_EQ(replaced->refsCount(), replacedReferences - 1) << "released by the default tree";

    // A failed load clears the flag.
    writeFile(bin() / "fonts.json", R"([{"type":"lyr::freetype::Font","filename":"missing.ttf","name":"x"}])");
    LogCapture failed;
    game->loadFonts();
    EXPECT_FALSE(game->areFontsLoaded());
    const std::vector<gametesting::Logged> fatal = failed.atLeast(lyr::log::FATAL);
    // Asserted rather than expected, because the lines below index the first entry.
    ASSERT_EQ(fatal.size(), 1u);
    EXPECT_EQ(fatal[0].text.rfind("Failed to load fonts.json: ", 0), 0u) << fatal[0].text;
    EXPECT_NE(fatal[0].text.find("\"x\""), std::string::npos) << fatal[0].text;
}

TEST_F(GameResources, CopyingFontsWithoutAFontTreeChangesNothing)
{
    // No tree named "fonts" exists in this test, so the copy has to cope with a missing source and
    // leave the default tree as it was.
    const size_t before = renderer->tree("")->root()->resourceCount();
    game->copyFontsToMainTree();
    EXPECT_EQ(renderer->tree("")->root()->resourceCount(), before);
}

std::string groupObject(int id, const std::string& name)
{
    return R"({"type":"lyr::animations::Group","majorid":)" + std::to_string(id) + R"(,"minorid":)" +
           std::to_string(id) + R"(,"name":")" + name +
           R"(","active":true,"looped":false,"sequential":false,"instances":[]})";
}

// Builds a database with two groups named "outro", ids 1 and 3, around one named "intro", id 2.
// Start order can thus be told from table order, and the first of two equal names from the second.
// "scenery" is a scene, so it is an object that can be found by name but not started as a group.
std::string levelDatabase(const std::string& groups, const std::string& theme)
{
    return R"({"properties":{"autostart_groups":{"type":"lyr::String","value":")" + groups +
           R"("},"theme":{"type":"lyr::String","value":")" + theme + R"("}},"tables":{"groups":[)" +
           groupObject(1, "outro") + "," + groupObject(2, "intro") + "," + groupObject(3, "outro") +
           R"(],"scenes":[{"type":"lyr::Scene","majorid":4,"minorid":1,"name":"scenery","active":true,"layer":0}],)"
           R"("scenenodes":[]}})";
}

TEST_F(GameResources, PrefetchingLoadsADatabaseOnceUntilItIsCleared)
{
    writeFile(bin() / "level.json", levelDatabase("", ""));
    EXPECT_TRUE(game->prefetchLevel("level.json", "level"));
    lyr::db::Database* database = renderer->database("level");
    ASSERT_NE(database, nullptr);

    // With the file gone, a second success can come only from the record of what was prefetched,
    // not from reading it again.
    fs::remove(bin() / "level.json");
    EXPECT_TRUE(game->prefetchLevel("level.json", "level")) << "not loaded again";
    EXPECT_EQ(renderer->database("level"), database);

    // "other" was never prefetched; the name is in the list to show that an unknown level does no
    // harm to the clearing of the others.
    game->clearPrefetchedLevels({"level", "other"});
    EXPECT_EQ(renderer->database("level"), nullptr);
    EXPECT_FALSE(game->prefetchLevel("level.json", "level")) << "loaded anew, and the file is gone";

    // Only databases the game prefetched are cleared.
    lyr::Ref<lyr::db::Database> foreign = lyr::makeRef<lyr::db::Database>();
    ASSERT_TRUE(renderer->addDatabase("foreign", foreign.get()));
    game->clearPrefetchedLevel("foreign");
    EXPECT_EQ(renderer->database("foreign"), foreign.get());
}

TEST_F(GameResources, ADatabaseThatFailsIsLoggedDeletedAndStillCountsAsPrefetched)
{
    struct Row
    {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const Row rows[] = {
        {"missing", [](const fs::path&) {}},
        {"malformed", [](const fs::path& file) { writeFile(file, "{\"tables\":"); }},
        {"a folder", [](const fs::path& file) { fs::create_directories(file); }},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets its own level name, because a failed level stays recorded and would make
        // the next row's first call return true.
        const std::string name = "level" + std::to_string(n++);
        row.make(bin() / (name + ".json"));
        LogCapture log;
        EXPECT_FALSE(game->prefetchLevel(name + ".json", name));
        EXPECT_EQ(linesWith(log, lyr::log::DEBUG, "Failed to load "),
                  std::vector<std::string>{"Failed to load " + name + ".json(" + name + ")"});
        EXPECT_EQ(renderer->database(name), nullptr);
        writeFile(bin() / (name + "_valid.json"), levelDatabase("", ""));
        // The file is valid this time, yet it is not read: the call succeeds on the earlier record
        // alone, and so the renderer still has no such database.
        EXPECT_TRUE(game->prefetchLevel(name + "_valid.json", name)) << "recorded as prefetched";
        EXPECT_EQ(renderer->database(name), nullptr);
    }
}

TEST_F(GameResources, LoadEventsStartTheNamedGroupsInOrderThenTheThemeThenTheStartCallbacks)
{
    ASSERT_TRUE(lyrtest::writeTone((bin() / "tone.wav").string(), {lyrtest::kWav16, 1, 44100, 0.05}));
    lyr::irrklang::registerSoundType(*renderer->tree("")->factory());
    ASSERT_TRUE(renderer->tree("")
                    ->loadFromString(R"([{"type":"lyr::irrklang::Sound","filename":")" +
                                     (bin() / "tone.wav").string() + R"(","name":"theme"}])")
                    .empty());
    game->config().m_music_volume = 0.55;

    // Neither a group to start nor a sound of the theme's name.
    writeFile(bin() / "quiet.json", levelDatabase("", "no such sound"));
    ASSERT_TRUE(game->prefetchLevel("quiet.json", "quiet"));
    game->fireOnLoadEvents("quiet");
    EXPECT_EQ(renderer->animations()->count(), 0u);
    EXPECT_FALSE(game->mainTheme()->isPlaying());

    // Five entries but only two starts: the empty name, the scene and the unknown "ghost" are
    // passed over without stopping the rest. "intro" comes first although "outro" stands before it
    // in the table.
    writeFile(bin() / "level.json", levelDatabase("intro,,outro,scenery,ghost", "theme"));
    ASSERT_TRUE(game->prefetchLevel("level.json", "level"));
    lyr::db::Database* database = renderer->database("level");
    ASSERT_NE(database, nullptr);

    std::vector<std::string> calls;
    game->addStartCallback("level", new RecordingCallback(&calls, "first", true));
    game->addStartCallback("level", new RecordingCallback(&calls, "second"));
    game->addStartCallback("other", new RecordingCallback(&calls, "other"));

    game->fireOnLoadEvents("level");
    const lyr::Vector<lyr::animations::Process*> started = renderer->animations()->list();
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0], database->objectByName<lyr::animations::Group>("intro"));
    EXPECT_EQ(started[1], database->queryByName("outro")[0]) << "the first object of the name";
    // The callback that "first" added during this round is not run in the same round, although it
    // belongs to the same level. It appears in the next one, after the two older callbacks.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(game->mainTheme()->isPlaying());
    EXPECT_EQ(game->mainTheme()->volume(), 0.55) << "played at the music volume";

    calls.clear();
    game->fireOnLoadEvents("level");
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "first added"}));
    renderer->animations()->clear();

    calls.clear();
    game->fireOnLoadEvents("missing");
    EXPECT_TRUE(calls.empty());
}

TEST_F(GameResources, PopulatingFillsTheScenesThenRunsThePopulateCallbacks)
{
    writeFile(bin() / "level.json", levelDatabase("", ""));
    ASSERT_TRUE(game->prefetchLevel("level.json", "level"));
    std::vector<std::string> calls;
    game->addPopulateCallback("level", new RecordingCallback(&calls, "populate"));

    game->populateRendererFrom("missing");
    EXPECT_TRUE(calls.empty());

    game->populateRendererFrom("level");
    // The database holds one scene, so exactly one is expected, and the callback is logged once
    // for the populated level.
    ASSERT_EQ(renderer->scenes().size(), 1u);
    EXPECT_EQ(calls, std::vector<std::string>{"populate"});
    renderer->clear();
}

TEST_F(GameResources, TheBookIsReadFromTheWorkingFolderThenNextToTheExecutable)
{
    const std::string oneChapter =
        R"([{"name": ["Act"], "sprite": "act1", "levels": ["l1.json"], "act_theme": "t", "script_hint": ""}])";
    const std::string twoChapters =
        R"([{"name": ["Act"], "sprite": "act1", "levels": ["l1.json"], "act_theme": "t", "script_hint": ""},
            {"name": ["Act"], "sprite": "act2", "levels": ["l2.json"], "act_theme": "t", "script_hint": ""}])";
    struct Row
    {
        const char* name;
        const char* working; // null: no file
        const char* beside;
        bool loads;
        size_t chapters;
    };
    // The two files differ in their number of chapters, so the count alone tells which one was
    // read. A broken file in the working folder does not end the search: the one next to the
    // executable is still tried.
    const Row rows[] = {
        {"only next to the executable", nullptr, "two", true, 2},
        {"only in the working folder", "one", nullptr, true, 1},
        {"both: the working folder's", "one", "two", true, 1},
        {"a broken one in the working folder", "broken", "two", true, 2},
        {"neither: the book is unchanged", nullptr, nullptr, false, 2},
        {"both broken", "broken", "broken", false, 2},
    };
    // Any kind other than "one" and "two" gives text that is not valid JSON, which is how the
    // "broken" rows get their files.
    const auto text = [&](const char* kind) {
        return std::string(kind) == "one" ? oneChapter : std::string(kind) == "two" ? twoChapters : "[{";
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(work() / "chapters.json");
        fs::remove(bin() / "chapters.json");
        if (row.working) {
            writeFile(work() / "chapters.json", text(row.working));
        }
        if (row.beside) {
            writeFile(bin() / "chapters.json", text(row.beside));
        }
        // A valid book is loaded first, from a file that is then removed or overwritten with the
        // row's own. The two chapters counted at the end are then the ones kept from that load,
        // which shows that a failed attempt does not empty the book.
        if (!row.loads) {
            // Something to keep.
            writeFile(bin() / "chapters.json", twoChapters);
            ASSERT_TRUE(game->tryLoadBook());
            fs::remove(bin() / "chapters.json");
            if (row.beside) {
                writeFile(bin() / "chapters.json", text(row.beside));
            }
        }
        EXPECT_EQ(game->tryLoadBook(), row.loads);
        EXPECT_EQ(game->book().m_chapters.size(), row.chapters);
    }
}

} // namespace
