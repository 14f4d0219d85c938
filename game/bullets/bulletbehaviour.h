#pragma once

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "db/json.h"
#include "threads/timer.h"

#include <string>

class GameplayProcess;

namespace game::bullets
{

class Bullet;

/// A movement rule on top of a bullet's speed law, run by the bullet every frame before it sets its velocity.
class BulletBehaviour
{
public:
    virtual ~BulletBehaviour() = default;
    virtual void pause() {}
    virtual void resume() {}
    /// May change the velocity the bullet is about to take, or move the bullet.
    virtual void process(lyr::Point2D& speed, Bullet* bullet);
    virtual const lyr::String& name() const = 0;
    /// The saved state, a JSON object.
    virtual picojson::value serialize() = 0;
    /// Reads a saved state; absent or mistyped keys read as 0, (0, 0) or false.
    virtual void restore(const picojson::value& state, const lyr::Size2D& savedScreenSize) = 0;
};

/// Drifts the bullet sideways toward the player at a fixed speed.
class HomingBehaviour : public BulletBehaviour
{
public:
    explicit HomingBehaviour(GameplayProcess* parent, double sidewaysSpeed = 0.0);
    void process(lyr::Point2D& speed, Bullet* bullet) override;
    const lyr::String& name() const override { return globalName(); }
    picojson::value serialize() override;
    void restore(const picojson::value& state, const lyr::Size2D& savedScreenSize) override;
    static const lyr::String& globalName();

    double sidewaysSpeed() const { return m_sideways_speed; }

private:
    GameplayProcess* m_parent;
    double m_sideways_speed;
};

/// Ties the bullet's x to its height: the spawn x at the spawn height, spawn x plus the range at height 0.
class CrossedBehaviour : public BulletBehaviour
{
public:
    explicit CrossedBehaviour(GameplayProcess* parent);
    CrossedBehaviour(GameplayProcess* parent, const lyr::Point2D& spawnPoint, double horizontalRange);
    void process(lyr::Point2D& speed, Bullet* bullet) override;
    const lyr::String& name() const override { return globalName(); }
    picojson::value serialize() override;
    void restore(const picojson::value& state, const lyr::Size2D& savedScreenSize) override;
    static const lyr::String& globalName();

    const lyr::Point2D& spawnPoint() const { return m_spawn; }
    double horizontalRange() const { return m_range; }

private:
    GameplayProcess* m_parent;
    double m_range = 0.0;
    lyr::Point2D m_spawn;
};

/// Circles the spawn point once over the time limit, then jumps to it and flies straight at where the player was.
class CircleAndLatchBehaviour : public BulletBehaviour
{
public:
    explicit CircleAndLatchBehaviour(GameplayProcess* parent);
    CircleAndLatchBehaviour(GameplayProcess* parent, const lyr::Point2D& spawnPoint, double radius, double timeLimit,
                            double shotSpeed);
    void pause() override;
    void resume() override;
    void process(lyr::Point2D& speed, Bullet* bullet) override;
    const lyr::String& name() const override { return globalName(); }
    picojson::value serialize() override;
    void restore(const picojson::value& state, const lyr::Size2D& savedScreenSize) override;
    static const lyr::String& globalName();

    const lyr::Point2D& spawnPoint() const { return m_spawn; }
    double radius() const { return m_radius; }
    double timeLimit() const { return m_time_limit; }
    double shotSpeed() const { return m_shot_speed; }
    bool isLatched() const { return m_latched; }
    /// Timer plus start offset, ms.
    double time() const { return m_timer.elapsed() + m_start_time; }
    bool isTimerRunning() const { return m_timer.running(); }

private:
    lyr::Point2D m_spawn;
    double m_radius = 0.0;
    double m_time_limit = 0.0;
    GameplayProcess* m_parent;
    double m_start_time = 0.0;
    lyr::PausableTimer m_timer;
    bool m_latched = false;
    double m_shot_speed = 0.0;
};

/// The behaviour of that name for restoring, or null for another name.
BulletBehaviour* makeBulletBehaviour(const std::string& name, GameplayProcess* parent);

} // namespace game::bullets
