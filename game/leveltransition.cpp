#include "game/leveltransition.h"

#include "game/game.h"

#include "animations/animationsanimations.h"
#include "animations/animationscolor.h"
#include "animations/animationscomposite.h"
#include "animations/animationsinstance.h"
#include "animations/animationsmovement.h"
#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "db/json.h"
#include "gl/camera.h"
#include "io/files.h"
#include "log/log.h"
#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "pipeline/step.h"
#include "render/mainloop.h"
#include "render/renderer.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "os/executablepath.h"
#include "threads/thread.h"

#include <fmt/format.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

namespace
{

using lyr::AColor;

const AColor OpaqueBlack(0, 0, 0, 0);
const AColor TransparentBlack(0, 0, 0, 255);
const AColor OpaqueWhite(255, 255, 255, 0);

/// The scene drawn last, or null.
lyr::Scene* lastScene(lyr::Renderer* renderer)
{
    const lyr::Vector<lyr::SceneBase*>& scenes = renderer->scenes();
    return scenes.empty() ? nullptr : dynamic_cast<lyr::Scene*>(scenes.back());
}

lyr::Rect2D fullScreen(lyr::Renderer* renderer)
{
    const double w = renderer->settings()->width();
    const double h = renderer->settings()->height();
    return lyr::Rect2D(lyr::Point2D(0, 0), lyr::Point2D(w, 0), lyr::Point2D(w, h), lyr::Point2D(0, h));
}

/// A full-screen sprite of the default tree's options, bound to the scene but not yet in it. The caller holds the
/// one reference it is made with.
lyr::Sprite2D* makeOverlaySprite(lyr::Renderer* renderer, lyr::Scene* scene, const lyr::String& options,
                                 const AColor& color)
{
    lyr::Sprite2D* sprite = new lyr::Sprite2D();
    sprite->addRef();
    sprite->setScene(scene);
    sprite->rendererChanged();
    sprite->set(options);
    sprite->setColor(color);
    sprite->setArea(fullScreen(renderer));
    return sprite;
}

/// Takes the sprite out of the scene it is in and lets go of the reference held on it.
void forgetSprite(lyr::Sprite2D*& sprite)
{
    if (!sprite) {
        return;
    }
    if (lyr::Scene* scene = sprite->scene()) {
        scene->removeNode(sprite);
    }
    sprite->delRef();
    sprite = nullptr;
}

/// Plays the animation once on the sprite in the renderer's animations process; onEnd (when set) runs at its end.
void play(lyr::Renderer* renderer, lyr::animations::Animation* animation, lyr::Sprite2D* sprite,
          const std::function<void()>& onEnd, bool restoreOnFinish)
{
    lyr::Ref<lyr::animations::Instance> instance = lyr::makeRef<lyr::animations::Instance>();
    instance->setAnimation(animation);
    instance->setObject(sprite);
    if (onEnd) {
        instance->addCallbackOnEnd(lyr::animations::makeFunctionCall(onEnd));
    }
    if (!restoreOnFinish) {
        instance->disableStateRestoringOnFinish();
    }
    renderer->animations()->add(instance.get());
}

template <typename T>
T* held(T* object)
{
    object->addRef();
    return object;
}

/// Why the database file did not load, for the log: where it was looked for, or what is wrong with its text.
std::string whyNotLoaded(const lyr::String& file)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path path(file.c_str());
    if (!fs::is_regular_file(path, error) && path.is_relative()) {
        path = fs::path(lyr::os::executable_folder()) / path;
    }
    // Only a regular file is opened: a FIFO in its place would keep the prefetch thread waiting.
    const lyr::FileRead read =
        file.empty() ? lyr::FileRead() : lyr::readRegularFile(lyr::String(path.string()), lyr::SlurpLimit);
    if (read.status != lyr::FileReadStatus::Read) {
        return fmt::format("{0} cannot be read", file.c_str());
    }
    picojson::value root;
    const std::string parse = picojson::parse(root, read.text);
    if (!parse.empty()) {
        return fmt::format("{0} is not valid JSON: {1}", path.string(), parse);
    }
    return fmt::format("{0} is not a database whose properties and objects all load", path.string());
}

} // namespace

