// Resource trees, fonts, the book and level databases, and the hand-off of work to the main thread.
#include "game/game.h"

#include "game/loaderscreen.h"
#include "game/maintheme.h"
#include "utils/resourcetransferprocess.h"

#include "animations/animationsanimations.h"
#include "animations/animationsgroup.h"
#include "db/dbdatabase.h"
#include "db/populate.h"
#include "font/ftfont.h"
#include "io/paths.h"
#include "log/log.h"
#include "os/executablepath.h"
#include "pipeline/pipeline.h"
#include "pipeline/step.h"
#include "render/renderer.h"
#include "resource/errors.h"
#include "resource/factory.h"
#include "resource/resource.h"
#include "resource/tree.h"
#include "sound/sound.h"
#include "threads/timer.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace
{

/// The folder of the resource lists.
const char* const base_folder_name = "resources/";

/// A call handed to the main thread. The caller waits on it until it has run, or gives it up while it is still
/// pending; once given up it never runs.
struct MainThreadCall
{
    enum class Stage
    {
        Pending,
        Running,
        Done,
        Abandoned
    };

    std::mutex mutex;
    std::condition_variable changed;
    Stage stage = Stage::Pending;      // guarded by mutex
    std::exception_ptr error;          // guarded by mutex
    // The caller's function: read by the main thread only while the caller waits for it.
    const std::function<void()>* function = nullptr;
};

/// The delegate of the one-shot pipeline task that runs a MainThreadCall.
class MainThreadDelegate : public lyr::pipeline::Delegate
{
public:
    explicit MainThreadDelegate(std::shared_ptr<MainThreadCall> call) : m_call(std::move(call)) {}

    // Deleted without having run (the pipeline was cleared): the caller stops waiting.
    ~MainThreadDelegate() override
    {
        std::lock_guard<std::mutex> lock(m_call->mutex);
        if (m_call->stage == MainThreadCall::Stage::Pending) {
            m_call->stage = MainThreadCall::Stage::Abandoned;
            m_call->changed.notify_all();
        }
    }

    void call() override
    {
        {
            std::lock_guard<std::mutex> lock(m_call->mutex);
            if (m_call->stage != MainThreadCall::Stage::Pending) {
                return;
            }
            m_call->stage = MainThreadCall::Stage::Running;
        }
        std::exception_ptr error;
        try {
            (*m_call->function)();
        } catch (...) {
            // Handed to the caller, which throws it on its own thread as a direct call would.
            error = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(m_call->mutex);
        m_call->error = error;
        m_call->stage = MainThreadCall::Stage::Done;
        m_call->changed.notify_all();
    }

private:
    std::shared_ptr<MainThreadCall> m_call;
};

/// A resolution part as a decimal integer: truncated; 0 for what no integer holds.
long long truncatedDimension(double value)
{
    if (!std::isfinite(value) || value <= -9.0e18 || value >= 9.0e18) {
        return 0;
    }
    return static_cast<long long>(value);
}

/// The errors formatted one per line; the errors are deleted.
lyr::String formatAndFree(const lyr::resource::ErrorList& errors)
{
    const lyr::String text = lyr::resource::format(errors, "{0}", "\n");
    for (lyr::resource::Error* error : errors) {
        delete error;
    }
    return text;
}

/// The creators every tree but the font tree gets: fonts and sounds, with the sound file type.
void addTreeFactoryEntries(lyr::resource::Tree* tree)
{
    tree->factory()->add(lyr::freetype::Font::globalMetaData()->name(),
                         new lyr::resource::CreatorFor<lyr::freetype::Font>());
    lyr::irrklang::registerSoundType(*tree->factory());
}

const char* const shutting_down_message = "Shutting down";

/// Returns once the process has handed over everything queued; false when it was closed (the game is shutting
/// down). On the main thread no frame can drain the queue while it waits: it does the frames' work itself. Before
/// the game's run has put the process into the pipeline no frame drains it either: the queue waits for that run
/// (until then the renderer uploads a texture when it is first drawn).
bool finishTransfers(utils::ResourceTransferProcess* process, lyr::Renderer* renderer, bool inPipeline)
{
    if (renderer->isOwnThread()) {
        // Each pass transfers or drops something (a name failing again and again is dropped), so this ends.
        while (process->hasTasks() && !process->isClosed()) {
            process->_process();
        }
        return !process->isClosed();
    }
    if (!inPipeline) {
        return !process->isClosed();
    }
    // False also when a name was dropped after failing (the process logged it); only closing ends the wait early.
    return process->waitForTasksToFinish() || !process->isClosed();
}

} // namespace

bool Game::runOnMainThread(const std::function<void()>& function)
{
    if (isShuttingDown()) {
        return false;
    }
    // The game's main loop runs once run has put the game's steps into the pipeline and the renderer's loop
    // drives frames; before that (start-up, or frames a test drives one by one) no frame is bound to come.
    if (m_renderer == nullptr || m_renderer->isOwnThread() || !m_renderer->running() ||
        !m_transfer_processes_appended) {
        function();
        return true;
    }

    auto call = std::make_shared<MainThreadCall>();
    call->function = &function;
    insertRendererStep(lyr::pipeline::PIT_End, new lyr::pipeline::Task(new MainThreadDelegate(call)));

    // A script of this thread holds the context's lock, which the main thread's script callbacks need before
    // the frame reaches the task.
    ::jsglue::AbstractContext::Unlocked unlocked(&m_context);
    std::unique_lock<std::mutex> lock(call->mutex);
    for (;;) {
        switch (call->stage) {
        case MainThreadCall::Stage::Done:
            if (call->error) {
                std::rethrow_exception(call->error);
            }
            return true;
        case MainThreadCall::Stage::Abandoned:
            return false;
        case MainThreadCall::Stage::Pending:
            // No more frames will come for it: give the call up so that it never runs.
            if (isShuttingDown()) {
                call->stage = MainThreadCall::Stage::Abandoned;
                return false;
            }
            break;
        case MainThreadCall::Stage::Running:
            // The main thread is inside the function: it ends there, and the caller's references must live till then.
            break;
        }
        call->changed.wait_for(lock, std::chrono::milliseconds(100));
    }
}

lyr::String Game::resourceFileName(const lyr::String& name) const
{
    const lyr::Pair<double, double>& resolution = ScreenResolution::actualResolution();
    const std::string width = std::to_string(truncatedDimension(resolution.first));
    const std::string height = std::to_string(truncatedDimension(resolution.second));
    const std::string file = name + ".json";
    const lyr::String folder = lyr::os::executable_folder();

    const std::string candidates[] = {
        base_folder_name + width + "x" + height + "/" + file,
        base_folder_name + height + "/" + file,
        std::string(base_folder_name) + "base/" + file,
    };
    for (const std::string& candidate : candidates) {
        if (lyr::util::fileExists(lyr::util::concatPaths(folder, candidate).c_str())) {
            return candidate;
        }
        lyr::log::Log::ref()->debug(fmt::format("File {0} does not exists, attempting other file", candidate));
    }
    return base_folder_name + file;
}

game::PrefetchTaskResult Game::performLoadingTree(const lyr::String& treeName, const lyr::String& listName)
{
    if (m_renderer->tree(treeName) != nullptr) {
        // The screen being entered needs the tree that the screen being left would unload.
        m_trees_that_cannot_be_unloaded.insert(treeName, true);
        return game::PrefetchTaskResult::success();
    }

    lyr::Ref<lyr::resource::Tree> tree = lyr::makeRef<lyr::resource::Tree>(m_renderer);
    addTreeFactoryEntries(tree.get());
    const lyr::String fileName = resourceFileName(listName);
    const lyr::resource::ErrorList errors = tree->loadFromFile(fileName);
    if (!errors.empty()) {
        const lyr::String message = "Failed to load " + fileName + ": " + formatAndFree(errors);
        lyr::log::Log::ref()->fatal(message);
        return game::PrefetchTaskResult::error(message);
    }

    // The main thread looks resources up in these containers every frame. Once registered, the tree's count is
    // the main thread's: this thread's reference is given up there too.
    const bool registered = runOnMainThread([&] {
        m_renderer->addTree(treeName, tree.get());
        if (lyr::resource::Tree* defaultTree = m_renderer->tree("")) {
            defaultTree->addSubtree(tree.get());
        }
        tree = nullptr;
    });
    if (!registered) {
        return game::PrefetchTaskResult::error(shutting_down_message);
    }

    m_upload_process->addTaskForTreeFromOtherThread(treeName);
    if (!finishTransfers(m_upload_process, m_renderer, m_transfer_processes_appended)) {
        return game::PrefetchTaskResult::error(shutting_down_message);
    }
    return game::PrefetchTaskResult::success();
}

game::PrefetchTaskResult Game::performUnloadingTree(const lyr::String& treeName)
{
    if (m_trees_that_cannot_be_unloaded.erase(treeName) > 0) {
        return game::PrefetchTaskResult::success();
    }
    if (m_renderer->tree(treeName) == nullptr) {
        return game::PrefetchTaskResult::success();
    }

    m_unload_process->addTaskForTreeFromOtherThread(treeName);
    if (!finishTransfers(m_unload_process, m_renderer, m_transfer_processes_appended)) {
        return game::PrefetchTaskResult::success();
    }
    runOnMainThread([&] {
        lyr::resource::Tree* tree = m_renderer->tree(treeName);
        if (tree == nullptr) {
            return;
        }
        if (lyr::resource::Tree* defaultTree = m_renderer->tree("")) {
            defaultTree->removeSubtree(tree);
        }
        m_renderer->removeTree(treeName);
    });
    return game::PrefetchTaskResult::success();
}

void Game::clearListOfTreesThatCannotBeUnloaded()
{
    m_trees_that_cannot_be_unloaded.clear();
}

void Game::loadFonts()
{
    m_fonts_loaded = false;
    lyr::freetype::Font::setMinCacheFontSize(25);
    lyr::freetype::Font::setMaxCacheFontSize(30);

    lyr::Ref<lyr::resource::Tree> tree = lyr::makeRef<lyr::resource::Tree>(m_renderer);
    tree->factory()->add(lyr::freetype::Font::globalMetaData()->name(),
                         new lyr::resource::CreatorFor<lyr::freetype::Font>());
    lyr::resource::Tree* fonts = tree.get();
    // From here on the renderer holds the tree; the main thread does not touch it before it has joined this thread.
    const bool registered = runOnMainThread([&] {
        m_renderer->addTree("fonts", fonts);
        tree = nullptr;
    });
    if (!registered) {
        return;
    }

    const bool report = m_loader_screen != nullptr && !m_skip_loader;
    const lyr::String started = "Started loading fonts.json";
    lyr::log::Log::ref()->debug(started);
    if (report) {
        m_loader_screen->addEntry(started);
    }

    lyr::Timer timer;
    timer.start();
    const lyr::resource::ErrorList errors = fonts->loadFromFile("fonts.json");
    timer.stop();
    const lyr::String loaded = fmt::format("Loaded fonts.json in {0} ms", timer.elapsed());
    lyr::log::Log::ref()->debug(loaded);
    if (report) {
        m_loader_screen->addEntry(loaded);
    }

    if (errors.empty()) {
        m_fonts_loaded = true;
    } else {
        lyr::log::Log::ref()->fatal(fmt::format("Failed to load fonts.json: {0}", formatAndFree(errors)));
    }
}

void Game::copyFontsToMainTree()
{
    lyr::resource::Tree* fonts = m_renderer->tree("fonts");
    lyr::resource::Tree* defaultTree = m_renderer->tree("");
    if (fonts == nullptr || defaultTree == nullptr) {
        return;
    }
    lyr::resource::Folder* source = fonts->root();
    lyr::resource::Folder* target = defaultTree->root();
    for (auto it = source->resourceListBegin(); it != source->resourceListEnd(); ++it) {
        target->addResource(it->first, it->second, true);
    }
}

bool Game::prefetchLevel(const lyr::String& fileName, const lyr::String& databaseName)
{
    {
        std::lock_guard<std::mutex> lock(m_prefetched_levels_mutex);
        if (m_prefetched_levels.contains(databaseName)) {
            return true;
        }
    }

    lyr::Ref<lyr::db::Database> database = lyr::makeRef<lyr::db::Database>();
    const bool loaded = database->loadFromFile(fileName, m_renderer);
    if (loaded) {
        const bool registered = runOnMainThread([&] {
            m_renderer->addDatabase(databaseName, database.get());
            database = nullptr;
        });
        if (!registered) {
            return false;
        }
    } else {
        lyr::log::Log::ref()->debug(fmt::format("Failed to load {0}({1})", fileName, databaseName));
    }
    std::lock_guard<std::mutex> lock(m_prefetched_levels_mutex);
    m_prefetched_levels.insert(databaseName, true);
    return loaded;
}

void Game::clearPrefetchedLevel(const lyr::String& databaseName)
{
    if (m_renderer == nullptr) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_prefetched_levels_mutex);
        if (!m_prefetched_levels.contains(databaseName)) {
            return;
        }
    }
    if (runOnMainThread([&] { m_renderer->removeDatabase(databaseName); })) {
        std::lock_guard<std::mutex> lock(m_prefetched_levels_mutex);
        m_prefetched_levels.erase(databaseName);
    }
}

