/*
 * Checks the geometry and 2D physics functions that scripts see, by evaluating short scripts and
 * comparing their results as text. The fixture builds a context, adds native helpers for making
 * and printing points and rectangles, evaluates a small script library and only then exposes the
 * physics functions. Each fixture test gets a new context, while the rows of one table run in
 * order and share its globals. The last test does without the fixture and looks for the same
 * functions in a context that sets them up itself.
 */
#include "plugins/jsglue/p2d.h"

#include "jsgluetesting.h"

#include <gtest/gtest.h>

#include <sstream>

using jsgluetesting::evalText;

namespace
{

// Stand-ins for what the script library defines before the physics natives are registered.
const char* const library =
    "var lyr = {p2d: {"
    "isPoint2D: function (o) { return typeof o == 'object' && typeof o.x == 'number' && typeof o.y == 'number'; },"
    "Bound: function (t, p) { this.type = t; this.position = p; },"
    "Line: function (a, b) { this.m_c = [a, b]; },"
    "Rectangle: function (r) { this.m_rect = r; },"
    "Circle: function (c, r) { this.m_center = c; this.m_radius = r; }}};"
    "lyr.Point2D = function (x, y) { return {x: x || 0, y: y || 0}; };"
    "var console = {dump: function (o) { return o === null ? 'null' : typeof o; }};"
    "function rect(x, y, w, h) { return quad({x: x, y: y}, {x: x + w, y: y}, {x: x + w, y: y + h}, {x: x, y: y + h}); }";

class P2DApiTest : public ::testing::Test
{
protected:
    P2DApiTest()
    {
        // Takes the reference that the destructor gives back. The member initializer below creates
        // the context before this constructor body runs, so it already exists here.
        context->addRef();
        using lyr::Point2D;
        using lyr::Rect2D;
        context->registerCallable("quad", lyr::jsglue::p2dapi::fn<Rect2D, Point2D, Point2D, Point2D, Point2D>(
                                              [](Point2D a, Point2D b, Point2D c, Point2D d) { return Rect2D(a, b, c, d); }),
                                  true);
        // The mask keeps the index within the four corners for any integer: 5 & 3 is 1.
        context->registerCallable(
            "corner", lyr::jsglue::p2dapi::fn<Point2D, Rect2D, int>([](Rect2D r, int i) { return r[i & 3]; }), true);
        // The stream prints six significant digits, which hides rounding noise: 0.6000000000000001
        // prints as 0.6, so rows can expect exact text.
        context->registerCallable("xy", lyr::jsglue::p2dapi::fn<lyr::String, Point2D>([](Point2D p) {
                                      std::ostringstream out;
                                      out << p.x() << "," << p.y();
                                      return lyr::String(out.str());
                                  }),
                                  true);
        // EXPECT is used because ASSERT contains a return that a constructor does not allow.
        EXPECT_TRUE(context->eval(library, true, nullptr));
        lyr::jsglue::exposeP2DScriptAPI(context);
    }
    ~P2DApiTest() override { context->delRef(); }
    // An empty result counts as a failure here, whatever the error text says, so an expression
    // under test has to produce at least one character.
    std::string eval(const std::string& code)
    {
        lyr::String error;
        std::string result = evalText(*context, code, &error);
        return result.empty() ? "error: " + jsgluetesting::firstLine(error) : result;
    }
    lyr::jsglue::Context* context = new lyr::jsglue::Context(true);
};

// The text must match exactly. An expected error is therefore written out to the end of its first
// line.
struct Row
{
    const char* expression;
    const char* expected;
};

} // namespace

class P2DApiTable : public P2DApiTest
{
public:
    using P2DApiTest::eval;
    // Rows may declare the same variable again with var, but globals left by earlier rows are
    // still there. A mismatch is reported and the remaining rows still run.
    void run(const std::vector<Row>& rows)
    {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.expression);
            EXPECT_EQ(eval(row.expression), row.expected);
        }
    }
};

