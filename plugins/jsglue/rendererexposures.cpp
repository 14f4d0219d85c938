/*
 * Builds the script bindings for renderers, primitive renderers, cameras, scenes, scene nodes and
 * the clipboard. Table functions pair script names with callables wrapped around small lambdas;
 * the Context::expose methods load a table into a new binding, add constructors where scripts may
 * create the object, and hand the binding over under its C++ type name. One template produces the
 * renderer table for both the engine's renderer and the script-created one, and results living
 * inside a script renderer keep its wrapper alive. The converter table is shared by the whole
 * process and guarded by a mutex, and exposeCamera has to run before exposeOrthographicCamera.
 */
#include "plugins/jsglue/context.h"

#include "jsglue/callables.h"
#include "jsglue/schemabinding.h"
#include "jsglue/values.h"
#include "plugins/jsglue/blocking.h"
#include "plugins/jsglue/nodebindings.h"
#include "plugins/jsglue/renderer.h"

#include "animations/animationsanimations.h"
#include "db/dbconversiontable.h"
#include "db/dbdatabase.h"
#include "gl/camera.h"
#include "gl/fpsinterpolation.h"
#include "gl/opengl.h"
#include "gl/primitiverenderer.h"
#include "imageformats/loader.h"
#include "log/log.h"
#include "os/sdl/messagebox.h"
#include "pipeline/pipeline.h"
#include "render/mousecursor.h"
#include "render/window.h"
#include "resource/errors.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "scene/scenenode.h"
#include "threads/mutex.h"

#include <functional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace jsglue
{
namespace internal
{
// This specialization and the PushValue one below must be declared before a callable returning
// lyr::Ref is instantiated, as takeTree does further down; the language does not allow
// specializing a template after its implicit use.
template <typename T>
struct IsComposite<lyr::Ref<T>> : std::true_type
{
};
} // namespace internal

// A reference handed over by native code: the wrapper takes its own, the handed one is released afterwards.
template <typename T>
struct PushValue<lyr::Ref<T>>
{
    // Only the raw pointer is passed on, so a null reference is pushed just as PushValue<T*>
    // pushes a null pointer. The caller's Ref has to live until this returns, because it holds the
    // object until the wrapper has its own reference.
    static void perform(jsglue::Context* context, const lyr::Ref<T>& value)
    {
        PushValue<T*>::perform(context, value.get());
    }
};
} // namespace jsglue

