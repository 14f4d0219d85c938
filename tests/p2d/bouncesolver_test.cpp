/*
 * Checks BounceSolver against small setups whose impact times and velocities can be worked out by
 * hand. The direct tests build bodies with ball() and wall(), call bounce() and read the pending
 * "next" values from the body, without running a world step. The fixture tests call bounce() from
 * a collision handler during a World step and look at the collision timeline inside that handler,
 * since it is empty once the step is over. RecordingSolver gathers the refusal reasons, which lets
 * a test tell why a bounce was refused and not just that it was.
 */
#include "p2d/bouncesolver.h"

#include "p2d/world.h"
#include "p2dtesthelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using lyr::Point2D;
using lyr::p2d::Body;
using lyr::p2d::BounceSolver;
using lyr::p2d::Bound;
using lyr::p2d::Circle;
using p2dtest::expectPoint;

/// Records the reasons instead of logging them.
class RecordingSolver : public BounceSolver
{
public:
    void logFCPError(const char* reason) override { reasons.push_back(reason); }
    lyr::Vector<lyr::String> reasons;
};

// The circle is centred on the shape's own origin, so the body's position is the ball's centre: at
// (1.5, 0) with radius 1 the leftmost point is x = 0.5. buildCaches(dt) runs last, once shape,
// position and velocity are set, and dt is the length of the step being solved.
lyr::Ref<Body> ball(const Point2D& at, const Point2D& v, double r = 1, double dt = 0.1)
{
    lyr::Ref<Body> body(new Body());
    body->setShape(new Circle(Point2D(0, 0), r));
    body->setCurrentPosition(at);
    body->setCurrentTangentialVelocity(v);
    body->buildCaches(dt);
    return body;
}

// The bound is both fixed and infinitely heavy, and it gets no velocity, so the ball's own
// velocity is the whole closing speed.
lyr::Ref<Body> wall(lyr::p2d::BoundType type, double position, double dt = 0.1)
{
    lyr::Ref<Body> body(new Body());
    body->setShape(new Bound(type, position));
    body->setFixed(true);
    body->setWeight(lyr::p2d::Weight::infinite());
    body->buildCaches(dt);
    return body;
}

// NaN and infinity both fail here, so a division by zero in either coordinate shows up.
bool finite(const Point2D& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

TEST(BounceSolver, RestitutionOneMirrorsTheNormalVelocityOffAFixedWall)
{
    auto b = ball(Point2D(1.5, 0), Point2D(-10, 3));
    auto w = wall(lyr::p2d::BT_LEFT, 0);
    RecordingSolver solver;
    ASSERT_TRUE(solver.bounce(b.get(), w.get()));
    // The gap of 0.5 at speed 10 gives 0.05; the solver reports 0.0001 less, a moment just before
    // the shapes touch.
    EXPECT_NEAR(solver.toi(), 0.0499, 1e-12);
    expectPoint(b->nextTangentialVelocity(), Point2D(10, 3), 1e-12);
    // Old velocity until just before the impact, the new one for the rest of the step.
    const double t = 0.0499 - 0.001;
    // With t = 0.0489 the old velocity moves x to 1.011, and the mirrored one adds 10 * 0.0511,
    // ending at 1.522; y gets 3 * 0.1 = 0.3 throughout.
    expectPoint(b->nextPosition(), Point2D(1.5, 0) + Point2D(-10, 3) * t + Point2D(10, 3) * (0.1 - t), 1e-12);
    // Holds both when the wall has no pending velocity and when the pending one is zero, as either
    // leaves it at rest.
    EXPECT_FALSE(w->willTangentialVelocityChange() && !(w->nextTangentialVelocity() == Point2D(0, 0)));
    EXPECT_TRUE(solver.reasons.empty());
    EXPECT_EQ(solver.recursionDepth(), 0u);
}

TEST(BounceSolver, NormalSpeedTable)
{
    // The weights count only when both bodies are movable and finite; the rows with weights 5 and
    // 7 would not simply swap speeds if those numbers were used.
    struct Row
    {
        const char* name;
        bool fixed1, infinite1, fixed2, infinite2;
        double w1, w2;
        double u, w;
        double newU, newW;
    };
    // Restitution 1 along x; u is the first body's normal velocity, w the second's.
    const Row rows[] = {
        {"movable equal weights exchange", false, false, false, false, 1, 1, 2, -1, -1, 2},
        {"movable against fixed mirrors", false, false, true, false, 1, 1, 2, 0, -2, 0},
        {"fixed against movable", true, false, false, false, 1, 1, 0, -3, 0, 3},
        {"two fixed as weight 1", true, false, true, false, 5, 7, 2, -1, -1, 2},
        {"two infinite as weight 1", false, true, false, true, 5, 7, 2, -1, -1, 2},
        {"infinite against fixed", false, true, true, false, 1, 1, 2, 0, -2, 0},
        {"fixed against infinite", true, false, false, true, 1, 1, 0, -3, 0, 3},
        {"heavier first", false, false, false, false, 3, 1, 1, -1, 0, 2},
    };
    // The rows fix a ranking: a fixed body outranks an infinite one, which is why the infinite
    // body is mirrored against the fixed one. Two bodies of the same immovable kind fall back to
    // equal weights and exchange speeds. In the last row, weights 3 and 1 with speeds 1 and -1
    // give (2 * 1 - 2 * 1) / 4 = 0 and (2 * 1 + 6 * 1) / 4 = 2.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        lyr::Ref<Body> a(new Body());
        lyr::Ref<Body> b(new Body());
        a->setFixed(row.fixed1);
        b->setFixed(row.fixed2);
        a->setWeight(row.infinite1 ? lyr::p2d::Weight::infinite() : lyr::p2d::Weight::constant(row.w1));
        b->setWeight(row.infinite2 ? lyr::p2d::Weight::infinite() : lyr::p2d::Weight::constant(row.w2));
        BounceSolver solver;
        Point2D u(row.u, 0);
        Point2D w(row.w, 0);
        // Both velocities are in-out arguments, overwritten with the speeds after the impact.
        solver.resolveNormalSpeed(a.get(), u, b.get(), w);
        EXPECT_NEAR(u.x(), row.newU, 1e-12);
        EXPECT_NEAR(w.x(), row.newW, 1e-12);
    }
}

