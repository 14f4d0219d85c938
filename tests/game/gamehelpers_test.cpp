/*
 * Checks four helpers the game shares: a random source that scales a 15-bit draw to 32 bits and
 * seeds once per process, a pair of stored screen resolutions, a lookup of named objects in a
 * renderer's databases, and the reading of script values as native types. The random source and
 * the resolutions keep static state, so those tests set what they need first, and the random
 * fixture takes its functions out again. The script tests each own a context, evaluate an
 * expression in it and look at three things: the value or its absence, the log, and the height of
 * the script stack, which must be the same before and after.
 */
#include "game/gamehelpers.h"

#include "gametesting.h"

#include "animations/animationsanimation.h"
#include "animations/animationstexture.h"
#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "jsglue/callables.h"
#include "plugins/jsglue/context.h"
#include "render/renderer.h"
#include "scene/label.h"
#include "scene/sprite2d.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{

using gametesting::LogCapture;

// A plain function pointer cannot carry a value, so the number to draw is passed through this
// variable.
int fixedDraw = 0;
int drawFixed()
{
    return fixedDraw;
}

// Atomic because a device may be constructed, and so seed, on any of the test's threads.
std::atomic<int> seedings{0};
void countSeeding()
{
    ++seedings;
}

class RandomDevice : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The source and the seeder are static and would otherwise stay in force for later tests
        // in the same process.
        random_device::setSource(nullptr);
        random_device::setSeeder(nullptr);
    }
};

TEST_F(RandomDevice, ScalesFifteenBitsToThirtyTwo)
{
    struct Case
    {
        int drawn;
        uint32_t expected;
    };
    // The multiplication has to come before the division. 4294967295 / 32767 is 131076 with 3 left
    // over, so dividing first would turn 32767 into 4294967292 and 16384 into 2147549184.
    // Multiplying first gives the full maximum and 2147549185.
    const Case cases[] = {
        {0, 0u},
        {32767, 4294967295u},
        {1, 131076u},             // 4294967295 / 32767, truncated
        {16384, 2147549185u},     // just past the middle
        {40000, 4294967295u},     // a wider source is held to the 15-bit range
        {-5, 0u},
    };
    random_device::setSource(&drawFixed);
    random_device device;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drawn);
        fixedDraw = c.drawn;
        EXPECT_EQ(device(), c.expected);
    }
}

// Constructing a device is what seeds, so the loop never draws from one. Four threads build 200
// devices each and one more follows after the join: 801 constructions, one seeding.
TEST_F(RandomDevice, SeedsOncePerProcessWhateverTheThreads)
{
    random_device::setSeeder(&countSeeding);
    // A device built by an earlier test in this process has already set the flag, and then the
    // seeder would not be called at all.
    random_device::resetSeededFlag();
    seedings = 0;
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&go] {
            // Holds the threads until all four exist, so that their first constructions are likely
            // to meet.
            while (!go) {
            }
            for (int i = 0; i < 200; ++i) {
                random_device device;
            }
        });
    }
    go = true;
    for (std::thread& thread : threads) {
        thread.join();
    }
    random_device later;
    EXPECT_EQ(seedings, 1);
    EXPECT_TRUE(random_device::seeded());
}

TEST(ScreenResolutionTest, KeepsBothPairs)
{
    // Both pairs are set before either is read, so one overwriting the other would show.
    ScreenResolution::setDefaultResolution(1024, 768);
    ScreenResolution::setActualResolution(1280, 720);
    EXPECT_EQ(ScreenResolution::defaultResolution().first, 1024);
    EXPECT_EQ(ScreenResolution::defaultResolution().second, 768);
    EXPECT_EQ(ScreenResolution::actualResolution().first, 1280);
    EXPECT_EQ(ScreenResolution::actualResolution().second, 720);
}

TEST(Query, FindsTheFirstObjectOfTheClassByName)
{
    lyr::Renderer renderer;
    lyr::Ref<lyr::db::Database> database(new lyr::db::Database());
    auto* table = new lyr::db::Table();
    ASSERT_TRUE(database->addTable("objects", table));
    // The sprite goes in first under the same name as the label. A lookup that stopped at the
    // first matching name would then find the sprite and fail for Label, so the class must be part
    // of the search.
    auto* sprite = new lyr::Sprite2D();
    sprite->setObjectName("title");
    table->add(sprite);
    auto* label = new lyr::Label();
    label->setObjectName("title");
    table->add(label);
    ASSERT_TRUE(renderer.addDatabase("menu", database.get()));

    EXPECT_EQ(query<lyr::Label>("menu", "title", &renderer), label);
    EXPECT_EQ(query<lyr::Sprite2D>("menu", "title", &renderer), sprite);
    EXPECT_EQ(query<lyr::Label>("menu", "other", &renderer), nullptr);
    EXPECT_EQ(query<lyr::Label>("absent", "title", &renderer), nullptr);
    EXPECT_EQ(query<lyr::Label>("menu", "title", nullptr), nullptr);
    // Once the database leaves the renderer it is no longer found.
    renderer.removeDatabase("menu");
    // The test's own reference still keeps the database and its objects alive, so the null comes
    // from the lookup and not from a destroyed label.
    EXPECT_EQ(query<lyr::Label>("menu", "title", &renderer), nullptr);
}

