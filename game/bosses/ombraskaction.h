#pragma once

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "db/json.h"

#include <functional>

class Game;

namespace lyr::animations
{
class Instance;
}

namespace game::bosses
{

class Ombrask;

/// The kind of an action of the first boss; the boss chooses its next action by the kinds of its last two.
enum OmbraskActionType : int
{
    OAT_Transform = 0,
    OAT_Move = 1,
    OAT_Attack = 2
};

/// An action of the first boss. The boss starts the same object again each time it chooses it; the action reports
/// its own end through the on-finish callback (after recording its kind with the boss) and a cancel records its
/// kind without calling it. A deleted action leaves nothing behind that calls it.
class OmbraskAction
{
public:
    using OnFinish = std::function<void(Ombrask* const&)>;

    OmbraskAction();
    OmbraskAction(const OmbraskAction&) = delete;
    OmbraskAction& operator=(const OmbraskAction&) = delete;
    virtual ~OmbraskAction();

    virtual void pause();
    virtual void resume();
    /// Prepares a fresh run for the boss and normally begins executing at once.
    virtual void start(Ombrask* boss, const OnFinish& onFinish);
    /// The action's progress; {} unless the action says more.
    virtual picojson::value save() const;
    /// Restores the progress without executing; startExecuting then runs it.
    virtual void load(Ombrask* boss, const picojson::value& saved, const lyr::Size2D& savedScreenSize,
                      const OnFinish& onFinish);
    /// Once per frame while the action is the boss's current one.
    virtual void process();
    /// Stops at once, leaves the sprites at rest and records the kind; no callback.
    virtual void cancel(Ombrask* boss);
    /// Adds the animations, starts the timers and sounds of a started or loaded action.
    virtual void startExecuting() = 0;

    const lyr::String& name() const { return m_name; }
    OmbraskActionType type() const { return m_type; }

protected:
    lyr::String m_name;
    OmbraskActionType m_type = OAT_Attack;
};

/// The times an action of a main and an underlay instance saves: "global_time", "main_time" and "underlay_time". The
/// instances' times are read only when both are given and the game has a renderer; otherwise they save 0.
picojson::object savedActionTimes(Game* game, double globalTime, lyr::animations::Instance* main,
                                  lyr::animations::Instance* underlay);

} // namespace game::bosses
