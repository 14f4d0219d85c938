// The moving hieroglyphs: the process's two clocks as fractions of their periods, the node's nine copies of its
// field drawn through recording sprites, its init rules and references, its colour and its scene forwarding.
#include "sfx/movinghieroglyphs.h"
#include "sfx/movinghieroglyphsprocess.h"

#include "animations/animationsanimations.h"
#include "core/refcountable.h"
#include "os/clock.h"
#include "render/renderer.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

/// Records where and at which angle it is drawn, and draws nothing.
class RecordingSprite : public lyr::Sprite2D
{
public:
    // The node draws its nine copies through the same two sprites, so place and angle are copied
    // into the log at the moment of the call. Reading the sprites afterwards would give the last
    // copy's values.
    struct Draw
    {
        const RecordingSprite* sprite;
        lyr::Point2D middle;
        double angle;
    };
    // The log is borrowed and must outlive the sprite.
    explicit RecordingSprite(std::vector<Draw>* log) : m_log(log) {}
    void render() override { m_log->push_back({this, middle(), angle()}); }

private:
    std::vector<Draw>* m_log;
};

class HieroglyphsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixture holds one reference to each, so the counts read in the tests start from 1,
        // and 2 means that the node holds one more.
        process = lyr::makeRef<sfx::MovingHieroglyphsProcess>();
        node = lyr::makeRef<sfx::MovingHieroglyphs>();
    }
    lyr::Ref<RecordingSprite> makeSprite() { return lyr::makeRef<RecordingSprite>(&draws); }
    /// One symbol and its companion at (100, 100) on an 800 x 600 field.
    void initOne(double angle = 0, double turns = 0)
    {
        glyph = makeSprite();
        shine = makeSprite();
        // The five lists run in parallel: start angle, number of turns, place, symbol and
        // companion of entry 0. The tests change the lengths or put in a null to see the whole
        // call refused.
        node->init(process.get(), {800, 600}, {angle}, {turns}, {{100, 100}}, {glyph.get()}, {shine.get()});
    }

    // Nothing here waits in real time. The scoped clock is declared after this one and so goes
    // first, never outliving the clock it points to.
    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scoped{&clock};
    // Declared before the sprites, hence destroyed after them, because each sprite keeps a plain
    // pointer to this vector.
    std::vector<RecordingSprite::Draw> draws;
    lyr::Ref<sfx::MovingHieroglyphsProcess> process;
    lyr::Ref<sfx::MovingHieroglyphs> node;
    lyr::Ref<RecordingSprite> glyph;
    lyr::Ref<RecordingSprite> shine;
};

TEST_F(HieroglyphsTest, RelativeTimesAreFractionsOfThePeriods)
{
    struct Case
    {
        double period;
        double elapsed;
        double expected;
    };
    // A whole number of periods gives 1 and not 0, so a finished period shows its end place: 2000
    // of 1000 is 1, while 2250 leaves 250 and gives 0.25. A zero, negative or nearly zero period
    // gives 0 instead of a division.
    const Case cases[] = {
        {1000, 0, 0},       {1000, 250, 0.25},   {1000, 1000, 1},   {1000, 2000, 1},
        {1000, 2250, 0.25}, {0, 500, 0},         {-10, 500, 0},     {1e-7, 500, 0},
        // A simulated hour at a 1 ms period reduces in one step.
        {1, 3600000.5, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.period) + " ms at " + std::to_string(c.elapsed));
        EXPECT_NEAR(sfx::MovingHieroglyphsProcess::relativeTime(c.elapsed, c.period), c.expected, 1e-9);
    }

    process->setMovePeriod(1000);
    process->setRotationPeriod(4000);
    EXPECT_EQ(process->elapsedMoveRelativeTime(), 0);  // before start
    process->start();
    // One moment read on two scales: 2000 ms are two whole move periods, hence 1, and half of the
    // 4000 ms rotation period, hence 0.5.
    clock.advance(2000);
    EXPECT_EQ(process->elapsedMoveRelativeTime(), 1);
    EXPECT_EQ(process->elapsedRotatingRelativeTime(), 0.5);
}

