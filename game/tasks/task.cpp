#include "game/tasks/task.h"

namespace game::tasks
{

Task::Task() = default;

Task::~Task() = default;

void Task::start()
{
    m_started = true;
}

void Task::pause()
{
    m_paused = true;
}

void Task::resume()
{
    m_paused = false;
}

} // namespace game::tasks