game::LevelTransition::LevelTransition()
{
    m_fade_color = held(new lyr::animations::Color());
    m_fade_color->setTime(1500);
    m_fade_color->setLooped(false);
    m_fade_color->setMinColor(TransparentBlack);
    m_fade_color->setMaxColor(OpaqueBlack);

    lyr::animations::Color** colors[] = {&m_curtain_color_a, &m_curtain_color_b};
    for (lyr::animations::Color** color : colors) {
        *color = held(new lyr::animations::Color());
        (*color)->setTime(200);
        (*color)->setLooped(false);
        (*color)->setMinColor(OpaqueBlack);
        (*color)->setMaxColor(OpaqueWhite);
    }
    lyr::animations::SimpleMovement** movements[] = {&m_curtain_movement_a, &m_curtain_movement_b};
    for (lyr::animations::SimpleMovement** movement : movements) {
        *movement = held(new lyr::animations::SimpleMovement());
        (*movement)->setTime(800);
        (*movement)->setLooped(false);
    }
    m_curtain_sequence_a = held(new lyr::animations::Sequential());
    m_curtain_sequence_a->add(m_curtain_color_a);
    m_curtain_sequence_a->add(m_curtain_movement_a);
    m_curtain_sequence_b = held(new lyr::animations::Sequential());
    m_curtain_sequence_b->add(m_curtain_color_b);
    m_curtain_sequence_b->add(m_curtain_movement_b);
    for (lyr::animations::Sequential* sequence : {m_curtain_sequence_a, m_curtain_sequence_b}) {
        // A sequence's time is the sum of its children's: 1000 ms.
        sequence->setTime(1000);
        sequence->setLooped(false);
    }

    m_prefetch_thread = new lyr::Thread(this, &LevelTransition::prefetch);
    m_after_clear_thread = new lyr::Thread(this, &LevelTransition::executeAfterClearTasks);
}

game::LevelTransition::~LevelTransition()
{
    // The threads run on this object: it must outlive them.
    m_prefetch_thread->wait();
    m_after_clear_thread->wait();
    m_alive.reset();

    forgetSprite(m_fade_out_sprite);
    forgetSprite(m_reveal_sprite_a);
    forgetSprite(m_reveal_sprite_b);
    // The sequences first: they hold their children.
    m_curtain_sequence_a->delRef();
    m_curtain_sequence_b->delRef();
    m_curtain_movement_a->delRef();
    m_curtain_movement_b->delRef();
    m_curtain_color_a->delRef();
    m_curtain_color_b->delRef();
    m_fade_color->delRef();
    delete m_prefetch_thread;
    delete m_after_clear_thread;
}

bool game::LevelTransition::waitWhenBusy(const lyr::String& state, const Callback& start)
{
    if (m_starting_waiting_request || !isBusy()) {
        return false;
    }
    lyr::log::Log::ref()->debug(fmt::format(
        "A transition to state \"{0}\" was requested while another one runs: it starts when that one has finished",
        state));
    WaitingRequest request;
    request.start = start;
    {
        lyr::ScopedLock lock(&m_prefetch_mutex);
        request.prefetch_tasks.swap(m_next_prefetch_tasks);
    }
    {
        lyr::ScopedLock lock(&m_after_clear_mutex);
        request.after_clear_tasks.swap(m_next_after_clear_tasks);
    }
    m_waiting.push_back(std::move(request));
    return true;
}

namespace
{

/// Moves the request's tasks, then the next transition's, to the end of the list, under the list's lock.
template <typename Task>
void appendTasks(lyr::Mutex* mutex, lyr::Vector<Task>& list, lyr::Vector<Task>& own, lyr::Vector<Task>& next)
{
    lyr::ScopedLock lock(mutex);
    for (Task& task : own) {
        list.push_back(std::move(task));
    }
    for (Task& task : next) {
        list.push_back(std::move(task));
    }
    next.clear();
}

} // namespace

