/*
 * Builds the script side of the state machine: State, Transition, Shared and Machine become
 * classes under lyr.hfsm. Each bind function fills a class binding with lambdas that forward to
 * the engine object, adds it to the context, and then runs script snippets that publish the
 * constructor and, where needed, attach wrapper functions. Script functions used as handlers are
 * wrapped in a JSHFSMHandler and given to a state or transition. For states the script gets back a
 * handle that can tell whether its handler still lives, and removal goes through that check.
 */
#include "plugins/jsglue/hfsmbindings.h"

#include "jsglue/callables.h"
#include "jsglue/classbinding.h"
#include "jsglue/values.h"
#include "plugins/jsglue/context.h"
#include "plugins/jsglue/jshfsmhandler.h"

#include "hfsm/machine.h"
#include "log/log.h"

#include <algorithm>

// Nullable arguments: null reads as an empty value.
LYR_DB_TYPENAME("lyr::hfsm::State*", false, lyr::Maybe<lyr::hfsm::State*>);
LYR_DB_TYPENAME("lyr::hfsm::Shared*", false, lyr::Maybe<lyr::hfsm::Shared*>);
LYR_DB_TYPENAME("lyr::hfsm::Transition*", false, lyr::Maybe<lyr::hfsm::Transition*>);
// A script may pass null or keep a handle longer than its handler exists; listed() deals with both
// before a removal.
LYR_DB_TYPENAME("lyr::jsglue::HFSMHandlerHandle", false, lyr::Maybe<lyr::jsglue::HFSMHandlerHandle>);

