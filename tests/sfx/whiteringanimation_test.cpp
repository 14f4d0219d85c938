// The white ring animation as a task of the renderer's pipeline on a manual clock.
#include "sfx/whiteringanimation.h"

#include "core/refcountable.h"
#include "os/clock.h"
#include "pipeline/pipeline.h"
#include "render/renderer.h"
#include "scene/sprite2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <vector>

namespace
{

const char* const animationsMark = "lyr::animations::Animations::process";

class WhiteRingAnimation : public ::testing::Test
{
protected:
    // The index of the step among the user steps, or -1.
    static int indexOf(const lyr::pipeline::Pipeline* pipeline, const lyr::pipeline::Step* step)
    {
        const auto& steps = pipeline->userSteps();
        for (size_t i = 0; i < steps.size(); ++i) {
            if (steps[i] == step) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    static int indexOfMark(const lyr::pipeline::Pipeline* pipeline, const char* mark)
    {
        const auto& steps = pipeline->userSteps();
        for (size_t i = 0; i < steps.size(); ++i) {
            if (steps[i]->hasMark(mark)) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // A started animation whose end callback counts its calls and holds the token while the callback lives.
    sfx::WhiteRingAnimation* startRing(double duration)
    {
        auto* ring = new sfx::WhiteRingAnimation(&renderer);
        ring->set(duration, 0.5, 0.6, 0.7, 0.1, 0.1, 0.1);
        auto held = std::make_shared<int>(0);
        token = held;
        ring->onEnd([this, held] { ++ends; });
        ring->start();
        return ring;
    }

    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scoped{&clock};
    lyr::Renderer renderer;
    int ends = 0;
    std::weak_ptr<int> token;
};

TEST_F(WhiteRingAnimation, RunsItsEndCallbackOnceAfterTheDurationAndLeavesThePipeline)
{
    struct Case
    {
        const char* name;
        double duration;
        std::vector<double> frames;  // clock advance before each frame, ms
        size_t endFrame;             // the frame whose run calls back
    };
    const Case cases[] = {
        {"ends after the duration", 100, {40, 40, 40, 40}, 2},
        {"ends at exactly the duration", 100, {50, 50, 50}, 1},
        {"a duration of 0 ends in the first frame", 0, {0, 16}, 0},
        {"a long first frame", 100, {1000, 16}, 0},
    };
    lyr::pipeline::Pipeline* pipeline = renderer.pipeline();
    ASSERT_GE(indexOfMark(pipeline, animationsMark), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ends = 0;
        const size_t steps = pipeline->userSteps().size();
        sfx::WhiteRingAnimation* ring = startRing(c.duration);
        EXPECT_EQ(ring->duration(), c.duration);
        EXPECT_EQ(ring->ring(2).middleWayRatio(), 0.7);
        // Right after the animations' step, as a user step.
        ASSERT_EQ(indexOf(pipeline, ring), indexOfMark(pipeline, animationsMark) + 1);
        EXPECT_EQ(ring->source(), lyr::pipeline::SS_User);
        for (size_t frame = 0; frame < c.frames.size(); ++frame) {
            SCOPED_TRACE(frame);
            clock.advance(c.frames[frame]);
            pipeline->run();
            EXPECT_EQ(ends, frame >= c.endFrame ? 1 : 0);
            // The task, and the callback it held, are gone after its last frame.
            EXPECT_EQ(token.expired(), frame >= c.endFrame);
            EXPECT_EQ(pipeline->userSteps().size(), frame >= c.endFrame ? steps : steps + 1);
        }
    }
}

// A clock one millisecond further on at every reading: time passes inside a frame, between any two readings.
class TickingClock : public lyr::os::Clock
{
public:
    int64_t frequency() const override { return 1000; }
    int64_t counter() const override { return m_counter++; }

private:
    mutable std::atomic<int64_t> m_counter{0};
};

TEST_F(WhiteRingAnimation, CallsBackWhenItsDurationEndsBetweenTwoReadingsOfOneFrame)
{
    TickingClock ticking;
    lyr::os::ScopedClock scopedTicking(&ticking);
    // Started at 0 and 1; the first frame reads 2, the next reading would be 3, the duration.
    sfx::WhiteRingAnimation* ring = startRing(3);
    ASSERT_GE(indexOf(renderer.pipeline(), ring), 0);
    for (int frame = 0; frame < 4 && !token.expired(); ++frame) {
        renderer.pipeline()->run();
    }
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(token.expired());
}

TEST_F(WhiteRingAnimation, IsDeletedWithoutCallingBackWhenItCannotRun)
{
    // A renderer destroyed while the ring runs takes the task with it.
    {
        lyr::Renderer other;
        auto* ring = new sfx::WhiteRingAnimation(&other);
        ring->set(100, 0.5, 0.5, 0.5, 0.1, 0.1, 0.1);
        auto held = std::make_shared<int>(0);
        token = held;
        ring->onEnd([this, held] { ++ends; });
        ring->start();
        clock.advance(50);
        other.pipeline()->run();
    }
    EXPECT_TRUE(token.expired());
    EXPECT_EQ(ends, 0);

    // Without the animations' step the pipeline deletes the task at once.
    renderer.pipeline()->removeByMarkWith(animationsMark);
    renderer.pipeline()->performQueuedActions();
    ASSERT_LT(indexOfMark(renderer.pipeline(), animationsMark), 0);
    const size_t steps = renderer.pipeline()->userSteps().size();
    startRing(100);
    EXPECT_TRUE(token.expired());
    clock.advance(200);
    renderer.pipeline()->run();
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(renderer.pipeline()->userSteps().size(), steps);
}

} // namespace