// The default tolerance accepts a difference of 0.0005 and rejects 0.01. Angles are brought into
// the positive range, so -pi/2 becomes 3 * pi/2. findAngle takes a sine and a cosine; 1 and 1 fit
// no angle, so it gives null. moveBy and rotate return new values and leave their argument as it
// was.
TEST_F(P2DApiTable, GeometryFunctions)
{
    // The list form of isWithin needs the point in just one rectangle. With x from 0 to 2 and from
    // 4 to 6, x = 5 is inside and x = 3 falls in the gap; an empty list gives false.
    run({
        {"lyr.is_fuzzy_equal(1, 1.0005)", "true"},
        {"lyr.is_fuzzy_equal(1, 1.0005, 0.0001)", "false"},
        {"lyr.is_fuzzy_zero(0.0005)", "true"},
        {"lyr.non_fuzzy_zero(0.0005)", "false"},
        {"lyr.non_fuzzy_zero(0.0005, 0.0001)", "true"},
        {"lyr.equal({x: 1, y: 2}, {x: 1.0005, y: 2})", "true"},
        {"lyr.equal({x: 1, y: 2}, {x: 1.01, y: 2})", "false"},
        {"lyr.equal(rect(0, 0, 2, 2), rect(0, 0, 2, 2.0001))", "true"},
        {"'asin' in lyr", "false"},
        {"LyrAsin(1) === Math.PI / 2", "true"},
        {"lyr.acos(0) === Math.PI / 2", "true"},
        {"isNaN(lyr.acos(2))", "true"},
        {"lyr.angleOf(0, -1) === 3 * Math.PI / 2", "true"},
        {"lyr.normalizeAngle(-Math.PI / 2) === 3 * Math.PI / 2", "true"},
        {"lyr.findAngle(1, 0) === Math.PI / 2", "true"},
        {"lyr.findAngle(1, 1)", "null"},
        {"lyr.isWithin({x: 1, y: 1}, rect(0, 0, 2, 2))", "true"},
        {"lyr.isWithin({x: 5, y: 1}, [rect(0, 0, 2, 2), rect(4, 0, 2, 2)])", "true"},
        {"lyr.isWithin({x: 3, y: 1}, [rect(0, 0, 2, 2), rect(4, 0, 2, 2)])", "false"},
        {"lyr.isWithin({x: 3, y: 1}, [])", "false"},
        {"lyr.projectionIsWithin({x: 1, y: 5}, {x: 0, y: 0}, {x: 2, y: 0})", "true"},
        {"lyr.projectionIsWithin({x: 3, y: 0}, {x: 0, y: 0}, {x: 2, y: 0})", "false"},
        {"lyr.isValid(rect(0, 0, 2, 3))", "true"},
        {"lyr.isValid(quad({x: 0, y: 0}, {x: 5, y: 0}, {x: 1, y: 1}, {x: 0, y: 1}))", "false"},
        {"lyr.isAABB(rect(0, 0, 2, 3))", "true"},
        {"lyr.isAABB(lyr.rotate(rect(0, 0, 2, 3), 0.5))", "false"},
        {"var r = rect(0, 0, 2, 2); var m = lyr.moveBy({x: 1, y: 2}, r); [xy(corner(r, 0)), xy(corner(m, 0))].join()",
         "0,0,1,2"},
        {"var p = {x: 1, y: 0}; var q = lyr.rotate(p, Math.PI / 2); [xy(p), lyr.equal(q, {x: 0, y: 1})].join()",
         "1,0,true"},
        {"lyr.isWithin(1, 2)", "error: TypeError: Invalid type passed for argument #1. Argument #1 must have type lyr::Point2D"},
    });
}

