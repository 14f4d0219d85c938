/*
 * Makes the tangential (vector) and angular (number) forces, their impulse variants and the
 * elastic force usable from scripts. The templates bind the same members for each class, and the
 * native method is named _value so that a script function called value can stand in front of it.
 * That function calls _value when a body is given, and otherwise asks a native function that
 * evaluates the force for one shared default body. A parent class has to be registered before its
 * children, and each constructor before the snippet that aliases it.
 */
#include "plugins/jsglue/enginevalues.h"
#include "plugins/jsglue/p2d.h"

#include "p2d/body.h"

namespace lyr::jsglue
{

using lyr::Point2D;
using lyr::p2d::Body;
using lyr::p2d::ElasticForce;
using lyr::p2d::Force;
using lyr::p2d::ImpulseForce;
using namespace p2dapi;

namespace
{

// The body that value natives ask forces about: made on first use, released at exit.
Body* defaultBody()
{
    // The holder keeps its own reference for as long as it lives, so code that adds and drops
    // references while a force is evaluated does not release the body. The static is built on the
    // first call and shared by all later ones, so forces asked without a body see the same object.
    struct Holder
    {
        Holder() : body(new Body()) { body->addRef(); }
        ~Holder() { body->delRef(); }
        Body* body;
    };
    static Holder holder;
    return holder.body;
}

// The members every force binding answers, bound for the class K itself (so they also work where a wrapped
// pointer does not convert to its base), with T the kind of value.
template <typename K, typename T>
void addForceMembers(::jsglue::ClassBinding* b)
{
    addObjectMembers<K>(b);
    // Bound with an underscore because the script side defines value itself, to allow a call
    // without a body.
    b->addMethod("_value", method<T, K, Body*>([](K* f, Body* body) { return f->value(body); }));
    b->addMethod("setValue", method<void, K, T>([](K* f, T value) { f->setValue(value); }));
    b->addMethod("die", method<void, K>([](K* f) { f->die(); }));
    b->addMethod("isAlive", method<bool, K>([](K* f) { return f->isAlive(); }));
}

// Completes and registers the binding of force class K. With no b given, it creates one with a
// constructor without arguments; a b that is passed in keeps the constructors its caller added.
// Ownership of b ends here, since addBinding either registers or deletes it.
template <typename K, typename T>
void addForceBinding(Context* context, const std::string& type_name, const std::string& constructor,
                     const char* parent, ::jsglue::ClassBinding* b = nullptr)
{
    // The check is made at compile time, because PtrConstructor for K would not build for a class
    // without a default constructor. Such a class must come with its own b, as nothing creates one
    // for it here.
    if constexpr (std::is_default_constructible_v<K>) {
        if (!b) {
            b = new ::jsglue::ClassBinding();
            b->addConstructor(constructor, new ::jsglue::PtrConstructor<K>());
        }
    }
    // The parent is looked up by type name now, so it has to be registered already; the two root
    // force classes pass null.
    if (parent) {
        b->addParentBinding(context->getClassBinding(parent));
    }
    addForceMembers<K, T>(b);
    addBinding(context, type_name, constructor, b);
}

// The alias, value(body) and toString of a tangential or angular force class.
std::string forceSnippet(const std::string& alias, const std::string& constructor, const std::string& native,
                         const std::string& type_name)
{
    // The produced value function tests for undefined only, so a null body still goes to _value.
    // The produced toString calls value without a body, so the printed number or vector is the one
    // for the default body.
    return "lyr.p2d." + alias + " = " + constructor + ";lyr.p2d." + alias +
           ".prototype.value = function(body) { if (typeof body == \"undefined\") return " + native +
           "(this); return this._value(body); };lyr.p2d." + alias +
           ".prototype.toString = function() { return \"" + type_name + "(\" + this.value() + \")\"; };";
}

} // namespace

void exposeP2DForces(Context* context)
{
    using V = Point2D;
    const char* const tangential = "lyr::p2d::Force<lyr::p2d::Vector>";
    const char* const angular = "lyr::p2d::Force<double>";

    // The tangential root comes first because the impulse and elastic bindings below name it as
    // their parent.
    addForceBinding<Force<V>, V>(context, tangential, "LyrP2DTangentialForce", nullptr);
    // This one function serves the tangential, tangential impulse and elastic classes, so their
    // wrapped pointers have to convert to the tangential base.
    context->registerCallable("LyrP2DTangentialForceValue", fn<V, Force<V>*>([](Force<V>* f) { return f->value(defaultBody()); }),
                              true);
    context->registerCallable("LyrP2DAngularForceValue",
                              fn<double, Force<double>*>([](Force<double>* f) { return f->value(defaultBody()); }), true);
    // The helpers force and impulseForce choose the class by the argument: a point gives a
    // tangential force, anything else an angular one, so lyr.p2d.force(5) builds an AngularForce
    // and sets it to 5. They mention classes that are registered further down, which works because
    // a script function looks up those names when it is called, not when it is defined.
    evalSnippet(context, forceSnippet("TangentialForce", "LyrP2DTangentialForce", "LyrP2DTangentialForceValue", tangential) +
                             "lyr.p2d.force = function(o) { var f = lyr.p2d.isPoint2D(o) ? new lyr.p2d.TangentialForce() "
                             ": new lyr.p2d.AngularForce(); f.setValue(o); return f; };"
                             "lyr.p2d.impulseForce = function(o) { var f = lyr.p2d.isPoint2D(o) ? new "
                             "lyr.p2d.TangentialImpulseForce() : new lyr.p2d.AngularImpulseForce(); f.setValue(o); "
                             "return f; };"
                             "pnt = function(x, y) { if (typeof x == \"undefined\" && typeof y == \"undefined\") return "
                             "lyr.Point2D(); return new lyr.Point2D(x, y); };");
    linkPrototype(context, "LyrP2DTangentialForce");

    addForceBinding<ImpulseForce<V>, V>(context, "lyr::p2d::ImpulseForce<lyr::p2d::Vector>",
                                        "LyrP2DTangentialImpulseForce", tangential);
    evalSnippet(context, forceSnippet("TangentialImpulseForce", "LyrP2DTangentialImpulseForce",
                                      "LyrP2DTangentialForceValue", "lyr::p2d::ImpulseForce<lyr::p2d::Vector>"));
    linkPrototype(context, "LyrP2DTangentialImpulseForce");

    // The angular pair repeats the tangential pattern: root first, then the impulse class that
    // names it as parent.
    addForceBinding<Force<double>, double>(context, angular, "LyrP2DAngularForce", nullptr);
    evalSnippet(context, forceSnippet("AngularForce", "LyrP2DAngularForce", "LyrP2DAngularForceValue", angular));
    linkPrototype(context, "LyrP2DAngularForce");

    addForceBinding<ImpulseForce<double>, double>(context, "lyr::p2d::ImpulseForce<double>", "LyrP2DAngularImpulseForce",
                                                  angular);
    evalSnippet(context, forceSnippet("AngularImpulseForce", "LyrP2DAngularImpulseForce", "LyrP2DAngularForceValue",
                                      "lyr::p2d::ImpulseForce<double>"));
    linkPrototype(context, "LyrP2DAngularImpulseForce");

    // The elastic force is assembled by hand because its constructors need two bodies, with one or
    // two optional numbers after them.
    auto* elastic = new ::jsglue::ClassBinding();
    elastic->addConstructor("LyrP2DElasticForce", new ::jsglue::PtrConstructor<ElasticForce, Body*, Body*>());
    elastic->addConstructor("LyrP2DElasticForce", new ::jsglue::PtrConstructor<ElasticForce, Body*, Body*, double>());
    elastic->addConstructor("LyrP2DElasticForce",
                            new ::jsglue::PtrConstructor<ElasticForce, Body*, Body*, double, double>());
    elastic->addMethod("defaultDistance", method<double, ElasticForce>([](ElasticForce* f) { return f->defaultDistance(); }));
    elastic->addMethod("setDefaultDistance",
                       method<void, ElasticForce, double>([](ElasticForce* f, double d) { f->setDefaultDistance(d); }));
    elastic->addMethod("resistance", method<double, ElasticForce>([](ElasticForce* f) { return f->resistance(); }));
    elastic->addMethod("setResistance",
                       method<void, ElasticForce, double>([](ElasticForce* f, double d) { f->setResistance(d); }));
    elastic->addMethod("elasticity", method<double, ElasticForce>([](ElasticForce* f) { return f->elasticity(); }));
    elastic->addMethod("setElasticity",
                       method<void, ElasticForce, double>([](ElasticForce* f, double d) { f->setElasticity(d); }));
    elastic->addMethod("dependsFromBody", method<Body*, ElasticForce>([](ElasticForce* f) { return f->dependsFromBody(); }));
    // Adds the common force members and the tangential parent to the binding built above, then
    // registers it; elastic must not be used after this call.
    addForceBinding<ElasticForce, V>(context, "lyr::p2d::ElasticForce", "LyrP2DElasticForce", tangential, elastic);
    evalSnippet(context, "lyr.p2d.ElasticForce = LyrP2DElasticForce;lyr.p2d.ElasticForce.prototype.toString = function() "
                         "{ return \"lyr::p2d::ElasticForce(\" + console.dump(this.dependsFromBody()) + \",\" + "
                         "this.resistance() + \",\" + this.elasticity()  + \")\";};");
    // value(body) as the tangential forces have it: the parent binding gives the methods, not the prototype's.
    evalSnippet(context, "lyr.p2d.ElasticForce.prototype.value = function(body) { if (typeof body == \"undefined\") "
                         "return LyrP2DTangentialForceValue(this); return this._value(body); };");
    linkPrototype(context, "LyrP2DElasticForce");
}

} // namespace lyr::jsglue