TEST_F(HieroglyphsTest, TheProcessClockPausesRestartsAndStops)
{
    process->setMovePeriod(1000);
    process->setRotationPeriod(1000);
    lyr::animations::Animations animations;
    animations.addNow(process.get());  // starts both timers
    clock.advance(200);
    process->pause();
    // These 500 ms fall in the pause and must not count: both clocks stay at 200 of 1000, and 100
    // ms after resuming the move clock reads 0.3, not 0.8.
    clock.advance(500);
    EXPECT_NEAR(process->elapsedMoveRelativeTime(), 0.2, 1e-9);
    EXPECT_NEAR(process->elapsedRotatingRelativeTime(), 0.2, 1e-9);
    process->resume();
    clock.advance(100);
    EXPECT_NEAR(process->elapsedMoveRelativeTime(), 0.3, 1e-9);
    process->restart(&animations);
    EXPECT_EQ(process->elapsedMoveRelativeTime(), 0);
    clock.advance(100);
    // A processed frame followed by a cancel neither resets the clock nor ends the process: the
    // 100 ms since the restart still read as 0.1, and finished stays false.
    process->process(&animations);
    process->cancel(&animations);
    EXPECT_NEAR(process->elapsedRotatingRelativeTime(), 0.1, 1e-9);
    EXPECT_FALSE(process->finished());

    // A predicate on the node or on the process removes it; one on an animation never does.
    auto other = lyr::makeRef<sfx::MovingHieroglyphs>();
    // The process is tied to this node, not to the fixture's. That lets the object predicate be
    // tried with one that must miss and then one that must hit; find gives the index in the list,
    // or -1 once removed.
    process->setNode(other.get());
    process->stopInstancesRelatedToMatchedAnimation([](lyr::animations::Animation*) { return true; }, &animations);
    EXPECT_EQ(animations.find(process.get()), 0);
    process->stopInstancesRelatedToMatchedObject([&](lyr::db::Object* o) { return o == node.get(); }, &animations);
    EXPECT_EQ(animations.find(process.get()), 0);
    process->stopInstancesRelatedToMatchedObject([&](lyr::db::Object* o) { return o == other.get(); }, &animations);
    EXPECT_EQ(animations.find(process.get()), -1);
    // The previous call took the process out, so it goes back in before the process predicate is
    // tried. Otherwise the -1 below would prove nothing.
    animations.addNow(process.get());
    process->stopInstancesRelatedToMatchedProcess([&](lyr::animations::Process* p) { return p == process.get(); },
                                                  &animations);
    EXPECT_EQ(animations.find(process.get()), -1);
    // Removed, its clocks stand.
    const double stood = process->elapsedMoveRelativeTime();
    clock.advance(300);
    EXPECT_EQ(process->elapsedMoveRelativeTime(), stood);
}

TEST_F(HieroglyphsTest, DrawsNineCopiesOfTheFieldShiftedByTheDrift)
{
    process->setMovePeriod(10000);
    initOne();
    // Set after init, because init puts the move vector back to (0, 0).
    node->setMoveVector({-1, 0});
    // A quarter of the 10000 ms period, so the field has moved 800 / 4 = 200 to the left: the home
    // copy is at 100 - 200 = -100, its neighbours one field width away at -900 and 700.
    clock.advance(2500);
    node->render();
    // Nine copies of two sprites.
    ASSERT_EQ(draws.size(), 18u);
    std::size_t at = 0;
    // The loops fix the drawing order as well as the places: columns from left to right, rows from
    // top to bottom within a column, and the companion straight after its symbol, so that it lies
    // over it.
    for (double x : {-900.0, -100.0, 700.0}) {
        for (double y : {-500.0, 100.0, 700.0}) {
            for (const RecordingSprite* expected : {glyph.get(), shine.get()}) {
                SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
                EXPECT_EQ(draws[at].sprite, expected);
                EXPECT_NEAR(draws[at].middle.x(), x, 1e-9);
                EXPECT_NEAR(draws[at].middle.y(), y, 1e-9);
                ++at;
            }
        }
    }
}

