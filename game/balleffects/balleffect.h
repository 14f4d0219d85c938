#pragma once

#include "core/geometry2d.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "db/json.h"
#include "scene/scenenode.h"

class GameplayProcess;

namespace game
{
class Ball;
}

namespace game::balleffects
{

/// Something that acts on the ball for a while and draws itself beside it: the ball keeps one instance per class,
/// adds it to the ball sprite's scene while it runs, calls process every frame step and drops it once it reports
/// itself finished. Reference counted; never copied.
class BallEffect : public lyr::SceneNode
{
public:
    BallEffect() = default;
    ~BallEffect() override = default;

    LYR_CLASS_METADATA("game::balleffects::BallEffect", lyr::SceneNode)

    /// One frame step of the ball while the effect is active.
    virtual void process(GameplayProcess* process, game::Ball* ball) = 0;
    /// Starts the effect's timing from zero, on top of what deserialize restored.
    virtual void start() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    /// Back to the state before the first play (no progress, nothing to draw); the configuration stays.
    virtual void resetEffect() = 0;
    /// Asked right after every process; true ends the effect.
    virtual bool isFinished() const = 0;
    /// Leaves the scene the effect is in, if any, and resets it.
    virtual void clear() = 0;
    /// The effect's progress as a JSON object; the ball adds "name".
    virtual picojson::value serialize() const = 0;
    /// Restores what serialize wrote; saved positions are rescaled from the saved screen size.
    virtual void deserialize(const picojson::value& saved, GameplayProcess* process,
                             const lyr::Size2D& savedScreenSize) = 0;

protected:
    /// For clear: takes the effect out of its scene when it is listed there.
    void leaveScene();
};

} // namespace game::balleffects

LYR_DB_TYPENAME("game::balleffects::BallEffect", true, game::balleffects::BallEffect);
