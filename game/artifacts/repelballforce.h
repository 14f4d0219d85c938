// Stand-in until subsystem 12: the force the repel field puts on the ball, reading the gameplay process's repel parameters; its value stays zero.
#pragma once

#include "core/geometry2d.h"
#include "db/dbtypename.h"
#include "p2d/forces.h"

class GameplayProcess;

namespace game::artifacts
{

/// Pushes the ball away from the player while it is within the repel distances.
class RepelBallForce : public lyr::p2d::Force<lyr::Point2D>
{
public:
    explicit RepelBallForce(GameplayProcess* process);
    ~RepelBallForce() override;

    lyr::Point2D value(lyr::p2d::Body* body) const override;

    static lyr::ClassMetaData* globalMetaData()
    {
        static lyr::ClassMetaData* const record = lyr::internal::buildClassMetaData(
            lyr::String("game::artifacts::RepelBallForce"), lyr::p2d::Force<lyr::Point2D>::globalMetaData());
        return record;
    }
    lyr::ClassMetaData* metaData() const override { return globalMetaData(); }

private:
    GameplayProcess* m_process;
};

} // namespace game::artifacts

LYR_DB_TYPENAME("game::artifacts::RepelBallForce", true, game::artifacts::RepelBallForce);