class EvalAndGet : public ::testing::Test
{
protected:
    // The context is a member and dies with the fixture. The extra count keeps a reference taken
    // and dropped during a test from being the last one.
    void SetUp() override { context.addRef(); }
    template <typename T>
    lyr::Maybe<T> get(const char* expression)
    {
        // Every read must leave the stack as it found it, whether it succeeds or not; a value left
        // behind would shift the positions a calling native works with.
        const int top = context.getTop();
        lyr::Maybe<T> result = game::evalAndGet<T>(context, expression);
        EXPECT_EQ(context.getTop(), top) << expression;
        return result;
    }
    lyr::jsglue::Context context;
};

template <typename T>
struct ValueCase
{
    const char* expression;
    bool exists;
    T expected;
};

template <typename T>
void checkCases(EvalAndGet* fixture, lyr::jsglue::Context& context, std::initializer_list<ValueCase<T>> cases,
                lyr::Maybe<T> (*get)(lyr::jsglue::Context&, const lyr::String&))
{
    (void)fixture;
    // Captures the whole run of cases: a value of the wrong kind is an ordinary absent result, and
    // only a failing script may log.
    LogCapture log;
    for (const ValueCase<T>& c : cases) {
        SCOPED_TRACE(c.expression);
        const int top = context.getTop();
        const lyr::Maybe<T> read = get(context, c.expression);
        EXPECT_EQ(context.getTop(), top);
        ASSERT_EQ(read.exists(), c.exists);
        if (c.exists) {
            EXPECT_EQ(read.value(), c.expected);
        }
    }
    // Values of another kind are silent.
    EXPECT_TRUE(log.atLeast(lyr::log::WARNING).empty());
}

TEST_F(EvalAndGet, ReadsEachTypeAndIsSilentForOtherKinds)
{
    ASSERT_TRUE(context.eval("var game = {GameplayProcess: {padRadius: 12.5, name: 'pad', flag: true, minus: -1,"
                             " two: 2, none: undefined, nothing: null, fraction: -3.9, big: 3e9}};"));
    checkCases<double>(this, context,
                       {{"game.GameplayProcess.padRadius", true, 12.5},
                        {"game.GameplayProcess.name", false, 0.0},
                        {"game.GameplayProcess.none", false, 0.0},
                        {"game.GameplayProcess.nothing", false, 0.0},
                        {"game.GameplayProcess.flag", false, 0.0}},
                       &game::evalAndGet<double>);
    // A fraction is cut towards zero, so -3.9 gives -3, and 3e9 is held at the largest int. The
    // unsigned cases below differ: -1 wraps round to 4294967295.
    checkCases<int>(this, context,
                    {{"game.GameplayProcess.padRadius", true, 12},
                     {"game.GameplayProcess.fraction", true, -3},
                     {"game.GameplayProcess.big", true, 2147483647},
                     {"game.GameplayProcess.name", false, 0}},
                    &game::evalAndGet<int>);
    checkCases<unsigned int>(this, context,
                             {{"game.GameplayProcess.two", true, 2u},
                              {"game.GameplayProcess.minus", true, 4294967295u},
                              {"game.GameplayProcess.name", false, 0u}},
                             &game::evalAndGet<unsigned int>);
    // Numbers are accepted as flags, but by sign and not by the script's own truth rule: -1 reads
    // as false although a script would take it as true. A string gives no value.
    checkCases<bool>(this, context,
                     {{"game.GameplayProcess.flag", true, true},
                      {"game.GameplayProcess.minus", true, false},
                      {"game.GameplayProcess.two", true, true},
                      {"0", true, false},
                      {"game.GameplayProcess.name", false, false}},
                     &game::evalAndGet<bool>);
    checkCases<lyr::String>(this, context,
                            {{"game.GameplayProcess.name", true, "pad"},
                             {"''", true, ""},
                             {"game.GameplayProcess.two", false, ""}},
                            &game::evalAndGet<lyr::String>);
    checkCases<lyr::Point2D>(this, context,
                             {{"new lyr.Point2D(1, 2)", true, lyr::Point2D(1, 2)},
                              {"({x: 3, y: 4})", true, lyr::Point2D(3, 4)},
                              {"({x: 3})", false, lyr::Point2D()},
                              {"5", false, lyr::Point2D()}},
                             &game::evalAndGet<lyr::Point2D>);
}

// At namespace scope, so the pointer handed to the script stays valid for as long as any script
// object wraps it.
lyr::Rect2D nativeRectangle(lyr::Point2D(1, 2), lyr::Point2D(11, 22));

