#pragma once

#include "core/lyrstring.h"
#include "core/vector.h"
#include "threads/mutex.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

class Game;

namespace lyr
{
class Scene;
class Sprite2D;
class Thread;
namespace animations
{
class Color;
class Sequential;
class SimpleMovement;
} // namespace animations
} // namespace lyr

namespace game
{

/// The result of a loading task of a transition.
class PrefetchTaskResult
{
public:
    /// A success with an empty message.
    PrefetchTaskResult() = default;
    PrefetchTaskResult(bool success, const lyr::String& message) : m_message(message), m_success(success) {}

    bool isSuccess() const { return m_success; }
    bool isError() const { return !m_success; }
    const lyr::String& errorMessage() const { return m_message; }

    static PrefetchTaskResult success() { return PrefetchTaskResult(true, lyr::String()); }
    static PrefetchTaskResult error(const lyr::String& message) { return PrefetchTaskResult(false, message); }

private:
    lyr::String m_message;
    bool m_success = true;
};

/// How a transition reveals the new screen.
enum LevelTransitionType : int32_t
{
    /// A full-screen sprite fades from opaque black to transparent.
    LTT_Fade = 0,
    /// Two copies of "interface/transparency" turn white and slide apart.
    LTT_Transparency = 1
};

/// Carries out every change of screen and every level load: fades out, loads on a prefetch thread, clears the
/// scenes, runs the after-clear tasks on a thread of their own, populates the new screen, reveals it, fires its
/// load events, enters the target state and re-enables keyboard events.
/// One transition runs at a time: a request made while one is in progress waits, with the tasks queued for it,
/// and starts when every earlier request has finished, in the order asked.
class LevelTransition
{
public:
    using Callback = std::function<void()>;
    using PrefetchTask = std::function<PrefetchTaskResult()>;

    /// Builds the seven animations and both threads (neither started).
    LevelTransition();
    LevelTransition(const LevelTransition&) = delete;
    LevelTransition& operator=(const LevelTransition&) = delete;
    /// Releases the animations and deletes both threads.
    ~LevelTransition();

    void setGame(Game* game) { m_game = game; }

    /// The screen form: loads the database file under the name level, populates the renderer from it and enters
    /// state. Main thread only.
    void startTransition(const lyr::String& file, const lyr::String& level, const lyr::String& state);
    /// The callback form without a database: onClear builds the new screen after the clearing; the load events of
    /// the database named like state fire.
    void startTransition(const Callback& onClear, const Callback& onReady, const lyr::String& state,
                         LevelTransitionType type);
    /// The callback form with a level: the database file named level is loaded under that name first.
    void startTransition(const Callback& onClear, const Callback& onReady, const lyr::String& level,
                         const lyr::String& state, LevelTransitionType type);
    /// The core the three forms call.
    void startTransition(const Callback& onStart, const Callback& onFadeStarted, const Callback& onFadedOut,
                         const Callback& onReady);

    /// Queues a task for the next prefetch run (main thread, right before the request). While a transition is in
    /// progress the task waits for the next request.
    void addTaskForPrefetchThread(const PrefetchTask& task);
    /// Queues a task for the after-clear thread (any thread). While a transition is in progress the task waits for
    /// the next request, unless the after-clear thread itself queues it: then it runs in the same thread run.
    void addAfterClearTask(const Callback& task);
    bool hasTasksToExecutedAfterClear();

    bool isPrefetchFinished();
    /// Waits for the prefetch thread unless its run has finished.
    void tryJoinPrefetchThread();
    /// Waits for the after-clear thread when it runs.
    void tryJoinAfterClearThread();
    PrefetchTaskResult lastPrefetchTaskResult() const;

    // The steps of a transition, run by its own threads, callbacks and delayed tasks.
    void prefetch();
    void executeAfterClearTasks();
    void populateAndPerformTransition(bool preloaded);
    void tryExecutePopulateAndPerformTransition(bool preloaded);
    void finishTransition();
    void performTransitionWithCallback();
    void performTransitionOnPreloadedLevel();