TEST(BounceSolver, TimeOfImpactWindow)
{
    struct Row
    {
        const char* name;
        double x;
        bool ignoreNegative;
        bool made;
        double toi;
    };
    // Ball of radius 1 moving left at 10 against the wall x = 0: its leftmost point is at x - 1.
    const Row rows[] = {
        {"-0.05 is accepted", 0.5, false, true, -0.0501},
        {"-0.2 is refused", -1, false, false, -0.2001},
        {"-0.2 with negative times allowed", -1, true, true, -0.2001},
    };
    // At x = 0.5 the ball is 0.5 deep in the wall, so the impact lies 0.05 in the past, or -0.0501
    // with the 0.0001 margin. At x = -1 it is 2 deep, which gives -0.2001, too far back unless
    // negative times are allowed.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto b = ball(Point2D(row.x, 0), Point2D(-10, 0));
        auto w = wall(lyr::p2d::BT_LEFT, 0);
        RecordingSolver solver;
        solver.toggleIgnoreNegativeTOI(row.ignoreNegative);
        // Uses a value other than the default 1, so the coefficient check below can tell a reset
        // from an untouched setting.
        solver.pushRestitutionCoefficient(0.5);
        EXPECT_EQ(solver.bounce(b.get(), w.get()), row.made);
        EXPECT_NEAR(solver.toi(), row.toi, 1e-12);
        // The raw time is negative in each row, and the corrected one is held at zero while toi()
        // keeps the raw value.
        EXPECT_EQ(solver.correctedTOI(), 0.0);
        EXPECT_EQ(b->willTangentialVelocityChange(), row.made);
        // Coefficients reset only after a performed bounce.
        EXPECT_EQ(solver.coefficient(0), row.made ? 1.0 : 0.5);
        if (!row.made) {
            EXPECT_EQ(solver.reasons, (lyr::Vector<lyr::String>{"TOI is negative"}));
            EXPECT_FALSE(b->willPositionChange());
        }
    }
}

