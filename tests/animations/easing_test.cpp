/*
 * Checks the easing curves, the base Animation and the parent links of MRObject. Curves are
 * compared with known values at fixed times, then the tests cover how an Animation owns its easing
 * function, when it counts as valid, and what loading, saving and copying do to it. Reference
 * counts and pointer comparisons show who holds a Function, and that two animations do not end up
 * sharing one. The last test walks parent links, including a cycle.
 */
#include "animations/animationsanimation.h"
#include "animations/easingfunction.h"
#include "core/mrobject.h"
#include "db/jsonreaders.h"
#include "testobjects.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using lyr::animations::easing::Function;
using lyr::animations::easing::Types;
namespace easing = lyr::animations::easing;

// A parse error is reported without stopping the test, and the value is returned either way, so
// look for this message first when a later load fails.
picojson::value json(const std::string& text)
{
    std::string error;
    picojson::value v = picojson::parse_string(text, &error);
    EXPECT_EQ("", error) << text;
    return v;
}

// With amplitude 0 the back curves lose their overshoot and equal the cubic ones: in-back gives
// 0.25 cubed = 0.015625, the same as in-cubic.
struct CurveRow
{
    Types type;
    double quarter;  // value at t = 250 of d = 1000, amplitude 0, period 0
};

TEST(Easing, EveryCurveStartsAtZeroEndsAtOneAndPassesItsQuarterValue)
{
    const CurveRow rows[] = {
        {easing::ATTT_Linear, 0.25},           {easing::ATTT_InSine, 0.0761205},
        {easing::ATTT_OutSine, 0.3826834},     {easing::ATTT_InOutSine, 0.1464466},
        {easing::ATTT_InQuad, 0.0625},         {easing::ATTT_OutQuad, 0.4375},
        {easing::ATTT_InOutQuad, 0.125},       {easing::ATTT_InCubic, 0.015625},
        {easing::ATTT_OutCubic, 0.578125},     {easing::ATTT_InOutCubic, 0.0625},
        {easing::ATTT_InQuart, 0.00390625},    {easing::ATTT_OutQuart, 0.68359375},
        {easing::ATTT_InOutQuart, 0.03125},    {easing::ATTT_InQuint, 0.0009765625},
        {easing::ATTT_OutQuint, 0.7626953125}, {easing::ATTT_InOutQuint, 0.015625},
        {easing::ATTT_InExpo, 0.0055242717},   {easing::ATTT_OutExpo, 0.8232233},
        {easing::ATTT_InOutExpo, 0.015625},    {easing::ATTT_InCirc, 0.0317542},
        {easing::ATTT_OutCirc, 0.6614378},     {easing::ATTT_InOutCirc, 0.0669873},
        {easing::ATTT_InElastic, -0.0055242717}, {easing::ATTT_OutElastic, 0.9116117},
        {easing::ATTT_InOutElastic, 0.0119694}, {easing::ATTT_InBack, 0.015625},
        {easing::ATTT_OutBack, 0.578125},      {easing::ATTT_InOutBack, 0.0625},
        {easing::ATTT_InBounce, 0.0273437},    {easing::ATTT_OutBounce, 0.47265625},
        {easing::ATTT_InOutBounce, 0.1171875},
    };
    // Guards the table: a curve added to or dropped from the rows has to be matched by this count.
    ASSERT_EQ(31u, std::size(rows));
    for (const CurveRow& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.type));
        const Function f(row.type, 0.0, 0.0);
        // The ends must hold for the exponential curves too, although the bare formula 2^(10(t/d -
        // 1)) gives about 0.001 at t = 0, far outside this tolerance.
        EXPECT_NEAR(0.0, f.eval(0, 1000), 1e-6);
        EXPECT_NEAR(1.0, f.eval(1000, 1000), 1e-6);
        EXPECT_NEAR(row.quarter, f.eval(250, 1000), 1e-5);
        // A duration below 0.001 gives 1 without calling the curve.
        EXPECT_EQ(1.0, f.eval(500, 0.0005));
        // The rule for short durations comes before any look at the time, so even time 0 gives 1
        // and nothing is divided by zero.
        EXPECT_EQ(1.0, f.eval(0, 0));
    }
}