TEST_F(HieroglyphsTest, DriftAndTurnFollowTheSignsAndPeriods)
{
    struct Case
    {
        const char* name;
        double movePeriod;
        double rotationPeriod;
        lyr::Point2D vector;
        double turns;
        double elapsed;
        lyr::Point2D home;  // the drawn place of the home copy
        double angle;
    };
    // The turn is start angle plus turns times the fraction times 2π: two turns at 500 of 1000 ms
    // add one full circle. For the drift, a quarter period gives 100 + 200 = 300 and 100 - 150 =
    // -50. The whole period must show the full shift, 900 and -500, not the start again.
    const Case cases[] = {
        {"no drift with period 0", 0, 1000, {1, 1}, 0, 500, {100, 100}, 0.5},
        {"no drift with a negative period", -10, 1000, {1, 1}, 0, 500, {100, 100}, 0.5},
        {"start angle with rotation period 0", 0, 0, {0, 0}, 2, 500, {100, 100}, 0.5},
        {"two turns half way", 0, 1000, {0, 0}, 2, 500, {100, 100}, 0.5 + 6.283185307179586},
        // Only the signs count: one field width towards +x and one height towards -y per period.
        {"an uneven vector, a quarter period", 1000, 0, {0.3, -5}, 0, 250, {300, -50}, 0.5},
        {"a whole period", 1000, 0, {0.3, -5}, 0, 1000, {900, -500}, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        process->setMovePeriod(c.movePeriod);
        process->setRotationPeriod(c.rotationPeriod);
        initOne(0.5, c.turns);
        node->setMoveVector(c.vector);
        clock.advance(c.elapsed);
        // The log goes on growing across cases, and the indices below count from this render.
        draws.clear();
        node->render();
        ASSERT_EQ(draws.size(), 18u);
        // The home copy (a 0, b 0) is the fifth of nine.
        EXPECT_NEAR(draws[8].middle.x(), c.home.x(), 1e-9);
        EXPECT_NEAR(draws[8].middle.y(), c.home.y(), 1e-9);
        EXPECT_NEAR(draws[8].angle, c.angle, 1e-12);
        // Index 9 is the companion of the home copy. It gets the symbol's own place and angle,
        // hence the exact comparison.
        EXPECT_EQ(draws[9].middle, draws[8].middle);
        EXPECT_EQ(draws[9].angle, draws[8].angle);
    }
}

TEST_F(HieroglyphsTest, InitKeepsOnlyVectorsOfOneLengthAndReleasesTheOldOnes)
{
    initOne(0.25);
    // One reference is the fixture's and one the node's.
    EXPECT_EQ(glyph->refsCount(), 2);
    EXPECT_EQ(process->refsCount(), 2);
    EXPECT_EQ(glyph->middle(), lyr::Point2D(100, 100));
    EXPECT_EQ(glyph->angle(), 0.25);
    // A drift other than zero, so that the reset checked at the end of the test is a real change.
    node->setMoveVector({1, 0});

    auto a = makeSprite(), b = makeSprite(), c = makeSprite(), d = makeSprite();
    // Five places against four of everything else. The call is refused as a whole, yet it still
    // lets go of the earlier symbol, companion and process, leaving an empty node that draws
    // nothing.
    node->init(process.get(), {800, 600}, {0, 0, 0, 0}, {0, 0, 0, 0},
               {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}, {a.get(), b.get(), c.get(), d.get()},
               {a.get(), b.get(), c.get(), d.get()});
    EXPECT_EQ(glyph->refsCount(), 1);
    EXPECT_EQ(shine->refsCount(), 1);
    EXPECT_EQ(process->refsCount(), 1);
    // Each new sprite was passed twice, as symbol and as companion. A count of 1 shows that the
    // refused call kept neither reference.
    EXPECT_EQ(a->refsCount(), 1);
    EXPECT_EQ(node->process(), nullptr);
    draws.clear();
    node->render();
    EXPECT_TRUE(draws.empty());

    // A null symbol is refused the same way.
    node->init(process.get(), {800, 600}, {0}, {0}, {{0, 0}}, {nullptr}, {a.get()});
    EXPECT_TRUE(node->sprites().empty());
    EXPECT_EQ(a->refsCount(), 1);

    // Every init resets the drift.
    initOne();
    EXPECT_EQ(node->moveVector(), lyr::Point2D(0, 0));
    // Drops the last reference to the node, whose destruction must give back what the accepted
    // init took.
    node.reset();
    EXPECT_EQ(glyph->refsCount(), 1);
    EXPECT_EQ(shine->refsCount(), 1);
    EXPECT_EQ(process->refsCount(), 1);
}

TEST_F(HieroglyphsTest, InitAgainWithWhatTheNodeAloneHoldsKeepsItAlive)
{
    // Plain new, with no Ref in the test, so the node's reference is the only one. The second pass
    // hands the node its own objects: if init released the old ones before taking the new, they
    // would be deleted in between.
    auto* aloneProcess = new sfx::MovingHieroglyphsProcess();
    aloneProcess->setMovePeriod(1000);
    auto* aloneGlyph = new RecordingSprite(&draws);
    auto* aloneShine = new RecordingSprite(&draws);
    for (int i = 0; i < 2; ++i) {
        node->init(aloneProcess, {800, 600}, {0}, {0}, {{10, 20}}, {aloneGlyph}, {aloneShine});
    }
    EXPECT_EQ(aloneProcess->refsCount(), 1);
    EXPECT_EQ(aloneGlyph->refsCount(), 1);
    node->setMoveVector({1, 0});
    clock.advance(500);
    node->render();
    ASSERT_EQ(draws.size(), 18u);
    // Half a period of an 800 wide field: 10 + 400. It also shows that the process still runs
    // after the second init.
    EXPECT_NEAR(draws[8].middle.x(), 410, 1e-9);
}

TEST_F(HieroglyphsTest, ColoursTheSymbolsAndForwardsTheSceneButKeepsNone)
{
    initOne();
    const lyr::AColor companionColour = shine->color();
    node->setColor(lyr::AColor(10, 20, 30, 40));
    EXPECT_EQ(glyph->color(), lyr::AColor(10, 20, 30, 40));
    EXPECT_EQ(shine->color(), companionColour);

    lyr::Renderer renderer;
    auto scene = lyr::makeRef<lyr::Scene>();
    renderer.addScene(scene.get());
    scene->addNode(node.get());
    // The node is listed in the scene but reports none itself; its symbol and companion carry the
    // scene instead.
    EXPECT_EQ(node->scene(), nullptr);
    EXPECT_EQ(glyph->scene(), scene.get());
    EXPECT_EQ(shine->scene(), scene.get());
    // The node belongs to the fixture and outlives the local scene and renderer, so it is taken
    // out before they go.
    scene->removeNode(node.get());
    renderer.removeScene(scene.get());
}

// The class names are compared as text, so renaming a class or its namespace means changing these
// strings too.
TEST(HieroglyphsMetaData, NameTheirClassesAndAncestors)
{
    auto node = lyr::makeRef<sfx::MovingHieroglyphs>();
    auto process = lyr::makeRef<sfx::MovingHieroglyphsProcess>();
    EXPECT_EQ(std::string(node->metaData()->name()), "sfx::MovingHieroglyphs");
    EXPECT_EQ(std::string(process->metaData()->name()), "sfx::MovingHieroglyphsProcess");
    EXPECT_TRUE(node->isInstanceOf("lyr::SceneNode"));
    EXPECT_TRUE(process->isInstanceOf("lyr::animations::Process"));
}

} // namespace