void Game::clearPrefetchedLevels(const lyr::Vector<lyr::String>& databaseNames)
{
    if (m_renderer == nullptr) {
        return;
    }
    for (const lyr::String& name : databaseNames) {
        clearPrefetchedLevel(name);
    }
}

void Game::populateRendererFrom(const lyr::String& databaseName)
{
    lyr::db::Database* database = m_renderer != nullptr ? m_renderer->database(databaseName) : nullptr;
    if (database == nullptr) {
        return;
    }
    lyr::db::populateScenesFromDatabase(m_renderer, database, true);
    runCallbacks(m_populate_callbacks, databaseName);
}

void Game::fireOnLoadEvents(const lyr::String& databaseName)
{
    lyr::db::Database* database = m_renderer != nullptr ? m_renderer->database(databaseName) : nullptr;
    if (database == nullptr) {
        return;
    }

    const lyr::Maybe<lyr::String> groupNames = database->getProperty<lyr::String>("autostart_groups");
    if (groupNames.exists()) {
        lyr::Vector<lyr::animations::Group*> groups;
        for (const lyr::String& name : groupNames.value().split(',', lyr::String::SkipEmpty)) {
            for (lyr::db::Object* object : database->queryByName(name)) {
                auto* group = object->isInstanceOf(lyr::animations::Group::globalMetaData()->name())
                                  ? dynamic_cast<lyr::animations::Group*>(object)
                                  : nullptr;
                if (group != nullptr) {
                    groups.push_back(group);
                    break;
                }
            }
        }
        for (lyr::animations::Group* group : groups) {
            m_renderer->animations()->add(group);
        }
    }

    const lyr::Maybe<lyr::String> theme = database->getProperty<lyr::String>("theme");
    if (theme.exists()) {
        if (lyr::irrklang::Sound* sound = findSoundSource(theme.value())) {
            m_main_theme->play(sound, m_config.m_music_volume);
        }
    }

    runCallbacks(m_start_callbacks, databaseName);
}

bool Game::tryLoadBook()
{
    lyr::Maybe<game::Book> book = game::load_book("chapters.json");
    if (!book.exists()) {
        book = game::load_book(lyr::util::concatPaths(lyr::os::executable_folder(), "chapters.json"));
    }
    if (!book.exists()) {
        return false;
    }
    m_book = book.value();
    return true;
}
