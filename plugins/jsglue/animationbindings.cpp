/*
 * Registers the easing function, the animation base and the factory with a script context, and
 * holds the entry point that runs the whole set of animation bindings. Each expose function builds
 * a binding, fills it with members, registers it under its C++ type name and, where scripts may
 * construct the class, publishes a short alias under lyr.animations. The three helpers for
 * registering, parent lookup and snippets are shared with the other animation binding functions.
 * Parents are found by name at build time, so the order of calls in exposeAnimations matters.
 */
#include "plugins/jsglue/animationbindings.h"

#include "jsglue/callables.h"
#include "jsglue/schemabinding.h"
#include "plugins/jsglue/nodebindings.h"
#include "plugins/jsglue/p2d.h"

#include "animations/animationsanimation.h"
#include "animations/animationsfactory.h"
#include "animations/easingfunction.h"
#include "log/log.h"

// The animations for scripts: the entry, easing functions, the animation base and the factory.
namespace lyr::jsglue
{

namespace animationbindings
{

using PlainBinding = ::jsglue::ClassBinding;
using nodebindings::addMethods;
using nodebindings::member;
using p2dapi::addObjectMembers;

void registerBinding(Context* context, const std::string& type_name, PlainBinding* binding)
{
    if (!context->addClassBinding(type_name, binding)) {
        lyr::log::Log::ref()->warning("Class binding " + type_name + " is already registered", __FILE__, __LINE__);
        // Refusal leaves the binding with the caller, so it is freed here; the context keeps an
        // accepted one.
        delete binding;
    }
}

void addParent(Context* context, PlainBinding* binding, const std::string& parent_name)
{
    // A missing parent raises no error. The child is then registered without the inherited
    // methods, so a wrong order shows up only when a script calls one.
    if (::jsglue::ClassBinding* parent = context->getClassBinding(parent_name)) {
        binding->addParentBinding(parent);
    }
}

void evalSnippet(Context* context, const std::string& code)
{
    lyr::jsglue::evalSnippet(context, code, "Animation script snippet failed");
}

void exposeEasingFunction(Context* context)
{
    using F = lyr::animations::easing::Function;
    auto* b = new PlainBinding();
    b->addConstructor("LyrAnimationsEasingFunction", new ::jsglue::PtrConstructor<F>());
    // The same script name is registered twice and the arguments choose: none for a default
    // function, or a type number followed by two doubles.
    b->addConstructor("LyrAnimationsEasingFunction", new ::jsglue::PtrConstructor<F, unsigned int, double, double>());
    addObjectMembers<F>(b);
    // The function type crosses as an unsigned number, so the short names setFunctionType and
    // functionType lead to the same members as their longer forms.
    addMethods(b, {
                      {"clone", member<F>(&F::clone)},
                      {"eval", member<F>(&F::eval)},
                      {"evalBounded", member<F>(&F::evalBounded)},
                      {"setFunctionTypeAsUnsignedInt", member<F>(&F::setFunctionTypeAsUnsignedInt)},
                      {"setFunctionType", member<F>(&F::setFunctionTypeAsUnsignedInt)},
                      {"functionTypeAsUnsignedInt", member<F>(&F::functionTypeAsUnsignedInt)},
                      {"functionType", member<F>(&F::functionTypeAsUnsignedInt)},
                      {"setOvershootAmplitude", member<F>(&F::setOvershootAmplitude)},
                      {"overshootAmplitude", member<F>(&F::overshootAmplitude)},
                      {"setPeriod", member<F>(&F::setPeriod)},
                      {"period", member<F>(&F::period)},
                  });
    b->setPrototypeFunction("LyrAnimationsEasingFunction");
    registerBinding(context, "lyr::animations::easing::Function", b);
    // The alias reads a global that exists only once the binding with its constructors is
    // registered, so it comes last.
    evalSnippet(context, "lyr.animations.easing.Function = LyrAnimationsEasingFunction");
}

void exposeAnimation(Context* context)
{
    using A = lyr::animations::Animation;
    // Animation types take these methods over by naming this binding as their parent, so a method
    // added here reaches them too.
    auto* b = new PlainBinding();
    addObjectMembers<A>(b);
    addMethods(b, {
                      {"setLooped", member<A>(&A::setLooped)},
                      {"looped", member<A>(&A::looped)},
                      {"setTime", member<A>(&A::setTime)},
                      {"time", member<A>(&A::time)},
                      {"applicableTo", member<A>(&A::applicableTo)},
                      {"valid", member<A>(&A::valid)},
                      {"easing", member<A>(&A::easing)},
                      {"setEasing", member<A>(&A::setEasing)},
                  });
    registerBinding(context, "lyr::animations::Animation", b);
}

void exposeFactory(Context* context)
{
    using F = lyr::animations::Factory;
    auto* b = new PlainBinding();
    // A factory is not reference counted: scripts hold it by value, and its wrapper deletes it.
    b->addConstructor("LyrAnimationsFactory", new ::jsglue::Constructor<F>());
    addMethods(b, {
                      {"create", member<F>(&F::create)},
                      {"clear", member<F>(&F::clear)},
                      {"registeredClasses", member<F>(&F::registeredClasses)},
                  });
    b->setPrototypeFunction("LyrAnimationsFactory");
    registerBinding(context, "lyr::animations::Factory", b);
    evalSnippet(context, "lyr.animations.Factory = LyrAnimationsFactory;");
}

} // namespace animationbindings

void exposeAnimations(Context* context)
{
    using namespace animationbindings;
    // Two chains fix the order: exposeAnimation comes before the type families that extend it, and
    // exposeProcess before exposeInstance, which in turn comes before exposeInstanceTypes.
    exposeEasingFunction(context);
    exposeAnimation(context);
    exposeFirstTypes(context);
    exposeFactory(context);
    exposeLaterTypes(context);
    exposeProcess(context);
    exposeInstance(context);
    exposeInstanceTypes(context);
    exposeGroup(context);
    exposeAnimationsObject(context);
}

} // namespace lyr::jsglue
