/*
 * Checks a 2D physics body together with the shapes, forces and listeners attached to it. Motion
 * tests set a position, angle or velocity, then call move, a correction or buildCaches, and read
 * the outcome from the current shape, the samples or the next values. Bodies, forces and user
 * objects are reference counted, so several tests also read the counts to see who keeps what
 * alive. The last test changes the listener list while a movement is walking through it.
 */
#include "p2d/body.h"

#include "p2d/world.h"
#include "p2dtesthelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using lyr::Point2D;
using lyr::p2d::Body;
using lyr::p2d::Circle;
using lyr::p2d::Force;
using lyr::p2d::ImpulseForce;
using lyr::p2d::Vector;
using lyr::p2d::Weight;
using p2dtest::expectPoint;

/// A body held by the test for its whole life.
lyr::Ref<Body> makeBody()
{
    return lyr::Ref<Body>(new Body());
}

class UserThing : public lyr::Object
{
public:
    LYR_CLASS_METADATA("test::UserThing", lyr::Object)
};

TEST(Weight, Values)
{
    EXPECT_EQ(Weight().value(), 1.0);
    EXPECT_TRUE(Weight::infinite().isInfinite());
    EXPECT_EQ(Weight::infinite().value(), std::numeric_limits<double>::max());
    EXPECT_EQ(Weight::constant(0).value(), 0.0);
    Weight w = Weight::infinite();
    // Zero set on an existing weight is raised to 0.0001, while constant(0) keeps a true zero. A
    // negative value is stored as given, and setting any of these values ends the infinite state.
    w.setValue(0);
    EXPECT_EQ(w.value(), 0.0001);
    EXPECT_FALSE(w.isInfinite());
    w.setValue(-3);
    EXPECT_EQ(w.value(), -3.0);
}

TEST(Body, NewBodyAndUserObjects)
{
    auto body = makeBody();
    EXPECT_EQ(body->position(), Point2D(0, 0));
    EXPECT_EQ(body->weight().value(), 1.0);
    // A body without a shape of its own starts with a line, so currentShape can be used at once.
    EXPECT_EQ(body->currentShape()->metaIndex(), lyr::p2d::Line::globalMetaIndex());
    EXPECT_EQ(body->lastSampleIndex(), -1);
    EXPECT_EQ(body->userType(), "lyr::p2d::Body");
    EXPECT_EQ(body->metaData()->name(), "lyr::p2d::Body");

    lyr::Ref<UserThing> thing(new UserThing());
    body->setUserObject(thing.get());
    // One reference is the test's and one the body's; setting null gives the body's back.
    EXPECT_EQ(thing->refsCount(), 2);
    // With a user object set, userType names that object's class instead of the body's.
    EXPECT_EQ(body->userType(), "test::UserThing");
    body->setUserObject(nullptr);
    EXPECT_EQ(thing->refsCount(), 1);
    EXPECT_EQ(body->userObject(), nullptr);
}

TEST(Body, OneReferenceCountThroughBothBases)
{
    // The count starts at 0 and is shared by both bases. One addRef through each pointer gives 2,
    // delRef through the abstract one leaves 1, and `held` makes it 2 again. Separate counts would
    // give other numbers here.
    Body* body = new Body();
    lyr::p2d::AbstractBody* abstract = body;
    abstract->addRef();
    body->addRef();
    EXPECT_EQ(body->refsCount(), 2);
    abstract->delRef();
    EXPECT_EQ(body->refsCount(), 1);
    lyr::Ref<lyr::p2d::AbstractBody> held(abstract);
    EXPECT_EQ(body->refsCount(), 2);
    body->delRef();
    // The last reference goes with `held`; LeakSanitizer checks the body is freed.
}

TEST(Body, ShapeFollowsPositionAndAngle)
{
    auto body = makeBody();
    // The position is set before the shape, so the circle given around (0, 0) must be carried to
    // (5, 5) when it is attached.
    body->setCurrentPosition(Point2D(5, 5));
    body->setShape(new Circle(Point2D(0, 0), 1));
    expectPoint(body->currentShape()->center(), Point2D(5, 5));

    body->move(Point2D(1, 0));
    expectPoint(body->currentShape()->center(), Point2D(6, 5));

    auto line = makeBody();
    // A quarter turn takes the end (-1, 0) to (0, -1). The cosine of the rounded angle is not
    // exactly zero, hence the small tolerance.
    line->setCurrentAngle(M_PI / 2);
    line->setShape(new lyr::p2d::Line(Point2D(-1, 0), Point2D(1, 0)));
    auto* l = static_cast<lyr::p2d::Line*>(line->currentShape());
    expectPoint(l->p1(), Point2D(0, -1), 1e-12);

    // The shape follows the body through a move listener. With the listeners gone, the body goes
    // on to x = 7 while its shape stays at 6.
    body->clearMoveListeners();
    body->move(Point2D(1, 0));
    expectPoint(body->currentShape()->center(), Point2D(6, 5));
    EXPECT_EQ(body->position(), Point2D(7, 5));

    // Null does not leave the body without a shape.
    body->setShape(nullptr);
    EXPECT_NE(body->currentShape(), nullptr);
}

