/*
 * Puts the physics body within reach of scripts. A class binding forwards script calls to a native
 * body, four plain natives attach and detach script functions as movement listeners, and a snippet
 * wraps those natives as body methods and adds shorthands that choose between linear and angular
 * motion by argument type. A listener belongs to the movement it is attached to; the script holds
 * only a handle, which is checked for life before each removal. The binding and natives go in
 * first, then the snippet that builds on them, then the link that makes the snippet's functions
 * visible on bodies.
 */
#include "plugins/jsglue/blocking.h"
#include "plugins/jsglue/enginevalues.h"
#include "plugins/jsglue/jsmovementlistener.h"
#include "plugins/jsglue/p2d.h"

#include "log/log.h"
#include "p2d/body.h"
#include "p2d/world.h"

namespace lyr::jsglue
{

using lyr::Point2D;
using lyr::p2d::Body;
using lyr::p2d::CollisionShape;
using lyr::p2d::Force;
using lyr::p2d::Weight;
using lyr::p2d::World;
using namespace p2dapi;

namespace
{

// A body method of a value and a time.
template <typename A>
void setterAt(::jsglue::ClassBinding* b, const char* name, void (Body::*m)(A, double))
{
    using V = std::remove_cv_t<std::remove_reference_t<A>>;
    // V is A without reference and const, so for an A of const Point2D& the lambda takes a Point2D
    // of its own, which lives until the member returns. Scripts pass the value first and the time
    // second.
    b->addMethod(name, method<void, Body, V, double>([m](Body* body, V value, double t) { (body->*m)(value, t); }));
}
// Binds a member with no arguments and no result. The member pointer is captured by value because
// the callable outlives this call.
void action(::jsglue::ClassBinding* b, const char* name, void (Body::*m)())
{
    b->addMethod(name, method<void, Body>([m](Body* body) { (body->*m)(); }));
}

// Wraps a script function in a heap-allocated listener and hands it to the movement, which owns it
// from then on. The returned handle pairs the address with the listener's liveness record and owns
// nothing, so dropping the handle in a script does not detach the listener; the script must keep
// it to be able to remove the listener later.
template <typename T>
MovementListenerHandle<T> addListener(Context* context, const ::jsglue::CompiledFunction& f,
                                      lyr::p2d::Movement<T>& movement)
{
    auto* listener = new JSMovementListener<T>(context, f);
    movement.addListener(listener);
    return MovementListenerHandle<T>{listener, listener->liveness()};
}

// Only a live listener goes, and only from the movement that lists it: the movement deletes what it removes.
template <typename T>
void removeListener(const MovementListenerHandle<T>& handle, lyr::p2d::Movement<T>& movement)
{
    // If a script removes the same handle twice, the first call deletes the listener; on the
    // second, live() gives null, so the stale address never reaches the movement and the script
    // gets a logged warning instead of an error.
    lyr::p2d::AbstractMovementDeltaListener<T>* listener = handle.live();
    if (!listener) {
        lyr::log::Log::ref()->warning("A movement listener that was already removed cannot be removed again",
                                       __FILE__, __LINE__);
        return;
    }
    movement.removeListener(listener);
}

} // namespace

void exposeP2DBody(Context* context)
{
    using Tangential = Force<Point2D>;
    using Angular = Force<double>;
    auto* b = new ::jsglue::ClassBinding();
    b->addConstructor("LyrP2DBody", new ::jsglue::PtrConstructor<Body>());
    addObjectMembers<Body>(b);
    // The result and argument types are spelled out because method() takes its function through
    // std::type_identity_t, which keeps the compiler from deducing them from the lambda.
    b->addMethod("setUserObject", method<void, Body, lyr::Object*>([](Body* body, lyr::Object* o) { body->setUserObject(o); }));
    b->addMethod("userObject", method<lyr::Object*, Body>([](Body* body) { return body->userObject(); }));
    b->addMethod("setShape", method<void, Body, CollisionShape*>([](Body* body, CollisionShape* s) { body->setShape(s); }));
    b->addMethod("currentShape", method<CollisionShape*, Body>([](Body* body) { return body->currentShape(); }));
    b->addMethod("userType", method<lyr::String, Body>([](Body* body) { return body->userType(); }));

    // Adding a name again makes a further overload, not a replacement. The pointer type decides
    // here: a Force<Point2D> reaches the first form, a Force<double> the second.
    b->addMethod("addForce", method<void, Body, Tangential*>([](Body* body, Tangential* f) { body->addForce(f); }));
    b->addMethod("addForce", method<void, Body, Angular*>([](Body* body, Angular* f) { body->addForce(f); }));
    // Four forms under one name, told apart by force type and by whether a time follows: an
    // angular force with 0.5 reaches the last one. The spelling "shedule" is the name scripts
    // call, so correcting it would break them.
    b->addMethod("sheduleAddForce", method<void, Body, Tangential*>([](Body* body, Tangential* f) { body->sheduleAddForce(f); }));
    b->addMethod("sheduleAddForce", method<void, Body, Angular*>([](Body* body, Angular* f) { body->sheduleAddForce(f); }));
    b->addMethod("sheduleAddForce", method<void, Body, Tangential*, double>(
                                        [](Body* body, Tangential* f, double t) { body->sheduleAddForce(f, t); }));
    b->addMethod("sheduleAddForce", method<void, Body, Angular*, double>(
                                        [](Body* body, Angular* f, double t) { body->sheduleAddForce(f, t); }));
    b->addMethod("removeForce", method<void, Body, Tangential*>([](Body* body, Tangential* f) { body->removeForce(f); }));
    b->addMethod("removeForce", method<void, Body, Angular*>([](Body* body, Angular* f) { body->removeForce(f); }));
    action(b, "clearTangentialForces", &Body::clearTangentialForces);
    action(b, "clearAngularForces", &Body::clearAngularForces);
    action(b, "clearForces", &Body::clearForces);
    // The list is returned by value: it is a snapshot of pointers, and changing it does not add or
    // remove forces on the body, though its entries are the body's own force objects.
    b->addMethod("tangentialForcesList",
                 method<lyr::Vector<Tangential*>, Body>([](Body* body) { return body->tangentialForcesList(); }));
    b->addMethod("angularForcesList",
                 method<lyr::Vector<Angular*>, Body>([](Body* body) { return body->angularForcesList(); }));

    // setter() stands for any member with one argument and no result, so it also binds actions
    // such as stepping, moving and rotating.
    setter<Body>(b, "stepDiscreteChangingValues", &Body::stepDiscreteChangingValues);
    setter<Body>(b, "stepPositionsAndVelocities", &Body::stepPositionsAndVelocities);
    getter<Body>(b, "timeStep", &Body::timeStep);
    action(b, "clearMoveListeners", &Body::clearMoveListeners);
    action(b, "clearRotateListeners", &Body::clearRotateListeners);
    action(b, "clearListeners", &Body::clearListeners);
    setter<Body>(b, "move", &Body::move);
    setter<Body>(b, "rotate", &Body::rotate);

    b->addMethod("setWeight", method<void, Body, Weight>([](Body* body, Weight w) { body->setWeight(w); }));
    b->addMethod("weight", method<Weight, Body>([](Body* body) { return body->weight(); }));
    setter<Body>(b, "setIsGhost", &Body::setIsGhost);
    getter<Body>(b, "isGhost", &Body::isGhost);
    // Only a world that holds the body (or none): another world never tells the body it is gone, and the body's
    // circles would keep using the hull maker it owns.
    // The world is asked with the heap given up: a step holds the world's lock while it runs script handlers.
    b->addMethod("setWorld", method<void, Body, World*>([context](Body* body, World* world) {
                     // A null world skips the lookup and goes straight to setWorld. For a world
                     // that does not list the body the call only logs and returns, so the body
                     // keeps the world it had; scripts must add the body to the world first.
                     // Waiting for the world's lock with the heap held could deadlock against a
                     // step that holds that lock and waits for the heap to run a handler.
                     if (world && !whileUnlocked(context, [&] { return world->isBodyInWorld(body); })) {
                         lyr::log::Log::ref()->warning("A body can only be given a world that holds it", __FILE__,
                                                       __LINE__);
                         return;
                     }
                     body->setWorld(world);
                 }));
    getter<Body>(b, "world", &Body::world);
    setter<Body>(b, "setFixed", &Body::setFixed);
    getter<Body>(b, "fixed", &Body::fixed);
    setter<Body>(b, "setSamplingCount", &Body::setSamplingCount);

    setter<Body>(b, "initPosition", &Body::initPosition);
    setter<Body>(b, "setCurrentPosition", &Body::setCurrentPosition);
    b->addMethod("shedulePosition", method<void, Body, Point2D>([](Body* body, Point2D p) { body->shedulePosition(p); }));
    setterAt(b, "shedulePositionAt", &Body::shedulePositionAt);
    b->addMethod("position", method<Point2D, Body>([](Body* body) { return body->position(); }));
    getter<Body>(b, "willPositionChange", &Body::willPositionChange);
    getter<Body>(b, "nextPosition", &Body::nextPosition);
    setter<Body>(b, "correctPosition", &Body::correctPosition);

    // The snippet's setVelocity and sheduleVelocity call the tangential and angular methods by
    // name. Renaming one here would show up only when a script calls the shorthand, not when the
    // snippet is evaluated.
    setter<Body>(b, "setCurrentTangentialVelocity", &Body::setCurrentTangentialVelocity);
    setter<Body>(b, "sheduleTangentialVelocity", &Body::sheduleTangentialVelocity);
    setterAt(b, "sheduleTangentialVelocityAt", &Body::sheduleTangentialVelocityAt);
    getter<Body>(b, "tangentialVelocity", &Body::tangentialVelocity);
    getter<Body>(b, "willTangentialVelocityChange", &Body::willTangentialVelocityChange);
    getter<Body>(b, "nextTangentialVelocity", &Body::nextTangentialVelocity);
    getter<Body>(b, "averageChangeIndependentTangentialVelocity", &Body::averageChangeIndependentTangentialVelocity);
    // getter() accepts only members without arguments, so a query that takes a time needs a
    // lambda.
    b->addMethod("tangentialVelocityAt",
                 method<Point2D, Body, double>([](Body* body, double t) { return body->tangentialVelocityAt(t); }));
    setter<Body>(b, "correctTangentialVelocity", &Body::correctTangentialVelocity);

    setter<Body>(b, "initAngle", &Body::initAngle);
    setter<Body>(b, "setCurrentAngle", &Body::setCurrentAngle);
    setterAt(b, "sheduleAngleAt", &Body::sheduleAngleAt);
    getter<Body>(b, "angle", &Body::angle);
    getter<Body>(b, "willAngleChange", &Body::willAngleChange);
    getter<Body>(b, "nextAngle", &Body::nextAngle);

    setter<Body>(b, "setCurrentAngularVelocity", &Body::setCurrentAngularVelocity);
    setter<Body>(b, "sheduleAngularVelocity", &Body::sheduleAngularVelocity);
    setterAt(b, "sheduleAngularVelocityAt", &Body::sheduleAngularVelocityAt);
    getter<Body>(b, "angularVelocity", &Body::angularVelocity);
    b->addMethod("angularVelocityAt",
                 method<double, Body, double>([](Body* body, double t) { return body->angularVelocityAt(t); }));
    getter<Body>(b, "willAngularVelocityChange", &Body::willAngularVelocityChange);
    getter<Body>(b, "nextAngularVelocity", &Body::nextAngularVelocity);
    // Hands the binding to the context, after all its methods are in place. The constructor name
    // must be the same here, in addConstructor, in the snippet and in linkPrototype.
    addBinding(context, "lyr::p2d::Body", "LyrP2DBody", b);

    using MoveHandle = MovementListenerHandle<Point2D>;
    using RotateHandle = MovementListenerHandle<double>;
    using Function = ::jsglue::CompiledFunction;
    // A plain function, so the body arrives as the first argument; the snippet passes `this`. The
    // listener is built with the context the script passes in, not with the one being set up here.
    context->registerCallable("__LyrP2DAddMoveListener",
                              fn<MoveHandle, Body*, Context*, Function>([](Body* body, Context* c, Function f) {
                                  return addListener<Point2D>(c, f, body->tangentialMovement());
                              }),
                              true);
    context->registerCallable("__LyrP2DAddRotateListener",
                              fn<RotateHandle, Body*, Context*, Function>([](Body* body, Context* c, Function f) {
                                  return addListener<double>(c, f, body->angularMovement());
                              }),
                              true);
    // Move and rotate handles are distinct types, Point2D and double, matching the movement each
    // listener was attached to.
    context->registerCallable("__LyrP2DRemoveMoveListener", fn<void, Body*, MoveHandle>([](Body* body, MoveHandle h) {
                                  removeListener(h, body->tangentialMovement());
                              }),
                              true);
    context->registerCallable("__LyrP2DRemoveRotateListener",
                              fn<void, Body*, RotateHandle>([](Body* body, RotateHandle h) {
                                  removeListener(h, body->angularMovement());
                              }),
                              true);
    // The shorthands test only for a point and treat everything else as angular: setVelocity with
    // a Point2D sets the tangential velocity, setVelocity(2.5) the angular one, and
    // setPosition(2.5) sets the angle. setCollisionShape and shape are second names for setShape
    // and currentShape.
    evalSnippet(
        context,
        "lyr.p2d.Body = LyrP2DBody;lyr.p2d.Body.prototype.setCollisionShape = function(o) { return this.setShape(o); "
        "};lyr.p2d.Body.prototype.addMoveListener = function(ctx, f) { return __LyrP2DAddMoveListener(this, ctx, f); "
        "};lyr.p2d.Body.prototype.addRotateListener = function(ctx, f) { return __LyrP2DAddRotateListener(this, ctx, "
        "f); };lyr.p2d.Body.prototype.removeMoveListener = function(o) { return __LyrP2DRemoveMoveListener(this, o); "
        "};lyr.p2d.Body.prototype.removeRotateListener = function(o) { return __LyrP2DRemoveRotateListener(this, o); "
        "};lyr.p2d.Body.prototype.shape = function() { return this.currentShape(); "
        "};lyr.p2d.Body.prototype.setVelocity = function(o) { if (lyr.p2d.isPoint2D(o)) "
        "this.setCurrentTangentialVelocity(o); else this.setCurrentAngularVelocity(o); "
        "};lyr.p2d.Body.prototype.sheduleVelocity = function(o) { if (lyr.p2d.isPoint2D(o)) "
        "this.sheduleTangentialVelocity(o); else this.sheduleAngularVelocity(o); };lyr.p2d.Body.prototype.setPosition "
        "= function(o) { if (lyr.p2d.isPoint2D(o)) this.setCurrentPosition(o); else this.setCurrentAngle(o); };");
    // Makes the lookup chain body, LyrP2DBody, LyrP2DBody.prototype, Function.prototype. Without
    // it a body would not find setVelocity, addMoveListener or anything else the snippet defines,
    // since those sit on the prototype object and not on the constructor.
    linkPrototype(context, "LyrP2DBody");
}

} // namespace lyr::jsglue
