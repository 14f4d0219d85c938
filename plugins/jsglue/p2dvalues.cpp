/*
 * Makes infinite lines, weights and walls usable from scripts. Lines and weights are bound as
 * values: they have a clone method, and the functions take and return them by value. Wall and
 * Walls are bound as heap objects with the common object members, and bodies are passed to and
 * from them as pointers. Constructors of one class share a script name and differ in their
 * arguments, with factories supplying the values a shorter form leaves out. Each class is
 * registered before the snippet that aliases it under lyr.p2d.
 */
#include "plugins/jsglue/enginevalues.h"
#include "plugins/jsglue/p2d.h"

#include "jsglue/schemabinding.h"
#include "p2d/body.h"
#include "p2d/walls.h"

namespace lyr::jsglue
{

using lyr::Point2D;
using lyr::p2d::Cutter2D;
using lyr::p2d::InfiniteLine;
using lyr::p2d::Weight;
using lyr::p2d::Wall;
using lyr::p2d::Walls;
using namespace p2dapi;

void exposeP2DInfiniteLine(Context* context)
{
    using OptionalPoint = lyr::Maybe<Point2D>;
    auto* binding = new ::jsglue::ClassBinding();
    // A line has no natural empty state here, so the form without arguments passes 0, 1, 0 to the
    // same constructor that the three-number form uses.
    binding->addConstructor("LyrP2DInfiniteLine",
                            valueFactory<InfiniteLine>(std::function<InfiniteLine()>([] { return InfiniteLine(0, 1, 0); })));
    binding->addConstructor("LyrP2DInfiniteLine", new ::jsglue::Constructor<InfiniteLine, double, double, double>());
    binding->addMethod("clone", new ValueCloner<InfiniteLine>());
    // Both methods share the name intersection and are told apart by the argument, another line or
    // a cutter. The result is a Maybe because there need not be a single point to return.
    binding->addMethod("intersection", method<OptionalPoint, InfiniteLine, InfiniteLine>(
                                           [](InfiniteLine* l, InfiniteLine o) { return l->intersection(o); }));
    binding->addMethod("intersection", method<OptionalPoint, InfiniteLine, Cutter2D>(
                                           [](InfiniteLine* l, Cutter2D s) { return l->intersection(s); }));
    binding->addMethod("hasPoint", method<bool, InfiniteLine, Point2D>([](InfiniteLine* l, Point2D p) {
                           return l->hasPoint(p);
                       }));
    binding->addMethod("isSame", method<bool, InfiniteLine, InfiniteLine>([](InfiniteLine* l, InfiniteLine o) {
                           return l->isSame(o);
                       }));
    binding->addMethod("isCollinear", method<bool, InfiniteLine, InfiniteLine>([](InfiniteLine* l, InfiniteLine o) {
                           return l->isCollinear(o);
                       }));
    binding->addMethod("kx", method<double, InfiniteLine>([](InfiniteLine* l) { return l->kx(); }));
    binding->addMethod("ky", method<double, InfiniteLine>([](InfiniteLine* l) { return l->ky(); }));
    binding->addMethod("b", method<double, InfiniteLine>([](InfiniteLine* l) { return l->b(); }));
    binding->addMethod("direction", method<Point2D, InfiniteLine>([](InfiniteLine* l) { return l->direction(); }));
    addBinding(context, "lyr::p2d::InfiniteLine", "LyrP2DInfiniteLine", binding);

    // These build a line without an existing one, so they are free functions that the snippet
    // attaches to the constructor rather than to the prototype.
    context->registerCallable("LyrP2DInfiniteLineFromCutter", fn<InfiniteLine, Cutter2D>(&InfiniteLine::fromCutter),
                              true);
    context->registerCallable("LyrP2DInfiniteLineAppliedVector",
                              fn<InfiniteLine, Point2D, Point2D>(&InfiniteLine::appliedVector), true);
    // The free form works without an InfiniteLine object: it takes two cutters, or two points
    // followed by a cutter. The lambdas select the matching native overload.
    context->registerCallable(
        "LyrP2DIntersection",
        overloads({fn<OptionalPoint, Cutter2D, Cutter2D>(
                       [](Cutter2D a, Cutter2D b) { return lyr::p2d::intersection(a, b); }),
                   fn<OptionalPoint, Point2D, Point2D, Cutter2D>([](Point2D p, Point2D d, Cutter2D s) {
                       return lyr::p2d::intersection(p, d, s);
                   })}),
        true);
    // The alias and the global name refer to the same constructor, so what is added through
    // lyr.p2d.InfiniteLine shows on both. The toString added here prints kx, ky and b in the order
    // in which the constructor takes them.
    evalSnippet(context, "lyr.p2d.InfiniteLine = LyrP2DInfiniteLine;lyr.p2d.InfiniteLine.fromCutter = "
                         "LyrP2DInfiniteLineFromCutter;lyr.p2d.InfiniteLine.appliedVector = "
                         "LyrP2DInfiniteLineAppliedVector;lyr.p2d.intersection = "
                         "LyrP2DIntersection;lyr.p2d.InfiniteLine.prototype.toString = function() { return "
                         "\"lyr::p2d::InfiniteLine(\" + this.kx() + \",\" + this.ky() + \",\" + this.b() + \")\";};");
    linkPrototype(context, "LyrP2DInfiniteLine");
}

void exposeP2DWeight(Context* context)
{
    auto* binding = new ::jsglue::ClassBinding();
    binding->addConstructor("LyrP2DWeight", new ::jsglue::Constructor<Weight>());
    // The single number goes through Weight::constant, so new lyr.p2d.Weight(5) and
    // lyr.p2d.Weight.constant(5) are built by the same function. To choose the second, boolean
    // argument, a script uses the two-argument form below.
    binding->addConstructor("LyrP2DWeight", valueFactory<Weight, double>(std::function<Weight(double)>(
                                                [](double value) { return Weight::constant(value); })));
    binding->addConstructor("LyrP2DWeight", new ::jsglue::Constructor<Weight, double, bool>());
    binding->addMethod("clone", new ValueCloner<Weight>());
    binding->addMethod("isInfinite", method<bool, Weight>([](Weight* w) { return w->isInfinite(); }));
    binding->addMethod("value", method<double, Weight>([](Weight* w) { return w->value(); }));
    binding->addMethod("setValue", method<void, Weight, double>([](Weight* w, double v) { w->setValue(v); }));
    addBinding(context, "lyr::p2d::Weight", "LyrP2DWeight", binding);
    // Named ways to build a weight; the snippet hangs them on the constructor, where they are
    // called without an instance.
    context->registerCallable("LyrP2DWeightInfinite", fn<Weight>(&Weight::infinite), true);
    context->registerCallable("LyrP2DWeightConstant", fn<Weight, double>(&Weight::constant), true);
    // The printed form shows the value first and then the infinite flag, so a finite weight of 5
    // reads lyr::p2d::Weight(5, false).
    evalSnippet(context, "lyr.p2d.Weight = LyrP2DWeight;lyr.p2d.Weight.infinite = "
                         "LyrP2DWeightInfinite;lyr.p2d.Weight.constant = "
                         "LyrP2DWeightConstant;lyr.p2d.Weight.prototype.toString = function() { return "
                         "\"lyr::p2d::Weight(\" + this.value() + \", \" + this.isInfinite() + \")\"; };");
    linkPrototype(context, "LyrP2DWeight");
}

void exposeP2DWalls(Context* context)
{
    using Body = lyr::p2d::Body;
    auto* wall = new ::jsglue::ClassBinding();
    // Without arguments the wall is built from 0.0, the same as passing 0 to the next constructor.
    // Wall and Walls are created with new, unlike the lines and weights above.
    wall->addConstructor("LyrP2DWall", heapFactory<Wall>(std::function<Wall*()>([] { return new Wall(0.0); })));
    wall->addConstructor("LyrP2DWall", new ::jsglue::PtrConstructor<Wall, double>());
    addObjectMembers<Wall>(wall);
    wall->addMethod("tryTeleport", method<void, Wall, Body*>([](Wall* w, Body* b) { w->tryTeleport(b); }));
    wall->addMethod("body", method<Body*, Wall>([](Wall* w) { return w->body(); }));
    // The wall's own body and the opposite one are set separately, and both are handed over as raw
    // pointers.
    wall->addMethod("setBody", method<void, Wall, Body*>([](Wall* w, Body* b) { w->setBody(b); }));
    wall->addMethod("oppositeBody", method<Body*, Wall>([](Wall* w) { return w->oppositeBody(); }));
    wall->addMethod("setOppositeBody", method<void, Wall, Body*>([](Wall* w, Body* b) { w->setOppositeBody(b); }));
    // Two script names for one answer: type and typeAsIntegralValue both return the wall's type as
    // an integer, so a change to one has to be made to the other.
    wall->addMethod("type", method<int, Wall>([](Wall* w) { return w->typeAsIntegralValue(); }));
    wall->addMethod("typeAsIntegralValue", method<int, Wall>([](Wall* w) { return w->typeAsIntegralValue(); }));
    addBinding(context, "lyr::p2d::Wall", "LyrP2DWall", wall);
    evalSnippet(context, "lyr.p2d.Wall = LyrP2DWall;");

    // Walls accept zero to three numbers. With none, the single-number constructor gets 0.0; with
    // two, they are taken as the first two arguments and the third is filled with 0.0, so new
    // lyr.p2d.Walls(800, 600) builds Walls(800, 600, 0.0). A single number is not a width: it goes
    // to the one-argument constructor.
    auto* walls = new ::jsglue::ClassBinding();
    walls->addConstructor("LyrP2DWalls", heapFactory<Walls>(std::function<Walls*()>([] { return new Walls(0.0); })));
    walls->addConstructor("LyrP2DWalls", new ::jsglue::PtrConstructor<Walls, double>());
    walls->addConstructor("LyrP2DWalls", heapFactory<Walls, double, double>(std::function<Walls*(double, double)>(
                                             [](double w, double h) { return new Walls(w, h, 0.0); })));
    walls->addConstructor("LyrP2DWalls", new ::jsglue::PtrConstructor<Walls, double, double, double>());
    addObjectMembers<Walls>(walls);
    // The bodies are returned as a list of pointers, so a script reaches the wall bodies
    // themselves and not copies of them.
    walls->addMethod("bodies", method<lyr::Vector<Body*>, Walls>([](Walls* w) { return w->bodies(); }));
    addBinding(context, "lyr::p2d::Walls", "LyrP2DWalls", walls);
    evalSnippet(context, "lyr.p2d.Walls = LyrP2DWalls;");
}

} // namespace lyr::jsglue
