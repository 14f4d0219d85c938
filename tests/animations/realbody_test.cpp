// The resize and movement animations with a real physics body instead of the recording stand-in: shape copies
// go through the shape layer's blocks (AddressSanitizer checks every free), and scheduled positions are taken
// at the next world step.
#include "animations/animationsgeometry.h"
#include "animations/animationsinstance.h"
#include "animations/animationsmovement.h"
#include "animations/registration.h"
#include "p2d/body.h"
#include "p2d/world.h"
#include "testobjects.h"

#include <gtest/gtest.h>

namespace
{

using namespace lyr::animations;
using lyr::Point2D;
using lyr::Rect2D;

/// An instance playing the animation on the object, with the body attached.
lyr::Ref<Instance> play(Animation* animation, lyr::db::Object* object, lyr::p2d::AbstractBody* body)
{
    registerDefaultClasses();
    auto instance = lyr::makeRef<Instance>();
    instance->setAnimation(animation);
    instance->setObject(object);
    instance->setStateCommand(animation->stateCommand(object), true);
    instance->setBody(body);
    animation->start(instance.get());
    return instance;
}

/// A body with a 4 x 2 box centred on (2, 1), in a world.
struct BodyFixture : testing::Test
{
    BodyFixture()
    {
        body->setShape(new lyr::p2d::Rectangle(Rect2D(-2, -1, 2, 1)));
        body->setCurrentPosition(Point2D(2, 1));
        world->addBodyNow(body.get());
    }
    lyr::Ref<lyr::p2d::World> world{new lyr::p2d::World()};
    lyr::Ref<lyr::p2d::Body> body{new lyr::p2d::Body()};
    lyr::Ref<animtest::Node> node = lyr::makeRef<animtest::Node>();
};

TEST_F(BodyFixture, ResizeGrowsTheRealBodysShapeEveryFrame)
{
    auto resize = lyr::makeRef<Resize>();
    resize->setTime(1000);
    resize->setStartSize(Point2D(0, 0));
    resize->setEndSize(Point2D(10, 20));
    auto instance = play(resize.get(), node.get(), body.get());
    // The test, the world, its group "p2d::Body" and the instance.
    EXPECT_EQ(body->refsCount(), 4);
    for (int frame = 0; frame <= 5; ++frame) {
        resize->setState(instance.get(), frame * 200);
        world->stepNow(1.0 / 60);
    }
    // The 4 x 2 box plus (10, 20) in total, around the body's position.
    const auto* shape = static_cast<const lyr::p2d::Rectangle*>(body->currentShape());
    EXPECT_EQ(Rect2D(Point2D(-5, -10), Point2D(9, -10), Point2D(9, 12), Point2D(-5, 12)), shape->rect());
    // The samples follow the new shape.
    ASSERT_NE(body->sample(0), nullptr);
    EXPECT_EQ(body->sample(0)->metaIndex(), lyr::p2d::Rectangle::globalMetaIndex());
    instance = nullptr;
    EXPECT_EQ(body->refsCount(), 3);
}

TEST_F(BodyFixture, MovementSchedulesTheRealBodysPosition)
{
    auto move = lyr::makeRef<SimpleMovement>();
    move->setTime(1000);
    move->setStartingPoint(Point2D(0, 0));
    move->setEndingPoint(Point2D(100, 50));
    auto instance = play(move.get(), node.get(), body.get());
    move->setState(instance.get(), 250);
    // Scheduled, not applied: the body moves at the next world step.
    EXPECT_EQ(body->position(), Point2D(2, 1));
    EXPECT_EQ(body->nextPosition(), Point2D(25, 12.5));
    world->stepNow(1.0 / 60);
    EXPECT_EQ(body->position(), Point2D(25, 12.5));
    EXPECT_EQ(body->currentShape()->center(), Point2D(25, 12.5));
}

} // namespace