TEST(Body, SamplesAtEvenTimes)
{
    auto body = makeBody();
    body->setShape(new Circle(Point2D(0, 0), 1));
    // A speed of 100 over a step of 0.03 with three samples gives the times 0.01, 0.02 and 0.03,
    // so the centres lie at x = 1, 2 and 3. The start of the step has no sample.
    body->setCurrentTangentialVelocity(Point2D(100, 0));
    body->setSamplingCount(3);
    body->buildCaches(0.03);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(body->sample(i), nullptr);
        EXPECT_NEAR(body->sample(i)->center().x(), (i + 1), 1e-9);
    }
    // Three samples have the indices 0 to 2, so 3 is out of range and gives null.
    EXPECT_EQ(body->at(0.01, 3), nullptr);

    // After the block is dropped the next use makes a new one of the announced size.
    body->killTemporaryShapes();
    // sample only reads what is there, whereas at builds the missing block. The last index stays 2
    // because it follows from the announced count and not from the block.
    EXPECT_EQ(body->sample(0), nullptr);
    EXPECT_EQ(body->lastSampleIndex(), 2);
    ASSERT_NE(body->at(0.03, 2), nullptr);
    EXPECT_NEAR(body->sample(2)->center().x(), 3, 1e-9);
    body->killTemporaryShapes();
    body->buildCaches(0.03);
    ASSERT_NE(body->sample(1), nullptr);

    // A new shape of another kind gets a new block of its own kind.
    body->setShape(new lyr::p2d::Rectangle(lyr::Rect2D(-1, -1, 1, 1)));
    body->buildCaches(0.03);
    EXPECT_EQ(body->sample(2)->metaIndex(), lyr::p2d::Rectangle::globalMetaIndex());
    EXPECT_NEAR(body->sample(2)->center().x(), 3, 1e-9);
}

