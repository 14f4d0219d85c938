#pragma once

#include "game/tasks/task.h"

#include "core/geometry2d.h"
#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/refcountable.h"
#include "core/vector.h"
#include "db/dbtypename.h"
#include "db/json.h"
#include "jsglue/callables.h"

#include <functional>
#include <memory>

class GameplayProcess;

namespace lyr
{
class Scene;
namespace p2d
{
class World;
}
namespace animations
{
class OptionList;
}
} // namespace lyr

namespace game::tasks
{

/// Every task of the level: the kinds by class name with a pool of ready tasks each, the active tasks in the order
/// they were spawned, and the lightning-strike options that every strike shares. The list owns every task, active or
/// pooled, and deletes them only when it goes.
class TaskList
{
public:
    /// Makes a new task of one kind, whose parent is this list.
    using Factory = std::function<Task*()>;
    /// Releases the one reference an owning pointer holds.
    using Release = std::function<void(lyr::RefCountable*)>;
    using AnimationPointer = std::unique_ptr<lyr::animations::OptionList, Release>;

    /// Makes the three strike animations, then registers the bullet burst and the lightning strike, in that order.
    TaskList();
    TaskList(const TaskList&) = delete;
    TaskList& operator=(const TaskList&) = delete;
    /// Deletes every task, active and pooled, and releases the animations.
    ~TaskList();

    /// Registers kind T under its class name: a factory and a pool of 8 tasks made by it.
    template <typename T>
    void registerTaskType()
    {
        const lyr::String& name = T::globalMetaData()->name();
        m_factories.insert(name, [this]() -> Task* {
            Task* task = new T();
            task->setParent(this);
            return task;
        });
        lyr::Vector<Task*> pool;
        pool.reserve(PoolSize);
        for (unsigned int i = 0; i < PoolSize; ++i) {
            pool.push_back(m_factories.find(name)->second());
        }
        m_pools.insert(name, std::move(pool));
    }

    void setParent(GameplayProcess* process) { m_parent = process; }
    GameplayProcess* parent() const { return m_parent; }
    void setSceneAndWorld(lyr::Scene* scene, lyr::p2d::World* world);
    lyr::Scene* scene() const { return m_scene; }
    lyr::p2d::World* world() const { return m_world; }

    /// A pooled or new task of the class, active with the interval, this list as parent and a start offset of 0;
    /// null for a class not registered. The caller initialises and starts it.
    Task* spawnTask(const lyr::String& className, double interval);
    void start();
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    /// Processes every active task; a finished one goes back to its pool at once.
    void process();
    /// Cancels every active task and pools it.
    void reset();
    /// The "tasks" array of the saved game: each active task's record, in order.
    picojson::value serialize() const;
    /// Resets the list and spawns a task of each element's "name" that reads the element; an element of no
    /// registered name is skipped; a value that is not an array changes nothing. The tasks wait for start.
    void deserialize(const picojson::value& record, const lyr::Size2D& savedScreenSize);
    /// Readies the pooled lightning strikes' animations.
    void initOnStart();

    const lyr::Vector<Task*>& activeTasks() const { return m_active; }
    /// The idle tasks of the class; empty for a class not registered.
    const lyr::Vector<Task*>& pool(const lyr::String& className) const;

    void setLightningStrikeProperties(unsigned int count, const lyr::Vector<lyr::String>& startFrames,
                                      double startTime, const lyr::Vector<lyr::String>& mainFrames, double mainTime,
                                      const lyr::Vector<lyr::String>& finishFrames, double finishTime,
                                      const lyr::Vector<lyr::String>& sounds, double speed, unsigned int damageCount);
    unsigned int lightningStrikeCount() const { return m_lightning_count; }
    lyr::animations::OptionList* lightningStrikeStartAnimation() const { return m_lightning_start.get(); }
    lyr::animations::OptionList* lightningStrikeMainAnimation() const { return m_lightning_main.get(); }
    lyr::animations::OptionList* lightningStrikeFinishAnimation() const { return m_lightning_finish.get(); }
    const lyr::Vector<lyr::String>& lightningStrikeSounds() const { return m_lightning_sounds; }
    /// The time the lightnings take to reach their targets, ms.
    double lightningStrikeSpeed() const { return m_lightning_speed; }
    unsigned int lightningStrikeDamageCount() const { return m_lightning_damage_count; }

    /// A script callable bound to this list: the first argument is the interval, the others go to init of a task
    /// of class T spawned with it, which is then started; nothing when no task is spawned.
    template <typename T, typename... A>
    jsglue::Callable* makeCallableSpawnTask(void (T::*init)(A...))
    {
        return new jsglue::VoidLambda<double, A...>([this, init](double interval, A... arguments) {
            if (T* task = dynamic_cast<T*>(spawnTask(T::globalMetaData()->name(), interval))) {
                (task->*init)(arguments...);
                task->start();
            }
        });
    }

    static constexpr unsigned int PoolSize = 8;

private:
    lyr::Vector<Task*> m_active;
    lyr::Hash<lyr::String, lyr::Vector<Task*>> m_pools;
    lyr::Hash<lyr::String, Factory> m_factories;
    GameplayProcess* m_parent = nullptr;
    lyr::Scene* m_scene = nullptr;
    lyr::p2d::World* m_world = nullptr;
    unsigned int m_lightning_count = 0;
    AnimationPointer m_lightning_start;
    AnimationPointer m_lightning_main;
    AnimationPointer m_lightning_finish;
    lyr::Vector<lyr::String> m_lightning_sounds;
    double m_lightning_speed = 0.0;
    unsigned int m_lightning_damage_count = 0;
    bool m_paused = false;
};

} // namespace game::tasks
