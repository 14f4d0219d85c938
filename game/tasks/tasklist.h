// Stand-in until subsystem 14: the task list, which spawns no task of its own (tests may register a task class), with its lightning settings kept and an empty saved list; it leaves out every hazard.
#pragma once

#include "game/tasks/task.h"

#include "core/geometry2d.h"
#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "db/json.h"

#include <functional>

class GameplayProcess;

namespace jsglue
{
class Callable;
}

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
    /// Deletes the tasks.
    ~TaskList();

    void setParent(GameplayProcess* process) { m_parent = process; }
    /// Set-up when the render loop starts.
    void initOnStart();
    void reset();
    void setSceneAndWorld(lyr::Scene* scene, lyr::p2d::World* world);
    void process();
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
    /// Registers a class spawnTask can make.
    void registerTaskClass(const lyr::String& className, Maker maker);
    const lyr::Vector<Task*>& activeTasks() const { return m_active; }

    void setLightningStrikeProperties(unsigned int count, const lyr::Vector<lyr::String>& frames1, double time1,
                                      const lyr::Vector<lyr::String>& frames2, double time2,
                                      const lyr::Vector<lyr::String>& frames3, double time3,
                                      const lyr::Vector<lyr::String>& sounds, double speed, unsigned int damageCount);
    unsigned int lightningStrikeCount() const { return m_lightning_count; }

    /// A script callable bound to this list: the first argument is the interval, the others go to init of a task
    /// of class T spawned with spawnTask, which is then started.
    template <typename T, typename... A>
    jsglue::Callable* makeCallableSpawnTask(void (T::*init)(A...));

private:
    GameplayProcess* m_parent = nullptr;
    bool m_paused = false;
    lyr::Hash<lyr::String, Maker> m_makers;
    lyr::Vector<Task*> m_active;
    unsigned int m_lightning_count = 0;
};

} // namespace game::tasks
