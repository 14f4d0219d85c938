#pragma once

#include "core/geometry2d.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "db/json.h"
#include "threads/timer.h"

namespace game::tasks
{

class TaskList;

/// A timed piece of level action owned by the task list: its timer counts from the last start, plus the time it had
/// run before the level was saved. Its class name (metaData()'s) is what the list pools, spawns and restores it by.
class Task : public lyr::Object
{
public:
    Task();
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() override;
    LYR_CLASS_METADATA("game::tasks::Task", lyr::Object)

    void setInterval(double interval) { m_interval = interval; }
    double interval() const { return m_interval; }
    void setParent(TaskList* list) { m_parent = list; }
    TaskList* parent() const { return m_parent; }
    void setStartOffset(double offset) { m_start_offset = offset; }
    double startOffset() const { return m_start_offset; }
    /// The timer's elapsed time plus the start offset, ms.
    double time() const { return m_timer.elapsed() + m_start_offset; }
    bool isStarted() const { return m_timer.started(); }
    bool isPaused() const { return m_timer.started() && !m_timer.running(); }

    /// Restarts the timer from 0.
    virtual void start();
    virtual void pause();
    virtual void resume();
    virtual void process();
    /// The time has reached the interval.
    virtual bool finished();
    /// {"name", "time", "interval"}; kinds add their keys.
    virtual picojson::value serialize();
    /// "time" into the start offset and "interval" into the interval, 0 for what is not a number.
    virtual void deserialize(const picojson::value& record, const lyr::Size2D& savedScreenSize);
    /// The list is reset while the task is active.
    virtual void cancel();

protected:
    lyr::PausableTimer m_timer;

private:
    double m_interval = 0.0;
    double m_start_offset = 0.0;
    TaskList* m_parent = nullptr;
};

/// A number of the record, or 0.
double savedNumber(const picojson::value& record, const char* key);

} // namespace game::tasks

LYR_DB_TYPENAME("game::tasks::Task", true, game::tasks::Task);