TEST(Body, CorrectionsInOneStep)
{
    struct Row
    {
        const char* name;
        Point2D first;
        Point2D second;
    };
    // Both orders must end at x = 11. The shorter correction of 1 wins over the one of 3, so
    // neither the sum nor the last call decides.
    const Row rows[] = {
        {"long then short", {3, 0}, {1, 0}},
        {"short then long", {1, 0}, {3, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto body = makeBody();
        body->setCurrentPosition(Point2D(10, 10));
        body->correctPosition(row.first);
        body->correctPosition(row.second);
        expectPoint(body->nextPosition(), Point2D(11, 10));
    }

    auto body = makeBody();
    body->setCurrentTangentialVelocity(Point2D(1, 0));
    // The result (2, 3) is neither the last value given nor the plain sum (3, 3). It equals the
    // current (1, 0) plus the difference of each value from it, (1, 0) and (0, 3).
    body->correctTangentialVelocity(Point2D(2, 0));
    body->correctTangentialVelocity(Point2D(1, 3));
    expectPoint(body->nextTangentialVelocity(), Point2D(2, 3));
}

TEST(Body, ForceDependingOnItsBodyIsRefused)
{
    auto a = makeBody();
    auto b = makeBody();
    // The spring is made to act on a and has b as its other body, so a accepts it below while b
    // must refuse it.
    lyr::Ref<lyr::p2d::ElasticForce> spring(new lyr::p2d::ElasticForce(a.get(), b.get()));
    try {
        b->addForce(spring.get());
        FAIL() << "no throw";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Attempted to add force, related to current body");
    }
    EXPECT_THROW(b->sheduleAddForce(spring.get()), std::logic_error);
    EXPECT_THROW(b->sheduleAddForce(spring.get(), 1.0), std::logic_error);
    EXPECT_TRUE(b->tangentialForcesList().empty());
    // The refused calls have kept no reference; only the test's own is left.
    EXPECT_EQ(spring->refsCount(), 1);

    a->addForce(spring.get());
    EXPECT_EQ(spring->refsCount(), 2);
    // The cast picks the overload for linear forces, as a bare null would not say which kind is
    // meant. The null is ignored and the list keeps its one force.
    a->addForce(static_cast<Force<Vector>*>(nullptr));
    EXPECT_EQ(a->tangentialForcesList().size(), 1u);
    a->removeForce(spring.get());
    EXPECT_EQ(spring->refsCount(), 1);
}

TEST(ElasticForce, ValueAndCoefficients)
{
    auto a = makeBody();
    auto b = makeBody();
    a->setShape(new Circle(Point2D(0, 0), 1));
    b->setShape(new Circle(Point2D(0, 0), 1));
    b->setCurrentPosition(Point2D(3, 4));
    // The rest distance is measured here from the centres (0, 0) and (3, 4), which gives 5. The
    // constructor stores both coefficients with the sign turned, while setElasticity stores its
    // value as it is.
    lyr::Ref<lyr::p2d::ElasticForce> spring(new lyr::p2d::ElasticForce(a.get(), b.get(), 20, 0.005));
    EXPECT_EQ(spring->defaultDistance(), 5.0);
    EXPECT_EQ(spring->elasticity(), -20.0);
    EXPECT_EQ(spring->resistance(), -0.005);
    spring->setElasticity(7);
    EXPECT_EQ(spring->elasticity(), 7.0);

    spring->setElasticity(-2); // E = 2
    spring->setResistance(0);
    b->setCurrentPosition(Point2D(6, 8)); // stretched to 10
    // The length is 10 against a rest distance of 5, so the strength is 2 * 5 = 10 along the unit
    // vector (0.6, 0.8). That gives (6, 8), which pulls a towards b.
    expectPoint(spring->value(a.get()), Point2D(6, 8) * (2.0 * (10 - 5) / 10));

    // Coinciding centres give nothing.
    b->setCurrentPosition(Point2D(0, 0));
    // The distance is zero here, so there is no direction to divide out and the force must be
    // zero.
    expectPoint(spring->value(a.get()), Point2D(0, 0));
    EXPECT_EQ(spring->metaData()->name(), "lyr::p2d::ElasticForce");
}

TEST(ElasticForce, DoesNotKeepItsOtherBodyAlive)
{
    auto a = makeBody();
    Body* b = new Body();
    b->addRef();
    lyr::Ref<lyr::p2d::ElasticForce> spring(new lyr::p2d::ElasticForce(a.get(), b));
    a->addForce(spring.get());
    // The spring adds no reference to b, so the delRef below destroys it. The spring then sees
    // null as its other body and gives no force.
    EXPECT_EQ(b->refsCount(), 1);
    b->delRef();
    EXPECT_EQ(spring->otherBody(), nullptr);
    expectPoint(spring->value(a.get()), Point2D(0, 0));
}

TEST(Forces, ClassNames)
{
    lyr::Ref<Force<double>> angular(new Force<double>(1.0));
    lyr::Ref<Force<Vector>> linear(new Force<Vector>(Point2D(1, 0)));
    lyr::Ref<ImpulseForce<double>> angularImpulse(new ImpulseForce<double>(1.0));
    EXPECT_EQ(angular->metaData()->name(), "lyr::p2d::Force<double>");
    EXPECT_EQ(linear->metaData()->name(), "lyr::p2d::Force<lyr::Point2D>");
    EXPECT_EQ(angularImpulse->metaData()->name(), "lyr::p2d::ImpulseForce<double>");
    // The type name and the metadata name of the same force differ: one has lyr::p2d::Vector, the
    // other lyr::Point2D.
    EXPECT_EQ(lyr::db::TypeName<Force<Vector>>::name(), "lyr::p2d::Force<lyr::p2d::Vector>");
}

} // namespace

TEST(Body, ListenersRemovedWhileTheMovementTellsThem)
{
    using Listener = lyr::p2d::LambdaMovementDeltaListener<Vector>;
    auto* body = new Body();
    body->addRef();
    std::vector<std::string> told;
    // Declared before the listeners are made because the lambda below captures both pointers by
    // reference and reads them only during the move, when they are set.
    Listener* self = nullptr;
    Listener* other = nullptr;
    body->addMoveListener(new Listener([&](const Vector&) { told.push_back("first"); }));
    // The listener goes on using its captures after removing itself, so the removal must not
    // destroy it while it runs. Its second removal returns false because it is no longer in the
    // list.
    self = new Listener([&](const Vector&) {
        told.push_back("self");
        EXPECT_TRUE(body->removeMoveListener(self));
        EXPECT_FALSE(body->removeMoveListener(self));
        EXPECT_TRUE(body->removeMoveListener(other));
        body->addMoveListener(new Listener([&](const Vector&) { told.push_back("added"); }));
    });
    body->addMoveListener(self);
    other = new Listener([&](const Vector&) { told.push_back("other"); });
    body->addMoveListener(other);
    body->addMoveListener(new Listener([&](const Vector&) { told.push_back("last"); }));
    body->move(Point2D(1, 0));
    body->move(Point2D(1, 0));
    // In the first move "other" is removed before its turn and is not told, and "added" has to
    // wait for the next move. The second move reaches the remaining three in the order they were
    // added.
    const std::vector<std::string> expected = {"first", "self", "last", "first", "last", "added"};
    EXPECT_EQ(told, expected);
    body->delRef();
}