void game::LevelTransition::startNextRequest()
{
    if (m_in_progress) {
        // The ready callback has started the next transition.
        return;
    }
    WaitingRequest request;
    const bool waiting = !m_waiting.empty();
    if (waiting) {
        request = std::move(m_waiting.front());
        m_waiting.pop_front();
    }
    // The request's own tasks first, then those queued since for whichever transition comes next.
    appendTasks(&m_prefetch_mutex, m_prefetch_tasks, request.prefetch_tasks, m_next_prefetch_tasks);
    appendTasks(&m_after_clear_mutex, m_after_clear_tasks, request.after_clear_tasks, m_next_after_clear_tasks);
    m_busy = !m_waiting.empty();
    if (waiting) {
        m_starting_waiting_request = true;
        request.start();
        m_starting_waiting_request = false;
    }
}

void game::LevelTransition::setInProgress(bool inProgress)
{
    m_in_progress = inProgress;
    m_busy = m_in_progress || !m_waiting.empty();
}

void game::LevelTransition::startPrefetch(bool skipLevel)
{
    // The last run has set its flag but may still be ending, and run() does nothing until it has.
    m_prefetch_thread->wait();
    if (skipLevel) {
        m_skip_level_prefetch = true;
    }
    {
        lyr::ScopedLock lock(&m_prefetch_mutex);
        m_prefetch_finished = false;
    }
    m_prefetch_thread->run();
}

void game::LevelTransition::startTransition(const lyr::String& file, const lyr::String& level,
                                            const lyr::String& state)
{
    if (waitWhenBusy(state, [this, file, level, state] { startTransition(file, level, state); })) {
        return;
    }
    m_on_clear = Callback();
    startTransition(
        [this, file, level, state] {
            m_file = file;
            m_level_name = level;
            m_state_name = state;
        },
        [this] { startPrefetch(false); }, [this] { populateAndPerformTransition(true); }, Callback());
}

void game::LevelTransition::startTransition(const Callback& onClear, const Callback& onReady,
                                            const lyr::String& state, LevelTransitionType type)
{
    if (waitWhenBusy(state, [this, onClear, onReady, state, type] { startTransition(onClear, onReady, state, type); })) {
        return;
    }
    m_on_clear = onClear;
    m_type = type;
    startTransition(
        [this, state] {
            m_level_name = state;
            m_state_name = state;
        },
        [this] { startPrefetch(true); }, [this] { populateAndPerformTransition(false); }, onReady);
}

void game::LevelTransition::startTransition(const Callback& onClear, const Callback& onReady,
                                            const lyr::String& level, const lyr::String& state,
                                            LevelTransitionType type)
{
    if (waitWhenBusy(state, [this, onClear, onReady, level, state, type] {
            startTransition(onClear, onReady, level, state, type);
        })) {
        return;
    }
    m_on_clear = onClear;
    m_type = type;
    startTransition(
        [this, level, state] {
            m_file = level;
            m_level_name = level;
            m_state_name = state;
        },
        [this] { startPrefetch(false); }, [this] { populateAndPerformTransition(false); }, onReady);
}

void game::LevelTransition::startTransition(const Callback& onStart, const Callback& onFadeStarted,
                                            const Callback& onFadedOut, const Callback& onReady)
{
    if (waitWhenBusy("", [this, onStart, onFadeStarted, onFadedOut, onReady] {
            startTransition(onStart, onFadeStarted, onFadedOut, onReady);
        })) {
        return;
    }
    m_game->disableDebugOverlay();
    m_game->disableDisplayDebugConsole();
    setInProgress(true);
    if (onStart) {
        onStart();
    }
    m_on_faded_out = onFadedOut;
    m_on_ready = onReady;

    lyr::Renderer* renderer = m_game->renderer();
    lyr::Scene* scene = lastScene(renderer);
    if (!scene) {
        scene = new lyr::Scene();
        scene->setRenderer(renderer);
        scene->setCamera(new lyr::OrthographicCamera());
        renderer->add(scene);
    }

    // A request during a fade-out leaves the earlier overlay where it is.
    if (m_fade_out_sprite) {
        m_fade_out_sprite->delRef();
    }
    m_fade_out_sprite = makeOverlaySprite(renderer, scene, "white", TransparentBlack);

    m_fade_color->setTime(1500);
    m_fade_color->setMinColor(TransparentBlack);
    m_fade_color->setMaxColor(OpaqueBlack);
    const std::weak_ptr<bool> alive = m_alive;
    play(renderer, m_fade_color, m_fade_out_sprite,
         [alive, onFadedOut] {
             if (alive.lock() && onFadedOut) {
                 onFadedOut();
             }
         },
         false);

    scene->addNode(m_fade_out_sprite);
    m_game->disableKeyboardEvents();
    if (onFadeStarted) {
        onFadeStarted();
    }
}

