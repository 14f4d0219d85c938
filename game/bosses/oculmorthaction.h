#pragma once

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "db/json.h"

#include <functional>

namespace lyr
{
class Renderer;
class Scene;
}

class Game;
class GameplayProcess;

namespace game::bosses
{

class OculMorth;

/// An action of the second boss (a transition, a barrage, a laser, the star). The boss builds each once and starts
/// the same object again whenever its turn comes; the action reports its end through the on-finish function given
/// to start or load, and a cancelled one does not call it. A deleted action leaves nothing behind that calls it:
/// its animation instances and their callbacks, its scene nodes and its held sound go with it.
class OculMorthAction
{
public:
    using OnFinish = std::function<void(OculMorth*)>;

    OculMorthAction();
    OculMorthAction(const OculMorthAction&) = delete;
    OculMorthAction& operator=(const OculMorthAction&) = delete;
    virtual ~OculMorthAction();

    virtual void pause();
    virtual void resume();
    /// Keeps the boss and the on-finish function; derived actions then take the boss's damage between actions
    /// (fetchAndCleanDamageTakenBeforeAction) and begin executing.
    virtual void start(OculMorth* boss, const OnFinish& onFinish);
    /// The action's progress; {} here.
    virtual picojson::value save() const;
    /// Keeps the boss and the on-finish function; derived actions restore their progress without executing.
    virtual void load(OculMorth* boss, const picojson::value& saved, const lyr::Size2D& savedScreenSize,
                      const OnFinish& onFinish);
    /// Once per unpaused frame while the action is the boss's current or intermediate one.
    virtual void process();
    /// Stops at once and undoes what it must; no on-finish call.
    virtual void cancel(OculMorth* boss);
    /// (Re)starts the visible work of a started or loaded action from its fields.
    virtual void startExecuting() = 0;
    virtual bool finished() const = 0;
    /// An intermediate transition the boss ran beside this action has ended.
    virtual void onIntermediateActionFinished();
    /// The boss took a hit while this action was current.
    virtual void onDamageTaken(unsigned int amount);
    virtual void renderDebugShapes();

    const lyr::String& name() const { return m_name; }
    void setProcess(GameplayProcess* process) { m_process = process; }
    GameplayProcess* gameplayProcess() const { return m_process; }
    OculMorth* boss() const { return m_boss; }
    unsigned int damageTaken() const { return m_damage_taken; }
    /// The scene of the statics' first eye sprite, where the actions draw; null without one.
    lyr::Scene* scene() const;

protected:
    /// The renderer of that scene, or null.
    lyr::Renderer* sceneRenderer() const;
    /// Calls the on-finish function with the boss; safe when the function starts this action again.
    void callOnFinish();
    /// The game of the gameplay process, or null.
    Game* game() const;

    lyr::String m_name;
    GameplayProcess* m_process = nullptr;
    OculMorth* m_boss = nullptr;
    OnFinish m_on_finish;
    unsigned int m_damage_taken = 0;
};

} // namespace game::bosses