// ortho gives a unit vector at a right angle: 3,4 has length 5, so OVI_DEG_90 yields 4/5,-3/5 and
// OVI_DEG_270 the opposite. The indices 5 and -1 return the vector unchanged.
TEST_F(P2DApiTable, VectorAndSegmentFunctions)
{
    // collides takes its meaning from its arguments. Intervals that only touch do collide. For
    // circles given as centre and radius, centres 3 apart miss with radii 1 + 1 and meet with 2 +
    // 2. Four points are two segments. project returns the lowest and highest scalar product with
    // the axis: 1,0 and 3,5 on the axis 1,0 give 1 and 3.
    run({
        {"var v = lyr.p2d.ortho({x: 3, y: 4}, 5); xy(v)", "3,4"},
        {"var v = lyr.p2d.ortho({x: 3, y: 4}, -1); xy(v)", "3,4"},
        {"var v = lyr.p2d.ortho({x: 3, y: 4}, lyr.p2d.OrthoVectorIndex.OVI_DEG_90); xy(v)", "0.8,-0.6"},
        {"var v = lyr.p2d.ortho({x: 3, y: 4}, lyr.p2d.OrthoVectorIndex.OVI_DEG_270); xy(v)", "-0.8,0.6"},
        {"lyr.p2d.modulo({x: 3, y: 4})", "5"},
        {"lyr.p2d.scalar({x: 1, y: 2}, {x: 3, y: 4})", "11"},
        {"var b = lyr.p2d.basis(); lyr.p2d.scalar(b, {x: 1, y: 0}) === Math.SQRT1_2 && lyr.p2d.scalar(b, {x: 0, y: 1}) === Math.SQRT1_2", "true"},
        {"var a = lyr.p2d.axle({x: 1, y: 1}, {x: 1, y: 4}); xy(a)", "0,1"},
        {"lyr.p2d.project([{x: 1, y: 0}, {x: 3, y: 5}], {x: 1, y: 0}).join()", "1,3"},
        {"lyr.p2d.project({x: 1, y: 0}, {x: 3, y: 5}, {x: 0, y: 1}).join()", "0,5"},
        {"var c = lyr.p2d.cutter(1, 2, 3, 4); [xy(c[0]), xy(c[1])].join()", "1,2,3,4"},
        {"lyr.p2d.collides([0, 1], [1, 2])", "true"},
        {"lyr.p2d.collides([0, 1], [1.5, 2])", "false"},
        {"lyr.p2d.collides(rect(0, 0, 2, 2), rect(1, 1, 2, 2))", "true"},
        {"lyr.p2d.collides(rect(0, 0, 2, 2), rect(3, 3, 2, 2))", "false"},
        {"lyr.p2d.collides({x: 0, y: 0}, 1, {x: 3, y: 0}, 1)", "false"},
        {"lyr.p2d.collides({x: 0, y: 0}, 2, {x: 3, y: 0}, 2)", "true"},
        {"lyr.p2d.collides({x: 0, y: 0}, {x: 2, y: 2}, {x: 0, y: 2}, {x: 2, y: 0})", "true"},
        {"lyr.p2d.collides({x: 0, y: 0}, {x: 1, y: 0}, {x: 0, y: 1}, {x: 1, y: 1})", "false"},
        {"LyrP2DRect2D(rect(0, 0, 1, 1))", "true"},
        {"LyrP2DRect2D(5)", "error: TypeError: Invalid type passed for argument #1. Argument #1 must have type lyr::Rect2D"},
        {"var b = new LyrP2DWalls(10, 10, 1).bodies(); var e = lyr.p2d.makeEvent(b[0], b[1], 0.5); [e.length, typeof e[0], e[2]].join()", "3,object,0.5"},
    });
}

