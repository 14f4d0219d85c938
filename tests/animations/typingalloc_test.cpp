#include "animations/animationsanimations.h"
#include "animations/animationsfont.h"
#include "animations/animationsgeometry.h"
#include "animations/animationsinstance.h"
#include "animations/registration.h"
#include "custom/customobject.h"
#include "os/clock.h"
#include "scene/sprite2d.h"

#include "tests/support/countingallocator.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace lyr::animations;

// Typing over custom objects reaches their labels through a setter found once per start: a steady frame
// allocates nothing.
TEST(TypingAllocations, NoneInASteadyFrameOverCustomObjects)
{
    registerDefaultClasses();
    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scoped(&clock);
    Animations animations;
    auto typing = lyr::makeRef<Typing>();
    typing->setTime(100000);
    std::vector<lyr::Ref<lyr::db::custom::Object>> objects;
    std::vector<lyr::Ref<Instance>> instances;
    for (int i = 0; i < 200; ++i) {
        objects.push_back(lyr::makeRef<lyr::db::custom::Object>());
        instances.push_back(lyr::makeRef<Instance>());
        instances.back()->setAnimation(typing.get());
        instances.back()->setObject(objects.back().get());
        animations.add(instances.back().get());
    }
    for (int frame = 0; frame < 3; ++frame) {
        clock.advance(10);
        animations.process();
    }
    const long before = lyrtest::allocationCount();
    for (int frame = 0; frame < 30; ++frame) {
        clock.advance(10);
        animations.process();
    }
    EXPECT_EQ(0, lyrtest::allocationCount() - before);
    EXPECT_EQ(200u, animations.count());
    for (const auto& object : objects) {
        EXPECT_TRUE(object->renderingStringLimit().exists());
    }
}

// A phrase typed again and again on one label (a speech box's typing instance): once its first run has made the
// saved state, the cache's entries and the command, a start and its run allocate nothing, and each end still puts the
// label's limit back.
TEST(TypingAllocations, NoneWhenATypingStartsAgainWarm)
{
    registerDefaultClasses();
    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scoped(&clock);
    Animations animations;
    auto typing = lyr::makeRef<Typing>();
    typing->setTime(100);
    auto object = lyr::makeRef<lyr::db::custom::Object>();
    auto instance = lyr::makeRef<Instance>();
    instance->setAnimation(typing.get());
    instance->setObject(object.get());
    const auto run = [&] {
        animations.add(instance.get());
        for (int frame = 0; frame < 4; ++frame) {
            clock.advance(40);
            animations.process();
        }
    };
    run();
    const long before = lyrtest::allocationCount();
    for (int phrase = 0; phrase < 5; ++phrase) {
        run();
    }
    EXPECT_EQ(0, lyrtest::allocationCount() - before);
    EXPECT_EQ(0u, animations.count());
    EXPECT_FALSE(object->renderingStringLimit().exists()) << "the end gives the limit back";
    EXPECT_EQ(0u, animations.cache()->objectCount());
}

// A resize's last frames and its end, which puts the saved size back, allocate nothing for a sprite: its area is read
// and set directly, not through a property variant on the heap (a menu row's opening resize ends on every selection).
TEST(ResizeAllocations, TheEndRestoresASpritesSizeWithoutAllocating)
{
    registerDefaultClasses();
    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scoped(&clock);
    const lyr::Rect2D area(10, 10, 110, 30);
    auto sprite = lyr::makeRef<lyr::Sprite2D>();
    sprite->setArea(area);
    Animations animations;
    auto resize = lyr::makeRef<Resize>();
    resize->setTime(100);
    resize->setStartSize(lyr::Size2D(0, 20));
    resize->setEndSize(lyr::Size2D(100, 20));
    auto instance = lyr::makeRef<Instance>();
    instance->setAnimation(resize.get());
    instance->setObject(sprite.get());
    const auto runToTheEnd = [&] {
        for (int frame = 0; frame < 10 && animations.count() > 0; ++frame) {
            clock.advance(40);
            animations.process();
        }
    };
    // A first run fills what the next runs reuse (the saved state's block).
    animations.add(instance.get());
    runToTheEnd();
    ASSERT_EQ(sprite->area(), area);
    animations.add(instance.get());
    for (int frame = 0; frame < 2; ++frame) {
        clock.advance(40);
        animations.process();
    }
    EXPECT_LT(sprite->area().width(), 100.0) << "resizing";
    const long before = lyrtest::allocationCount();
    runToTheEnd();
    EXPECT_EQ(0, lyrtest::allocationCount() - before);
    EXPECT_EQ(0u, animations.count());
    EXPECT_EQ(sprite->area(), area) << "the saved size is back";
    EXPECT_EQ(0u, animations.cache()->objectCount());
}

} // namespace
