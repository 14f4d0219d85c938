// Stand-in until subsystem 14: a lightning strike task, pooled and spawned by the task list, that strikes nothing and finishes at its first frame.
#pragma once

#include "game/tasks/task.h"

#include "core/geometry2d.h"
#include "db/dbtypename.h"

namespace game::tasks
{

/// Lightning that strikes the cards farthest from a point.
class LightningStrike : public Task
{
public:
    LightningStrike();
    ~LightningStrike() override;
    LYR_CLASS_METADATA("game::tasks::LightningStrike", game::tasks::Task)

    void init(const lyr::Point2D& centre);
    /// The strike starts when the game resumes.
    void toggleStartOnResume();
    void initAnimations();
    void start() override;
    bool finished() override;
    const lyr::Point2D& centre() const { return m_centre; }

private:
    lyr::Point2D m_centre;
};

} // namespace game::tasks

LYR_DB_TYPENAME("game::tasks::LightningStrike", true, game::tasks::LightningStrike);