// setValue(0) stores 0.0001, and setValue(5) makes an infinite weight finite. An infinite weight
// reports the largest double as its value, so isInfinite() is the way to recognize one.
TEST_F(P2DApiTable, WeightsAndLines)
{
    // A line holds a, b and c of ax + by + c = 0, so 0, 1, -1 is y = 1. The values 0, 2, -2
    // describe the same line, while 0, 1, 0 is parallel: collinear, but without an intersection. A
    // crossing must lie on the segment: x = 3 from y = 0 to 2 is met at 3,1, from 2 to 4 it gives
    // null. In the last row the vector runs along the segment, and the answer is the segment's end
    // 2,0.
    run({
        {"lyr.p2d.Weight.infinite().value()", "1.7976931348623157e+308"},
        {"lyr.p2d.Weight.infinite().isInfinite()", "true"},
        {"lyr.p2d.Weight.constant(2).isInfinite()", "false"},
        {"new lyr.p2d.Weight().value()", "1"},
        {"new lyr.p2d.Weight(3).value()", "3"},
        {"new lyr.p2d.Weight(3, false).isInfinite()", "true"},
        {"var w = lyr.p2d.Weight.constant(2); w.setValue(0); w.value()", "0.0001"},
        {"var w = lyr.p2d.Weight.infinite(); w.setValue(5); [w.value(), w.isInfinite()].join()", "5,false"},
        {"lyr.p2d.Weight.constant(2).toString()", "lyr::p2d::Weight(2, false)"},
        {"String(lyr.p2d.Weight.infinite())", "lyr::p2d::Weight(1.7976931348623157e+308, true)"},
        {"var w = lyr.p2d.Weight.constant(2); var c = w.clone(); c.setValue(7); [w.value(), c.value()].join()",
         "2,7"},
        {"new lyr.p2d.InfiniteLine().toString()", "lyr::p2d::InfiniteLine(0,1,0)"},
        {"var l = new lyr.p2d.InfiniteLine(0, 1, -1); l.hasPoint({x: 5, y: 1})", "true"},
        {"var d = new lyr.p2d.InfiniteLine(0, 1, -1).direction(); xy(d)", "1,0"},
        {"var l = new lyr.p2d.InfiniteLine(0, 1, -1); l.isSame(new lyr.p2d.InfiniteLine(0, 2, -2))", "true"},
        {"var l = new lyr.p2d.InfiniteLine(0, 1, -1); l.isCollinear(new lyr.p2d.InfiniteLine(0, 1, 0))", "true"},
        {"var p = new lyr.p2d.InfiniteLine(0, 1, -1).intersection(new lyr.p2d.InfiniteLine(1, 0, -2)); xy(p)",
         "2,1"},
        {"new lyr.p2d.InfiniteLine(0, 1, -1).intersection(new lyr.p2d.InfiniteLine(0, 1, 0))", "null"},
        {"var p = new lyr.p2d.InfiniteLine(0, 1, -1).intersection(lyr.p2d.cutter(3, 0, 3, 2)); xy(p)",
         "3,1"},
        {"new lyr.p2d.InfiniteLine(0, 1, -1).intersection(lyr.p2d.cutter(3, 2, 3, 4))", "null"},
        {"lyr.p2d.InfiniteLine.fromCutter(lyr.p2d.cutter(0, 0, 2, 2)).hasPoint({x: 5, y: 5})", "true"},
        {"lyr.p2d.InfiniteLine.appliedVector({x: 0, y: 1}, {x: 1, y: 0}).hasPoint({x: 7, y: 1})", "true"},
        {"var p = lyr.p2d.intersection(lyr.p2d.cutter(0, 0, 2, 2), lyr.p2d.cutter(0, 2, 2, 0)); xy(p)",
         "1,1"},
        {"lyr.p2d.intersection(lyr.p2d.cutter(0, 0, 1, 0), lyr.p2d.cutter(0, 1, 1, 1))", "null"},
        {"var p = lyr.p2d.intersection({x: 1, y: -5}, {x: 0, y: 1}, lyr.p2d.cutter(0, 0, 2, 0)); xy(p)",
         "1,0"},
        {"var p = lyr.p2d.intersection({x: 5, y: 0}, {x: 1, y: 0}, lyr.p2d.cutter(0, 0, 2, 0)); xy(p)",
         "2,0"},
    });
}

// The last row points one wall at each body in turn. ok stays false after a mismatch, so a single
// body whose two type functions disagree fails the row.
TEST_F(P2DApiTable, Walls)
{
    run({
        {"var ws = new lyr.p2d.Walls(100, 50, 5); ws.bodies().length", "4"},
        {"var ws = new lyr.p2d.Walls(100, 50); ws.setObjectName('box'); ws.objectName()", "box"},
        {"var w = new lyr.p2d.Wall(); [w.type(), w.typeAsIntegralValue()].join()", "0,0"},
        {"var w = new lyr.p2d.Wall(2); w.MajorId = 7; w.MajorId", "7"},
        {"var ws = new lyr.p2d.Walls(100, 50, 5); var w = new lyr.p2d.Wall(5); var ok = true;"
         "ws.bodies().forEach(function (b) { w.setBody(b); ok = ok && w.type() === w.typeAsIntegralValue(); });"
         "ok && w.body() !== null",
         "true"},
    });
}

TEST_F(P2DApiTest, SecondRegistrationReplacesTheVectorNatives)
{
    // Registered again, as the context's own vector exposure did before; the replaced callables stay owned.
    // The sanitizers see a replaced callable freed twice or never when the context goes.
    const size_t owned = context->ownedCallableCount();
    lyr::jsglue::exposeP2DGeometry(context);
    // The count rises because the second round adds new callables while the replaced ones are
    // still counted.
    EXPECT_GT(context->ownedCallableCount(), owned);
    EXPECT_EQ(eval("lyr.p2d.modulo === LyrP2DModulo && lyr.p2d.modulo({x: 6, y: 8}) === 10"), "true");
}