TEST(Easing, ParametersBoundsAndTypeMapping)
{
    // Back curves take the amplitude; 1.70158 is the usual overshoot.
    EXPECT_NEAR(-0.0641366, Function(easing::ATTT_InBack, 1.70158, 0).eval(250, 1000), 1e-6);
    // Out-elastic with amplitude 0.5 uses amplitude 1 and period 0.3 d: the same as amplitude 0.
    EXPECT_DOUBLE_EQ(Function(easing::ATTT_OutElastic, 0, 0).eval(123, 1000),
                     Function(easing::ATTT_OutElastic, 0.5, 0).eval(123, 1000));
    // The default period factor is the float 0.3f, which is slightly more than the double 0.3.
    // Writing 0.3 * 1000 here would shift the result by more than EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(Function(easing::ATTT_OutElastic, 0, 0).eval(123, 1000),
                     Function(easing::ATTT_OutElastic, 0, static_cast<double>(0.3f) * 1000).eval(123, 1000));
    // Bounded evaluation clamps the out-back overshoot.
    const Function outBack(easing::ATTT_OutBack, 1.70158, 0);
    // At t/d = 0.8 the curve gives 1 - 2.70158 * 0.008 + 1.70158 * 0.04, about 1.046, which the
    // bounded call cuts to 1.
    EXPECT_GT(outBack.eval(800, 1000), 1.0);
    EXPECT_EQ(1.0, outBack.evalBounded(800, 1000));
    // The lower bound works the same way: the unbounded value here is about -0.064, as checked
    // above.
    EXPECT_EQ(0.0, Function(easing::ATTT_InBack, 1.70158, 0).evalBounded(250, 1000));
    // In-out bounce at d/2 takes the second branch.
    EXPECT_NEAR(0.5, Function(easing::ATTT_InOutBounce, 0, 0).eval(500, 1000), 1e-6);
    // Circle curves past the duration are not numbers.
    EXPECT_TRUE(std::isnan(Function(easing::ATTT_InCirc, 0, 0).eval(1500, 1000)));

    // An out-of-range 31 is treated in three ways. The unsigned constructor turns it into 30, the
    // enum constructor keeps it and evaluates it as linear, so 300 of 1000 gives 0.3, and the
    // setter replaces it with linear.
    EXPECT_EQ(30u, Function(31u, 0, 0).functionTypeAsUnsignedInt());
    const Function kept(static_cast<Types>(31), 0, 0);
    EXPECT_EQ(31u, kept.functionTypeAsUnsignedInt());
    EXPECT_DOUBLE_EQ(0.3, kept.eval(300, 1000));
    Function viaSchema;
    viaSchema.setFunctionTypeAsUnsignedInt(31);
    EXPECT_EQ(easing::ATTT_Linear, viaSchema.functionType());
    viaSchema.setFunctionTypeAsUnsignedInt(4);
    EXPECT_EQ(easing::ATTT_InQuad, viaSchema.functionType());

    // The clone starts with no references, so it belongs to nobody until a Ref or an animation
    // takes it. Here the test deletes it by hand.
    Function* copy = Function(easing::ATTT_OutElastic, 2.0, 7.0).clone();
    EXPECT_EQ(easing::ATTT_OutElastic, copy->functionType());
    EXPECT_EQ(2.0, copy->overshootAmplitude());
    EXPECT_EQ(7.0, copy->period());
    EXPECT_EQ(0, copy->refsCount());
    delete copy;
}

TEST(Animation, ValidityFollowsTheDuration)
{
    animtest::Move fresh(lyr::Point2D(), lyr::Point2D(), 1000);
    // The limit is 1e-6 inclusive: half of that is invalid. A negative time such as -5 passes, so
    // valid() alone does not tell a caller that the time is positive.
    struct Row
    {
        double time;
        bool valid;
    } rows[] = {{0, false}, {0.5e-6, false}, {1e-6, true}, {-5, true}, {250, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.time);
        // Setting the time refreshes the validity flag itself, with no call to updateValidFlag.
        fresh.setTime(row.time);
        EXPECT_EQ(row.valid, fresh.valid());
    }
    // A freshly constructed animation reports itself valid while its time is still 0.
    struct Bare : lyr::animations::Animation
    {
        void setState(lyr::animations::Instance*, double) override {}
        lyr::animations::setstate::AbstractSetStateCommand* stateCommand(lyr::db::Object*) override
        {
            return nullptr;
        }
        bool applicableTo(lyr::db::Object*) override { return true; }
    } bare;
    EXPECT_EQ(0, bare.time());
    EXPECT_FALSE(bare.looped());
    EXPECT_TRUE(bare.valid());
    // The flag is stored, not computed on each query, so the constructor's true stays until this
    // call compares it with the time of 0.
    bare.updateValidFlag();
    EXPECT_FALSE(bare.valid());
}