namespace
{

/// The transition whose after-clear tasks this thread runs, or null.
thread_local const game::LevelTransition* runningAfterClearTasksOf = nullptr;

} // namespace

void game::LevelTransition::addTaskForPrefetchThread(const PrefetchTask& task)
{
    lyr::ScopedLock lock(&m_prefetch_mutex);
    (isBusy() ? m_next_prefetch_tasks : m_prefetch_tasks).push_back(task);
}

void game::LevelTransition::addAfterClearTask(const Callback& task)
{
    const bool forThisRun = runningAfterClearTasksOf == this;
    lyr::ScopedLock lock(&m_after_clear_mutex);
    try {
        (isBusy() && !forThisRun ? m_next_after_clear_tasks : m_after_clear_tasks).push_back(task);
    } catch (const std::exception&) {
        lyr::log::Log::ref()->critical("Failed to append task");
    }
}

bool game::LevelTransition::hasTasksToExecutedAfterClear()
{
    lyr::ScopedLock lock(&m_after_clear_mutex);
    return !m_after_clear_tasks.empty();
}

bool game::LevelTransition::isPrefetchFinished()
{
    lyr::ScopedLock lock(&m_prefetch_mutex);
    return m_prefetch_finished;
}

void game::LevelTransition::tryJoinPrefetchThread()
{
    if (!isPrefetchFinished()) {
        m_prefetch_thread->wait();
    }
}

void game::LevelTransition::tryJoinAfterClearThread()
{
    // Returns at once when the thread is not running.
    m_after_clear_thread->wait();
}

game::PrefetchTaskResult game::LevelTransition::lastPrefetchTaskResult() const
{
    return m_last_prefetch_result;
}

void game::LevelTransition::prefetch()
{
    m_last_prefetch_result = PrefetchTaskResult::success();
    // The tasks queued so far are this run's; one queued meanwhile waits for the next run.
    lyr::Vector<PrefetchTask> tasks;
    {
        lyr::ScopedLock lock(&m_prefetch_mutex);
        tasks.swap(m_prefetch_tasks);
    }
    for (const PrefetchTask& task : tasks) {
        if (m_last_prefetch_result.isError()) {
            continue;
        }
        // A task that throws fails the transition: otherwise the finished flag would never be set and the screen
        // would stay black for good.
        try {
            m_last_prefetch_result = task();
        } catch (const std::exception& e) {
            m_last_prefetch_result = PrefetchTaskResult::error(e.what());
        } catch (...) {
            m_last_prefetch_result = PrefetchTaskResult::error("A loading task failed");
        }
    }

    if (m_last_prefetch_result.isSuccess()) {
        if (m_skip_level_prefetch) {
            m_skip_level_prefetch = false;
        } else {
            try {
                m_game->prefetchLevel(m_file, m_level_name);
            } catch (...) {
                // Reported below: the database is missing.
            }
            lyr::db::Database* database = m_game->renderer()->database(m_level_name);
            m_overlay_scene = nullptr;
            lyr::db::Table* scenes = database ? database->table("scenes") : nullptr;
            if (!database) {
                // The reason on a line of its own: the box and the result say only which level failed.
                lyr::log::Log::ref()->critical(
                    fmt::format("The level {0} did not load: {1}", m_level_name.c_str(), whyNotLoaded(m_file)));
                m_last_prefetch_result = PrefetchTaskResult::error("Failed to load level: " + m_level_name);
            } else if (!scenes) {
                m_last_prefetch_result = PrefetchTaskResult::error("No scenes in level: " + m_level_name);
            } else {
                unsigned int topLayer = 0;
                for (lyr::db::Object* object : scenes->objectList()) {
                    lyr::Scene* scene = dynamic_cast<lyr::Scene*>(object);
                    // Of equal layers the first one found stays.
                    if (scene && (!m_overlay_scene || scene->cachedSceneLayer() > topLayer)) {
                        m_overlay_scene = scene;
                        topLayer = scene->cachedSceneLayer();
                    }
                }
            }
        }
    }
    if (m_last_prefetch_result.isError()) {
        m_skip_level_prefetch = false;
    }

    // Last: the main thread reads what this run wrote once it sees the flag.
    lyr::ScopedLock lock(&m_prefetch_mutex);
    m_prefetch_finished = true;
}

