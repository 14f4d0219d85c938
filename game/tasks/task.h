// Stand-in until subsystem 14: the base of the timed level hazards, started, paused and resumed; it leaves out their timing.
#pragma once

class GameplayProcess;

namespace game::tasks
{

/// A timed hazard of a level, run by the task list.
class Task
{
public:
    Task();
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    virtual ~Task();

    void setParent(GameplayProcess* process) { m_parent = process; }
    /// The time before the task acts, ms.
    void setInterval(double interval) { m_interval = interval; }
    double interval() const { return m_interval; }
    virtual void start();
    virtual void pause();
    virtual void resume();
    bool isStarted() const { return m_started; }
    bool isPaused() const { return m_paused; }

protected:
    GameplayProcess* m_parent = nullptr;
    double m_interval = 0.0;
    bool m_started = false;
    bool m_paused = false;
};

} // namespace game::tasks