    LevelTransitionType type() const { return m_type; }
    /// Whether a transition runs or a request waits for one.
    bool isBusy() const { return m_busy; }

    /// Run by the after-clear thread after its last look at the task list, right before the thread ends; lets a
    /// test hold the thread there. Set it while the thread is not running.
    void setAfterClearThreadEndHook(const Callback& hook) { m_after_clear_end_hook = hook; }

private:
    /// A request made while another transition was in progress, with the tasks queued for it.
    struct WaitingRequest
    {
        Callback start;
        lyr::Vector<PrefetchTask> prefetch_tasks;
        lyr::Vector<Callback> after_clear_tasks;
    };

    /// Keeps the request for later when a transition is in progress; false when it may start now.
    bool waitWhenBusy(const lyr::String& state, const Callback& start);
    /// After a transition: hands the tasks queued meanwhile to the next one and starts the first waiting request.
    void startNextRequest();
    /// Runs the prefetch thread for the transition that starts.
    void startPrefetch(bool skipLevel);
    void setInProgress(bool inProgress);

    Game* m_game = nullptr;
    lyr::String m_file;
    lyr::String m_level_name;
    lyr::String m_state_name;
    lyr::animations::Color* m_fade_color = nullptr;
    lyr::animations::Color* m_curtain_color_a = nullptr;
    lyr::animations::Color* m_curtain_color_b = nullptr;
    lyr::animations::SimpleMovement* m_curtain_movement_a = nullptr;
    lyr::animations::SimpleMovement* m_curtain_movement_b = nullptr;
    lyr::animations::Sequential* m_curtain_sequence_a = nullptr;
    lyr::animations::Sequential* m_curtain_sequence_b = nullptr;
    lyr::Thread* m_prefetch_thread = nullptr;
    lyr::Thread* m_after_clear_thread = nullptr;
    /// Guarded by m_prefetch_mutex; the prefetch thread sets it last.
    bool m_prefetch_finished = false;
    lyr::Mutex m_prefetch_mutex;
    /// Written by the prefetch thread, read by the main thread once it has seen m_prefetch_finished.
    lyr::Scene* m_overlay_scene = nullptr;
    lyr::Sprite2D* m_reveal_sprite_a = nullptr;
    lyr::Sprite2D* m_reveal_sprite_b = nullptr;
    lyr::Sprite2D* m_fade_out_sprite = nullptr;
    Callback m_on_faded_out;
    Callback m_on_ready;
    Callback m_on_clear;
    /// Written by the prefetch thread, read by the main thread once it has seen m_prefetch_finished.
    PrefetchTaskResult m_last_prefetch_result;
    /// Guarded by m_prefetch_mutex: filled on the main thread before a request, emptied by the prefetch thread.
    lyr::Vector<PrefetchTask> m_prefetch_tasks;
    /// Guarded by m_after_clear_mutex.
    lyr::Vector<Callback> m_after_clear_tasks;
    lyr::Mutex m_after_clear_mutex;
    /// Tasks queued while a transition is in progress, for the next request. Guarded by the mutex of their list.
    lyr::Vector<PrefetchTask> m_next_prefetch_tasks;
    lyr::Vector<Callback> m_next_after_clear_tasks;
    /// Requests waiting for the transition in progress, oldest first (main thread).
    std::deque<WaitingRequest> m_waiting;
    /// Set while the first waiting request starts, ahead of those still waiting (main thread).
    bool m_starting_waiting_request = false;
    Callback m_after_clear_end_hook;
    LevelTransitionType m_type = LTT_Fade;
    /// Written by the main thread before the prefetch runs and by the prefetch thread.
    bool m_skip_level_prefetch = false;

    /// Set from a request until the transition finishes or ends without a reveal (main thread).
    bool m_in_progress = false;
    /// m_in_progress or a waiting request; written on the main thread, read on any.
    std::atomic<bool> m_busy{false};
    /// Expires with the transition: its delayed tasks and animation callbacks then do nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace game
