/*
 * Moves tasks between pools, one for each registered class, and a single active list. Spawning
 * takes a task out of its pool, process() or reset() puts it back, and the class name is the key
 * for both directions. Saving writes the active tasks in order, and loading spawns them again by
 * name and lets each read its own record. The lightning-strike settings are kept here once, so the
 * strikes read them from the list instead of holding copies.
 */
#include "game/tasks/tasklist.h"

#include "game/tasks/bulletburst.h"
#include "game/tasks/lightningstrike.h"

#include "animations/animationstexture.h"
#include "log/log.h"

#include <fmt/format.h>

namespace game::tasks
{

namespace
{

TaskList::AnimationPointer makeAnimation()
{
    auto* animation = new lyr::animations::OptionList();
    // This reference belongs to the owning pointer. Its deleter gives the reference back with
    // delRef() instead of deleting, so another holder of a reference can outlast the list.
    animation->addRef();
    return TaskList::AnimationPointer(animation, [](lyr::RefCountable* held) { held->delRef(); });
}

} // namespace

TaskList::TaskList()
    : m_lightning_start(makeAnimation()), m_lightning_main(makeAnimation()), m_lightning_finish(makeAnimation())
{
    registerTaskType<BulletBurst>();
    registerTaskType<LightningStrike>();
}

TaskList::~TaskList()
{
    // A task is either active or in one pool, not both, so the two passes together delete each
    // task once. Code that moves a task has to keep it that way.
    for (Task* task : m_active) {
        delete task;
    }
    m_active.clear();
    for (auto& [name, pool] : m_pools) {
        for (Task* task : pool) {
            delete task;
        }
    }
    m_pools.clear();
    m_lightning_sounds.clear();
}

void TaskList::setSceneAndWorld(lyr::Scene* scene, lyr::p2d::World* world)
{
    m_scene = scene;
    m_world = world;
}

Task* TaskList::spawnTask(const lyr::String& className, double interval)
{
    const auto factory = m_factories.find(className);
    const auto pool = m_pools.find(className);
    if (factory == m_factories.end() || pool == m_pools.end()) {
        return nullptr;
    }
    Task* task = nullptr;
    // An empty pool is no limit. With 8 pooled tasks, a ninth spawned while the others are active
    // comes from the factory, and the pool holds 9 once they have all returned.
    if (pool->second.empty()) {
        task = factory->second();
    } else {
        task = pool->second.back();
        pool->second.pop_back();
    }
    // Only the parent, interval and offset are renewed here. A reused task still has its timer and
    // its class's own fields from the last run, which is why the caller must initialise and start
    // it.
    m_active.push_back(task);
    task->setParent(this);
    task->setInterval(interval);
    task->setStartOffset(0.0);
    return task;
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

void TaskList::process()
{
    // By index: a task spawned while processing is appended and processed in this pass.
    size_t i = 0;
    while (i < m_active.size()) {
        Task* task = m_active[i];
        task->process();
        if (!task->finished()) {
            ++i;
            continue;
        }
        // The result of find() needs no check, because tasks become active only through
        // spawnTask(), which refuses a class without a pool.
        m_pools.find(task->metaData()->name())->second.push_back(task);
        // The index stays put after the erase because the next task slides into this place. With
        // A, B, C active and B finished, C moves to index 1 and is processed next; advancing would
        // skip it for this pass.
        m_active.erase(m_active.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void TaskList::reset()
{
    // The loop walks m_active itself, so a cancel() must not spawn tasks on this list: that would
    // append to the vector during the walk.
    for (Task* task : m_active) {
        task->cancel();
        m_pools.find(task->metaData()->name())->second.push_back(task);
    }
    m_active.clear();
}

picojson::value TaskList::serialize() const
{
    picojson::array records;
    records.reserve(m_active.size());
    for (Task* task : m_active) {
        records.push_back(task->serialize());
    }
    return picojson::value(std::move(records));
}

void TaskList::deserialize(const picojson::value& record, const lyr::Size2D& savedScreenSize)
{
    if (!record.is<picojson::array>()) {
        return;
    }
    // The reset comes after the type check, so a record of the wrong type leaves the running tasks
    // alone.
    reset();
    for (const picojson::value& element : record.get<picojson::array>()) {
        lyr::String name;
        if (element.is<picojson::object>()) {
            const picojson::object& object = element.get<picojson::object>();
            const auto found = object.find("name");
            if (found != object.end() && found->second.is<std::string>()) {
                name = found->second.get<std::string>();
            }
        }
        // The interval of 0 is only a placeholder; the base deserialize() replaces it, together
        // with the start offset, from the element.
        if (Task* task = spawnTask(name, 0)) {
            task->deserialize(element, savedScreenSize);
        }
    }
}

void TaskList::initOnStart()
{
    for (Task* task : pool(LightningStrike::globalMetaData()->name())) {
        // The cast holds because a pool receives only tasks made by its own class's factory or
        // returned under that class name.
        static_cast<LightningStrike*>(task)->initAnimations();
    }
}

const lyr::Vector<Task*>& TaskList::pool(const lyr::String& className) const
{
    // The function returns a reference, so an unregistered class needs an empty vector that
    // outlives the call.
    static const lyr::Vector<Task*> none;
    const auto found = m_pools.find(className);
    return found == m_pools.end() ? none : found->second;
}

void TaskList::setLightningStrikeProperties(unsigned int count, const lyr::Vector<lyr::String>& startFrames,
                                            double startTime, const lyr::Vector<lyr::String>& mainFrames,
                                            double mainTime, const lyr::Vector<lyr::String>& finishFrames,
                                            double finishTime, const lyr::Vector<lyr::String>& sounds, double speed,
                                            unsigned int damageCount)
{
    m_lightning_count = count;
    const struct
    {
        lyr::animations::OptionList* animation;
        const lyr::Vector<lyr::String>& frames;
        double time;
        bool looped;
    } parts[] = {
        {m_lightning_start.get(), startFrames, startTime, false},
        {m_lightning_main.get(), mainFrames, mainTime, true},
        {m_lightning_finish.get(), finishFrames, finishTime, false},
    };
    for (const auto& part : parts) {
        // The three animation objects are refilled in place and not replaced, so pointers handed
        // out earlier by the getters stay valid. The main part is the only looped one.
        part.animation->setList(part.frames);
        part.animation->setTime(part.time);
        part.animation->setLooped(part.looped);
    }
    // Short lists are played as they are (a missing sound plays nothing, an empty list shows nothing), with a word.
    if (sounds.size() < 3) {
        lyr::log::Log::ref()->warning(fmt::format("Lightning strike: {0} sounds", sounds.size()));
    }
    if (startFrames.empty() || mainFrames.empty()) {
        lyr::log::Log::ref()->warning("Lightning strike: empty frame list");
    }
    m_lightning_sounds = sounds;
    m_lightning_speed = speed;
    m_lightning_damage_count = damageCount;
}

} // namespace game::tasks