namespace lyr::jsglue
{

namespace
{

using PlainBinding = ::jsglue::ClassBinding;
using ::jsglue::CompiledFunction;
using lyr::hfsm::AbstractHandler;
using lyr::hfsm::Machine;
using lyr::hfsm::Shared;
using lyr::hfsm::State;
using lyr::hfsm::Transition;

// Runs glue script under one common label. The bind functions call it after registering their
// native parts, because the snippets refer to those by name.
void evaluate(Context* context, const std::string& code)
{
    lyr::jsglue::evalSnippet(context, code, "State machine bindings", true);
}

// Allocates a handler that the caller must hand on to a state or transition. The constructor is
// given a local copy of the function, so the caller's const object is left alone.
JSHFSMHandler* makeHandler(Context* context, const CompiledFunction& function)
{
    CompiledFunction copy(function);
    return new JSHFSMHandler(context, copy);
}

// Pairs the raw pointer with the handler's liveness record. The pointer alone could not show
// whether the handler has been deleted since.
HFSMHandlerHandle handleOf(JSHFSMHandler* handler)
{
    return HFSMHandlerHandle{handler, handler->liveness()};
}

// Wraps the script function, gives the handler to the state and returns the handle that the script
// needs later for removeEnterHandler.
HFSMHandlerHandle _add_enter_handler(State* state, Context* context, CompiledFunction function)
{
    JSHFSMHandler* handler = makeHandler(context, function);
    state->handleEnterWith(handler);
    return handleOf(handler);
}

// The counterpart for leaving. Its handle belongs with removeLeaveHandler; passed to
// removeEnterHandler it is not found in that list and nothing is removed.
HFSMHandlerHandle _add_leave_handler(State* state, Context* context, CompiledFunction function)
{
    JSHFSMHandler* handler = makeHandler(context, function);
    state->handleLeaveWith(handler);
    return handleOf(handler);
}

// Returns no handle, so a script has nothing with which to name this handler again.
void _add_handler_for_transition(Transition* transition, Context* context, CompiledFunction function)
{
    transition->handleWith(makeHandler(context, function));
}

// The form of addState with only a path: it passes no state and does not force. The result of the
// engine call is dropped, so the script receives undefined, unlike the longer forms, which return
// a bool.
void _add_state_1(Machine* machine, lyr::String path)
{
    machine->addState(path, nullptr, false);
}

// Only a live handler that is in the list goes: the engine's removal deletes whatever it is given.
AbstractHandler* listed(const lyr::Maybe<HFSMHandlerHandle>& handle, const lyr::Vector<AbstractHandler*>& list)
{
    if (!handle.exists()) {
        return nullptr;
    }
    // live() is asked before the pointer is used in any way, since a script can hold the handle
    // after the handler was deleted.
    AbstractHandler* handler = handle.value().live();
    if (!handler) {
        lyr::log::Log::ref()->warning("A state handler that was already removed cannot be removed again", __FILE__,
                                       __LINE__);
        return nullptr;
    }
    // The search compares addresses only. It turns away a live handler that belongs to another
    // state or to the other list, so the callers get nullptr and skip the removal.
    return std::find(list.begin(), list.end(), handler) != list.end() ? handler : nullptr;
}

// Turns an empty value, which is how a script's null arrives, into the null pointer that the
// engine methods take.
template <typename T>
T* orNull(const lyr::Maybe<T*>& value)
{
    return value.exists() ? value.value() : nullptr;
}

template <typename T>
void addVariables(PlainBinding* binding)
{
    // Shared by State and Shared, so T must offer setVariable and getVariable. Values cross as
    // Variant.
    binding->addMethod("setVariable",
                       new ::jsglue::ThisVoidLambda<T, lyr::String, lyr::db::Variant>(
                           [](T* self, const lyr::String& name, const lyr::db::Variant& value) {
                               self->setVariable(name, value);
                           }));
    // The result is a Maybe, so the script side can be given an empty value as well as a stored
    // one.
    binding->addMethod("getVariable",
                       new ::jsglue::ThisRetLambda<lyr::Maybe<lyr::db::Variant>, T, lyr::String>(
                           [](T* self, const lyr::String& name) { return self->getVariable(name); }));
}

// Registers State in three steps: the methods that need only the object itself, the native
// functions that also need a context and a script function, and the snippets that join the two.
void bindState(Context* context)
{
    auto* b = new PlainBinding();
    b->addConstructor("LyrHFSMState", new ::jsglue::PtrConstructor<State>());
    b->addMethod("addChild", new ::jsglue::ThisVoidLambda<State, lyr::String, State*>(
                                 [](State* self, const lyr::String& name, State* child) { self->addChild(name, child); }));
    b->addMethod("child", new ::jsglue::ThisRetLambda<State*, State, lyr::String>(
                              [](State* self, const lyr::String& name) { return self->child(name); }));
    b->addMethod("children", new ::jsglue::ThisRetLambda<lyr::Hash<lyr::String, State*>, State>(
                                 [](State* self) { return self->children(); }));
    b->addMethod("removeChild", new ::jsglue::ThisVoidLambda<State, lyr::String>(
                                    [](State* self, const lyr::String& name) { self->removeChild(name); }));
    b->addMethod("enter", new ::jsglue::ThisVoidLambda<State>([](State* self) { self->enter(); }));
    b->addMethod("leave", new ::jsglue::ThisVoidLambda<State>([](State* self) { self->leave(); }));
    // A script's null arrives as an empty Maybe and reaches the engine as a null parent. setShared
    // below treats its argument the same way.
    b->addMethod("setParent", new ::jsglue::ThisVoidLambda<State, lyr::Maybe<State*>>(
                                  [](State* self, const lyr::Maybe<State*>& parent) { self->setParent(orNull(parent)); }));
    b->addMethod("parent", new ::jsglue::ThisRetLambda<State*, State>([](State* self) { return self->parent(); }));
    b->addMethod("removeEnterHandler",
                 new ::jsglue::ThisVoidLambda<State, lyr::Maybe<HFSMHandlerHandle>>(
                     [](State* self, const lyr::Maybe<HFSMHandlerHandle>& handle) {
                         // The list searched must be the one the handler is removed from. Here
                         // both are the enter handlers; the leave version below pairs the leave
                         // handlers in the same way.
                         if (AbstractHandler* handler = listed(handle, self->enterHandlers())) {
                             self->removeEnterHandler(handler);
                         }
                     }));
    b->addMethod("removeLeaveHandler",
                 new ::jsglue::ThisVoidLambda<State, lyr::Maybe<HFSMHandlerHandle>>(
                     [](State* self, const lyr::Maybe<HFSMHandlerHandle>& handle) {
                         if (AbstractHandler* handler = listed(handle, self->leaveHandlers())) {
                             self->removeLeaveHandler(handler);
                         }
                     }));
    b->addMethod("setShared", new ::jsglue::ThisVoidLambda<State, lyr::Maybe<Shared*>>(
                                  [](State* self, const lyr::Maybe<Shared*>& shared) { self->setShared(orNull(shared)); }));
    b->addMethod("shared", new ::jsglue::ThisRetLambda<Shared*, State>([](State* self) { return self->shared(); }));
    addVariables<State>(b);
    // Copies through the copy constructor into a new heap object, so what is shared between the
    // two states is decided by State, not here. The other clone methods work alike.
    b->addMethod("clone", new ::jsglue::ThisRetLambda<State*, State>([](State* self) { return new State(*self); }));
    b->setPrototypeFunction("LyrHFSMState");
    context->addClassBinding("lyr::hfsm::State", b);

    // Registered as a free function because it needs the context and the compiled function besides
    // the state. The state is its first argument, which the snippet below fills with this.
    context->registerCallable("_LyrHFSMStateAddEnterHandler",
                              new ::jsglue::RetFunction<HFSMHandlerHandle, State*, Context*, CompiledFunction>(
                                  &_add_enter_handler),
                              true);
    context->registerCallable("_LyrHFSMStateAddLeaveHandler",
                              new ::jsglue::RetFunction<HFSMHandlerHandle, State*, Context*, CompiledFunction>(
                                  &_add_leave_handler),
                              true);
    // Has to run before the next two snippets, which reach the constructor through lyr.hfsm.State.
    evaluate(context, "lyr.hfsm.State = LyrHFSMState;");
    // The function is stored on LyrHFSMState itself, the object also named as prototype function
    // above. It must be called on a state, since this becomes the State* argument; the script
    // passes the context itself.
    evaluate(context, "lyr.hfsm.State.addEnterHandler = function(ctx, fn) { return _LyrHFSMStateAddEnterHandler(this, "
                      "ctx, fn); };");
    evaluate(context, "lyr.hfsm.State.addLeaveHandler = function(ctx, fn) { return _LyrHFSMStateAddLeaveHandler(this, "
                      "ctx, fn); };");
}

// Follows the same steps as bindState, but with a single kind of handler and no removal.
void bindTransition(Context* context)
{
    auto* b = new PlainBinding();
    b->addConstructor("LyrHFSMTransition", new ::jsglue::PtrConstructor<Transition>());
    b->addMethod("invoke", new ::jsglue::ThisVoidLambda<Transition>([](Transition* self) { self->invoke(); }));
    b->addMethod("clone", new ::jsglue::ThisRetLambda<Transition*, Transition>(
                              [](Transition* self) { return new Transition(*self); }));
    b->setPrototypeFunction("LyrHFSMTransition");
    context->addClassBinding("lyr::hfsm::Transition", b);
    context->registerCallable(
        "_LyrHFSMTransitionAddHandler",
        new ::jsglue::VoidFunction<Transition*, Context*, CompiledFunction>(&_add_handler_for_transition), true);
    evaluate(context, "lyr.hfsm.Transition = LyrHFSMTransition;");
    // The wrapper has no return statement, in line with the native function, which gives back
    // nothing.
    evaluate(context, "lyr.hfsm.Transition.addHandler = function(ctx, fn) { _LyrHFSMTransitionAddHandler(this, ctx, "
                      "fn); };");
}

// Needs no native helper function: every operation takes just the object, a name and a value.
void bindShared(Context* context)
{
    auto* b = new PlainBinding();
    b->addConstructor("LyrHFSMShared", new ::jsglue::PtrConstructor<Shared>());
    addVariables<Shared>(b);
    b->addMethod("clone", new ::jsglue::ThisRetLambda<Shared*, Shared>([](Shared* self) { return new Shared(*self); }));
    b->setPrototypeFunction("LyrHFSMShared");
    context->addClassBinding("lyr::hfsm::Shared", b);
    evaluate(context, "lyr.hfsm.Shared = LyrHFSMShared;");
}

void bindMachine(Context* context)
{
    using ::jsglue::ThisRetLambda;
    using ::jsglue::ThisVoidLambda;
    using lyr::String;
    auto* b = new PlainBinding();
    b->addConstructor("LyrHFSMMachine", new ::jsglue::PtrConstructor<Machine>());
    b->addMethod("enterState",
                 new ThisVoidLambda<Machine, String>([](Machine* self, const String& path) { self->enterState(path); }));
    b->addMethod("state", new ThisRetLambda<State*, Machine, String>(
                              [](Machine* self, const String& path) { return self->state(path); }));
    // The underscore keeps this three-argument form apart from the script function addState
    // defined below, which fills in missing arguments and calls it.
    b->addMethod("_addState", new ThisRetLambda<bool, Machine, String, lyr::Maybe<State*>, bool>(
                                  [](Machine* self, const String& path, const lyr::Maybe<State*>& state, bool force) {
                                      return self->addState(path, orNull(state), force);
                                  }));
    b->addMethod("removeState",
                 new ThisVoidLambda<Machine, String>([](Machine* self, const String& path) { self->removeState(path); }));
    b->addMethod("stateExists", new ThisRetLambda<bool, Machine, String>(
                                    [](Machine* self, const String& path) { return self->stateExists(path); }));
    // A null transition is passed on as a null pointer, so the engine decides what a link without
    // a transition object means.
    b->addMethod("addTransition",
                 new ThisVoidLambda<Machine, String, String, lyr::Maybe<Transition*>>(
                     [](Machine* self, const String& from, const String& to, const lyr::Maybe<Transition*>& t) {
                         self->addTransition(from, to, orNull(t));
                     }));
    b->addMethod("removeTransition", new ThisVoidLambda<Machine, String, String>(
                                         [](Machine* self, const String& from, const String& to) {
                                             self->removeTransition(from, to);
                                         }));
    b->addMethod("transition", new ThisRetLambda<Transition*, Machine, String, String>(
                                   [](Machine* self, const String& from, const String& to) {
                                       return self->transition(from, to);
                                   }));
    b->addMethod("currentState",
                 new ThisRetLambda<String, Machine>([](Machine* self) { return self->currentState(); }));
    b->addMethod("previousState",
                 new ThisRetLambda<String, Machine>([](Machine* self) { return self->previousState(); }));
    b->addMethod("isInState", new ThisRetLambda<bool, Machine, String>(
                                  [](Machine* self, const String& path) { return self->isInState(path); }));
    b->addMethod("clone",
                 new ThisRetLambda<Machine*, Machine>([](Machine* self) { return new Machine(*self); }));
    b->setPrototypeFunction("LyrHFSMMachine");
    context->addClassBinding("lyr::hfsm::Machine", b);
    context->registerCallable("_LyrHFSMMachineAdd1", new ::jsglue::VoidFunction<Machine*, String>(&_add_state_1),
                              true);
    evaluate(context, "lyr.hfsm.Machine = LyrHFSMMachine;");
    // Chooses by which arguments are undefined. addState("a") calls the native one-path form;
    // addState("a", s) calls _addState with force false; addState("a", s, true) passes all three
    // on. An explicit null state has typeof "object", so addState("a", null) takes the _addState
    // route and returns its bool.
    evaluate(context, "lyr.hfsm.Machine.addState = function(name, state, force) { if (typeof state == \"undefined\") "
                      "return _LyrHFSMMachineAdd1(this, name);  if (typeof force == \"undefined\") return "
                      "this._addState(name, state, false); return this._addState(name, state, force);};");
}

} // namespace

void registerHFSMBindings(Context* context)
{
    // Must come first: each bind function stores its constructor as a property of lyr.hfsm.
    // Running this again would replace the object and drop whatever scripts had added to it.
    evaluate(context, "lyr.hfsm = {};");
    bindState(context);
    bindTransition(context);
    bindShared(context);
    bindMachine(context);
}

} // namespace lyr::jsglue
