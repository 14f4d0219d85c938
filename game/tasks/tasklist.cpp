#include "game/tasks/tasklist.h"

namespace game::tasks
{

TaskList::TaskList() = default;

TaskList::~TaskList()
{
    for (Task* task : m_active) {
        delete task;
    }
    for (auto& pool : m_pools) {
        for (Task* task : pool.second) {
            delete task;
        }
    }
}

void TaskList::initOnStart()
{
}

void TaskList::reset()
{
    for (size_t i = 0; i < m_active.size(); ++i) {
        auto pool = m_pools.find(m_active_classes[i]);
        if (pool == m_pools.end()) {
            m_pools.insert(m_active_classes[i], lyr::Vector<Task*>{m_active[i]});
        } else {
            pool->second.push_back(m_active[i]);
        }
    }
    m_active.clear();
    m_active_classes.clear();
}

void TaskList::setSceneAndWorld(lyr::Scene*, lyr::p2d::World*)
{
}

void TaskList::process()
{
}

void TaskList::start()
{
    for (Task* task : m_active) {
        task->start();
    }
}

void TaskList::pause()
{
    m_paused = true;
    for (Task* task : m_active) {
        task->pause();
    }
}

void TaskList::resume()
{
    m_paused = false;
    for (Task* task : m_active) {
        task->resume();
    }
}

picojson::value TaskList::serialize() const
{
    return picojson::value(picojson::array());
}

void TaskList::deserialize(const picojson::value&, const lyr::Size2D&)
{
}

Task* TaskList::spawnTask(const lyr::String& className, double interval)
{
    auto maker = m_makers.find(className);
    if (maker == m_makers.end() || !maker->second) {
        return nullptr;
    }
    Task* task = nullptr;
    auto pool = m_pools.find(className);
    if (pool != m_pools.end() && !pool->second.empty()) {
        task = pool->second.back();
        pool->second.pop_back();
    } else {
        task = maker->second();
        if (!task) {
            return nullptr;
        }
    }
    m_active.push_back(task);
    m_active_classes.push_back(className);
    task->setParent(m_parent);
    task->setInterval(interval);
    return task;
}

void TaskList::registerTaskClass(const lyr::String& className, Maker maker)
{
    m_makers.insert(className, std::move(maker));
}

size_t TaskList::pooledCount(const lyr::String& className) const
{
    auto pool = m_pools.find(className);
    return pool == m_pools.end() ? 0 : pool->second.size();
}

void TaskList::setLightningStrikeProperties(unsigned int count, const lyr::Vector<lyr::String>& frames1, double time1,
                                            const lyr::Vector<lyr::String>& frames2, double time2,
                                            const lyr::Vector<lyr::String>& frames3, double time3,
                                            const lyr::Vector<lyr::String>& sounds, double speed,
                                            unsigned int damageCount)
{
    m_lightning_count = count;
    m_lightning_frames[0] = frames1;
    m_lightning_frames[1] = frames2;
    m_lightning_frames[2] = frames3;
    m_lightning_times[0] = time1;
    m_lightning_times[1] = time2;
    m_lightning_times[2] = time3;
    m_lightning_sounds = sounds;
    m_lightning_speed = speed;
    m_lightning_damage_count = damageCount;
}

} // namespace game::tasks
