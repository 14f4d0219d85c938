/*
 * Binds engine classes for scripts, one expose function per class. Each builds a Binding, adds
 * constructors, properties and methods to it and passes it to addBinding with the engine's class
 * name and the script constructor's name. Small templates turn tables of member pointers into
 * script methods, while lambdas adapt the calls whose arguments or results need converting. Log
 * targets are attached and detached by global functions instead, and a log file opened by a script
 * first has its path judged by Context::writablePath.
 */
#include "plugins/jsglue/api.h"
#include "plugins/jsglue/context.h"
#include "plugins/jsglue/p2d.h"

#include "jsglue/schemabinding.h"

#include "gl/opengl.h"
#include "log/consoletarget.h"
#include "log/filetarget.h"
#include "log/log.h"
#include "render/mousecursor.h"
#include "render/settings.h"
#include "render/window.h"
#include "scene/sprite2d.h"
#include "threads/timer.h"

// Settings, timer, window, log and its targets, mouse cursor and OpenGL information for scripts.
namespace lyr::jsglue
{

using Binding = ::jsglue::ClassBinding;
using lyr::String;
using namespace p2dapi;

namespace
{

/// A read-write property over a getter and a setter of K.
template <typename K, typename V>
void property(Binding* b, const char* name, V (K::*get)() const, void (K::*set)(V))
{
    // Both lambdas copy their member pointer, because they run whenever a script reads or writes
    // the property, long after this call has returned. V must be the exact type that the getter
    // returns and the setter takes: a getter returning a const reference would not match and needs
    // its own lambda.
    b->addAccessor(name, method<V, K>([get](K* self) { return (self->*get)(); }),
                   method<void, K, V>([set](K* self, V value) { (self->*set)(value); }));
}

/// Methods of K without arguments giving R, by script name.
template <typename K, typename R>
struct Query
{
    // The script name, given as a string literal in the tables below, so the pointer stays valid.
    const char* name;
    // Const member functions only; a getter that is not const, like those of OpenGL below, cannot
    // go into this table.
    R (K::*get)() const;
};
// K and R are named at the call, since a braced list of name and pointer pairs gives the compiler
// nothing to deduce them from. All queries of one call share the result type R.
template <typename K, typename R>
void addQueries(Binding* b, std::initializer_list<Query<K, R>> queries)
{
    for (const Query<K, R>& q : queries) {
        // Copies the pointer out of q: the initializer list is gone once addQueries returns, so a
        // captured reference to it would dangle when a script calls the method.
        b->addMethod(q.name, method<R, K>([get = q.get](K* self) { return (self->*get)(); }));
    }
}

/// Methods of K without arguments or result, by script name.
template <typename K>
struct Action
{
    const char* name;
    // Not const, unlike Query::get, as these calls change the object.
    void (K::*run)();
};
// The counterpart of addQueries for calls without a result. K is named at the call for the same
// reason.
template <typename K>
void addActions(Binding* b, std::initializer_list<Action<K>> actions)
{
    for (const Action<K>& a : actions) {
        // Here too the member pointer is captured by value, as the list does not outlive the call.
        b->addMethod(a.name, method<void, K>([run = a.run](K* self) { (self->*run)(); }));
    }
}

} // namespace

// Settings are handled as values: valueFactory builds one from a returned Settings, and clone
// gives scripts a separate one to change.
void exposeSettings(Context* context)
{
    using lyr::Settings;
    auto* b = new Binding();
    // The short form fills in the rest itself: LyrSettings(800, 600, false) becomes Settings(800,
    // 600, false, 24, 8, 45.0f, 0.1f, 100.0f, false, 0.8f). The fixed values stand in the
    // parameter order of the long form below, so a change of the Settings constructor has to be
    // followed in both places.
    b->addConstructor("LyrSettings", valueFactory<Settings, uint32_t, uint32_t, bool>(
                                         [](uint32_t width, uint32_t height, bool fullscreen) {
                                             return Settings(width, height, fullscreen, 24, 8, 45.0f, 0.1f, 100.0f,
                                                             false, 0.8f);
                                         }));
    // Registered under the same script name, so a script can give either three arguments or all
    // ten.
    b->addConstructor("LyrSettings", new ::jsglue::Constructor<Settings, uint32_t, uint32_t, bool, uint8_t, uint8_t,
                                                                float, float, float, bool, float>());
    // The template arguments are written out to fix V to the setter's parameter type. Each
    // property pairs a getter with a setter whose name may differ from it, such as width with
    // setScreenWidth.
    property<Settings, uint32_t>(b, "width", &Settings::width, &Settings::setScreenWidth);
    property<Settings, uint32_t>(b, "height", &Settings::height, &Settings::setScreenHeight);
    property<Settings, bool>(b, "isfullscreen", &Settings::isFullscreen, &Settings::setIsFullscreen);
    // bpp and depth pass through uint8_t, so their setters can only receive values from 0 to 255.
    property<Settings, uint8_t>(b, "bpp", &Settings::bpp, &Settings::setBPP);
    property<Settings, uint8_t>(b, "depth", &Settings::depth, &Settings::setDepth);
    property<Settings, float>(b, "fov", &Settings::fov, &Settings::setFoV);
    property<Settings, float>(b, "znear", &Settings::znear, &Settings::setZNear);
    property<Settings, float>(b, "zfar", &Settings::zfar, &Settings::setZFar);
    property<Settings, bool>(b, "ztest", &Settings::ztest, &Settings::setZTest);
    property<Settings, float>(b, "ztestvalue", &Settings::ztestvalue, &Settings::setZTestValue);
    b->addMethod("clone", new ValueCloner<Settings>());
    addBinding(context, "lyr::Settings", "LyrSettings", b);
}

// Scripts make their own timers here, and clone gives a second timer from an existing one. elapsed
// is a query and so leaves the timer unchanged.
void exposeTimer(Context* context)
{
    using lyr::Timer;
    auto* b = new Binding();
    b->addConstructor("LyrTimer", new ::jsglue::Constructor<Timer>());
    addActions<Timer>(b, {{"start", &Timer::start}, {"stop", &Timer::stop}});
    addQueries<Timer, double>(b, {{"elapsed", &Timer::elapsed}});
    b->addMethod("clone", new ValueCloner<Timer>());
    addBinding(context, "lyr::Timer", "LyrTimer", b);
}

// No constructor is added: scripts can use a window that the engine hands them but cannot make one
// through this binding.
void exposeWindow(Context* context)
{
    using lyr::Window;
    auto* b = new Binding();
    // The calls with arguments or with a result that is not bool are lambdas, which take
    // rectangles and strings by value whatever the exact signature in Window is. The calls without
    // arguments go through the tables below.
    b->addMethod("setRect", method<void, Window, lyr::Rect2I>([](Window* w, lyr::Rect2I r) { w->setRect(r); }));
    b->addMethod("pushRect", method<void, Window, lyr::Rect2I>([](Window* w, lyr::Rect2I r) { w->pushRect(r); }));
    b->addMethod("rect", method<lyr::Rect2I, Window>([](Window* w) { return w->rect(); }));
    b->addMethod("title", method<String, Window>([](Window* w) { return w->title(); }));
    b->addMethod("setTitle", method<void, Window, String>([](Window* w, String title) { w->setTitle(title); }));
    // popRect is the other half of pushRect above; it needs no argument and so fits the table of
    // plain actions.
    addActions<Window>(b, {{"popRect", &Window::popRect},
                           {"show", &Window::show},
                           {"hide", &Window::hide},
                           {"makeFixedSize", &Window::makeFixedSize},
                           {"makeResizeable", &Window::makeResizeable},
                           {"enterFullscreen", &Window::enterFullscreen},
                           {"leaveFullscreen", &Window::leaveFullscreen}});
    addQueries<Window, bool>(b, {{"active", &Window::active},
                                 {"minimized", &Window::minimized},
                                 {"valid", &Window::valid},
                                 {"fixed", &Window::fixed},
                                 {"fullscreen", &Window::fullscreen},
                                 {"hidden", &Window::hidden},
                                 {"isGL3compatible", &Window::isGL3compatible}});
    addBinding(context, "lyr::Window", "", b);
}

// Scripts can build a log of their own with LyrLog or fetch the engine's with LyrLogRef. The
// methods work on either one, since they act on the log they are called on.
void exposeLog(Context* context)
{
    using lyr::log::Log;
    auto* b = new Binding();
    b->addConstructor("LyrLog", new ::jsglue::Constructor<Log>());
    // One row per level: the script method's name and the priority it logs with. A new level needs
    // only a row here.
    const struct
    {
        const char* name;
        lyr::log::Priority priority;
    } levels[] = {{"fatal", lyr::log::FATAL},     {"critical", lyr::log::CRITICAL},
                  {"warning", lyr::log::WARNING}, {"message", lyr::log::MESSAGE},
                  {"debug", lyr::log::DEBUG},     {"internal", lyr::log::LYRIX_INTERNAL}};
    for (const auto& level : levels) {
        // Captures the priority by value, because levels is a local array that no longer exists
        // when a script logs. A script calls, for example, log.warning(text, file, line): the file
        // and line come from the script, so the entry points at script code and not at this file.
        b->addMethod(level.name, method<void, Log, String, String, int>(
                                     [priority = level.priority](Log* log, String text, String file, int line) {
                                         log->_createAndBroadcast(text, priority, file.c_str(), line, String());
                                     }));
    }
    // A level named by the script: the name comes last here, after file and line, and is passed on
    // in the place where the levels above are told apart by a priority.
    b->addMethod("user", method<void, Log, String, String, int, String>(
                             [](Log* log, String text, String file, int line, String name) {
                                 log->user(text.c_str(), file.c_str(), line, name);
                             }));
    // pushSubsystem is registered twice, with and without the script's file and line; the number
    // of arguments picks the form. Each push is undone by a popSubsystem.
    b->addMethod("pushSubsystem", method<void, Log, String>([](Log* log, String name) { log->pushSubsystem(name); }));
    b->addMethod("pushSubsystem", method<void, Log, String, String, int>(
                                      [](Log* log, String name, String file, int line) {
                                          log->pushSubsystem(name, file.c_str(), line);
                                      }));
    b->addMethod("popSubsystem", method<void, Log>([](Log* log) { log->popSubsystem(); }));
    addBinding(context, "lyr::log::Log", "LyrLog", b);
    // Log::ref() is asked on every call and not once at registration, so scripts get the log that
    // is current at that moment.
    context->registerCallable("LyrLogRef", fn<Log*>([]() { return Log::ref(); }), true);
}

// The targets have only constructors here. Attaching one to a log is done by the functions of
// exposeLogTargetFunctions.
void exposeLogConsoleTarget(Context* context)
{
    using lyr::log::ConsoleTarget;
    auto* b = new Binding();
    const char* name = "LyrLogConsoleTarget";
    // One registration per argument count: a constructor's default arguments cannot be seen
    // through the template, so each shorter form is listed on its own, from no argument up to
    // four.
    b->addConstructor(name, new ::jsglue::PtrConstructor<ConsoleTarget>());
    b->addConstructor(name, new ::jsglue::PtrConstructor<ConsoleTarget, String>());
    b->addConstructor(name, new ::jsglue::PtrConstructor<ConsoleTarget, String, int>());
    b->addConstructor(name, new ::jsglue::PtrConstructor<ConsoleTarget, String, int, bool>());
    b->addConstructor(name, new ::jsglue::PtrConstructor<ConsoleTarget, String, int, bool, bool>());
    addBinding(context, "lyr::log::ConsoleTarget", name, b);
}

// A file target can be made with or without arguments and pointed at a file later with open, which
// is the only method added here.
void exposeLogFileTarget(Context* context)
{
    using lyr::log::FileTarget;
    auto* b = new Binding();
    const char* name = "LyrLogFileTarget";
    b->addConstructor(name, new ::jsglue::PtrConstructor<FileTarget>());
    b->addConstructor(name, new ::jsglue::PtrConstructor<FileTarget, String>());
    b->addConstructor(name, new ::jsglue::PtrConstructor<FileTarget, String, int>());
    // Scripts write only inside the game's folder tree, like the file natives.
    b->addMethod("open", method<bool, FileTarget, String>([](FileTarget* target, String path) {
                     // The path that gets opened is the judged one that writablePath returns, not
                     // the script's text, so both steps mean the same file.
                     lyr::Maybe<String> file = Context::writablePath(path);
                     // writablePath has already logged why it refused, so nothing more is logged
                     // here.
                     if (!file.exists()) {
                         return false;
                     }
                     // Never through a link put in the judged place since.
                     if (target->open(file.value(), false)) {
                         return true;
                     }
                     // Names the path as the script wrote it, which its author will recognise, and
                     // adds the target's own reason.
                     lyr::log::Log::ref()->warning("Scripts could not open the log file \"" + path +
                                                   "\": " + target->openFailure());
                     return false;
                 }));
    addBinding(context, "lyr::log::FileTarget", name, b);
}

// Global functions taking the log first. Each has one overload per target class, because the
// script's second argument is matched against a concrete pointer type; a new target class needs an
// overload in both functions to be usable.
void exposeLogTargetFunctions(Context* context)
{
    using lyr::log::ConsoleTarget;
    using lyr::log::FileTarget;
    using lyr::log::Log;
    context->registerCallable(
        "LyrInternalLogAddTarget",
        overloads({fn<void, Log*, ConsoleTarget*>([](Log* log, ConsoleTarget* t) { log->addTarget(t); }),
                   fn<void, Log*, FileTarget*>([](Log* log, FileTarget* t) { log->addTarget(t); })}),
        true);
    context->registerCallable(
        "LyrInternalLogRemoveTarget",
        overloads({fn<void, Log*, ConsoleTarget*>([](Log* log, ConsoleTarget* t) { log->removeTarget(t); }),
                   fn<void, Log*, FileTarget*>([](Log* log, FileTarget* t) { log->removeTarget(t); })}),
        true);
}

// The image is passed as a Sprite2D pointer, and clearCursorImage is the separate call for going
// back to none.
void exposeMouseCursor(Context* context)
{
    using lyr::MouseCursor;
    auto* b = new Binding();
    b->addConstructor("LyrMouseCursor", new ::jsglue::PtrConstructor<MouseCursor>());
    // The position is read as an optional 3D point but set with a 2D one, so a script has to
    // expect a missing result and cannot hand the value it read straight back.
    b->addMethod("position",
                 method<lyr::Maybe<lyr::Point3D>, MouseCursor>([](MouseCursor* c) { return c->position(); }));
    b->addMethod("setPosition", method<void, MouseCursor, lyr::Point2D>(
                                    [](MouseCursor* c, lyr::Point2D p) { c->setPosition(p); }));
    b->addMethod("show", method<void, MouseCursor>([](MouseCursor* c) { c->show(); }));
    b->addMethod("hide", method<void, MouseCursor>([](MouseCursor* c) { c->hide(); }));
    b->addMethod("setImage", method<void, MouseCursor, lyr::Sprite2D*>(
                                 [](MouseCursor* c, lyr::Sprite2D* sprite) { c->setImage(sprite); }));
    b->addMethod("clearCursorImage", method<void, MouseCursor>([](MouseCursor* c) { c->clearCursorImage(); }));
    addBinding(context, "lyr::MouseCursor", "LyrMouseCursor", b);
}

// Read-only information. Like the window, this class gets no constructor, so scripts need an
// object from the engine.
void exposeOpenGL(Context* context)
{
    using lyr::OpenGL;
    auto* b = new Binding();
    b->addMethod("version", method<lyr::Pair<int, int>, OpenGL>([](OpenGL* gl) { return gl->version(); }));
    b->addMethod("versionAsDouble", method<double, OpenGL>([](OpenGL* gl) { return gl->versionAsDouble(); }));
    // These getters are not const, so addQueries cannot take them and they have a table of their
    // own.
    const struct
    {
        const char* name;
        const String& (OpenGL::*get)();
    } texts[] = {{"vendor", &OpenGL::vendor},
                 {"versionAsString", &OpenGL::versionAsString},
                 {"rendererString", &OpenGL::rendererString},
                 {"glslShadingLanguageVersion", &OpenGL::glslShadingLanguageVersion},
                 {"extensions", &OpenGL::extensions}};
    for (const auto& text : texts) {
        // The getters return references, but the lambda's deduced return type drops the reference,
        // so the script gets a copy of the text and nothing points into the OpenGL object
        // afterwards.
        b->addMethod(text.name, method<String, OpenGL>([get = text.get](OpenGL* gl) { return (gl->*get)(); }));
    }
    b->addMethod("supportsExtension", method<bool, OpenGL, String>(
                                          [](OpenGL* gl, String name) { return gl->supportsExtension(name); }));
    addBinding(context, "lyr::OpenGL", "", b);
}

} // namespace lyr::jsglue
