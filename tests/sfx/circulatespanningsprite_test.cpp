// The circulation of a spanning sprite: its steps in the renderer's animations process on a manual clock, the
// wrap by whole tiles, its clock through pause, restart and cancel, its sprite references and its matching.
#include "sfx/circulatespanningsprite.h"

#include "animations/animationsanimations.h"
#include "core/refcountable.h"
#include "os/clock.h"
#include "pipeline/pipeline.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/sprite2doptions.h"
#include "sfx/spanningsprite.h"
#include "texture/texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

class CirculationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        renderer.settings()->setScreenWidth(800);
        renderer.settings()->setScreenHeight(600);
        lyr::resource::Folder* root = renderer.tree("")->root();
        root->addResource("tiles", new lyr::Texture(), true);
        // Three tile sizes: one that fits the window several times, one wider than the window, and
        // one of width 0.
        addOptions("tile", lyr::Rect2D(0, 0, 256, 128));
        addOptions("wide", lyr::Rect2D(0, 0, 1000, 128));
        addOptions("flat", lyr::Rect2D(0, 0, 0, 128));
        sprite = lyr::makeRef<sfx::SpanningSprite>();
        sprite->init(&renderer, "tile", lyr::Rect2D(0, 0, 800, 600));
        circulation = lyr::makeRef<sfx::CirculateSpanningSprite>();
        circulation->setRenderer(&renderer);
        circulation->setSprite(sprite.get());
        circulation->setMaxTime(1000);
    }
    void TearDown() override
    {
        // Takes the process out of the renderer while the renderer, the sprite and the clock still
        // exist.
        renderer.animations()->clearNow();
    }

    void addOptions(const char* name, const lyr::Rect2D& rectangle)
    {
        auto* options = new lyr::Sprite2D::Options();
        options->Texture = "tiles";
        options->TextureRectangle = rectangle;
        renderer.tree("")->root()->addResource(name, options, true);
    }
    /// Puts the offset where a case starts and the process in the animations process (which starts its clock).
    void startAt(const lyr::Point2D& offset, const lyr::Point2D& vector)
    {
        // The offset must be set before the sprite is handed over, because the process takes over
        // the sprite's offset in setSprite and counts on from there. In the other order it would
        // start from the old offset.
        sprite->setBasicOffset(offset);
        circulation->setSprite(sprite.get());
        circulation->setMoveVector(vector);
        renderer.animations()->addNow(circulation.get());
    }
    void frame(double milliseconds)
    {
        // The clock advances before the pipeline runs, so the step made in this run sees the whole
        // interval.
        clock.advance(milliseconds);
        renderer.pipeline()->run();
    }
    lyr::Point2D offset() const { return sprite->basicOffset(); }

    // Members are destroyed in reverse order, so the clock declared first outlives the scope that
    // points to it and the renderer that runs on it.
    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scoped{&clock};
    lyr::Renderer renderer;
    lyr::Ref<sfx::SpanningSprite> sprite;
    lyr::Ref<sfx::CirculateSpanningSprite> circulation;
};

