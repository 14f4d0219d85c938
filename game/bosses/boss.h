// Stand-in until subsystem 15: the base of the bosses with its virtual operations, keeping life, maximum life and the death script; no stand-in boss exists (tests may derive their own).
#pragma once

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/refcountable.h"
#include "core/vector.h"
#include "db/json.h"

#include <functional>

class GameplayProcess;

namespace lyr
{
class Sprite2D;
namespace animations
{
class Instance;
}
namespace p2d
{
class Body;
}
} // namespace lyr

namespace game::bosses
{

/// A boss of a level. Reference counted.
class Boss : public lyr::RefCountable
{
public:
    Boss();
    Boss(const Boss&) = delete;
    Boss& operator=(const Boss&) = delete;
    ~Boss() override;

    virtual void setLife(int life) { m_life = life; }
    virtual void setMaxLife(int maxLife) { m_max_life = maxLife; }
    /// The boss takes its sprites from the level.
    virtual void init(const lyr::Vector<lyr::Sprite2D*>& sprites);
    virtual void forceExecuteAction(const lyr::String& action);
    /// Drops the running and pending actions, starts the action at once and calls done when it completes.
    virtual void cancelAndExecuteNow(const lyr::String& action, std::function<void()> done);
    virtual void setIndexedProperty(int index, const lyr::Vector<lyr::Sprite2D*>& sprites);
    virtual void setIndexedProperty(int index, const lyr::Vector<lyr::animations::Instance*>& instances);
    virtual void setIndexedProperty(int index, const lyr::Vector<lyr::p2d::Body*>& bodies);

    /// The boss's name, under which its maker is registered.
    virtual lyr::String name() const;
    virtual void process();
    virtual void start();
    virtual void pause();
    virtual void resume();
    virtual void renderDebugShapes();
    /// The boss's own fields plus "name".
    virtual picojson::value serialize() const;
    /// The boss handles a hit of the body; false when the body is not the boss's or the hit does not count.
    virtual bool onHit(lyr::p2d::Body* body);
    /// The point the bombs and homing effects aim at.
    virtual lyr::Point2D target() const;

    void setGameplayProcess(GameplayProcess* process) { m_process = process; }
    GameplayProcess* gameplayProcess() const { return m_process; }
    /// A script text evaluated when this boss dies, in place of telling the boss list.
    void setOnDeathCallback(const lyr::String& script) { m_on_death = script; }
    const lyr::String& onDeathCallback() const { return m_on_death; }
    int life() const { return m_life; }
    int maxLife() const { return m_max_life; }

protected:
    GameplayProcess* m_process = nullptr;
    int m_life = 0;
    int m_max_life = 0;
    lyr::String m_on_death;
};

} // namespace game::bosses
