/*
 * Tests the frame rate counters on a clock moved by hand, and the ordered list of scenes that a
 * renderer draws. The counters see exact frame lengths, so the expected rates can be worked out on
 * paper. The scenes append their names to one shared string, which shows what was drawn and in
 * which sequence. Several layer tests change the list from inside a render call or before a frame,
 * and then compare the drawn names with the list after that frame.
 */
#include "gl/fpsinterpolation.h"
#include "gl/scenebase.h"
#include "gl/scenelayers.h"

#include "gltestsupport_nogl.h"
#include "os/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace lyr;

namespace
{

// The default counter on a manual clock: run frames of the given lengths.
struct FrameRun
{
    // The counter keeps using this clock through a pointer, so a FrameRun has to be declared
    // before the counter it drives.
    os::ManualClock clock;
    void frames(FPSInterpolation& counter, int count, double ms)
    {
        for (int i = 0; i < count; ++i) {
            counter.start();
            clock.advance(ms);
            counter.stop();
        }
    }
};

TEST(FPSInterpolation, WarmUpThenSmoothedIntervals)
{
    FrameRun run;
    FPSInterpolation counter(&run.clock);
    EXPECT_DOUBLE_EQ(counter.fps(), 75.0);

    // Warm-up: the rate follows every single frame.
    for (int i = 0; i < 50; ++i) {
        run.frames(counter, 1, 10);
        ASSERT_DOUBLE_EQ(counter.fps(), 100.0) << "frame " << i;
    }
    // After the warm-up the rate changes only once an interval longer than 500 ms was measured.
    run.frames(counter, 50, 10);
    // These 50 frames add up to exactly 500 ms, which is not longer than 500, so no new rate is
    // taken yet.
    EXPECT_DOUBLE_EQ(counter.fps(), 100.0);
    run.frames(counter, 1, 10);
    // The 51st frame brings the interval to 510 ms: 51 * 1000 / 510 = 100, and 0.8 * 100 + 0.2 *
    // 100 is 100 again.
    EXPECT_NEAR(counter.fps(), 0.8 * 51 * 1000 / 510 + 0.2 * 100, 1e-9);

    // A single long frame: 0.8 x its rate + 0.2 x the previous one.
    const double before = counter.fps();
    run.frames(counter, 1, 600);
    // 600 ms passes the limit in one frame: 0.8 * 1.667 + 0.2 * 100 gives about 21.33.
    EXPECT_NEAR(counter.fps(), 0.8 * 1000 / 600 + 0.2 * before, 1e-9);

    counter.reset();
    EXPECT_DOUBLE_EQ(counter.fps(), 75.0);
    run.frames(counter, 1, 20);
    // A reset also restarts the warm-up: one 20 ms frame gives 50 at once, with nothing blended in
    // from the 75 before it.
    EXPECT_DOUBLE_EQ(counter.fps(), 50.0);
}

TEST(FPSInterpolation, NoTimePassedNeverGivesAnInfiniteOrZeroRate)
{
    FrameRun run;
    FPSInterpolation counter(&run.clock);
    // Three frames without any clock movement would mean a division by zero if the rate were
    // computed straight away.
    run.frames(counter, 3, 0);
    EXPECT_TRUE(std::isfinite(counter.fps()));
    EXPECT_GT(counter.fps(), 0.0);
    run.frames(counter, 1, 10);  // the four frames in 10 ms
    // The untimed frames are still counted, so the rate is 4 * 1000 / 10 = 400 and not 100.
    EXPECT_DOUBLE_EQ(counter.fps(), 400.0);
}

// Five frames in 125 ms make 25 ms a frame, and over 200 nodes 0.125 ms a node. Asked with 400
// nodes, the counter predicts 50 ms a frame, which is 20 fps. Without a renderer or without nodes
// there is nothing to scale by, and the measured 40 fps is reported.
TEST(ObjectDependentFPSInterpolation, RateFollowsTheNumberOfNodes)
{
    struct Row
    {
        const char* name;
        bool with_renderer;
        unsigned int nodes_measured;
        unsigned int nodes_asked;
        double expected;
    };
    const Row rows[] = {
        {"200 nodes measured, 400 asked", true, 200, 400, 20.0},
        {"200 nodes measured, 200 asked", true, 200, 200, 40.0},
        {"no renderer", false, 200, 400, 40.0},
        {"no nodes", true, 0, 0, 40.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        lyr::test::RecordingHost host;
        host.scene_objects = row.nodes_measured;
        os::ManualClock clock;
        ObjectDependentFPSInterpolation counter(&clock);
        if (row.with_renderer) {
            counter.setRenderer(&host);
        }
        // The first stop after a reset measures at once; then five frames of 25 ms in one interval.
        counter.start();
        clock.advance(25);
        counter.stop();
        for (int i = 0; i < 5; ++i) {
            counter.start();
            clock.advance(25);
            counter.stop();
        }
        // Changing the node count after the last stop shows that fps() reads it when asked, not
        // when measuring.
        host.scene_objects = row.nodes_asked;
        EXPECT_NEAR(counter.fps(), row.expected, 1e-9);
        if (row.with_renderer && row.nodes_measured) {
            EXPECT_NEAR(counter.timePerObject().value(), 125.0 / 5 / 200, 1e-12);
        }
    }
}

TEST(ObjectDependentFPSInterpolation, FreshCounterWithNodesReportsAFiniteRate)
{
    lyr::test::RecordingHost host;
    host.scene_objects = 50;
    ObjectDependentFPSInterpolation counter;
    counter.setRenderer(&host);
    EXPECT_TRUE(std::isfinite(counter.fps()));
    // No frame has been measured, so there is no time per node yet and the starting rate of 75 is
    // returned despite the 50 nodes.
    EXPECT_DOUBLE_EQ(counter.fps(), 75.0);
}

// A scene that records its drawing in a string owned by the fixture and can run one callback from
// inside render, which lets a test change the layers in the middle of a frame.
class TestScene : public SceneBase
{
public:
    TestScene(std::string name, std::string* trace) : m_name(std::move(name)), m_trace(trace) {}
    void render() override
    {
        *m_trace += m_name;
        if (on_render) {
            // Moving the callback out first makes it run once only, and keeps it alive during the
            // call even if it sets a new on_render.
            auto f = std::move(on_render);
            on_render = nullptr;
            f();
        }
    }
    unsigned int nodeCount() const override { return nodes; }

    std::function<void()> on_render;
    unsigned int nodes = 0;

private:
    std::string m_name;
    std::string* m_trace;
};

// The fixture holds one reference to each scene, so a count of 2 means the layer list holds it
// too, and 1 means it was released. Member order matters: trace and owned must exist before make()
// runs for a, b and c.
class SceneLayersTest : public ::testing::Test
{
protected:
    TestScene* make(const char* name)
    {
        auto* scene = new TestScene(name, &trace);
        owned.push_back(Ref<TestScene>(scene));
        return scene;
    }
    std::string frame()
    {
        trace.clear();
        layers.renderScenes();
        return trace;
    }
    std::string order() const
    {
        std::string names;
        for (SceneBase* scene : layers.scenes()) {
            names += static_cast<TestScene*>(scene) == a ? "a" : static_cast<TestScene*>(scene) == b ? "b" : "c";
        }
        return names;
    }

    std::string trace;
    lyr::test::RecordingHost host;
    std::vector<Ref<TestScene>> owned;
    SceneLayers layers{&host};
    TestScene* a = make("a");
    TestScene* b = make("b");
    TestScene* c = make("c");
};

TEST_F(SceneLayersTest, SceneAddedWhileDrawingAppearsInTheNextFrame)
{
    layers.add(a);
    layers.add(b);
    // The list being drawn must not change under the loop, so c is missing from this frame but is
    // listed as soon as the frame ends.
    a->on_render = [this] { layers.add(c); };
    EXPECT_EQ(frame(), "ab");
    EXPECT_EQ(order(), "abc");
    EXPECT_EQ(frame(), "abc");
    EXPECT_EQ(c->renderer(), &host);
}

TEST_F(SceneLayersTest, SceneRemovingItselfIsDrawnThenReleasedAfterTheFrame)
{
    layers.add(a);
    layers.add(b);
    EXPECT_EQ(a->refsCount(), 2);
    a->on_render = [this] { layers.remove(a); };
    EXPECT_EQ(frame(), "ab");
    EXPECT_EQ(order(), "b");
    // Only the fixture's reference is left, and the back pointer to the host has been cleared as
    // well.
    EXPECT_EQ(a->refsCount(), 1);
    EXPECT_EQ(a->renderer(), nullptr);
}

TEST_F(SceneLayersTest, AddingTwiceKeepsOneEntryAndOneReference)
{
    layers.add(a);
    layers.add(a);
    // Inserting a listed scene must neither add a second entry nor take another reference; null is
    // ignored by both calls.
    layers.insert(a, 0);
    layers.add(nullptr);
    layers.insert(nullptr, 0);
    EXPECT_EQ(order(), "a");
    EXPECT_EQ(a->refsCount(), 2);
    b->setActive(false);
    layers.add(b);
    EXPECT_EQ(frame(), "a");  // inactive scenes keep their layer but are not drawn
    EXPECT_EQ(layers.layer(b), 1);
    EXPECT_EQ(layers.layer(c), -1);
    // setScene replaces the whole list, so the references to a and b are dropped at once outside a
    // frame.
    layers.setScene(c);
    EXPECT_EQ(order(), "c");
    EXPECT_EQ(a->refsCount(), 1);
}

TEST_F(SceneLayersTest, SetLayer)
{
    struct Row
    {
        const char* name;
        int scene;  // 0 a, 1 b, 2 c
        unsigned int target;
        const char* expected;
    };
    // The target counts layers before the scene is taken out. Moving a from 0 to 2 in "abc"
    // removes it first, which shifts the target to 1 and gives "bac". A target past the end means
    // the top.
    const Row rows[] = {
        {"last to first", 2, 0, "cab"},
        {"first to top past the end", 0, 5, "bca"},
        {"layer 0 to 2 drops by one", 0, 2, "bac"},
        {"same layer", 1, 1, "abc"},
        {"middle to first", 1, 0, "bac"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        layers.clearNow();
        layers.add(a);
        layers.add(b);
        layers.add(c);
        TestScene* scenes[] = {a, b, c};
        layers.setLayer(scenes[row.scene], row.target);
        EXPECT_EQ(order(), row.expected);
    }
    // A scene not listed is inserted and holds a reference.
    layers.clearNow();
    layers.add(a);
    layers.setLayer(b, 0);
    EXPECT_EQ(order(), "ba");
    EXPECT_EQ(b->refsCount(), 2);
}

TEST_F(SceneLayersTest, SwapLayersTakesEffectInTheNextFrame)
{
    struct Row
    {
        const char* name;
        int first;
        int second;
        bool remove_first_before_frame;
        const char* expected;
    };
    const Row rows[] = {
        {"a and c", 0, 2, false, "cba"},
        {"a with itself", 0, 0, false, "abc"},
        {"b and a", 1, 0, false, "bac"},
        {"a removed before the frame", 0, 2, true, "bc"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        layers.clearNow();
        layers.add(a);
        layers.add(b);
        layers.add(c);
        TestScene* scenes[] = {a, b, c};
        layers.swapLayers(scenes[row.first], scenes[row.second]);
        // The swap is only noted here; the order stays as it was until a frame has been drawn.
        EXPECT_EQ(order(), "abc");
        if (row.remove_first_before_frame) {
            // Removing one of the two scenes cancels the pending swap, and the remaining ones keep
            // their order.
            layers.remove(scenes[row.first]);
        }
        frame();
        EXPECT_EQ(order(), row.expected);
    }
    // A scene not in the list: nothing happens.
    layers.clearNow();
    layers.add(a);
    layers.swapLayers(a, b);
    frame();
    EXPECT_EQ(order(), "a");
}

TEST_F(SceneLayersTest, TotalSceneObjects)
{
    EXPECT_EQ(layers.totalSceneObjects(), 0u);
    a->nodes = 3;
    b->nodes = 4;
    layers.add(a);
    layers.add(b);
    EXPECT_EQ(layers.totalSceneObjects(), 7u);
}

} // namespace