TEST(Animation, SetEasingHoldsOneReferenceAndRefusesNull)
{
    animtest::Move move;
    Function* first = move.easing();
    EXPECT_EQ(easing::ATTT_Linear, first->functionType());
    EXPECT_EQ(1, first->refsCount());
    // Raises the count of first to 2, so that replacing it below brings it to 1. Without this
    // reference the function would be gone when its count is read.
    lyr::Ref<Function> kept(first);
    auto* second = new Function(easing::ATTT_InQuad, 0, 0);
    move.setEasing(second);
    EXPECT_EQ(second, move.easing());
    EXPECT_EQ(1, second->refsCount());
    EXPECT_EQ(1, first->refsCount());  // only ours is left
    // Null is ignored, so an animation that has an easing function keeps it and easing() can be
    // used without a check.
    move.setEasing(nullptr);
    EXPECT_EQ(second, move.easing());
    // Releasing the old function before taking the new one would destroy it here, as both are the
    // same object with a single reference.
    move.setEasing(second);  // the same function again keeps its single reference
    EXPECT_EQ(1, second->refsCount());
}

// Each row starts from a default Move: not looped, time 1000, easing out-quad. A failed row that
// still shows these values stopped before storing anything.
struct LoadRow
{
    const char* name;
    const char* text;
    bool result;
    bool looped;
    double time;
    Types easingType;  // after the load
};

TEST(Animation, LoadFromValue)
{
    // The load takes looped and time first and the easing last, so a bad easing returns false with
    // the first two already changed. When the easing is absent the load succeeds and sets linear.
    // The row missing a key lacks "active".
    const LoadRow rows[] = {
        {"number looped", R"({"looped": 1, "time": 250})", true, true, 250, easing::ATTT_Linear},
        {"tiny number is false", R"({"looped": 0.0000001, "time": 250})", true, false, 250, easing::ATTT_Linear},
        {"string looped", R"({"looped": "yes", "time": 250})", false, false, 1000, easing::ATTT_OutQuad},
        {"no time", R"({"looped": true})", false, false, 1000, easing::ATTT_OutQuad},
        {"string time", R"({"looped": true, "time": "5"})", false, false, 1000, easing::ATTT_OutQuad},
        {"not an object", R"([1, 2])", false, false, 1000, easing::ATTT_OutQuad},
        // Without "type" the easing fails, but looped and time are stored already.
        {"easing without type",
         R"({"looped": false, "time": 100, "easing": {"functiontype": 4, "overshootamplitude": 0, "period": 0}})",
         false, false, 100, easing::ATTT_OutQuad},
        {"easing missing a key",
         R"({"looped": true, "time": 100, "easing": {"type": "lyr::animations::easing::Function",
             "majorid": 0, "minorid": 0, "name": "", "functiontype": 4, "overshootamplitude": 0, "period": 0}})",
         false, true, 100, easing::ATTT_OutQuad},
        {"full easing",
         R"({"looped": true, "time": 100, "easing": {"type": "lyr::animations::easing::Function",
             "majorid": 0, "minorid": 0, "name": "", "active": true, "functiontype": 4,
             "overshootamplitude": 0, "period": 0}})",
         true, true, 100, easing::ATTT_InQuad},
        {"easing type 31 becomes linear",
         R"({"looped": true, "time": 100, "easing": {"type": "lyr::animations::easing::Function",
             "majorid": 0, "minorid": 0, "name": "", "active": true, "functiontype": 31,
             "overshootamplitude": 0, "period": 0}})",
         true, true, 100, easing::ATTT_Linear},
    };
    for (const LoadRow& row : rows) {
        SCOPED_TRACE(row.name);
        animtest::Move move;
        // Starts from out-quad rather than the default linear, so a reset to linear shows up in
        // the result.
        move.setEasing(new Function(easing::ATTT_OutQuad, 0, 0));
        Function* before = move.easing();
        EXPECT_EQ(row.result, move.loadFromValue(json(row.text)));
        EXPECT_EQ(row.looped, move.looped());
        EXPECT_EQ(row.time, move.time());
        EXPECT_EQ(row.easingType, move.easing()->functionType());
        // After a failure the very same Function object must remain, not just one of the same
        // type.
        if (!row.result) {
            EXPECT_EQ(before, move.easing());
        }
    }
}

