// Stand-in until subsystem 14: a lightning strike's centre and its start on resume; it strikes nothing.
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

    void init(const lyr::Point2D& centre) { m_centre = centre; }
    /// The strike starts when the game resumes.
    void toggleStartOnResume() { m_start_on_resume = true; }
    bool startsOnResume() const { return m_start_on_resume; }
    const lyr::Point2D& centre() const { return m_centre; }

private:
    lyr::Point2D m_centre;
    bool m_start_on_resume = false;
};

} // namespace game::tasks

LYR_DB_TYPENAME("game::tasks::LightningStrike", false, game::tasks::LightningStrike);