// The argument's type picks what is set: a point the tangential velocity or the position, a number
// the angular velocity or the angle. The other part stays at zero.
TEST_F(P2DApiTable, BodyMembers)
{
    // The shedule calls record a pending change, which the will functions report. world() is null
    // for a body outside a world, and join() prints that as nothing, hence the trailing comma.
    run({
        {"var b = new lyr.p2d.Body(); b.setVelocity({x: 1, y: 0}); [xy(b.tangentialVelocity()), b.angularVelocity()].join()",
         "1,0,0"},
        {"var b = new lyr.p2d.Body(); b.setVelocity(0.5); [xy(b.tangentialVelocity()), b.angularVelocity()].join()",
         "0,0,0.5"},
        {"var b = new lyr.p2d.Body(); b.setPosition({x: 3, y: 4}); [xy(b.position()), b.angle()].join()", "3,4,0"},
        {"var b = new lyr.p2d.Body(); b.setPosition(0.25); [xy(b.position()), b.angle()].join()", "0,0,0.25"},
        {"var b = new lyr.p2d.Body(); b.sheduleVelocity(2); [b.willAngularVelocityChange(), b.nextAngularVelocity()].join()",
         "true,2"},
        {"var b = new lyr.p2d.Body(); b.shedulePositionAt({x: 1, y: 1}, 0.5); b.willPositionChange()", "true"},
        {"var b = new lyr.p2d.Body(); b.setWeight(lyr.p2d.Weight.infinite()); b.weight().isInfinite()", "true"},
        {"var b = new lyr.p2d.Body(); b.setIsGhost(true); b.setFixed(true); [b.isGhost(), b.fixed(), b.world()].join()",
         "true,true,"},
        {"var b = new lyr.p2d.Body(); b.userType()", "lyr::p2d::Body"},
        {"var b = new lyr.p2d.Body(); b.setObjectName('ball'); b.objectName()", "ball"},
        {"var b = new lyr.p2d.Body(); b.tangentialForcesList().length + b.angularForcesList().length", "0"},
        {"var b = new lyr.p2d.Body(); b.move(5)", "error: TypeError: Invalid type passed for argument #1. Argument #1 must have type lyr::Point2D"},
    });
}

TEST_F(P2DApiTest, MoveListenersNotifiedRemovedAndRemovedTwice)
{
    // Scripts pass the context as the first argument when adding a listener, so it has to exist as
    // a script value. PushValue puts it on the stack and the next call takes it off again and
    // stores it as the global ctx.
    jsglue::PushValue<lyr::jsglue::Context*>::perform(context, context);
    duk_put_global_string(context->context(), "ctx");
    // The first move reaches the three listeners in the order they were added. The second removal
    // of ls[0] finds nothing and must leave the others alone, so the move by 0,1 is logged by 1
    // and 2.
    EXPECT_EQ(eval("var b = new lyr.p2d.Body(); var log = [];"
                   "var ls = [b.addMoveListener(ctx, function (d) { log.push('0:' + xy(d)); }),"
                   "b.addMoveListener(ctx, function (d) { log.push('1:' + xy(d)); }),"
                   "b.addMoveListener(ctx, function (d) { log.push('2:' + xy(d)); })];"
                   "b.move({x: 2, y: 0}); b.removeMoveListener(ls[0]); b.removeMoveListener(ls[0]);"
                   "b.move({x: 0, y: 1}); log.join(' ')"),
              "0:2,0 1:2,0 2:2,0 1:0,1 2:0,1");
    EXPECT_EQ(eval("var angles = []; var r = b.addRotateListener(ctx, function (a) { angles.push(a); });"
                   "b.rotate(0.5); b.removeRotateListener(r); b.rotate(0.25); b.removeRotateListener(r);"
                   "angles.join()"),
              "0.5");
    // Stored functions see globals only: the listeners above push into the global log.
    // A handle of another body's listener is not in this body's lists: nothing is removed or deleted.
    EXPECT_EQ(eval("var other = new lyr.p2d.Body(); other.removeMoveListener(ls[1]); log = []; b.move({x: 1, y: 1});"
                   "log.join(' ')"),
              "1:1,1 2:1,1");
    // Listeners 1 and 2 are still attached before this call. The length is read because eval would
    // take an empty string for an error.
    EXPECT_EQ(eval("b.clearListeners(); log = []; b.move({x: 1, y: 1}); log.length"), "0");
}