namespace lyr::jsglue
{

namespace
{

using ::jsglue::Callable;
using Binding = ::jsglue::ClassBinding;
using Table = std::vector<std::pair<const char*, Callable*>>;
using lyr::Camera;
using lyr::Scene;
using lyr::SceneNode;
using nodebindings::KeepsRendererArgumentsAlive;

// The table is a vector of pairs rather than a map, so one name may appear twice and both
// callables reach the binding. The entry circle relies on this with its four- and five-argument
// forms.
void addMethods(Binding* binding, const Table& table)
{
    for (const auto& [name, callable] : table) {
        binding->addMethod(name, callable);
    }
}

// Takes over the binding whatever the outcome: the context keeps it, or it is deleted here.
// Callers must finish filling it first and not use the pointer afterwards. The type name is also
// the key for later lookups, as with "lyr::Camera" in exposeOrthographicCamera.
void addBinding(Context* context, const std::string& type_name, Binding* binding)
{
    if (!context->addClassBinding(type_name, binding)) {
        lyr::log::Log::ref()->warning("Class binding " + type_name + " is already registered", __FILE__, __LINE__);
        delete binding;
    }
}

// Turns a lambda whose first parameter is the object into a callable that takes it from this. The
// type_identity_t keeps f out of template deduction, so a lambda converts to std::function; K, R
// and the argument types must therefore be spelled out, as in method<Scene, void, bool>(...).
template <typename K, typename R, typename... A>
Callable* method(std::type_identity_t<std::function<R(K*, A...)>> f)
{
    return new ::jsglue::ThisRetLambda<R, K, A...>(std::move(f));
}

/// A plain renderer pointer as a script renderer pointer: null unless it is one (a plain cast would be undefined).
class RendererDowncast : public lyr::db::AbstractTypeConverter
{
public:
    // Both arguments point to variables that hold pointers, not to renderers. A null source
    // pointer gives a null result too, since dynamic_cast passes null through.
    void convert(void* source, void* destination) override
    {
        *static_cast<lyr::jsglue::Renderer**>(destination) =
            dynamic_cast<lyr::jsglue::Renderer*>(*static_cast<lyr::Renderer**>(source));
    }
};

// Contexts may be built on several threads; the table is process-wide. Re-entrant.
lyr::Mutex converters_mutex;

/// Adds a Converter from From to To to the script conversion table unless it has one for the pair; false then.
template <typename From, typename To, typename Converter = lyr::db::ImplicitTypeConverter<From, To>>
bool addConverterOnce()
{
    // The lookup and the insertion happen under one lock; otherwise two threads building contexts
    // could both find the pair missing and both add a converter.
    lyr::ScopedLock lock(&converters_mutex);
    lyr::db::ConversionTable* table = internal::conversionTable();
    const lyr::String& from = lyr::db::TypeName<From>::name();
    const lyr::String& to = lyr::db::TypeName<To>::name();
    if (table->converter(from, to)) {
        return false;
    }
    table->add(from, to, new Converter());
    return true;
}

/// The object name and the two identifiers every database object shows to scripts.
template <typename K>
void addObjectMembers(Binding* binding)
{
    // Only the name is added here. The identifiers come from addIdAccessors, which a binding has
    // to call separately.
    binding->addMethod("setObjectName", method<K, void, lyr::String>([](K* o, lyr::String name) {
                           o->setObjectName(name);
                       }));
    binding->addMethod("objectName", method<K, lyr::String>([](K* o) { return o->objectName(); }));
}

// The identifiers become properties that scripts read and assign, with the getter passed first and
// the setter second, instead of a pair of methods.
template <typename K>
void addIdAccessors(Binding* binding)
{
    binding->addAccessor("MajorId", method<K, unsigned long long>([](K* o) { return o->majorId(); }),
                         method<K, void, unsigned long long>([](K* o, unsigned long long id) { o->setMajorId(id); }));
    binding->addAccessor("MinorId", method<K, unsigned long long>([](K* o) { return o->minorId(); }),
                         method<K, void, unsigned long long>([](K* o, unsigned long long id) { o->setMinorId(id); }));
}

// ---- renderer

/// The renderer of `this`: null only when a plain renderer was converted to a script renderer.
template <typename K>
lyr::Renderer* rendererOf(K* self)
{
    // A script can call a script renderer's method on a plain renderer, in which case the
    // conversion yields null. Throwing here ends the call before any lambda dereferences it.
    if (!self) {
        throw std::invalid_argument("The object is not a renderer scripts created");
    }
    return self;
}

// Lets one lambda written against lyr::Renderer serve both classes: K only decides how this is
// read, and rendererOf checks it and converts it to the base before f runs.
template <typename K, typename R, typename... A>
Callable* rendererMethod(std::type_identity_t<std::function<R(lyr::Renderer*, A...)>> f)
{
    return method<K, R, A...>([f](K* self, A... a) -> R { return f(rendererOf(self), a...); });
}

/// A result living inside the renderer of `this` (its window, log, settings, ...): its wrapper keeps the
/// renderer's wrapper alive, so that a script renderer is not destroyed under it.
class KeepsRendererAlive : public ::jsglue::FunctionCallable
{
public:
    // Takes ownership of the wrapped callable. Copying is disabled because two copies would delete
    // the same m_inner; clone makes a new wrapper around a cloned callable instead.
    explicit KeepsRendererAlive(Callable* inner) : m_inner(inner) {}
    ~KeepsRendererAlive() override { delete m_inner; }
    KeepsRendererAlive(const KeepsRendererAlive&) = delete;
    KeepsRendererAlive& operator=(const KeepsRendererAlive&) = delete;
    // This and canBeCalled forward to the wrapped callable, so the wrapper accepts exactly the
    // arguments that callable does.
    int requiredArguments() override { return m_inner->requiredArguments(); }
    Callable* clone() override { return new KeepsRendererAlive(m_inner->clone()); }
    std::pair<int, bool> canBeCalled(::jsglue::Context* c) override { return m_inner->canBeCalled(c); }
    // Runs the wrapped callable first and then stores this as a property on the result. As long as
    // the script holds the result, the garbage collector can reach the renderer's wrapper through
    // it.
    int _call(::jsglue::Context* c) override
    {
        const int results = m_inner->_call(c);
        duk_context* h = c->handle();
        // Results that are not objects, such as null, cannot hold a property and are left as they
        // are.
        if (results == 1 && duk_is_object(h, -1)) {
            duk_push_this(h);
            // With the result and then this on the stack, index -2 is the result. The put pops
            // this, so the result is on top again, where the returned count of 1 expects it.
            duk_put_prop_literal(h, -2, "\x01renderer\x01");
        }
        return results;
    }

private:
    Callable* m_inner;
};

// Only results of script renderers get the wrapper, chosen at compile time. The plain renderer is
// not counted by references, so keeping its script wrapper would not prolong its life.
template <typename K>
Callable* inner(Callable* c)
{
    if constexpr (std::is_same_v<K, lyr::jsglue::Renderer>) {
        return new KeepsRendererAlive(c);
    } else {
        return c;
    }
}

using MessageBox = bool (*)(const char*, const char*);

lyr::Vector<Scene*> scenesOf(lyr::Renderer* r)
{
    // Other scene kinds stay as null entries, so that indices are layers.
    lyr::Vector<Scene*> scenes;
    // With a Scene, another kind of scene and a Scene in the renderer, the result is [scene, null,
    // scene], and the last one still has index 2, its layer.
    for (SceneBase* scene : r->scenes()) {
        scenes.push_back(dynamic_cast<Scene*>(scene));
    }
    return scenes;
}

/// Scripts only reach primitive renderers and image loaders that a renderer already owns: handing one to another
/// owner would free it twice. The owner's own one changes nothing.
void refuseForeign(const char* what)
{
    // This logs and does not throw, so the script carries on and the renderer keeps what it had.
    // The leading lyr::String is needed because two character pointers cannot be joined with +.
    lyr::log::Log::ref()->warning(lyr::String("A ") + what + " owned by a renderer cannot be handed to another owner",
                                  __FILE__, __LINE__);
}

// Builds a fresh table on each call, once for each renderer class, so an entry added here appears
// in both. An entry that returns something living inside the renderer needs inner<K>, or a script
// could hold the result after a script renderer is gone.
template <typename K>
Table rendererMethods()
{
    using R = lyr::Renderer;
    using lyr::String;
    // Scripts give the title first and the text second, while the native function is called with
    // the text first. The strings are the lambda's own parameters, so the character pointers stay
    // valid until the box returns.
    auto box = [](MessageBox show) {
        return rendererMethod<K, bool, String, String>(
            [show](R*, String title, String text) { return show(text.c_str(), title.c_str()); });
    };
    // These are factories, not shared callables: an operation with two script names, such as add
    // and addScene, gets a separate callable object for each.
    auto add = [] { return rendererMethod<K, void, Scene*>([](R* r, Scene* s) { r->addScene(s); }); };
    auto remove = [] { return rendererMethod<K, void, Scene*>([](R* r, Scene* s) { r->removeScene(s); }); };
    auto insert = [] {
        return rendererMethod<K, void, Scene*, unsigned int>(
            [](R* r, Scene* s, unsigned int layer) { r->insertScene(s, layer); });
    };
    return {
        {"init", rendererMethod<K, void, lyr::Settings>([](R* r, lyr::Settings s) { r->init(s); })},
        {"animations", inner<K>(rendererMethod<K, lyr::animations::Animations*>([](R* r) { return r->animations(); }))},
        {"settings", inner<K>(rendererMethod<K, lyr::Settings*>([](R* r) { return r->settings(); }))},
        {"run", rendererMethod<K, bool>([](R* r) { return r->run(); })},
        {"quit", rendererMethod<K, void>([](R* r) { r->quit(); })},
        {"clipboard", inner<K>(rendererMethod<K, lyr::Clipboard*>([](R* r) { return r->clipboard(); }))},
        {"makeFixedSize", rendererMethod<K, void>([](R* r) { r->makeFixedSize(); })},
        {"makeResizeable", rendererMethod<K, void>([](R* r) { r->makeResizeable(); })},
        {"running", rendererMethod<K, bool>([](R* r) { return r->running(); })},
        {"hasValidContext", rendererMethod<K, bool>([](R* r) { return r->hasValidContext(); })},
        {"setCursorPosition",
         rendererMethod<K, void, lyr::Point2D>([](R* r, lyr::Point2D p) { r->setCursorPosition(p); })},
        {"cursorPosition", rendererMethod<K, lyr::Maybe<lyr::Point3D>>([](R* r) { return r->cursorPosition(); })},
        {"render", inner<K>(rendererMethod<K, lyr::PrimitiveRenderer*>([](R* r) { return r->render(); }))},
        {"setPrimitiveRenderer",
         rendererMethod<K, void, lyr::PrimitiveRenderer*>([](R* r, lyr::PrimitiveRenderer* p) {
             // Handing back the renderer's current primitive renderer passes silently; any other
             // pointer is only reported, and nothing is set in either case.
             if (p != r->render()) {
                 refuseForeign("primitive renderer");
             }
         })},
        {"textureLoader", inner<K>(rendererMethod<K, lyr::imageformats::Loader*, String>(
                              [](R* r, String name) { return r->textureLoader(name); }))},
        {"setTextureLoader", rendererMethod<K, void, String, lyr::imageformats::Loader*>(
                                 [](R* r, String name, lyr::imageformats::Loader* loader) {
                                     // The comparison is made per name: a loader obtained for one
                                     // format is refused when offered under another, unless the
                                     // renderer already has that same loader there.
                                     if (loader != r->textureLoader(name)) {
                                         refuseForeign("image loader");
                                     }
                                 })},
        {"isOwnThread", rendererMethod<K, bool>([](R* r) { return r->isOwnThread(); })},
        {"globalTranslationOffset",
         rendererMethod<K, lyr::Point3D>([](R* r) { return r->globalTranslationOffset(); })},
        {"setGlobalTranslationOffset",
         rendererMethod<K, void, lyr::Point3D>([](R* r, lyr::Point3D p) { r->setGlobalTranslationOffset(p); })},
        {"setWindowTitle", rendererMethod<K, void, String>([](R* r, String title) { r->setWindowTitle(title); })},
        {"toggleFullscreen", rendererMethod<K, void>([](R* r) { r->toggleFullscreen(); })},
        {"fps", rendererMethod<K, double>([](R* r) { return r->fps(); })},
        {"executablePath", rendererMethod<K, String>([](R* r) { return r->executablePath(); })},
        {"lockRendering", rendererMethod<K, void>([](R* r) { r->lockRendering(); })},
        {"unlockRendering", rendererMethod<K, void>([](R* r) { r->unlockRendering(); })},
        {"error", box(lyr::os::MessageBoxError)},
        {"information", box(lyr::os::MessageBoxInformation)},
        {"warning", box(lyr::os::MessageBoxWarning)},
        {"window", inner<K>(rendererMethod<K, lyr::Window*>([](R* r) { return r->window(); }))},
        {"log", inner<K>(rendererMethod<K, lyr::log::Log*>([](R* r) { return r->log(); }))},
        {"cursor", rendererMethod<K, lyr::MouseCursor*>([](R* r) { return r->cursor(); })},
        {"setCursor", rendererMethod<K, void, lyr::MouseCursor*>([](R* r, lyr::MouseCursor* c) { r->setCursor(c); })},
        {"opengl", inner<K>(rendererMethod<K, lyr::OpenGL*>([](R* r) { return r->opengl(); }))},
        {"tree", rendererMethod<K, lyr::resource::Tree*, String>([](R* r, String name) { return r->tree(name); })},
        {"addTree", rendererMethod<K, void, String, lyr::resource::Tree*>(
                        [](R* r, String name, lyr::resource::Tree* tree) { r->addTree(name, tree); })},
        {"takeTree", rendererMethod<K, lyr::Ref<lyr::resource::Tree>, String>([](R* r, String name) {
             // takeTree hands its reference to the caller. The Ref adopts it and releases it once
             // the result has been pushed, after the wrapper has taken its own.
             return lyr::Ref<lyr::resource::Tree>::adopt(r->takeTree(name));
         })},
        {"removeTree", rendererMethod<K, void, String>([](R* r, String name) { r->removeTree(name); })},
        // Lists scripts name are read only inside the game folder; a refused one reads as missing.
        {"tryLoadResources", rendererMethod<K, lyr::Maybe<String>, String, String>([](R* r, String file, String tree) {
             // The path is checked before the renderer sees it. A refused path yields the text of
             // a FileLoadError naming the file, so scripts handle it like any other load error.
             return Context::readsInside(file, true)
                        ? r->tryLoadResources(file, tree)
                        : lyr::resource::errorsToString({new lyr::resource::FileLoadError(file)});
         })},
        {"addDatabase", rendererMethod<K, bool, String, lyr::db::Database*>(
                            [](R* r, String name, lyr::db::Database* d) { return r->addDatabase(name, d); })},
        {"removeDatabase", rendererMethod<K, void, String>([](R* r, String name) { r->removeDatabase(name); })},
        {"database",
         rendererMethod<K, lyr::db::Database*, String>([](R* r, String name) { return r->database(name); })},
        {"pipeline", inner<K>(rendererMethod<K, lyr::pipeline::Pipeline*>([](R* r) { return r->pipeline(); }))},
        {"add", add()},
        {"remove", remove()},
        {"addScene", add()},
        {"removeScene", remove()},
        {"insert", insert()},
        {"insertScene", insert()},
        {"clear", rendererMethod<K, void>([](R* r) { r->clearScenes(); })},
        {"swapLayers", rendererMethod<K, void, Scene*, Scene*>([](R* r, Scene* a, Scene* b) { r->swapLayers(a, b); })},
        {"scenes", rendererMethod<K, lyr::Vector<Scene*>>(scenesOf)},
        {"layer", rendererMethod<K, int, Scene*>([](R* r, Scene* s) { return r->layer(s); })},
        {"setLayer", rendererMethod<K, void, Scene*, unsigned int>(
                         [](R* r, Scene* s, unsigned int layer) { r->setLayer(s, layer); })},
        {"totalSceneObjects", rendererMethod<K, unsigned int>([](R* r) { return r->totalSceneObjects(); })},
        {"setScene", rendererMethod<K, void, Scene*>([](R* r, Scene* s) { r->setScene(s); })},
        {"setShouldFreeTextureBuffersAfterUpload",
         rendererMethod<K, void, bool>([](R* r, bool value) { r->setShouldFreeTextureBuffersAfterUpload(value); })},
        {"shouldFreeTextureBuffersAfterUpload",
         rendererMethod<K, bool>([](R* r) { return r->shouldFreeTextureBuffersAfterUpload(); })},
        {"treeNames", rendererMethod<K, lyr::Vector<String>>([](R* r) { return r->treeNames(); })},
    };
}

void makeDefault(lyr::Renderer* renderer)
{
    renderer->setFPSInterpolation(new lyr::FPSInterpolation());
}

// Unlike the default one, this counter is given its renderer, and that happens before it is
// installed, so the renderer never holds a counter without one.
void makeObjectDependent(lyr::Renderer* renderer)
{
    auto* counter = new lyr::ObjectDependentFPSInterpolation();
    counter->setRenderer(renderer);
    renderer->setFPSInterpolation(counter);
}

/// A native over either renderer class.
::jsglue::MultiMethod* forEitherRenderer(void (*f)(lyr::Renderer*))
{
    // Each overload goes through rendererOf, so a null renderer raises an error and f can use its
    // argument unchecked. f is a plain function pointer, copied into both lambdas.
    auto* multi = new ::jsglue::MultiMethod();
    multi->add(new ::jsglue::VoidLambda1<lyr::Renderer*>([f](lyr::Renderer* r) { f(rendererOf(r)); }));
    multi->add(
        new ::jsglue::VoidLambda1<lyr::jsglue::Renderer*>([f](lyr::jsglue::Renderer* r) { f(rendererOf(r)); }));
    return multi;
}

// ---- primitive renderer, cameras, scenes, nodes, clipboard

using lyr::AColor;
using lyr::PrimitiveRenderer;

// The limit is inclusive: 65536 segments are still drawn, 65537 throw.
constexpr unsigned int MaxCircleSegments = 65536;

Table primitiveRendererMethods()
{
    using P = PrimitiveRenderer;
    // Scripts see shorter signatures than the native calls: the trailing arguments are fixed here,
    // and the circle form without a segment count draws 12 segments.
    return {
        {"line", method<P, void, Scene*, lyr::Point2D, lyr::Point2D, AColor>(
                     [](P* p, Scene* s, lyr::Point2D a, lyr::Point2D b, AColor c) { p->line(s, a, b, c, nullptr, false); })},
        {"rectangle", method<P, void, Scene*, lyr::Rect2D, AColor>(
                          [](P* p, Scene* s, lyr::Rect2D r, AColor c) { p->rectangle(s, r, c, nullptr); })},
        {"circle", method<P, void, Scene*, lyr::Point2D, double, AColor>(
                       [](P* p, Scene* s, lyr::Point2D o, double r, AColor c) { p->circle(s, o, r, c, 12, nullptr); })},
        {"circle", method<P, void, Scene*, lyr::Point2D, double, AColor, unsigned int>(
                       [](P* p, Scene* s, lyr::Point2D o, double r, AColor c, unsigned int n) {
                           // -1 from a script reads as four billion segments: gigabytes of points.
                           if (n > MaxCircleSegments) {
                               throw std::out_of_range("too many circle segments");
                           }
                           p->circle(s, o, r, c, n, nullptr);
                       })},
    };
}

// The native move is overloaded for 2D and 3D points. Scripts get two names, move2d and move3d,
// and the parameter type of each lambda selects the overload.
Table cameraMethods()
{
    using lyr::Point3D;
    return {
        {"translationOffset", method<Camera, Point3D>([](Camera* c) { return c->translationOffset(); })},
        {"setTranslationOffset", method<Camera, void, Point3D>([](Camera* c, Point3D p) { c->setTranslationOffset(p); })},
        {"angle", method<Camera, double>([](Camera* c) { return c->angle(); })},
        {"setAngle", method<Camera, void, double>([](Camera* c, double a) { c->setAngle(a); })},
        {"temporaryRotationOffset", method<Camera, Point3D>([](Camera* c) { return c->temporaryRotationOffset(); })},
        {"setTemporaryRotationOffset",
         method<Camera, void, Point3D>([](Camera* c, Point3D p) { c->setTemporaryRotationOffset(p); })},
        {"rotationVectorDirection", method<Camera, Point3D>([](Camera* c) { return c->rotationVectorDirection(); })},
        {"setRotationVectorDirection",
         method<Camera, void, Point3D>([](Camera* c, Point3D p) { c->setRotationVectorDirection(p); })},
        {"move3d", method<Camera, void, Point3D>([](Camera* c, Point3D p) { c->move(p); })},
        {"move2d", method<Camera, void, lyr::Point2D>([](Camera* c, lyr::Point2D p) { c->move(p); })},
    };
}

Table sceneMethods()
{
    // As in the renderer table, each of these makes a new callable per use, because addNode and
    // add, or getCamera and camera, are two names for one operation.
    auto add = [] { return method<Scene, void, SceneNode*>([](Scene* s, SceneNode* n) { s->addNode(n); }); };
    auto remove = [] { return method<Scene, void, SceneNode*>([](Scene* s, SceneNode* n) { s->removeNode(n); }); };
    auto clear = [] { return method<Scene, void>([](Scene* s) { s->clearNodes(); }); };
    auto camera = [] { return method<Scene, Camera*>([](Scene* s) { return s->getCamera(); }); };
    return {
        {"addNode", add()},
        {"add", add()},
        {"removeNode", remove()},
        {"remove", remove()},
        {"clearNodes", clear()},
        {"clear", clear()},
        {"getCamera", camera()},
        {"camera", camera()},
        {"setCamera", method<Scene, void, Camera*>([](Scene* s, Camera* c) { s->setCamera(c); })},
        {"findLayer", method<Scene, int, SceneNode*>([](Scene* s, SceneNode* n) { return s->findLayer(n); })},
        {"setLayer", method<Scene, void, SceneNode*, unsigned int>(
                         [](Scene* s, SceneNode* n, unsigned int layer) { s->setLayer(n, layer); })},
        {"swapLayers",
         method<Scene, void, SceneNode*, SceneNode*>([](Scene* s, SceneNode* a, SceneNode* b) { s->swapLayers(a, b); })},
        {"objectCount", method<Scene, unsigned int>([](Scene* s) { return s->objectCount(); })},
        {"objects", method<Scene, lyr::Vector<SceneNode*>>([](Scene* s) { return s->objects(); })},
        {"setActive", method<Scene, void, bool>([](Scene* s, bool active) { s->setActive(active); })},
        {"active", method<Scene, bool>([](Scene* s) { return s->active(); })},
    };
}

Table sceneNodeMethods()
{
    using N = SceneNode;
    // Called twice below, so that regions and getRegions each have their own callable.
    auto regions = [] { return method<N, lyr::Vector<lyr::Rect2D>>([](N* n) { return n->getRegions(); }); };
    // setTreeName takes a renderer as an argument rather than as this, so it is wrapped in
    // KeepsRendererArgumentsAlive, like setRenderer in exposeScene; KeepsRendererAlive covers only
    // results.
    return {
        {"visible", method<N, bool>([](N* n) { return n->visible(); })},
        {"setVisible", method<N, void, bool>([](N* n, bool visible) { n->setVisible(visible); })},
        {"regions", regions()},
        {"getRegions", regions()},
        {"region0", method<N, lyr::Rect2D>([](N* n) { return n->region0(); })},
        {"scene", method<N, Scene*>([](N* n) { return n->scene(); })},
        {"setScene", method<N, void, Scene*>([](N* n, Scene* s) { n->setScene(s); })},
        {"setTreeName", new KeepsRendererArgumentsAlive(method<N, void, lyr::Renderer*, lyr::String>(
                            [](N* n, lyr::Renderer* r, lyr::String tree) { n->setTreeName(r, tree); }))},
        {"moveBy", method<N, void, lyr::Point2D>([](N* n, lyr::Point2D offset) { n->moveBy(offset); })},
        {"setActive", method<N, void, bool>([](N* n, bool active) { n->setActive(active); })},
        {"active", method<N, bool>([](N* n) { return n->active(); })},
    };
}

// set and clear pass the native success flag on to the script, so a failed clipboard operation
// shows as false rather than as an exception.
Table clipboardMethods()
{
    using C = lyr::Clipboard;
    return {
        {"get", method<C, lyr::String>([](C* c) { return c->get(); })},
        {"set", method<C, bool, lyr::String>([](C* c, lyr::String text) { return c->set(text); })},
        {"clear", method<C, bool>([](C* c) { return c->clear(); })},
    };
}

} // namespace

void addRendererConverters()
{
    // Held across both additions, which works only because the mutex can be locked again by the
    // same thread inside addConverterOnce. Without it, another caller could find the first pair
    // present and return while the second is still missing.
    lyr::ScopedLock lock(&converters_mutex);
    // The presence of the upward conversion stands for both: the downcast is added only when the
    // first pair was new.
    if (addConverterOnce<lyr::jsglue::Renderer*, lyr::Renderer*>()) {
        addConverterOnce<lyr::Renderer*, lyr::jsglue::Renderer*, RendererDowncast>();
    }
}

void Context::exposeRenderer()
{
    // The engine's renderer gets no constructor; scripts reach it through LyrRendererRef,
    // registered below.
    auto* plain = new Binding();
    addMethods(plain, rendererMethods<lyr::Renderer>());
    plain->setPrototypeFunction("lyr.Renderer");
    addBinding(this, "lyr::Renderer", plain);
    registerCallable("LyrRendererRef", new ::jsglue::RetFunction0<lyr::Renderer*>(&lyr::Renderer::ref), true);

    // The script renderer has the same methods and the same prototype function as the plain one,
    // but its own type name and a constructor, so new objects are of the counted class.
    auto* script = new Binding();
    script->addConstructor("LyrRenderer", new ::jsglue::PtrConstructor0<lyr::jsglue::Renderer>());
    addMethods(script, rendererMethods<lyr::jsglue::Renderer>());
    script->setPrototypeFunction("lyr.Renderer");
    addBinding(this, "lyr::jsglue::Renderer", script);

    // No constructor here either: a primitive renderer comes from the render method of a renderer
    // that owns it.
    auto* primitive = new Binding();
    addMethods(primitive, primitiveRendererMethods());
    addBinding(this, "lyr::PrimitiveRenderer", primitive);

    registerCallable("LyrInternalMakeFPSInterpolationDefault", forEitherRenderer(makeDefault), true);
    registerCallable("LyrInternalMakeFPSInterpolationObjectDependent", forEitherRenderer(makeObjectDependent), true);
    // Other threads of the heap run while the script sleeps.
    registerCallable("LyrSleep",
                     new ClampedMilliseconds(
                         new ::jsglue::VoidLambda1<unsigned int>([this](unsigned int ms) { scriptSleep(this, ms); })),
                     true);
}

// Must run before exposeOrthographicCamera, which looks up the binding registered here.
void Context::exposeCamera()
{
    auto* binding = new Binding();
    binding->addConstructor("LyrCamera", new ::jsglue::PtrConstructor0<Camera>());
    addMethods(binding, cameraMethods());
    binding->setPrototypeFunction("lyr.Camera");
    addBinding(this, "lyr::Camera", binding);
}

void Context::exposeOrthographicCamera()
{
    // Methods of the camera parent read an orthographic camera as a camera.
    addConverterOnce<lyr::OrthographicCamera*, Camera*>();

    auto* binding = new Binding();
    // Two constructors share one script name and differ in their arguments: none, or two integers.
    binding->addConstructor("LyrOrthographicCamera", new ::jsglue::PtrConstructor0<lyr::OrthographicCamera>());
    binding->addConstructor("LyrOrthographicCamera", new ::jsglue::PtrConstructor2<lyr::OrthographicCamera, int, int>());
    // Gives the orthographic camera the camera's methods without listing them again. The lookup
    // depends on "lyr::Camera" being registered already, and those methods depend on the converter
    // added above to read this as a Camera.
    binding->addParentBinding(getClassBinding("lyr::Camera"));
    binding->setPrototypeFunction("lyr.OrthographicCamera");
    addBinding(this, "lyr::OrthographicCamera", binding);
}

void Context::exposeScene()
{
    auto* binding = new Binding();
    binding->addConstructor("LyrScene", new ::jsglue::PtrConstructor0<Scene>());
    addMethods(binding, sceneMethods());
    addObjectMembers<Scene>(binding);
    // Added here rather than in sceneMethods; the wrapper deals with the renderer argument, which
    // may be one that scripts created.
    binding->addMethod("setRenderer", new KeepsRendererArgumentsAlive(method<Scene, void, lyr::Renderer*>(
                                          [](Scene* s, lyr::Renderer* r) { s->setRenderer(r); })));
    addIdAccessors<Scene>(binding);
    binding->setPrototypeFunction("lyr.Scene");
    addBinding(this, "lyr::Scene", binding);
}

void Context::exposeSceneNode()
{
    // No constructor is registered for the base node class, so this binding only supplies methods
    // for nodes obtained elsewhere.
    auto* binding = new Binding();
    addMethods(binding, sceneNodeMethods());
    addObjectMembers<SceneNode>(binding);
    binding->addMethod("rendererChanged", method<SceneNode, void>([](SceneNode* n) { n->rendererChanged(); }));
    addIdAccessors<SceneNode>(binding);
    addBinding(this, "lyr::SceneNode", binding);
}

void Context::exposeClipboard()
{
    // Scripts cannot construct a clipboard; they get one from a renderer's clipboard method, and
    // for a script renderer that result keeps the renderer's wrapper alive.
    auto* binding = new Binding();
    addMethods(binding, clipboardMethods());
    addBinding(this, "lyr::Clipboard", binding);
}

} // namespace lyr::jsglue