void game::LevelTransition::executeAfterClearTasks()
{
    struct Running
    {
        const LevelTransition* outer = runningAfterClearTasksOf;
        explicit Running(const LevelTransition* transition) { runningAfterClearTasksOf = transition; }
        ~Running() { runningAfterClearTasksOf = outer; }
    } running(this);
    bool again = true;
    while (again) {
        lyr::Vector<Callback> tasks;
        {
            lyr::ScopedLock lock(&m_after_clear_mutex);
            try {
                tasks = m_after_clear_tasks;
            } catch (const std::exception&) {
                lyr::log::Log::ref()->critical(
                    "Failed to copy tasks for  game::LevelTransition::executeAfterClearTasks");
                return;
            }
        }
        const auto runTasks = [&tasks] {
            for (const Callback& task : tasks) {
                // Whatever a task throws, the next one runs.
                try {
                    task();
                } catch (...) {
                    lyr::log::Log::ref()->critical(
                        "Failed to execute task in  game::LevelTransition::executeAfterClearTasks");
                }
            }
        };
        // Without the main loop going (before it starts, or while a test driving frames one at a time waits for
        // this thread) no frame runs meanwhile: the tasks act as the renderer's thread, at once.
        lyr::Renderer* renderer = m_game->renderer();
        if (renderer != nullptr && !renderer->isOwnThread() &&
            (renderer->mainLoop() == nullptr || !renderer->mainLoop()->looping())) {
            renderer->runAsOwnThread(runTasks);
        } else {
            runTasks();
        }
        lyr::ScopedLock lock(&m_after_clear_mutex);
        // Tasks leave the list only after they ran, so the populate step never overlaps one.
        m_after_clear_tasks.erase(m_after_clear_tasks.begin(),
                                  m_after_clear_tasks.begin() + static_cast<std::ptrdiff_t>(tasks.size()));
        again = !m_after_clear_tasks.empty();
    }
    if (m_after_clear_end_hook) {
        m_after_clear_end_hook();
    }
}

namespace
{

/// Runs the function in the first frame at least 50 ms from now, unless the transition is gone by then.
void runIn50Ms(lyr::Renderer* renderer, const std::weak_ptr<bool>& alive, const std::function<void()>& function)
{
    renderer->pipeline()->append(new lyr::pipeline::DelayedTask(lyr::pipeline::makeFunction([alive, function] {
                                                                    if (alive.lock()) {
                                                                        function();
                                                                    }
                                                                }),
                                                                50));
}

} // namespace

void game::LevelTransition::populateAndPerformTransition(bool preloaded)
{
    lyr::Renderer* renderer = m_game->renderer();
    if (!isPrefetchFinished()) {
        runIn50Ms(renderer, m_alive, [this, preloaded] { populateAndPerformTransition(preloaded); });
        return;
    }
    if (m_last_prefetch_result.isError()) {
        // The log keeps the reason: the box goes with the game.
        lyr::log::Log::ref()->critical("Loading level error: " + m_last_prefetch_result.errorMessage());
        renderer->error(m_last_prefetch_result.errorMessage(), "Loading level error");
        renderer->quit();
        // Nothing of it is left to run; a waiting request does not start in a game that quits.
        setInProgress(false);
        return;
    }
    if (!renderer->running()) {
        setInProgress(false);
        return;
    }
    forgetSprite(m_fade_out_sprite);
    renderer->animations()->clear();
    renderer->clearScenes();
    if (hasTasksToExecutedAfterClear()) {
        runIn50Ms(renderer, m_alive, [this] { m_after_clear_thread->run(); });
    }
    tryExecutePopulateAndPerformTransition(preloaded);
}

