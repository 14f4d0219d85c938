/*
 * Supplies the default behaviour of a timed task: the timer controls pass straight to one pausable
 * timer, processing and cancelling do nothing, and a save record carries the time reached across
 * to the next run.
 */
#include "game/tasks/task.h"

namespace game::tasks
{

Task::Task() = default;

Task::~Task() = default;

void Task::start()
{
    m_timer.start();
}

void Task::pause()
{
    m_timer.pause();
}

void Task::resume()
{
    m_timer.resume();
}

void Task::process()
{
}

bool Task::finished()
{
    return time() >= m_interval;
}

picojson::value Task::serialize()
{
    picojson::object record;
    record["name"] = picojson::value(static_cast<const std::string&>(metaData()->name()));
    record["time"] = picojson::value(time());
    record["interval"] = picojson::value(m_interval);
    return picojson::value(std::move(record));
}

void Task::deserialize(const picojson::value& record, const lyr::Size2D&)
{
    // The saved time becomes an offset, since the timer itself counts from 0 after start(). With a
    // record of time 300 and interval 1000, finished() turns true once the timer reads 700.
    m_start_offset = savedNumber(record, "time");
    m_interval = savedNumber(record, "interval");
}

void Task::cancel()
{
}

double savedNumber(const picojson::value& record, const char* key)
{
    if (!record.is<picojson::object>()) {
        return 0.0;
    }
    const picojson::object& object = record.get<picojson::object>();
    const auto found = object.find(key);
    return found != object.end() && found->second.is<double>() ? found->second.get<double>() : 0.0;
}

} // namespace game::tasks