TEST(BounceSolver, TimeOfImpactFromTheFasterAxis)
{
    // Far from the origin with a tiny sideways speed: the x axis would give a time ruined by rounding.
    auto b = ball(Point2D(1e9, 1.5), Point2D(1.1e-6, -10));
    auto floor = wall(lyr::p2d::BT_DOWN, 0);
    RecordingSolver solver;
    ASSERT_TRUE(solver.bounce(b.get(), floor.get()));
    // Neighbouring doubles near 1e9 are about 1.2e-7 apart; divided by 1.1e-6 that is an error of
    // about 0.1, twice the true time. The y axis gives a clean 0.5 / 10.
    EXPECT_NEAR(solver.toi(), 0.05 - 0.0001, 1e-9);
    EXPECT_NEAR(b->nextTangentialVelocity().y(), 10, 1e-9);
}

TEST(BounceSolver, RecursionLimitZeroRefuses)
{
    auto b = ball(Point2D(1.5, 0), Point2D(-10, 3));
    auto w = wall(lyr::p2d::BT_LEFT, 0);
    RecordingSolver solver;
    solver.setRecursionLimit(0);
    EXPECT_FALSE(solver.bounce(b.get(), w.get()));
    // The repeat shows that a refusal leaves no depth behind and is reported again each time.
    EXPECT_FALSE(solver.bounce(b.get(), w.get()));
    EXPECT_EQ(solver.recursionDepth(), 0u);
    EXPECT_EQ(solver.reasons, (lyr::Vector<lyr::String>{"Recursion limit reached", "Recursion limit reached"}));
    EXPECT_FALSE(b->willTangentialVelocityChange());
    // The running call counts towards the limit, so 1 is the smallest value that lets a plain
    // bounce through.
    solver.setRecursionLimit(1);
    EXPECT_TRUE(solver.bounce(b.get(), w.get()));
}

TEST(BounceSolver, ContactPointFailureReachesTheCaller)
{
    // The ball moves away from the wall, so its path never meets it and no contact points exist.
    auto b = ball(Point2D(1.5, 0), Point2D(10, 0));
    auto w = wall(lyr::p2d::BT_LEFT, 0);
    RecordingSolver solver;
    EXPECT_THROW(solver.bounce(b.get(), w.get()), lyr::p2d::CannotDetermineContactPoints);
    // The depth has to return to zero even when bounce() leaves by an exception; otherwise later
    // calls would run into the recursion limit.
    EXPECT_EQ(solver.recursionDepth(), 0u);
    EXPECT_FALSE(b->willTangentialVelocityChange());
    EXPECT_FALSE(b->willPositionChange());
}

TEST(BounceSolver, NoPairsKeepsTheLastTime)
{
    auto b = ball(Point2D(1.5, 0), Point2D(-10, 3));
    auto w = wall(lyr::p2d::BT_LEFT, 0);
    RecordingSolver solver;
    ASSERT_TRUE(solver.bounce(b.get(), w.get()));
    const double last = solver.toi();
    // These balls overlap, being 1 apart with radius 1 each, but neither moves, so there is no
    // direction along which to look for contact pairs.
    auto still = ball(Point2D(5, 5), Point2D(0, 0));
    auto other = ball(Point2D(6, 5), Point2D(0, 0));
    EXPECT_FALSE(solver.bounce(still.get(), other.get()));
    EXPECT_EQ(solver.toi(), last);
    EXPECT_EQ(solver.reasons, (lyr::Vector<lyr::String>{"Can't find pairs"}));
    EXPECT_NE(solver.dump().find("Contact points: not found!\n"), std::string::npos);
}

TEST(BounceSolver, RotationFriction)
{
    auto b = ball(Point2D(1.5, 0), Point2D(-10, 3));
    auto w = wall(lyr::p2d::BT_LEFT, 0);
    BounceSolver solver;
    EXPECT_TRUE(solver.pushRotationFriction(0.5, 1));
    // The second argument selects the body, and 3 is out of range: the call reports false and the
    // bounce below still uses the friction set for body 1.
    EXPECT_FALSE(solver.pushRotationFriction(0.5, 3));
    ASSERT_TRUE(solver.bounce(b.get(), w.get()));
    ASSERT_TRUE(b->willAngularVelocityChange());
    // Lever arm (-1, 0), tangent (0, 1): the contact slides at 3 and keeps half of it.
    EXPECT_NEAR(b->nextAngularVelocity(), -1.5, 1e-12);
    // Friction is used up by a performed bounce and falls back to 0, so it has to be pushed again
    // before the next one.
    EXPECT_EQ(solver.coefficient(1), 0.0);

    // A contact at the shape's centre has no lever arm: no rotation, and no NaN.
    auto point = ball(Point2D(0.5, 0), Point2D(-10, 3), 0);
    solver.pushRotationFriction(0.5, 1);
    ASSERT_TRUE(solver.bounce(point.get(), w.get()));
    EXPECT_FALSE(point->willAngularVelocityChange());
    EXPECT_TRUE(finite(point->nextPosition()));
}

