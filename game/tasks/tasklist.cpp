#include "game/tasks/tasklist.h"

namespace game::tasks
{

TaskList::TaskList() = default;

TaskList::~TaskList()
{
    for (Task* task : m_active) {
        delete task;
    }
}

void TaskList::initOnStart()
{
}

void TaskList::reset()
{
}

void TaskList::setSceneAndWorld(lyr::Scene*, lyr::p2d::World*)
{
}

void TaskList::process()
{
}

void TaskList::start()
{
}

void TaskList::pause()
{
    m_paused = true;
}

void TaskList::resume()
{
    m_paused = false;
}

picojson::value TaskList::serialize() const
{
    return picojson::value(picojson::array());
}

void TaskList::deserialize(const picojson::value&, const lyr::Size2D&)
{
}

Task* TaskList::spawnTask(const lyr::String&, double)
{
    return nullptr;
}

void TaskList::registerTaskClass(const lyr::String& className, Maker maker)
{
    m_makers.insert(className, std::move(maker));
}

void TaskList::setLightningStrikeProperties(unsigned int count, const lyr::Vector<lyr::String>&, double,
                                            const lyr::Vector<lyr::String>&, double, const lyr::Vector<lyr::String>&,
                                            double, const lyr::Vector<lyr::String>&, double, unsigned int)
{
    m_lightning_count = count;
}

} // namespace game::tasks