void game::LevelTransition::tryExecutePopulateAndPerformTransition(bool preloaded)
{
    lyr::Renderer* renderer = m_game->renderer();
    if (hasTasksToExecutedAfterClear()) {
        runIn50Ms(renderer, m_alive, [this, preloaded] {
            // A thread that ended after its last look at the list leaves the tasks queued since to no one.
            if (hasTasksToExecutedAfterClear() && !m_after_clear_thread->running()) {
                m_after_clear_thread->run();
            }
            tryExecutePopulateAndPerformTransition(preloaded);
        });
        return;
    }
    m_game->clearListOfTreesThatCannotBeUnloaded();
    if (preloaded) {
        m_game->populateRendererFrom(m_level_name);
    } else {
        if (m_on_clear) {
            m_on_clear();
        }
        m_overlay_scene = lastScene(renderer);
    }
    if (!m_overlay_scene) {
        // Nothing to reveal: no state is entered and onReady is not called.
        m_game->enableKeyboardEvents();
        m_game->fireOnLoadEvents(m_level_name);
        m_game->enableDisplayDebugConsole();
        setInProgress(false);
        startNextRequest();
        return;
    }

    const std::weak_ptr<bool> alive = m_alive;
    const std::function<void()> finish = [this, alive] {
        if (alive.lock()) {
            finishTransition();
        }
    };
    forgetSprite(m_reveal_sprite_a);
    forgetSprite(m_reveal_sprite_b);
    if (m_type == LTT_Transparency) {
        const double w = renderer->settings()->width();
        const double h = renderer->settings()->height();
        m_reveal_sprite_a = makeOverlaySprite(renderer, m_overlay_scene, "interface/transparency", OpaqueBlack);
        m_reveal_sprite_a->setFlipY(true);
        m_reveal_sprite_b = makeOverlaySprite(renderer, m_overlay_scene, "interface/transparency", OpaqueBlack);
        // The movements place each sprite's centre.
        m_curtain_movement_a->setStartingPoint(lyr::Point2D(w * 0.5, h * 0.5));
        m_curtain_movement_a->setEndingPoint(lyr::Point2D(w * 0.5, h * 1.5));
        m_curtain_movement_b->setStartingPoint(lyr::Point2D(w * 0.5, h * 0.5));
        m_curtain_movement_b->setEndingPoint(lyr::Point2D(w * 0.5, h * -0.5));
        play(renderer, m_curtain_sequence_a, m_reveal_sprite_a, finish, true);
        play(renderer, m_curtain_sequence_b, m_reveal_sprite_b, std::function<void()>(), true);
        m_overlay_scene->addNode(m_reveal_sprite_a);
        m_overlay_scene->addNode(m_reveal_sprite_b);
    } else {
        m_reveal_sprite_a = makeOverlaySprite(renderer, m_overlay_scene, "white", OpaqueBlack);
        m_fade_color->setTime(1000);
        m_fade_color->setMinColor(OpaqueBlack);
        m_fade_color->setMaxColor(TransparentBlack);
        play(renderer, m_fade_color, m_reveal_sprite_a, finish, true);
        m_overlay_scene->addNode(m_reveal_sprite_a);
    }
}

void game::LevelTransition::finishTransition()
{
    forgetSprite(m_reveal_sprite_a);
    forgetSprite(m_reveal_sprite_b);
    m_game->enableDisplayDebugConsole();
    m_game->fireOnLoadEvents(m_level_name);
    m_game->enterState(m_state_name);
    m_game->enableKeyboardEvents();
    m_type = LTT_Fade;
    setInProgress(false);
    // A copy: the callback may request the next transition, which replaces the member.
    const Callback onReady = m_on_ready;
    if (onReady) {
        onReady();
    }
    startNextRequest();
}

void game::LevelTransition::performTransitionWithCallback()
{
    populateAndPerformTransition(false);
}

void game::LevelTransition::performTransitionOnPreloadedLevel()
{
    populateAndPerformTransition(true);
}