TEST(BounceSolver, EdgeOnEdgeMergesPairsAndSkipsFrictionUntilAPerformedBounce)
{
    // The square's bottom edge lies at y = 0.5 and spans x from -1 to 1, parallel to the floor, so
    // both of its corners would land at the same moment.
    lyr::Ref<Body> top(new Body());
    top->setShape(new lyr::p2d::Rectangle(lyr::Rect2D(-1, -1, 1, 1)));
    top->setCurrentPosition(Point2D(0, 1.5));
    top->setCurrentTangentialVelocity(Point2D(1, -10));
    top->buildCaches(0.1);
    auto floor = wall(lyr::p2d::BT_DOWN, 0);
    RecordingSolver solver;
    solver.pushRotationFriction(0.5, 1);
    ASSERT_TRUE(solver.bounce(top.get(), floor.get()));
    ASSERT_TRUE(solver.contact().exists());
    // The two corner contacts are merged into their midpoint, (0, 0.5).
    expectPoint(solver.contact().value().first, Point2D(0, 0.5));
    // Friction was pushed, yet an edge contact sets no rotation; only the normal part of the
    // velocity is turned round.
    EXPECT_FALSE(top->willAngularVelocityChange());
    expectPoint(top->nextTangentialVelocity(), Point2D(1, 10), 1e-12);
}

TEST(BounceSolver, InelasticFlagWithoutATypeCorrectsPositionsOnly)
{
    auto b = ball(Point2D(1.5, 0), Point2D(-10, 3));
    auto w = wall(lyr::p2d::BT_LEFT, 0);
    BounceSolver solver;
    // Switches the flag on while the collision type stays unset, so neither the velocity nor the
    // friction step applies and only the position is written.
    solver.toggleInelasticCollisions(true);
    solver.pushRotationFriction(0.5, 1);
    ASSERT_TRUE(solver.bounce(b.get(), w.get()));
    EXPECT_FALSE(b->willTangentialVelocityChange());
    EXPECT_FALSE(b->willAngularVelocityChange());
    EXPECT_TRUE(b->willPositionChange());
}

TEST(BounceSolver, Settings)
{
    BounceSolver solver;
    // Numbers beyond the known types end up as ICT_SECOND. Setting a type also drives the enabled
    // flag, in both directions.
    solver.setInelasticCollisionTypeAsUnsignedInt(7);
    EXPECT_EQ(solver.inelasticCollisionType(), BounceSolver::ICT_SECOND);
    EXPECT_TRUE(solver.isEnabledInelasticCollisions());
    solver.setInelasticCollisionType(BounceSolver::ICT_NO_INELASTIC_COLLISION);
    EXPECT_FALSE(solver.isEnabledInelasticCollisions());
    EXPECT_EQ(solver.metaData()->name(), "lyr::p2d::BounceSolver");
}

TEST(BounceSolver, Texts)
{
    auto b = ball(Point2D(1.5, 0), Point2D(-10, 3));
    auto w = wall(lyr::p2d::BT_LEFT, 0);
    BounceSolver solver;
    ASSERT_TRUE(solver.bounce(b.get(), w.get()));
    EXPECT_EQ(solver.errorText("why"),
              "Cannot find a contact points. Performing an object dump\n1st body: \nCircle with center (1.5,0) and "
              "radius 1\nvelocity (-10,3)\n2nd body: \nLeft bound at 0\nvelocity (0,0)\nTOI: 0.0499 Reason: why \n");
    const lyr::String dump = solver.dump();
    EXPECT_EQ(dump.substr(0, 62), "1st body: Circle with center (1.5,0) and radius 1 and  velocit");
    // The wall point is where the ball's leftmost point lands: 0.05 of travel at a sideways speed
    // of 3 gives y = 0.15.
    EXPECT_NE(dump.find("Contact points: (0.5, 0), (0, 0.15)\n"), std::string::npos);
}

