#pragma once

#include "core/maybe.h"
#include "db/classmetadata.h"
#include "db/dbtypename.h"
#include "p2d/collisiontest.h"
#include "p2d/convexhull.h"

namespace lyr::p2d
{

class Body;

/// Tells whether and when two bodies collide within a world step, from the bodies' shape samples.
class CollisionDetector : public lyr::Object
{
public:
    /// Time from the start of a step of length dt at which the bodies collide, or none.
    virtual lyr::Maybe<double> collides(Body* b1, Body* b2, double dt) = 0;
    /// Shape samples per step each body must keep.
    virtual int sampleCount() const { return 1; }

    LYR_CLASS_METADATA("lyr::p2d::CollisionDetector", lyr::Object)
};

/// Tests the shapes at the end of the step; a hit answers dt.
class SimpleCollisionDetector : public CollisionDetector
{
public:
    /// Takes the tester (a new one when null).
    explicit SimpleCollisionDetector(CollisionTest* tester = nullptr);
    ~SimpleCollisionDetector() override;
    lyr::Maybe<double> collides(Body* b1, Body* b2, double dt) override;

    LYR_CLASS_METADATA("lyr::p2d::SimpleCollisionDetector", lyr::p2d::CollisionDetector)

private:
    CollisionTest* m_tester;
    double m_time_factor = 1.0;
};

/// Tests the start of the step and n evenly spaced instants; answers the first instant that overlaps.
class MultisamplingCollisionDetector : public CollisionDetector
{
public:
    MultisamplingCollisionDetector() : MultisamplingCollisionDetector(4) {}
    /// n samples, 0 taken as 1.
    explicit MultisamplingCollisionDetector(unsigned int n);
    ~MultisamplingCollisionDetector() override;
    lyr::Maybe<double> collides(Body* b1, Body* b2, double dt) override;
    int sampleCount() const override { return static_cast<int>(m_samples); }

    LYR_CLASS_METADATA("lyr::p2d::MultisamplingCollisionDetector", lyr::p2d::CollisionDetector)

private:
    CollisionTest* m_tester;
    unsigned int m_samples;
};

/// Bounds exactly (dt), slow pairs by an inner simple detector, fast pairs by swept hulls (dt / 2).
class BroadCollisionDetector : public CollisionDetector
{
public:
    explicit BroadCollisionDetector(CollisionTest* tester = nullptr);
    ~BroadCollisionDetector() override;
    lyr::Maybe<double> collides(Body* b1, Body* b2, double dt) override;

    LYR_CLASS_METADATA("lyr::p2d::BroadCollisionDetector", lyr::p2d::CollisionDetector)

private:
    CollisionTest* m_tester;
    SimpleCollisionDetector* m_inner;
    // Reused between calls so that the swept hulls do not allocate once warm.
    ConvexHull m_hull1;
    ConvexHull m_hull2;
};

} // namespace lyr::p2d

LYR_DB_TYPENAME("lyr::p2d::CollisionDetector", true, lyr::p2d::CollisionDetector);
LYR_DB_TYPENAME("lyr::p2d::SimpleCollisionDetector", true, lyr::p2d::SimpleCollisionDetector);
LYR_DB_TYPENAME("lyr::p2d::MultisamplingCollisionDetector", true, lyr::p2d::MultisamplingCollisionDetector);
LYR_DB_TYPENAME("lyr::p2d::BroadCollisionDetector", true, lyr::p2d::BroadCollisionDetector);
