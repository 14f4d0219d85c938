/*
 * Gives scripts the free geometry functions of the engine and defines the helpers that the other
 * physics bindings register with. Natives go in as global callables, several signatures may share
 * one name through overloads, and a snippet then aliases them under lyr or lyr.p2d, filling in
 * default arguments where needed. exposeP2DScriptAPI at the end is the entry point that runs each
 * group in turn. The lyr and lyr.p2d script objects have to exist before the first snippet runs.
 */
#include "plugins/jsglue/enginevalues.h"
#include "plugins/jsglue/p2d.h"

#include "log/log.h"
#include "p2d/collisiontest.h"

namespace lyr::jsglue
{

using lyr::Point2D;
using lyr::Point3D;
using lyr::Rect2D;
using lyr::Rect3D;
using lyr::p2d::Cutter2D;
using lyr::p2d::Interval;
using namespace p2dapi;

namespace p2dapi
{

::jsglue::MultiMethod* overloads(std::initializer_list<::jsglue::Callable*> callables)
{
    // Gathers callables with different signatures into one, so that a single script name can
    // accept several argument lists. The result is a raw pointer that the caller passes on to
    // registerCallable.
    auto* multi = new ::jsglue::MultiMethod();
    for (::jsglue::Callable* c : callables) {
        multi->add(c);
    }
    return multi;
}

void addBinding(Context* context, const std::string& type_name, const std::string& constructor,
                ::jsglue::ClassBinding* binding)
{
    // The prototype function is set before registration, because the binding is out of the
    // caller's hands afterwards: the context keeps it or, when the type name is taken, it is
    // deleted here. Callers must not touch the pointer after this function. A duplicate is only
    // logged, and the snippets that follow still run.
    binding->setPrototypeFunction(constructor);
    if (!context->addClassBinding(type_name, binding)) {
        lyr::log::Log::ref()->warning("Class binding " + type_name + " is already registered", __FILE__, __LINE__);
        delete binding;
    }
}

void evalSnippet(Context* context, const std::string& code)
{
    // The qualified name picks the three-argument function of the enclosing namespace, which the
    // two-argument one declared here would otherwise hide, and adds the failure text shared by the
    // physics snippets.
    lyr::jsglue::evalSnippet(context, code, "Physics script snippet failed");
}

// Rewires a constructor so that members of its prototype can also be reached on the constructor
// itself. The chain becomes constructor, its own prototype, Function.prototype, so call, apply and
// bind remain available on the constructor. The prototype's former parent is replaced in the
// process, so script members that were inherited through it are no longer found. The constructor
// must already be defined.
void linkPrototype(Context* context, const std::string& constructor)
{
    evalSnippet(context, "Object.setPrototypeOf(" + constructor + ".prototype, Function.prototype);Object.setPrototypeOf(" +
                             constructor + ", " + constructor + ".prototype);");
}

} // namespace p2dapi

namespace
{

// The pair of shapes tested by a temporary collision test.
template <typename S>
bool collidesShapes(S a, S b)
{
    // The shapes are taken by value, so the pointers given to invoke refer to local copies that
    // outlive the call. The test is initialised before its first use and discarded afterwards,
    // which makes each call independent.
    lyr::p2d::CollisionTest test;
    test.init();
    return test.invoke(&a, &b);
}

void exposeSegmentFunctions(Context* context)
{
    context->registerCallable("LyrP2DAxle", fn<Point2D, Point2D, Point2D>(&lyr::p2d::axle), true);
    // The lambdas choose between the overloads of the native function, whose bare name would be
    // ambiguous; the script may pass a cutter or its two points.
    context->registerCallable(
        "LyrP2DProject",
        overloads({fn<Interval, Cutter2D, Point2D>([](Cutter2D s, Point2D axis) { return lyr::p2d::project(s, axis); }),
                   fn<Interval, Point2D, Point2D, Point2D>(
                       [](Point2D a, Point2D b, Point2D axis) { return lyr::p2d::project(a, b, axis); })}),
        true);
    // The argument list decides what is compared: two intervals, two rectangles, two circles as
    // point, radius, point, radius, or two lines given by four points. Intervals go straight to
    // the native function, while the others are wrapped in shapes and run through a collision
    // test.
    context->registerCallable(
        "LyrP2DCollides",
        overloads({fn<bool, Interval, Interval>(&lyr::p2d::collides),
                   fn<bool, Rect2D, Rect2D>([](Rect2D a, Rect2D b) {
                       return collidesShapes(lyr::p2d::Rectangle(a), lyr::p2d::Rectangle(b));
                   }),
                   fn<bool, Point2D, double, Point2D, double>([](Point2D c1, double r1, Point2D c2, double r2) {
                       return collidesShapes(lyr::p2d::Circle(c1, r1), lyr::p2d::Circle(c2, r2));
                   }),
                   fn<bool, Point2D, Point2D, Point2D, Point2D>([](Point2D a1, Point2D b1, Point2D a2, Point2D b2) {
                       return collidesShapes(lyr::p2d::Line(a1, b1), lyr::p2d::Line(a2, b2));
                   })}),
        true);
    context->registerCallable("LyrP2DCutter", fn<Cutter2D, double, double, double, double>(&lyr::p2d::cutter), true);
    evalSnippet(context, "lyr.p2d.axle = LyrP2DAxle;lyr.p2d.project = LyrP2DProject;lyr.p2d.collides = "
                         "LyrP2DCollides;lyr.p2d.cutter = LyrP2DCutter;");
}

void exposePlaneGeometry(Context* context)
{
    context->registerCallable("LyrProjectionIsWithin", fn<bool, Point2D, Point2D, Point2D>(&lyr::projectionIsWithin),
                              true);
    context->registerCallable(
        "LyrIsWithin",
        overloads({fn<bool, Point2D, Rect2D>([](Point2D p, Rect2D r) { return lyr::isWithin(p, r); }),
                   fn<bool, Point2D, lyr::Vector<Rect2D>>(
                       [](Point2D p, lyr::Vector<Rect2D> rects) { return lyr::isWithin(p, rects); })}),
        true);
    // The native function changes its argument in place. The lambda works on its own copy and
    // returns it, so the script has to use the result.
    context->registerCallable("__LyrMoveBy", fn<Rect2D, Point2D, Rect2D>([](Point2D offset, Rect2D rect) {
                                  lyr::moveBy(offset, rect);
                                  return rect;
                              }),
                              true);
    // Rotates a copy in the same way as the move above, for a rectangle or a point.
    context->registerCallable("__LyrRotate",
                              overloads({fn<Rect2D, Rect2D, float>([](Rect2D rect, float angle) {
                                             lyr::rotate(rect, angle);
                                             return rect;
                                         }),
                                         fn<Point2D, Point2D, float>([](Point2D point, float angle) {
                                             lyr::rotate(point, angle);
                                             return point;
                                         })}),
                              true);
    context->registerCallable("LyrAngleOf", fn<double, double, double>(&lyr::angleOf), true);
    context->registerCallable("LyrAcos", fn<double, double>([](double x) { return lyr::acos(x); }), true);
    context->registerCallable("LyrAsin", fn<double, double>([](double x) { return lyr::asin(x); }), true);
    context->registerCallable("LyrNormalizeAngle", fn<double, double>(&lyr::normalizeAngle), true);
    // The result is a Maybe, so a failed search is told apart from an angle of 0.
    context->registerCallable("LyrFindAngle", fn<lyr::Maybe<double>, double, double>(&lyr::findAngle), true);
    context->registerCallable("LyrIsValid", fn<bool, Rect2D>([](Rect2D r) { return lyr::isValid(r); }), true);
    context->registerCallable("LyrIsAABB", fn<bool, Rect2D>(&lyr::isAABB), true);
    context->registerCallable("LyrIsFuzzyEqual", fn<bool, double, double, double>(&lyr::is_fuzzy_equal), true);
    context->registerCallable("LyrIsFuzzyZero", fn<bool, double, double>(&lyr::is_fuzzy_zero), true);
    context->registerCallable("LyrNonFuzzyZero", fn<bool, double, double>(&lyr::non_fuzzy_zero), true);
    // The natives need the precision each time; the script wrapper supplies it when it is left
    // out.
    context->registerCallable(
        "__LyrEqual",
        overloads({fn<bool, Point2D, Point2D, float>([](Point2D a, Point2D b, float p) { return lyr::equal(a, b, p); }),
                   fn<bool, Point3D, Point3D, float>([](Point3D a, Point3D b, float p) { return lyr::equal(a, b, p); }),
                   fn<bool, Rect2D, Rect2D, float>([](Rect2D a, Rect2D b, float p) { return lyr::equal(a, b, p); }),
                   fn<bool, Rect3D, Rect3D, float>([](Rect3D a, Rect3D b, float p) { return lyr::equal(a, b, p); })}),
        true);
    // The four comparison functions are wrapped rather than aliased, to give the precision a
    // default: lyr.equal(a, b) calls __LyrEqual(a, b, 0.001). The test is for undefined, so an
    // explicit 0 is passed on unchanged.
    evalSnippet(
        context,
        "lyr.projectionIsWithin = LyrProjectionIsWithin;lyr.isWithin = LyrIsWithin;lyr.moveBy = __LyrMoveBy;"
        "lyr.rotate = __LyrRotate;lyr.angleOf = LyrAngleOf;lyr.acos = LyrAcos;lyr.normalizeAngle = "
        "LyrNormalizeAngle;lyr.findAngle = LyrFindAngle;lyr.isValid = LyrIsValid;lyr.isAABB = LyrIsAABB;"
        "lyr.is_fuzzy_equal = function(x1, x2, prec) { if (typeof prec == \"undefined\") prec = 0.001; return "
        "LyrIsFuzzyEqual(x1, x2, prec); };lyr.is_fuzzy_zero = function(x, prec) { if (typeof prec == "
        "\"undefined\") prec = 0.001; return LyrIsFuzzyZero(x, prec); };lyr.non_fuzzy_zero = function(x, prec) "
        "{ if (typeof prec == \"undefined\") prec = 0.001; return LyrNonFuzzyZero(x, prec); };lyr.equal = "
        "function(x1, x2, prec) { if (typeof prec == \"undefined\") prec = 0.001; return __LyrEqual(x1, x2, "
        "prec); };");
}

void exposeVectorFunctions(Context* context)
{
    context->registerCallable("LyrP2DModulo", fn<double, Point2D>(&lyr::p2d::modulo), true);
    context->registerCallable("LyrP2DBasis", fn<Point2D>(&lyr::p2d::basis), true);
    context->registerCallable("LyrP2DUnit", fn<Point2D, Point2D>(&lyr::p2d::unit), true);
    context->registerCallable("LyrP2DOrtho", fn<Point2D, Point2D, int>([](Point2D v, int index) {
                                  // Converting to unsigned lets one comparison refuse both ends of
                                  // the range: -1 becomes 4294967295 and is above the last index.
                                  // An index outside the range returns the vector as it came, and
                                  // the cast to the enumeration is made only for the others.
                                  const auto i = static_cast<unsigned int>(index);
                                  if (i > lyr::p2d::OVI_DEG_270) {
                                      return v;
                                  }
                                  return lyr::p2d::ortho(v, static_cast<lyr::p2d::OrthoVectorIndex>(i));
                              }),
                              true);
    context->registerCallable("LyrP2DScalar", fn<double, Point2D, Point2D>(&lyr::p2d::scalar), true);
    // The conversion of the argument to Rect2D does the work here: the lambda ignores the value
    // and answers true once it is reached.
    context->registerCallable("LyrP2DRect2D", fn<bool, Rect2D>([](Rect2D) { return true; }), true);
    context->registerCallable("LyrP2DMakeEvent",
                              fn<lyr::p2d::BasicCollisionEvent, lyr::p2d::Body*, lyr::p2d::Body*, double>(
                                  [](lyr::p2d::Body* a, lyr::p2d::Body* b, double time) {
                                      return lyr::p2d::BasicCollisionEvent(a, b, time);
                                  }),
                              true);
    evalSnippet(context, "lyr.p2d.OrthoVectorIndex = {};lyr.p2d.OrthoVectorIndex.OVI_DEG_90 = "
                         "0;lyr.p2d.OrthoVectorIndex.OVI_DEG_270 = 1;lyr.p2d.modulo = LyrP2DModulo;lyr.p2d.basis = "
                         "LyrP2DBasis;lyr.p2d.unit = LyrP2DUnit;lyr.p2d.ortho = LyrP2DOrtho;lyr.p2d.scalar = "
                         "LyrP2DScalar;lyr.p2d.makeEvent = LyrP2DMakeEvent;");
}

} // namespace

// The three groups do not depend on each other: each registers its natives and then aliases only
// those.
void exposeP2DGeometry(Context* context)
{
    exposeSegmentFunctions(context);
    exposePlaneGeometry(context);
    exposeVectorFunctions(context);
}

// Installs the whole physics API into one context. Geometry comes first and the later steps add
// the classes; within a step, registration precedes the snippets, so a new class belongs in a step
// of its own or after the classes it names as parents.
void exposeP2DScriptAPI(Context* context)
{
    exposeP2DGeometry(context);
    exposeP2DInfiniteLine(context);
    exposeP2DBody(context);
    exposeP2DForces(context);
    exposeP2DWeight(context);
    exposeP2DBounceSolver(context);
    exposeP2DCollisionDetectors(context);
    exposeP2DCollisionTest(context);
    exposeP2DWalls(context);
    exposeP2DWorld(context);
    exposeP2DStepTasks(context);
}

} // namespace lyr::jsglue