TEST_F(CirculationTest, StepsMoveTheOffsetAndWrapByWholeTiles)
{
    struct Case
    {
        const char* name;
        const char* options;
        lyr::Point2D vector;
        double maxTime;
        lyr::Point2D start;
        double step;
        lyr::Point2D expected;
    };
    // A step moves the offset by limit x step / max time. In the first row 270 + 4.352 = 274.352
    // exceeds 272, so two tiles of 256 are taken off, leaving -237.648. For the wide tile the
    // limit is (800 - 1000) / 2 = -100, so 100 ms to the right give -10. The rows that must not
    // move start at 5, which tells an untouched offset from one reset to 0.
    const Case cases[] = {
        // d = 272 x 16 / 1000; the limit 272 is passed, and the jump is two tiles (m 3).
        {"right past the limit", "tile", {1, 0}, 1000, {270, 0}, 16, {274.352 - 512, 0}},
        {"right below the limit", "tile", {1, 0}, 1000, {0, 0}, 16, {4.352, 0}},
        {"left past the limit", "tile", {-1, 0}, 1000, {-270, 0}, 16, {-274.352 + 512, 0}},
        // Vertically A = (600 - 128) / 2 = 236 and d = 236 x 16 / 1000; downwards one tile, upwards k = 3 tiles.
        {"down past the limit gains one tile", "tile", {0, -1}, 1000, {0, -233}, 16, {0, -233 - 3.776 + 128}},
        {"up past the limit loses k tiles", "tile", {0, 1}, 1000, {0, 233}, 16, {0, 233 + 3.776 - 384}},
        {"both axes", "tile", {1, 1}, 1000, {0, 0}, 16, {4.352, 3.776}},
        // Only the signs count.
        {"a short diagonal", "tile", {0.5, 0.5}, 1000, {0, 0}, 16, {4.352, 3.776}},
        {"a long uneven vector", "tile", {100, 3}, 1000, {0, 0}, 16, {4.352, 3.776}},
        // A step longer than the max time counts its remainder: 2500 ms counts 500.
        {"a long step", "tile", {1, 0}, 1000, {0, 0}, 2500, {136, 0}},
        // A tile wider than the window: m 0, no jump, and the excess is negative.
        {"a tile wider than the window", "wide", {1, 0}, 1000, {0, 0}, 100, {-10, 0}},
        {"max time 0", "tile", {1, 0}, 0, {5, 0}, 16, {5, 0}},
        {"negative max time", "tile", {1, 0}, -1000, {5, 0}, 16, {5, 0}},
        {"tile width 0", "flat", {1, 0}, 1000, {5, 0}, 16, {5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sprite->init(&renderer, c.options, lyr::Rect2D(0, 0, 800, 600));
        circulation->setMaxTime(c.maxTime);
        startAt(c.start, c.vector);
        frame(c.step);
        EXPECT_NEAR(offset().x(), c.expected.x(), 1e-9);
        EXPECT_NEAR(offset().y(), c.expected.y(), 1e-9);
        // Taken out so that startAt in the next case adds it afresh and its clock starts again.
        renderer.animations()->removeNow(circulation.get());
    }
}

TEST_F(CirculationTest, EachStepMeasuresFromThePreviousOne)
{
    startAt({0, 0}, {1, 0});
    for (int i = 0; i < 10; ++i) {
        frame(10);
    }
    // Ten steps of 10 ms make 100 ms, so 272 x 0.1 = 27.2. If each step measured from the start
    // instead, the times would add up to 550 ms and give 149.6.
    EXPECT_NEAR(offset().x(), 27.2, 1e-9);
    // The vector (0, 0) normalises to a diagonal, so it still moves.
    circulation->setMoveVector({0, 0});
    EXPECT_NEAR(circulation->moveVector().x(), 0.7071067811865476, 1e-15);
}

TEST_F(CirculationTest, PausedTheOffsetStandsAndResumedOnlyTheRunningTimeCounts)
{
    startAt({0, 0}, {1, 0});
    frame(10);
    const double before = offset().x();
    circulation->pause();
    frame(250);
    frame(250);
    EXPECT_EQ(offset().x(), before);
    circulation->resume();
    // Only these 10 ms may count. With the 500 ms of the pause included, the offset would gain
    // 138.72 instead of 2.72.
    frame(10);
    EXPECT_NEAR(offset().x(), before + 2.72, 1e-9);
}

TEST_F(CirculationTest, RestartStopsTheClockAndCancelLeavesItRunning)
{
    startAt({0, 0}, {1, 0});
    frame(100);
    circulation->restart(renderer.animations());
    EXPECT_EQ(offset(), lyr::Point2D(0, 0));
    // The process is still in the pipeline, but its clock stands, so the frame moves nothing.
    frame(100);
    EXPECT_EQ(offset(), lyr::Point2D(0, 0));
    // Resuming revives the stopped clock.
    circulation->resume();
    frame(100);
    // Only the 100 ms after resuming count; the frame spent stopped would have doubled this to
    // 54.4.
    EXPECT_NEAR(offset().x(), 27.2, 1e-9);

    // Cancelling also puts the offset back, but the next frame moves it without a resume.
    circulation->cancel(renderer.animations());
    EXPECT_EQ(offset(), lyr::Point2D(0, 0));
    frame(100);
    EXPECT_NEAR(offset().x(), 27.2, 1e-9);

    // Removed from the pipeline, the clock stops.
    renderer.animations()->removeNow(circulation.get());
    const lyr::Point2D kept = offset();
    circulation->process(renderer.animations());
    EXPECT_EQ(offset(), kept);
    // Being taken out does not make the process finished, and clearing the flag leaves it false.
    EXPECT_FALSE(circulation->finished());
    circulation->clearFinished();
    EXPECT_FALSE(circulation->finished());
}

TEST_F(CirculationTest, SetSpriteTakesTheNewOffsetAndMovesTheReferences)
{
    auto other = lyr::makeRef<sfx::SpanningSprite>();
    other->init(&renderer, "tile", lyr::Rect2D(0, 0, 800, 600));
    other->setBasicOffset({12, 34});
    // The count is compared with its earlier value, since both the fixture and the process hold
    // this sprite.
    const int before = sprite->refsCount();
    circulation->setSprite(other.get());
    EXPECT_EQ(sprite->refsCount(), before - 1);
    // One reference is the local one, the other belongs to the process.
    EXPECT_EQ(other->refsCount(), 2);
    renderer.animations()->addNow(circulation.get());
    circulation->setMoveVector({1, 0});
    frame(10);
    // 12 + 2.72 = 14.72, so the count goes on from the new sprite's own offset; y stays 34 because
    // the vector has no vertical part.
    EXPECT_NEAR(other->basicOffset().x(), 14.72, 1e-9);
    EXPECT_EQ(other->basicOffset().y(), 34);
    // A null sprite keeps the offset and moves nothing.
    circulation->setSprite(nullptr);
    EXPECT_EQ(other->refsCount(), 1);
    frame(10);
    // Cancelling without a sprite must not reach back to the one held before, which keeps 14.72
    // and does not return to 12.
    circulation->cancel(renderer.animations());
    EXPECT_NEAR(other->basicOffset().x(), 14.72, 1e-9);
    circulation->setSprite(other.get());
    EXPECT_NEAR(circulation->sprite()->basicOffset().x(), 14.72, 1e-9);
}

TEST_F(CirculationTest, SettingTheSpriteItAloneHoldsKeepsItAlive)
{
    circulation->setSprite(nullptr);
    // No Ref is made here on purpose for the case: once the process takes the sprite, it is the
    // only owner, hence the count of 1.
    auto* alone = new sfx::SpanningSprite();
    alone->init(&renderer, "tile", lyr::Rect2D(0, 0, 800, 600));
    circulation->setSprite(alone);
    ASSERT_EQ(alone->refsCount(), 1);
    // Setting the same sprite again must not let the count touch 0 on the way. Releasing the old
    // reference before taking the new one would destroy the sprite, and the frame below would use
    // a dead object.
    circulation->setSprite(alone);
    EXPECT_EQ(alone->refsCount(), 1);
    circulation->setMoveVector({1, 0});
    renderer.animations()->addNow(circulation.get());
    frame(10);
    EXPECT_NEAR(alone->basicOffset().x(), 2.72, 1e-9);
}

TEST_F(CirculationTest, PredicatesOnTheSpriteOrTheProcessRemoveIt)
{
    lyr::animations::Animations* animations = renderer.animations();
    struct Case
    {
        const char* name;
        // A plain function pointer takes only lambdas without captures, so the process, the sprite
        // and the animations come in as arguments; the inner predicates may capture them.
        void (*stop)(sfx::CirculateSpanningSprite*, lyr::db::Object*, lyr::animations::Animations*);
        bool removes;
    };
    const Case cases[] = {
        {"the sprite matched",
         [](sfx::CirculateSpanningSprite* c, lyr::db::Object* s, lyr::animations::Animations* a) {
             c->stopInstancesRelatedToMatchedObject([s](lyr::db::Object* o) { return o == s; }, a);
         },
         true},
        {"another object",
         [](sfx::CirculateSpanningSprite* c, lyr::db::Object*, lyr::animations::Animations* a) {
             // This predicate accepts only null, and the sprite is set, so the process must stay.
             c->stopInstancesRelatedToMatchedObject([](lyr::db::Object* o) { return o == nullptr; }, a);
         },
         false},
        {"the process matched",
         [](sfx::CirculateSpanningSprite* c, lyr::db::Object*, lyr::animations::Animations* a) {
             c->stopInstancesRelatedToMatchedProcess([c](lyr::animations::Process* p) { return p == c; }, a);
         },
         true},
        {"any animation",
         [](sfx::CirculateSpanningSprite* c, lyr::db::Object*, lyr::animations::Animations* a) {
             // Even a predicate that accepts every animation removes nothing, because the process
             // reports no relation to an animation.
             c->stopInstancesRelatedToMatchedAnimation([](lyr::animations::Animation*) { return true; }, a);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        animations->addNow(circulation.get());
        c.stop(circulation.get(), sprite.get(), animations);
        // A negative index from find means that the process is no longer in the list.
        EXPECT_EQ(animations->find(circulation.get()) < 0, c.removes);
        // Runs after the removing cases too, where it finds nothing to remove, so each case begins
        // with the process out.
        animations->removeNow(circulation.get());
    }
    EXPECT_FALSE(circulation->isRelatedToMatchedAnimation([](lyr::animations::Animation*) { return true; }));
    // A missing sprite reaches the predicate as null.
    circulation->setSprite(nullptr);
    // A predicate that looks into the object therefore has to check for null first.
    EXPECT_TRUE(circulation->isRelatedToMatchedObject([](lyr::db::Object* o) { return o == nullptr; }));
}

// Needs no renderer or clock, so it does without the fixture. Names carry their full namespace,
// and the instance check accepts an ancestor's name.
TEST(CirculationMetaData, NamesItsClassAndAncestor)
{
    auto circulation = lyr::makeRef<sfx::CirculateSpanningSprite>();
    EXPECT_EQ(std::string(circulation->metaData()->name()), "sfx::CirculateSpanningSprite");
    EXPECT_TRUE(circulation->isInstanceOf("lyr::animations::Process"));
}

} // namespace
