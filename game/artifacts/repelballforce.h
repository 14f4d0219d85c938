#pragma once

#include "core/geometry2d.h"
#include "db/dbtypename.h"
#include "p2d/forces.h"

class GameplayProcess;

namespace game::artifacts
{

/// While the player has the repel field, pushes the ball away from the middle of the player's sprite and never down,
/// within the band of distances the process's repel parameters give, in proportion to the ball's speed.
class RepelBallForce : public lyr::p2d::Force<lyr::Point2D>
{
public:
    explicit RepelBallForce(GameplayProcess* process);
    ~RepelBallForce() override;

    /// The push on the process's ball body (the argument is not read); (0, 0) without the field, outside the band
    /// or for a ball at rest.
    lyr::Point2D value(lyr::p2d::Body* body) const override;
    /// The same push, kept as the current value.
    void recomputeValue() const;
    const lyr::Point2D& currentValue() const { return m_current; }

    static lyr::ClassMetaData* globalMetaData()
    {
        static lyr::ClassMetaData* const record = lyr::internal::buildClassMetaData(
            lyr::String("game::artifacts::RepelBallForce"), lyr::p2d::Force<lyr::Point2D>::globalMetaData());
        return record;
    }
    lyr::ClassMetaData* metaData() const override { return globalMetaData(); }

private:
    GameplayProcess* m_process;
    mutable lyr::Point2D m_current;
};

} // namespace game::artifacts

LYR_DB_TYPENAME("game::artifacts::RepelBallForce", true, game::artifacts::RepelBallForce);
