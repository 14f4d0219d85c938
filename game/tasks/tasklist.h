// Stand-in until subsystem 14: the task list, which spawns no task of its own (tests may register a task class, whose tasks it pools, starts, pauses and resumes), with its lightning settings kept, a script callable that spawns and an empty saved list; it leaves out every hazard.
#pragma once

#include "game/tasks/task.h"

#include "core/geometry2d.h"
#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "db/dbtypename.h"
#include "db/json.h"
#include "jsglue/callables.h"

#include <functional>

class GameplayProcess;

namespace lyr
{
class Scene;
namespace p2d
{
class World;
}
} // namespace lyr

namespace game::tasks
{

/// The timed hazards of the running level.
class TaskList
{
public:
    /// Makes a task of one class.
    using Maker = std::function<Task*()>;

    TaskList();
    TaskList(const TaskList&) = delete;
    TaskList& operator=(const TaskList&) = delete;
    /// Deletes the tasks, active and pooled.
    ~TaskList();

    void setParent(GameplayProcess* process) { m_parent = process; }
    /// Set-up when the render loop starts.
    void initOnStart();
    /// Every active task goes back to the pool of its class.
    void reset();
    void setSceneAndWorld(lyr::Scene* scene, lyr::p2d::World* world);
    void process();
    /// The same operation on every active task, in order.
    void start();
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    /// The "tasks" array of the saved game.
    picojson::value serialize() const;
    void deserialize(const picojson::value& value, const lyr::Size2D& savedScreenSize);

    /// A pooled or new task of the class, appended to the active tasks with its interval; null for a class not
    /// registered. The caller initialises and starts it.
    Task* spawnTask(const lyr::String& className, double interval);
    /// Registers a class spawnTask can make (tests).
    void registerTaskClass(const lyr::String& className, Maker maker);
    const lyr::Vector<Task*>& activeTasks() const { return m_active; }
    /// The tasks waiting in the pool of the class.
    size_t pooledCount(const lyr::String& className) const;

    void setLightningStrikeProperties(unsigned int count, const lyr::Vector<lyr::String>& frames1, double time1,
                                      const lyr::Vector<lyr::String>& frames2, double time2,
                                      const lyr::Vector<lyr::String>& frames3, double time3,
                                      const lyr::Vector<lyr::String>& sounds, double speed, unsigned int damageCount);
    unsigned int lightningStrikeCount() const { return m_lightning_count; }
    /// The frames and time of the strike's part 0, 1 or 2.
    const lyr::Vector<lyr::String>& lightningStrikeFrames(unsigned int part) const { return m_lightning_frames[part]; }
    double lightningStrikeTime(unsigned int part) const { return m_lightning_times[part]; }
    const lyr::Vector<lyr::String>& lightningStrikeSounds() const { return m_lightning_sounds; }
    double lightningStrikeSpeed() const { return m_lightning_speed; }
    unsigned int lightningStrikeDamageCount() const { return m_lightning_damage_count; }

    /// A script callable bound to this list: the first argument is the interval, the others go to init of a task
    /// of class T (by its registered type name) spawned with spawnTask, which is then started; nothing when no
    /// task is spawned.
    template <typename T, typename... A>
    jsglue::Callable* makeCallableSpawnTask(void (T::*init)(A...))
    {
        return new jsglue::VoidLambda<double, A...>([this, init](double interval, A... arguments) {
            if (T* task = dynamic_cast<T*>(spawnTask(lyr::db::TypeName<T>::name(), interval))) {
                (task->*init)(arguments...);
                task->start();
            }
        });
    }

private:
    GameplayProcess* m_parent = nullptr;
    bool m_paused = false;
    lyr::Hash<lyr::String, Maker> m_makers;
    lyr::Hash<lyr::String, lyr::Vector<Task*>> m_pools;
    lyr::Vector<Task*> m_active;
    /// The class name of each active task, in the same order.
    lyr::Vector<lyr::String> m_active_classes;
    unsigned int m_lightning_count = 0;
    lyr::Vector<lyr::String> m_lightning_frames[3];
    double m_lightning_times[3] = {0.0, 0.0, 0.0};
    lyr::Vector<lyr::String> m_lightning_sounds;
    double m_lightning_speed = 0.0;
    unsigned int m_lightning_damage_count = 0;
};

} // namespace game::tasks