/// Bounces two bodies inside a world step, from the pair's handler.
struct InelasticFixture : testing::Test
{
    // The block's left face is at 5.5 - 1 = 4.5 and the mover's right edge at 1, so the gap of 3.5
    // closes at speed 4 after 0.875, inside a step of 1. The members declared below are already
    // initialised when this body runs.
    InelasticFixture()
    {
        mover->setShape(new Circle(Point2D(0, 0), 1));
        mover->setCurrentTangentialVelocity(Point2D(4, 0));
        block->setShape(new lyr::p2d::Rectangle(lyr::Rect2D(-1, -2, 1, 2)));
        block->setCurrentPosition(Point2D(5.5, 0));
        world->addBodyToGroupNow("movers", mover.get());
        world->addBodyToGroupNow("blocks", block.get());
    }
    lyr::Ref<lyr::p2d::World> world{new lyr::p2d::World()};
    lyr::Ref<Body> mover{new Body()};
    lyr::Ref<Body> block{new Body()};
    RecordingSolver solver;
};

TEST_F(InelasticFixture, FirstBounceBuildsTheTimelineAndStopsShortOfTheBlock)
{
    solver.setInelasticCollisionType(BounceSolver::ICT_FIRST);
    bool made = false;
    lyr::Vector<Body::CollisionData> timeline;
    world->addHandler("movers", "blocks", [&](const lyr::p2d::BasicCollisionEvent& e) {
        made = solver.bounce(e.m_object_1, e.m_object_2);
        // Copies the timeline while the handler runs, because the step clears the body's own list
        // before it returns.
        timeline = e.m_object_1->collisions();
    });
    world->stepNow(1.0);
    ASSERT_TRUE(made);
    // The three states are the start of the step, the impact and the end; the assert guards the
    // indexing that follows.
    ASSERT_EQ(timeline.size(), 3u);
    EXPECT_EQ(timeline[0].m_time, 0.0);
    EXPECT_NEAR(timeline[1].m_time, 0.8749, 1e-12);
    EXPECT_EQ(timeline[1].m_bodies, (lyr::Vector<Body*>{block.get()}));
    // The mover is at 4 * 0.8749 = 3.4996 on impact, written here as the full path of 4 less the
    // remaining 0.1251 of the step.
    expectPoint(timeline[1].m_position, Point2D(4 - 4 * 0.1251, 0), 1e-12);
    expectPoint(timeline[1].m_tangential_velocity, Point2D(0, 0), 1e-12);
    EXPECT_EQ(timeline[2].m_time, 1.0);
    // The block keeps its place; the mover stops where it met it and keeps its velocity.
    expectPoint(mover->position(), Point2D(3.4996, 0), 1e-12);
    expectPoint(mover->tangentialVelocity(), Point2D(4, 0));
    expectPoint(block->position(), Point2D(5.5, 0));
    EXPECT_TRUE(mover->collisions().empty());
}

TEST_F(InelasticFixture, SecondTypeBouncesTheSecondBody)
{
    solver.setInelasticCollisionType(BounceSolver::ICT_SECOND);
    int calls = 0;
    // The groups are swapped against the previous test, so the mover arrives as the second object
    // and ICT_SECOND has to act on it.
    world->addHandler("blocks", "movers", [&](const lyr::p2d::BasicCollisionEvent& e) {
        ++calls;
        EXPECT_TRUE(solver.bounce(e.m_object_1, e.m_object_2));
    });
    world->stepNow(1.0);
    EXPECT_EQ(calls, 1);
    expectPoint(mover->position(), Point2D(3.4996, 0), 1e-12);
}

TEST_F(InelasticFixture, StepOfZeroIsRefused)
{
    solver.setInelasticCollisionType(BounceSolver::ICT_FIRST);
    // Overlaps the block from the start, with the right edge at 5 against a face at 4.5, so the
    // handler runs although nothing moves in a step of zero.
    mover->setCurrentPosition(Point2D(4, 0));
    // Starts as true, so the false expected below also proves that the handler ran.
    bool made = true;
    world->addHandler("movers", "blocks", [&](const lyr::p2d::BasicCollisionEvent& e) {
        made = solver.bounce(e.m_object_1, e.m_object_2);
    });
    world->stepNow(0.0);
    EXPECT_FALSE(made);
    EXPECT_TRUE(finite(mover->position()));
}