// A point makes a vector force and a number an angular one, and addForce puts each in its own
// list. After die() the impulse is no longer alive but still answers 1,2.
TEST_F(P2DApiTable, Forces)
{
    // The spring is at rest at the distance the bodies have when it is built. b is at 10,0 then
    // and at 15,0 later, so with elasticity 2 the pull on a is 2 * (15 - 10) = 10 along x.
    run({
        {"xy(lyr.p2d.force({x: 1, y: 2}).value())", "1,2"},
        {"lyr.p2d.force(3).value()", "3"},
        {"var f = lyr.p2d.impulseForce(3); [f.value(), f.toString()].join()", "3,lyr::p2d::ImpulseForce<double>(3)"},
        {"lyr.p2d.force(3).toString()", "lyr::p2d::Force<double>(3)"},
        {"var f = lyr.p2d.impulseForce({x: 1, y: 2}); f.setObjectName('kick'); f.die();"
         "[f.objectName(), f.isAlive(), xy(f._value(new lyr.p2d.Body()))].join()",
         "kick,false,1,2"},
        {"lyr.p2d.impulseForce({x: 1, y: 2}).toString().indexOf('lyr::p2d::ImpulseForce<lyr::p2d::Vector>(')", "0"},
        {"var f = new lyr.p2d.AngularForce(); var a = f.isAlive(); f.die(); [a, f.isAlive(), f.value()].join()",
         "true,false,0"},
        {"var f = new lyr.p2d.TangentialForce(); var a = f.isAlive(); f.die(); [a, f.isAlive(), xy(f.value())].join()",
         "true,false,0,0"},
        {"new lyr.p2d.TangentialForce().setValue(3)",
         "error: TypeError: Invalid type passed for argument #1. Argument #1 must have type lyr::Point2D"},
        {"xy(pnt())", "0,0"},
        // The engine reports elasticity and resistance negated (-E, -R).
        {"var a = new lyr.p2d.Body(); var b = new lyr.p2d.Body(); var e = new lyr.p2d.ElasticForce(a, b, 10, 0.5);"
         "[e.elasticity(), e.resistance(), e.dependsFromBody() !== null, e.isAlive()].join()",
         "-10,-0.5,true,true"},
        {"var a = new lyr.p2d.Body(); var b = new lyr.p2d.Body(); new lyr.p2d.ElasticForce(a, b).toString()",
         "lyr::p2d::ElasticForce(object,-0.005,-20)"},
        {"new lyr.p2d.ElasticForce(new lyr.p2d.Body())", "error: Error: Function expects 2 arguments, but 1 given"},
        // The spring on a body towards the dependent one; value() asks for a body at rest at the origin.
        {"var a = new lyr.p2d.Body(); var b = new lyr.p2d.Body(); b.setCurrentPosition({x: 10, y: 0});"
         "var e = new lyr.p2d.ElasticForce(a, b, 2, 0); b.setCurrentPosition({x: 15, y: 0});"
         "[xy(e.value()), xy(e.value(a)), xy(e.value(b))].join(' ')",
         "10,0 10,0 0,0"},
        {"var b = new lyr.p2d.Body(); b.addForce(lyr.p2d.force({x: 1, y: 0})); b.addForce(lyr.p2d.force(2));"
         "[b.tangentialForcesList().length, b.angularForcesList().length].join()",
         "1,1"},
    });
}


TEST(P2DApiWiring, TheEngineContextExposesThePhysicsAPI)
{
    // Nothing here calls an exposing function, so the names must come from the context's own
    // setup. The fixture's helpers do not exist either.
    auto* context = new lyr::jsglue::Context();
    context->addRef();
    lyr::String error;
    EXPECT_EQ(evalText(*context,
                       "[typeof LyrP2DBody, 'asin' in lyr, lyr.p2d.modulo === LyrP2DModulo, lyr.is_fuzzy_equal(1, 1.0005),"
                       "lyr.p2d.Weight.constant(2).toString()].join()",
                       &error),
              "function,false,true,true,lyr::p2d::Weight(2, false)")
        << error;
    // The check above is an EXPECT and does not return early, so the reference is given back even
    // when it fails.
    context->delRef();
}
