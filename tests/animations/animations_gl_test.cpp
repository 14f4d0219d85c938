// A sprite moved, turned and recoloured by instances over 30 frames of the renderer's main loop on a
// manual clock, read back with glReadPixels on the driver's path.

#include "animations/animationscolor.h"
#include "animations/animationsgeometry.h"
#include "animations/animationsinstance.h"
#include "animations/animationsmovement.h"
#include "animations/animationsanimations.h"
#include "os/clock.h"
#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "pipeline/step.h"
#include "render/renderer.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <numbers>
#include <string>
#include <vector>

namespace
{

using RGB = std::array<int, 3>;
using lyr::Point2D;
using lyr::Rect2D;

struct Probe
{
    int x, y;
    RGB expected;
    std::string what;
    RGB seen{-1, -1, -1};
};

class AnimatedSprite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lyr::animations::installIntoRenderers();
        renderer = lyr::Renderer::ref();
        renderer->init(lyr::Settings());
        ASSERT_TRUE(renderer->initRendererBeforeLoop()) << "no window or context (is a display running?)";
        scene = new lyr::Scene();
        // The fixture's own reference keeps the scene alive through renderer->clear(), until
        // TearDown gives it back.
        scene->lyr::db::Object::addRef();
        renderer->add(scene);
        probeStep = new lyr::pipeline::Process(lyr::pipeline::makeFunction([this] { readProbes(); }));
        probeStep->mark("test::animation probes");
        // Appended at the end, so the probes read the frame after the steps already in the
        // pipeline.
        renderer->pipeline()->append(probeStep);
    }
    void TearDown() override
    {
        if (renderer->pipeline()->contains("test::animation probes")) {
            // The step's function captures this, so it must leave the pipeline before the fixture
            // goes.
            renderer->pipeline()->removeFromPipeline(probeStep, true);
        }
        renderer->animations()->clear();
        renderer->clear();
        renderer->runOnce();
        scene->lyr::db::Object::delRef();
        renderer->deinitRendererAfterLoop();
    }

    void readProbes()
    {
        glFinish();
        for (Probe& probe : probes) {
            unsigned char rgba[4] = {};
            glReadPixels(probe.x, probe.y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
            probe.seen = {rgba[0], rgba[1], rgba[2]};
        }
    }

    void expectProbes()
    {
        for (const Probe& probe : probes) {
            SCOPED_TRACE(probe.what + " at " + std::to_string(probe.x) + "," + std::to_string(probe.y));
            // A tolerance of 8 absorbs rounding, such as 127.5 for a half-faded channel against
            // the expected 128.
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(probe.seen[i], probe.expected[i], 8) << "channel " << i;
            }
        }
    }

    // Plays an animation on an object through a new instance. The returned reference lets the test
    // ask finished() after the renderer's list has dropped the instance; without state restoring,
    // the bar keeps its last position, angle and colour.
    lyr::Ref<lyr::animations::Instance> play(lyr::animations::Animation* animation, lyr::db::Object* object)
    {
        auto instance = lyr::makeRef<lyr::animations::Instance>();
        instance->setAnimation(animation);
        instance->setObject(object);
        instance->disableStateRestoringOnFinish();
        renderer->animations()->add(instance.get());
        return instance;
    }

    // Declared before scoped, which takes its address: members are built in this order and
    // destroyed in reverse, and both exist before SetUp() runs.
    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scoped{&clock};
    lyr::Renderer* renderer = nullptr;
    lyr::Scene* scene = nullptr;
    lyr::pipeline::Step* probeStep = nullptr;
    std::vector<Probe> probes;
};

} // namespace

TEST_F(AnimatedSprite, MovedTurnedAndRecolouredOverThirtyFrames)
{
    // A 200 x 40 bar around (200, 300), white.
    lyr::Ref<lyr::Sprite2D> bar(new lyr::Sprite2D());
    bar->setArea(Rect2D(100, 280, 300, 320));
    bar->setColor(lyr::AColor(255, 255, 255));
    scene->add(bar.get());

    auto move = lyr::makeRef<lyr::animations::SimpleMovement>();
    move->setTime(1000);
    move->setStartingPoint(Point2D(200, 300));
    move->setEndingPoint(Point2D(500, 300));
    auto turn = lyr::makeRef<lyr::animations::Rotate>();
    turn->setTime(1000);
    turn->setMaxAngle(std::numbers::pi / 2);
    auto fade = lyr::makeRef<lyr::animations::Color>();
    fade->setTime(1000);
    fade->setMinColor(lyr::AColor(255, 255, 255));
    fade->setMaxColor(lyr::AColor(255, 0, 0));
    // All three run for 1000 ms on the same bar without clashing, since each sets a different
    // property: position, angle or colour.
    auto moving = play(move.get(), bar.get());
    auto turning = play(turn.get(), bar.get());
    auto fading = play(fade.get(), bar.get());

    // Each frame draws what the previous frame's animations step set.
    for (int frame = 0; frame <= 15; ++frame) {
        // Frame 0 runs at time 0; fifteen advances of 33.33 ms then bring the clock to 500 ms,
        // where the centre is at 200 + 300 / 2 = 350 and green and blue are at 127.5.
        if (frame > 0) {
            clock.advance(1000.0 / 30);
        }
        renderer->runOnce();
    }
    // Drawn now: the state at 15/30 of the run (set in the last frame) is drawn by the next one.
    probes = {{350, 300, {255, 128, 128}, "the centre half way, half faded"},
              {200, 300, {0, 0, 0}, "where the bar started"}};
    renderer->runOnce();
    expectProbes();
    // Fifteen steps of 33333 microseconds give 499.995 ms, about 8e-6 radians short of pi / 4 and
    // well inside the tolerance.
    EXPECT_NEAR(std::numbers::pi / 4, bar->angle(), 1e-4);  // the clock counts whole microseconds

    for (int frame = 16; frame <= 30; ++frame) {
        clock.advance(1000.0 / 30);
        renderer->runOnce();
    }
    // Upright and centred on (500, 300), the bar covers x 480 to 520 and y 200 to 400. Unturned it
    // would cover x 400 to 600 and y 280 to 320, leaving the probes at y 385 and 215 black and the
    // one at x 580 lit.
    probes = {{500, 300, {255, 0, 0}, "the centre at the end"},
              {500, 385, {255, 0, 0}, "upper end of the upright bar"},
              {500, 215, {255, 0, 0}, "lower end of the upright bar"},
              {580, 300, {0, 0, 0}, "beside the upright bar"}};
    renderer->runOnce();
    expectProbes();
    // Past the end: finished, left where the last frame put it (restoring disabled).
    clock.advance(50);
    // The thirty steps sum to 999.99 ms, so it takes the extra 50 ms to pass the end at 1000 ms.
    renderer->runOnce();
    renderer->runOnce();
    EXPECT_TRUE(moving->finished() && turning->finished() && fading->finished());
    EXPECT_EQ(0u, renderer->animations()->count());
    probes = {{500, 300, {255, 0, 0}, "still at the end"}};
    renderer->runOnce();
    expectProbes();
}
