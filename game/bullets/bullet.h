// Stand-in until subsystem 14: a bullet's state and flags; no stand-in bullet is ever spawned.
#pragma once

#include "game/bullets/bulletspeed.h"
#include "game/progressstatus.h"

#include "core/geometry2d.h"
#include "db/json.h"

class GameplayProcess;

namespace game::bullets
{

/// A bullet in flight.
class Bullet
{
public:
    Bullet();
    Bullet(const Bullet&) = delete;
    Bullet& operator=(const Bullet&) = delete;
    virtual ~Bullet();

    /// Places and shows the bullet and starts it.
    void init(GameplayProcess* process, const lyr::Point2D& position, const BulletSpeed& speed, double angle);
    /// A time in ms added to the bullet's own timer when its speed is computed.
    void setStartTime(double time) { m_start_time = time; }
    /// True once the bullet was killed or reset, until its next init.
    bool isDead() const { return m_dead; }
    bool isDeflectable() const;
    double angle() const { return m_angle; }
    /// Its speed parts, elapsed time including its start offset and its body's position.
    game::BulletState currentState() const;
    /// The JSON of the bullet's behaviour; null when it has none.
    picojson::value serializeInnerState() const;
    void restoreInnerState(GameplayProcess* process, const picojson::value& state,
                           const lyr::Size2D& savedScreenSize);

private:
    bool m_dead = true;
    double m_angle = 0.0;
    double m_start_time = 0.0;
};

} // namespace game::bullets
