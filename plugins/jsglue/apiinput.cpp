/*
 * Registers the input event classes, three keyboard functions and the JSControls class with a
 * script context. Each event goes through exposeEvent, which creates a binding, lets a function
 * passed as an argument fill in the members, and registers the result under the event's type name.
 * Those functions are mostly templates over the concrete event, so inherited fields are bound for
 * the class the script actually holds. Bindings and callables are handed over as raw pointers, and
 * nothing here deletes them.
 */
#include "plugins/jsglue/api.h"
#include "plugins/jsglue/context.h"
#include "plugins/jsglue/jscontrols.h"

#include "jsglue/callables.h"
#include "jsglue/classbinding.h"

#include "input/events.h"
#include "input/keys.h"
#include "render/renderer.h"

// Input events, keyboard functions and script input controls.
namespace lyr::jsglue
{

namespace
{

using PlainBinding = ::jsglue::ClassBinding;
using namespace lyr::input;

/// An accessor over a field of E or of one of its bases.
template <typename E, typename Base, typename F>
void addField(PlainBinding* binding, const std::string& name, F Base::*field)
{
    // Getter and setter are registered together, so a script can change the field as well as read
    // it. Callers name E and Base, while F is deduced from the member pointer.
    binding->addAccessor(name, new ::jsglue::GetFieldFor<E, Base, F>(field),
                         new ::jsglue::SetFieldFor<E, Base, F>(field));
}

// Shared by the press and release events. KeyEvent must be a base of E, since its member pointers
// are applied to an E object. key() is bound as a method returning int, so unlike the fields it
// has no setter.
template <typename E>
void addKeyMembers(PlainBinding* binding)
{
    binding->addMethod("key", new ::jsglue::ThisRetLambda0<int, E>([](E* e) { return e->key(); }));
    addField<E, KeyEvent>(binding, "readableKey", &KeyEvent::readableKey);
    addField<E, KeyEvent>(binding, "altHeld", &KeyEvent::altHeld);
    addField<E, KeyEvent>(binding, "shiftHeld", &KeyEvent::shiftHeld);
    addField<E, KeyEvent>(binding, "ctrlHeld", &KeyEvent::ctrlHeld);
}

/// The cursor members; the mouse-button events have button() between the methods and the accessors.
template <typename E>
void addCursorMembers(PlainBinding* binding)
{
    binding->addMethod("pos2D", new ::jsglue::ThisRetLambda0<lyr::Point2D, E>([](E* e) { return e->pos2D(); }));
    binding->addMethod("setPoint", new ::jsglue::ThisVoidLambda1<E, lyr::Point3D>(
                                       [](E* e, const lyr::Point3D& point) { e->setPoint(point); }));
    // The test runs at compile time and a discarded branch is not instantiated, so an event that
    // does not derive from MouseEvent compiles without having a button().
    if constexpr (std::is_base_of_v<MouseEvent, E>) {
        binding->addMethod("button", new ::jsglue::ThisRetLambda0<int, E>([](E* e) { return e->button(); }));
    }
    addField<E, MouseCursorEvent>(binding, "Point3D", &MouseCursorEvent::Point3D);
    addField<E, MouseCursorEvent>(binding, "Point", &MouseCursorEvent::Point);
}

// Used for events that add nothing for scripts to read. exposeEvent calls its members argument
// without a null check, so such events still have to pass a function.
template <typename E>
void addNoMembers(PlainBinding*)
{
}

void addWheelMembers(PlainBinding* binding)
{
    // Delta comes on top of the full cursor set, so a wheel event also offers pos2D, setPoint and
    // both point fields.
    addCursorMembers<MouseWheelEvent>(binding);
    addField<MouseWheelEvent, MouseWheelEvent>(binding, "Delta", &MouseWheelEvent::Delta);
}

void addResizeMembers(PlainBinding* binding)
{
    addField<ResizeEvent, ResizeEvent>(binding, "OldSize", &ResizeEvent::OldSize);
    addField<ResizeEvent, ResizeEvent>(binding, "NewSize", &ResizeEvent::NewSize);
}

/// An event class by value: a constructor without arguments under its global, which is also its prototype.
template <typename E>
void exposeEvent(Context* context, const char* global, void (*members)(PlainBinding*))
{
    auto* binding = new PlainBinding();
    binding->addConstructor(global, new ::jsglue::Constructor0<E>());
    members(binding);
    binding->setPrototypeFunction(global);
    // The key is the type name of E, not the script global, so E needs a TypeName before it can be
    // exposed.
    context->addClassBinding(lyr::db::TypeName<E>::name(), binding);
}

} // namespace

// A new event needs one line pairing its class, its global and the function that fills its
// members. Name the same class in both templates: the function's type is the same for all events,
// so the compiler would accept addKeyMembers<KeyReleaseEvent> for KeyPressEvent.
void exposeInputEvents(Context* context)
{
    exposeEvent<QuitEvent>(context, "LyrInputQuitEvent", addNoMembers<QuitEvent>);
    exposeEvent<MouseLeaveEvent>(context, "LyrInputMouseLeaveEvent", addNoMembers<MouseLeaveEvent>);
    exposeEvent<ActivateEvent>(context, "LyrInputActivateEvent", addNoMembers<ActivateEvent>);
    exposeEvent<DeactivateEvent>(context, "LyrInputDeactivateEvent", addNoMembers<DeactivateEvent>);
    exposeEvent<KeyPressEvent>(context, "LyrInputKeyPressEvent", addKeyMembers<KeyPressEvent>);
    exposeEvent<KeyReleaseEvent>(context, "LyrInputKeyReleaseEvent", addKeyMembers<KeyReleaseEvent>);
    exposeEvent<MouseMoveEvent>(context, "LyrInputMouseMoveEvent", addCursorMembers<MouseMoveEvent>);
    exposeEvent<MouseEnterEvent>(context, "LyrInputMouseEnterEvent", addCursorMembers<MouseEnterEvent>);
    exposeEvent<MousePressEvent>(context, "LyrInputMousePressEvent", addCursorMembers<MousePressEvent>);
    exposeEvent<MouseReleaseEvent>(context, "LyrInputMouseReleaseEvent", addCursorMembers<MouseReleaseEvent>);
    exposeEvent<MouseDoubleClickEvent>(context, "LyrInputMouseDoubleClickEvent",
                                       addCursorMembers<MouseDoubleClickEvent>);
    exposeEvent<MouseWheelEvent>(context, "LyrInputMouseWheelEvent", addWheelMembers);
    exposeEvent<ResizeEvent>(context, "LyrInputResizeEvent", addResizeMembers);
}

void exposeKeyboardFunctions(Context* context)
{
    // Keys cross the script boundary as plain int codes, so all three callables take int
    // arguments.
    context->registerCallable("LyrIsValidKeyboardKey", new ::jsglue::RetFunction1<bool, int>(&lyr::isValidKeyboardKey),
                              true);
    context->registerCallable("LyrDefaultKeyIfNotValid",
                              new ::jsglue::RetFunction2<int, int, int>(&lyr::defaultKeyIfNotValidAsInt), true);
    context->registerCallable("LyrKeyToStringAsInt",
                              new ::jsglue::RetFunction1<lyr::String, int>(&lyr::keyToStringAsInt), true);
}

// Unlike the events, JSControls is created through PtrConstructor and its class name is written as
// a literal instead of being read from TypeName.
void exposeJSControls(Context* context)
{
    using ::jsglue::CompiledFunction;
    auto* binding = new PlainBinding();
    binding->addConstructor("LyrInputJSControls", new ::jsglue::PtrConstructor<JSControls>());
    binding->addMethod("addRenderer", new ::jsglue::ThisVoidLambda1<JSControls, lyr::Renderer*>(
                                          [](JSControls* self, lyr::Renderer* r) { self->addToRenderer(r); }));
    binding->addMethod("enable", new ::jsglue::ThisVoidLambda<JSControls>([](JSControls* self) { self->enable(); }));
    binding->addMethod("disable",
                       new ::jsglue::ThisVoidLambda<JSControls>([](JSControls* self) { self->disable(); }));
    binding->addMethod("enabled",
                       new ::jsglue::ThisRetLambda0<bool, JSControls>([](JSControls* self) { return self->enabled(); }));
    // The template lists the return type, then the class, then the argument types in the order of
    // the lambda's parameters. The String from JSControls::onEvent is returned to the script.
    binding->addMethod("onEvent",
                       new ::jsglue::ThisRetLambda<lyr::String, JSControls, int, Context*, CompiledFunction>(
                           [](JSControls* self, int type, Context* ctx, const CompiledFunction& function) {
                               return self->onEvent(type, ctx, function);
                           }));
    binding->addMethod("unbind", new ::jsglue::ThisVoidLambda1<JSControls, lyr::String>(
                                     [](JSControls* self, const lyr::String& name) { self->unbind(name); }));
    binding->setPrototypeFunction("LyrInputJSControls");
    context->addClassBinding("lyr::jsglue::JSControls", binding);
}

} // namespace lyr::jsglue