TEST_F(EvalAndGet, ReadsRectanglesByValueAndThroughAWrappedPointer)
{
    context.registerCallable("nativeRectangle",
                             new ::jsglue::RetLambda0<lyr::Rect2D*>([] { return &nativeRectangle; }), true);
    const lyr::Maybe<lyr::Rect2D> byValue = get<lyr::Rect2D>("new lyr.Rect2D(0, 0, 10, 20)");
    ASSERT_TRUE(byValue.exists());
    EXPECT_EQ(byValue.value().width(), 10);
    EXPECT_EQ(byValue.value().height(), 20);
    const lyr::Maybe<lyr::Rect2D> throughPointer = get<lyr::Rect2D>("nativeRectangle()");
    ASSERT_TRUE(throughPointer.exists());
    EXPECT_EQ(throughPointer.value(), nativeRectangle);
    EXPECT_FALSE(get<lyr::Rect2D>("new lyr.Point2D(1, 2)").exists());
    EXPECT_FALSE(get<lyr::Rect2D>("({p1: 1})").exists());
}

TEST_F(EvalAndGet, ReadsPointerMembers)
{
    ASSERT_TRUE(context.eval("var sprite = new lyr.Sprite2D(); var options = new lyr.animations.OptionList();"));
    const lyr::Maybe<lyr::Sprite2D*> sprite = get<lyr::Sprite2D*>("sprite");
    ASSERT_TRUE(sprite.exists());
    EXPECT_NE(sprite.value(), nullptr);
    const lyr::Maybe<lyr::animations::OptionList*> options = get<lyr::animations::OptionList*>("options");
    ASSERT_TRUE(options.exists());
    EXPECT_NE(options.value(), nullptr);
    // An option list is an animation.
    const lyr::Maybe<lyr::animations::Animation*> animation = get<lyr::animations::Animation*>("options");
    ASSERT_TRUE(animation.exists());
    EXPECT_EQ(animation.value(), options.value());
    // A pointer is given only when the object is of the class asked for or derived from it. A
    // script null counts as no value, so a caller never gets an existing result that holds a null
    // pointer here.
    EXPECT_FALSE(get<lyr::Sprite2D*>("options").exists());
    EXPECT_FALSE(get<lyr::animations::Animation*>("sprite").exists());
    EXPECT_FALSE(get<lyr::Sprite2D*>("null").exists());
    EXPECT_FALSE(get<lyr::Sprite2D*>("5").exists());
}

TEST_F(EvalAndGet, AFailingExpressionLogsOneCriticalLine)
{
    LogCapture log;
    EXPECT_FALSE(get<double>("game.missing.value").exists());
    const std::vector<gametesting::Logged> lines = log.atLeast(lyr::log::CRITICAL);
    ASSERT_EQ(lines.size(), 1u);
    // rfind with position 0 can match only at the start, so this is a test for the prefix. The
    // context is new for each test and has no game variable, which makes the error a
    // ReferenceError.
    EXPECT_EQ(lines[0].text.rfind("Error in script game.missing.value: ", 0), 0u) << lines[0].text;
    EXPECT_NE(lines[0].text.find("ReferenceError"), std::string::npos) << lines[0].text;

    // A second capture for an expression that fails while being parsed, before anything runs; it
    // must log once as well.
    LogCapture syntax;
    EXPECT_FALSE(get<int>("1 +").exists());
    EXPECT_EQ(syntax.atLeast(lyr::log::CRITICAL).size(), 1u);
}

// A native called by a script evaluates further scripts while its own arguments are on the stack.
// Neither a successful nor a failing read may disturb them or the script that is still running.
TEST_F(EvalAndGet, CalledFromANativeLeavesTheCallersFrameAlone)
{
    ASSERT_TRUE(context.eval("var tuning = 5;"));
    struct Seen
    {
        int topBefore = -1;
        int topAfter = -1;
        double read = 0;
        // Starts as true, so the check below fails if the native never got as far as the second
        // read.
        bool failedRead = true;
    } seen;
    context.registerCallable(
        "probe", new ::jsglue::RetLambda2<double, double, double>([this, &seen](double a, double b) {
            seen.topBefore = context.getTop();
            seen.read = game::evalAndGet<double>(context, "tuning * 2").valueOr(-1);
            seen.failedRead = game::evalAndGet<double>(context, "undefinedName").exists();
            seen.topAfter = context.getTop();
            return a * 10 + b + seen.read;
        }),
        true);
    LogCapture log;
    const lyr::Maybe<lyr::String> result = get<lyr::String>("var kept = 41; var r = probe(7, 8); [kept, r].join()");
    ASSERT_TRUE(result.exists());
    // The native returns 7 * 10 + 8 + 10 = 88, the last 10 being tuning * 2. The 41 set before the
    // call shows that the outer script kept its variables across the inner evaluations.
    EXPECT_EQ(std::string(result.value()), "41,88");
    // The height is 2 for the two arguments, and stays 2 even after the failed read, whose error
    // accounts for the single critical line.
    EXPECT_EQ(seen.topBefore, 2);
    EXPECT_EQ(seen.topAfter, 2);
    EXPECT_EQ(seen.read, 10);
    EXPECT_FALSE(seen.failedRead);
    EXPECT_EQ(log.atLeast(lyr::log::CRITICAL).size(), 1u);
}

} // namespace