TEST_F(InelasticFixture, TimelineMergesAndPushOutCap)
{
    solver.setInelasticCollisionType(BounceSolver::ICT_FIRST);
    // The checks sit inside the handler and would be skipped silently if it never ran; this flag
    // rules that out.
    bool ran = false;
    world->addHandler("movers", "blocks", [&](const lyr::p2d::BasicCollisionEvent& e) {
        ran = true;
        ASSERT_TRUE(solver.bounce(e.m_object_1, e.m_object_2));
        lyr::Ref<Body> other(new Body());
        auto& timeline = e.m_object_1->collisions();

        // A state without bodies is replaced by the impact state.
        Body::CollisionData d;
        d.m_bodies.push_back(other.get());
        // Close enough to the start state at time 0 to count as the same moment, so no new entry
        // is inserted and index 0 comes back.
        d.m_time = 0.00005;
        d.m_position = Point2D(9, 9);
        EXPECT_EQ(solver.insertDataIntoCollisionList(d), 0u);
        EXPECT_EQ(timeline[0].m_bodies, (lyr::Vector<Body*>{other.get()}));
        EXPECT_EQ(timeline[0].m_position, Point2D(9, 9));

        // A state with bodies merges coordinate by coordinate.
        Body::CollisionData& e1 = timeline[1];
        // Overwrites the impact state with known numbers, so the merge results do not depend on
        // the bounce above.
        e1.m_normal_velocity = Point2D(1, 0);
        e1.m_correction = Point2D(0.3, -0.2);
        e1.m_tangential_velocity = Point2D(0, 1);
        e1.m_removed_normal_velocity = Point2D(0, 0);
        Body::CollisionData m;
        m.m_bodies.push_back(other.get());
        m.m_time = e1.m_time + 0.00005;
        m.m_normal_velocity = Point2D(2, -1);
        m.m_correction = Point2D(0.1, 0.4);
        m.m_position = Point2D(5, 5);
        m.m_removed_normal_velocity = Point2D(0.5, 0);
        EXPECT_EQ(solver.insertDataIntoCollisionList(m), 1u);
        EXPECT_EQ(timeline[1].m_bodies, (lyr::Vector<Body*>{block.get(), other.get()}));
        // Equal signs keep the larger size, so x stays 0.3; opposite signs add up, so y is -0.2 +
        // 0.4 = 0.2.
        expectPoint(timeline[1].m_correction, Point2D(0.3, 0.2), 1e-12);
        // The incoming position is shifted by the correction it lacks: 5 + (0.3 - 0.1) = 5.2 and 5
        // + (0.2 - 0.4) = 4.8.
        expectPoint(timeline[1].m_position, Point2D(5.2, 4.8), 1e-12);
        expectPoint(timeline[1].m_normal_velocity, Point2D(2, -1), 1e-12);
        // The existing (0, 1) gains the incoming removed normal velocity (0.5, 0).
        expectPoint(timeline[1].m_tangential_velocity, Point2D(0.5, 1), 1e-12);
        expectPoint(timeline[1].m_removed_normal_velocity, Point2D(0.5, 0), 1e-12);
        // The other body is listed once although two states name it, and the block is left out.
        EXPECT_EQ(solver.getBodiesToRecomputeCollisionsWith(0), (lyr::Vector<Body*>{other.get()}));
        EXPECT_TRUE(solver.isAlreadyHandledInelasticCollisionBetween(e.m_object_1, other.get()));

        // The push-out stops after the allowed number of moves even when the shapes still overlap.
        solver.setMaxSolverIterations(3);
        BounceSolver::SolverTask task;
        // The circle starts at the block's centre and would have to move 2 to the left to get
        // clear, far more than three moves cover.
        task.m_first_shape = new Circle(Point2D(5.5, 0), 1);
        task.m_first_velocity = Point2D(4, 0);
        task.m_second_shape = e.m_object_2->currentShape()->clone(1);
        task.m_time = solver.toi();
        const Body::CollisionData fixed = solver.fixLocalInelasticCollision(task);
        // Releases both shapes held by the task; the result is a separate value and stays usable.
        task.destroy();
        // Three moves of 0.004 each, against the direction of travel.
        expectPoint(fixed.m_correction, Point2D(-0.012, 0), 1e-12);
        // The timeline holds plain pointers to the other body, which is released when this handler
        // returns, so they must be gone before the step carries on.
        timeline.clear();
    });
    world->stepNow(1.0);
    EXPECT_TRUE(ran);
}

} // namespace