TEST(Animation, SchemaLoadGivesEachAnimationItsOwnDefaultEasing)
{
    animtest::Move a;
    animtest::Move b;
    // No easing is given, so the load has to supply one. If both animations received one shared
    // default, a change made through one would show in the other.
    const picojson::value value = json(R"({"majorid": 1, "minorid": 0, "name": "", "active": true,
                                           "looped": false, "time": 40})");
    ASSERT_TRUE(a.load(value));
    ASSERT_TRUE(b.load(value));
    EXPECT_EQ(40, a.time());
    EXPECT_NE(a.easing(), b.easing());
    EXPECT_EQ(easing::ATTT_Linear, a.easing()->functionType());

    // Saving a and loading the result into b carries the curve type over, yet b gets a Function of
    // its own.
    picojson::value saved;
    a.setEasing(new Function(easing::ATTT_OutBounce, 0, 0));
    a.save(saved);
    ASSERT_TRUE(b.load(saved));
    EXPECT_EQ(easing::ATTT_OutBounce, b.easing()->functionType());
    EXPECT_NE(a.easing(), b.easing());
}

TEST(Animation, CopyClonesTheEasingAndNotTheParents)
{
    animtest::Move move;
    lyr::MRObject parent;
    move.addParent(&parent);
    move.setLooped(true);
    move.setEasing(new Function(easing::ATTT_InSine, 0, 0));
    // Being a child is a link made by the parent, so the copy starts without any, while its
    // settings carry over and its easing is cloned.
    animtest::Move copy(move);
    EXPECT_TRUE(copy.looped());
    EXPECT_NE(move.easing(), copy.easing());
    EXPECT_EQ(easing::ATTT_InSine, copy.easing()->functionType());
    EXPECT_FALSE(copy.isParent(&parent));
    EXPECT_TRUE(move.isParent(&parent));
}

TEST(MRObject, ParentsAreCountedAndCyclesEnd)
{
    lyr::MRObject a;
    lyr::MRObject b;
    lyr::MRObject c;
    // Adding the same parent twice counts two links, so one removal leaves 1 and only the second
    // ends the relation. A composite holding the same child twice depends on such counting.
    a.addParent(&b);
    a.addParent(&b);
    a.removeParent(&b);
    EXPECT_EQ(1u, a.parentCount(&b));
    a.removeParent(&b);
    EXPECT_EQ(0u, a.parentCount(&b));
    a.removeParent(&c);  // not a parent: nothing
    EXPECT_FALSE(a.hasParents());

    // c is b's parent, b is a's: a's ancestors are b and c, and a itself.
    a.addParent(&b);
    b.addParent(&c);
    // The search goes up through all levels and counts the object itself as its own ancestor, but
    // never goes down: c does not find a.
    EXPECT_TRUE(a.isParent(&a));
    EXPECT_TRUE(a.isParent(&b));
    EXPECT_TRUE(a.isParent(&c));
    EXPECT_FALSE(c.isParent(&a));

    // A cycle made by hand ends and answers false for an unrelated object.
    lyr::MRObject x;
    lyr::MRObject y;
    lyr::MRObject unrelated;
    x.addParent(&y);
    y.addParent(&x);
    // x and y are each other's parent, so a walk that did not notice objects it had already
    // visited would never return here. A real ancestor in the cycle is still found.
    EXPECT_FALSE(x.isParent(&unrelated));
    EXPECT_TRUE(x.isParent(&y));
}

} // namespace
