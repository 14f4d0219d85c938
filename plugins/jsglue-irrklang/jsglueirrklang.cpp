/*
 * Builds the audio API that scripts see as lyr.irrklang. Native methods are wrapped in lambdas and
 * put on class bindings, free functions become global callables, and short script snippets join
 * the two, filling in default arguments and choosing a native by argument type. init runs the
 * steps in order: the lyr.irrklang object first, then one class after another with its binding,
 * its natives and its aliases. Sound sources cross as handles whose liveness is checked at each
 * use, while playing instances are used directly. A file name from a script must pass readsInside
 * before the engine is asked to load or play it.
 */
#include "plugins/jsglue-irrklang/jsglueirrklang.h"

#include "plugins/jsglue-irrklang/jsstopcallback.h"
#include "plugins/jsglue-irrklang/soundvalues.h"

#include "jsglue/callables.h"
#include "jsglue/classbinding.h"
#include "plugins/jsglue/context.h"
#include "plugins/jsglue/renderer.h"

#include "log/log.h"
#include "render/renderer.h"
#include "resource/tree.h"
#include "sound/engine.h"
#include "sound/singlesound.h"
#include "sound/sound.h"

#include <string>

namespace lyr::jsglueirrklang
{

namespace
{

using ::irrklang::ISound;
using ::irrklang::ISoundEngine;
using ::irrklang::ISoundSource;
using ::jsglue::ClassBinding;
using ::jsglue::CompiledFunction;
using lyr::String;
using lyr::irrklang::Engine;
using lyr::irrklang::SingleSound;
using lyr::irrklang::Sound;
using lyr::jsglue::Context;
using lyr::jsglueirrklang::SourceHandle;

void evaluate(Context* context, const std::string& code)
{
    // The last argument labels these snippets for the shared evaluator, which other bindings use
    // with labels of their own.
    lyr::jsglue::evalSnippet(context, code, "Audio script bindings");
}

// A binding already on the context stays as it was.
void addBinding(Context* context, const char* type_name, ClassBinding* binding, const char* prototype = "")
{
    // The prototype name is set before the hand-over, because after addClassBinding the binding
    // may belong to the context.
    binding->setPrototypeFunction(prototype);
    if (!context->addClassBinding(type_name, binding)) {
        // A refused binding has no other owner, so it is deleted here. This is the normal path
        // when init runs a second time on one context.
        delete binding;
    }
}

template <typename R, typename K, typename... A>
::jsglue::ThisRetLambda<R, K, A...>* method(typename ::jsglue::ThisRetLambda<R, K, A...>::Function f)
{
    // The template arguments must be spelled out by the caller, since they cannot be deduced from
    // a lambda through the nested Function type. For example, method<bool, ISound, unsigned>
    // expects a lambda taking (ISound*, unsigned) and returning bool, and the script passes just
    // the unsigned because the ISound is its `this`.
    return new ::jsglue::ThisRetLambda<R, K, A...>(std::move(f));
}

/// The source of a handle passed as an argument: null when none was passed or the source is gone.
ISoundSource* sourceOf(SourceHandle* handle)
{
    // live() is asked at each call and its answer is not stored, so a handle that worked a moment
    // ago can yield null now.
    return handle ? handle->live() : nullptr;
}

// Lets a binding declare its source argument as nullable: an empty value ends as a null pointer
// here, while a present one goes through the same liveness check as a plain handle.
ISoundSource* sourceOf(const lyr::Maybe<SourceHandle*>& handle)
{
    return handle.exists() ? sourceOf(handle.value()) : nullptr;
}

/// The source of `this`; a source that is gone raises a script error and is not touched.
ISoundSource* liveSource(Context* context, SourceHandle* handle)
{
    // The returned pointer is never null, which is why the source methods below can chain a call
    // directly onto it.
    if (ISoundSource* source = sourceOf(handle)) {
        return source;
    }
    context->throwError("The sound source is gone: its sound or its device was destroyed");
    // The C++ exception leaves the calling lambda before it can use the missing source. Returning
    // null here instead would make every chained call in bindSourceAndInstance dereference it.
    throw ::jsglue::ArgumentException();
}

void bindEngine(Context* context)
{
    auto* b = new ClassBinding();
    // Files scripts name are read only inside the game folder.
    b->addMethod("tryLoad", method<ISoundSource*, Engine, String>([](Engine* self, const String& name) {
                     // A refused name gives the script null, and tryLoad is not called at all.
                     return Context::readsInside(name, true) ? self->tryLoad(name) : nullptr;
                 }));
    b->addMethod("get", method<ISoundEngine*, Engine>([](Engine* self) { return self->get(); }));
    addBinding(context, "lyr::irrklang::Engine", b);
}

void bindSoundEngine(Context* context)
{
    auto* b = new ClassBinding();
    // This is the non-string half of the script function isCurrentlyPlaying that init defines.
    // Unlike the methods on a source itself, it raises no error for a handle whose source is gone:
    // the device is then asked about a null source.
    b->addMethod("isCurrentlyPlayingSoundSource",
                 method<bool, ISoundEngine, lyr::Maybe<SourceHandle*>>([](ISoundEngine* self,
                                                                         const lyr::Maybe<SourceHandle*>& source) {
                     return self->isCurrentlyPlaying(sourceOf(source));
                 }));
    b->addMethod("stopAllSounds", method<void, ISoundEngine>([](ISoundEngine* self) { self->stopAllSounds(); }));
    b->addMethod("setAllSoundsPaused", method<void, ISoundEngine, bool>(
                                           [](ISoundEngine* self, bool paused) { self->setAllSoundsPaused(paused); }));
    b->addMethod("getSoundVolume", method<float, ISoundEngine>([](ISoundEngine* self) { return self->getSoundVolume(); }));
    b->addMethod("setSoundVolume", method<void, ISoundEngine, float>(
                                       [](ISoundEngine* self, float volume) { self->setSoundVolume(volume); }));
    // The prototype name refers to the empty function that init declares just before. init sets
    // isCurrentlyPlaying and play2D on that function object itself, and both pass `this` to the
    // natives as the engine.
    addBinding(context, "::irrklang::ISoundEngine", b, "_IrrKlangSoundEngine");
}

bool isCurrentlyPlayingNamed(ISoundEngine* engine, String name)
{
    // name is a by-value parameter, so its characters stay valid for the whole call.
    return engine->isCurrentlyPlaying(name.c_str());
}

ISound* play2DFile(ISoundEngine* engine, String name, bool looped, bool paused)
{
    // The device reads a name it has no source of as a file, from the working folder.
    if (!Context::readsInside(name, false)) {
        // The null travels through the push of a sound instance and reaches the script as null, so
        // a refused name raises no script error.
        return nullptr;
    }
    // Tracking and sound effects are both off, so irrKlang hands back an instance only for a sound
    // started paused. With looped true and paused false, the sound plays and the script receives
    // null.
    return engine->play2D(name.c_str(), looped, paused, false, ::irrklang::ESM_AUTO_DETECT, false);
}

ISound* play2DSource(ISoundEngine* engine, lyr::Maybe<SourceHandle*> source, bool looped, bool paused)
{
    // sourceOf returns a typed ISoundSource pointer, so the source overload of play2D is chosen
    // even when the handle is empty or its source is gone. The two final flags are tracking and
    // sound effects, both off as in play2DFile.
    return engine->play2D(sourceOf(source), looped, paused, false, false);
}

void bindSound(Context* context)
{
    auto* b = new ClassBinding();
    b->addMethod("setDefaultVolume",
                 method<void, Sound, double>([](Sound* self, double volume) { self->setDefaultVolume(volume); }));
    b->addMethod("play2D", method<ISound*, Sound, double, bool>(
                               [](Sound* self, double volume, bool looped) { return self->play2D(volume, looped); }));
    b->addMethod("s", method<ISoundSource*, Sound>([](Sound* self) { return self->s(); }));
    b->addMethod("isPlaying", method<bool, Sound>([](Sound* self) { return self->isPlaying(); }));
    // The function named here is the one init later publishes as lyr.irrklang.Sound, so
    // addCallback and query are set on the same object that this binding uses as its prototype
    // function.
    addBinding(context, "lyr::irrklang::Sound", b, "_LyrIrrKlangSound");
}

// The sound of that name in the renderer's named tree: its root folder first, then its subtrees in order.
Sound* findSound(lyr::Renderer* renderer, const String& tree_name, const String& name)
{
    // A missing renderer and a missing tree both end in a null result, so callers may pass on
    // whatever renderer they were given without checking it first.
    lyr::resource::Tree* tree = renderer ? renderer->tree(tree_name) : nullptr;
    return tree ? tree->get<Sound>(name) : nullptr;
}

// Takes the engine's renderer type. The script function query tries this one first and falls back
// to the script-owned variant if the call throws.
Sound* queryFromRenderer(lyr::Renderer* renderer, String tree_name, String name)
{
    return findSound(renderer, tree_name, name);
}

// Differs from queryFromRenderer only in its argument type, which decides the script objects it
// accepts. The pointer then converts to the base renderer that findSound expects.
Sound* queryFromScriptRenderer(lyr::jsglue::Renderer* renderer, String tree_name, String name)
{
    return findSound(renderer, tree_name, name);
}

Sound* queryFromGlobalRenderer(String tree_name, String name)
{
    // The global renderer is fetched anew at each call, and findSound copes with there being none.
    return findSound(lyr::Renderer::ref(), tree_name, name);
}

void addCallback(Sound* sound, Context* context, CompiledFunction function)
{
    // The context is the one the script passed in, not one captured at binding time, so the stored
    // function runs in the context its caller chose.
    sound->addCallback(new JSStopCallback(context, function));
}

void bindSourceAndInstance(Context* context)
{
    using H = SourceHandle;
    auto* source = new ClassBinding();
    // Each source method captures the context so that liveSource can raise the error there, and
    // each call repeats the check because the device may delete the source between two calls.
    source->addMethod("getPlayLength", method<unsigned, H>(
                                           [context](H* h) { return liveSource(context, h)->getPlayLength(); }));
    source->addMethod("getDefaultVolume", method<float, H>(
                                              [context](H* h) { return liveSource(context, h)->getDefaultVolume(); }));
    source->addMethod("setDefaultVolume", method<void, H, float>([context](H* h, float v) {
                          liveSource(context, h)->setDefaultVolume(v);
                      }));
    source->addMethod("getDefaultMinDistance", method<float, H>([context](H* h) {
                          return liveSource(context, h)->getDefaultMinDistance();
                      }));
    source->addMethod("setDefaultMinDistance", method<void, H, float>([context](H* h, float d) {
                          liveSource(context, h)->setDefaultMinDistance(d);
                      }));
    source->addMethod("getDefaultMaxDistance", method<float, H>([context](H* h) {
                          return liveSource(context, h)->getDefaultMaxDistance();
                      }));
    source->addMethod("setDefaultMaxDistance", method<void, H, float>([context](H* h, float d) {
                          liveSource(context, h)->setDefaultMaxDistance(d);
                      }));
    addBinding(context, "::irrklang::ISoundSource", source);

    // Instance methods use self without a liveness check: the script's wrapper owns a reference to
    // the instance, which keeps it in existence. A source has no such reference, hence the handles
    // above.
    auto* b = new ClassBinding();
    b->addMethod("setIsPaused", method<void, ISound, bool>([](ISound* self, bool paused) { self->setIsPaused(paused); }));
    b->addMethod("getIsPaused", method<bool, ISound>([](ISound* self) { return self->getIsPaused(); }));
    b->addMethod("stop", method<void, ISound>([](ISound* self) { self->stop(); }));
    b->addMethod("setVolume", method<void, ISound, float>([](ISound* self, float volume) { self->setVolume(volume); }));
    b->addMethod("getVolume", method<float, ISound>([](ISound* self) { return self->getVolume(); }));
    b->addMethod("isFinished", method<bool, ISound>([](ISound* self) { return self->isFinished(); }));
    b->addMethod("getPlayPosition", method<unsigned, ISound>([](ISound* self) { return self->getPlayPosition(); }));
    b->addMethod("setPlayPosition", method<bool, ISound, unsigned>(
                                        [](ISound* self, unsigned position) { return self->setPlayPosition(position); }));
    b->addMethod("getPlaybackSpeed", method<float, ISound>([](ISound* self) { return self->getPlaybackSpeed(); }));
    b->addMethod("setPlaybackSpeed", method<bool, ISound, float>(
                                         [](ISound* self, float speed) { return self->setPlaybackSpeed(speed); }));
    // The raw pointer does not reach the script; pushing it turns it into a handle of the kind the
    // source binding above works on.
    b->addMethod("getSoundSource", method<ISoundSource*, ISound>([](ISound* self) { return self->getSoundSource(); }));
    b->addMethod("isLooped", method<bool, ISound>([](ISound* self) { return self->isLooped(); }));
    b->addMethod("setIsLooped", method<void, ISound, bool>([](ISound* self, bool looped) { self->setIsLooped(looped); }));
    addBinding(context, "::irrklang::ISound", b);
}

void bindSingleSound(Context* context)
{
    auto* b = new ClassBinding();
    b->addConstructor("LyrIrrKlangSingleSound", new ::jsglue::PtrConstructor<SingleSound>());
    // The native form needs all three arguments. Scripts normally call play2D, a wrapper set up in
    // init that fills in the missing ones.
    b->addMethod("_play2D", method<ISound*, SingleSound, Sound*, double, bool>(
                                [](SingleSound* self, Sound* sound, double volume, bool looped) {
                                    return self->play2D(sound, volume, looped);
                                }));
    b->addMethod("setVolume",
                 method<void, SingleSound, double>([](SingleSound* self, double volume) { self->setVolume(volume); }));
    b->addMethod("stop", method<void, SingleSound>([](SingleSound* self) { self->stop(); }));
    addBinding(context, "lyr::irrklang::SingleSound", b, "LyrIrrKlangSingleSound");
}

} // namespace

void init(Context* context)
{
    using ::jsglue::RetFunction;
    using ::jsglue::VoidFunction;

    // This binding names no prototype function, so unlike the next two it needs no snippet before
    // it.
    bindEngine(context);
    context->registerCallable("LyrIrrKlangEngineRef", new RetFunction<Engine*>(&Engine::ref), true);
    context->registerCallable("LyrIrrKlangEngineERef", new RetFunction<ISoundEngine*>(&Engine::eref), true);
    // Assigning a fresh object drops whatever an earlier run put on lyr.irrklang, so this snippet
    // must come before those that add Sound, SingleSound and init to it.
    evaluate(context, "lyr.irrklang = {}; lyr.irrklang.Engine = {}; lyr.irrklang.Engine.ref = LyrIrrKlangEngineRef; "
                      "lyr.irrklang.Engine.eref = LyrIrrKlangEngineERef;");

    // Must precede bindSoundEngine, whose binding names this function, and the two snippets that
    // set properties on it.
    evaluate(context, "_IrrKlangSoundEngine = function() {};");
    bindSoundEngine(context);
    // These natives take the engine as an ordinary first argument, and the script wrappers below
    // supply `this` for it.
    context->registerCallable("_IrrKlangEngineIsCurrentlyPlaying",
                              new RetFunction<bool, ISoundEngine*, String>(&isCurrentlyPlayingNamed), true);
    context->registerCallable("_IrrKlangEnginePlay2DString",
                              new RetFunction<ISound*, ISoundEngine*, String, bool, bool>(&play2DFile), true);
    context->registerCallable("_IrrKlangEnginePlay2DSource",
                              new RetFunction<ISound*, ISoundEngine*, lyr::Maybe<SourceHandle*>, bool, bool>(&play2DSource), true);
    // Only a string goes to the lookup by name. Anything else, including null, is treated as a
    // source.
    evaluate(context, "_IrrKlangSoundEngine.isCurrentlyPlaying= function(s) { if (typeof s == \"string\") return "
                      "_IrrKlangEngineIsCurrentlyPlaying(this, s); else return  this.isCurrentlyPlayingSoundSource(s);   "
                      "};  ");
    // Missing flags become false before the native call: play2D("a", true) arrives as looped true
    // and paused false, and play2D("a") as false and false.
    evaluate(context, "_IrrKlangSoundEngine.play2D = function(s, playLooped, startPaused) {var _p  = (typeof "
                      "playLooped == \"undefined\") ? false : playLooped;var _sp = (typeof startPaused == "
                      "\"undefined\") ? false : startPaused;if (typeof s == \"string\") return "
                      "_IrrKlangEnginePlay2DString(this, s, _p, _sp); else return _IrrKlangEnginePlay2DSource(this, "
                      "s, _p, _sp);};  ");

    evaluate(context, "_LyrIrrKlangSound = function() {};");
    bindSound(context);
    // These three natives serve the single script function query. For instance, query("fx",
    // "shot") reaches the global variant with tree_name "fx" and name "shot", whereas query(r,
    // "fx", "shot") starts with this one.
    context->registerCallable("_LyrIrrKlangSoundQueryFromLyrRenderer",
                              new RetFunction<Sound*, lyr::Renderer*, String, String>(&queryFromRenderer), true);
    context->registerCallable(
        "_LyrIrrKlangSoundQueryFromJsglueRenderer",
        new RetFunction<Sound*, lyr::jsglue::Renderer*, String, String>(&queryFromScriptRenderer), true);
    context->registerCallable("_LyrIrrKlangSoundQueryFromGlobalRenderer",
                              new RetFunction<Sound*, String, String>(&queryFromGlobalRenderer), true);
    context->registerCallable("_LyrIrrKlangSoundAddCallback",
                              new VoidFunction<Sound*, Context*, CompiledFunction>(&addCallback), true);
    evaluate(context, "lyr.irrklang.Sound = _LyrIrrKlangSound; lyr.irrklang.Sound.addCallback = function(ctx, f) { "
                      "_LyrIrrKlangSoundAddCallback(this, ctx, f);   };");
    // By the number of arguments: (name), (tree, name), (renderer, name), (renderer, tree, name). A renderer
    // that is not the engine's is tried as a script-owned one, whose error reaches the caller.
    evaluate(context, "lyr.irrklang.Sound.query = function(renderer, tree, name) {"
                      "if (arguments.length < 2) return _LyrIrrKlangSoundQueryFromGlobalRenderer(\"\", renderer);"
                      "if (arguments.length == 2) {"
                      "  if (typeof renderer == \"string\") return _LyrIrrKlangSoundQueryFromGlobalRenderer(renderer, tree);"
                      "  name = tree; tree = \"\";"
                      "}"
                      "try { return _LyrIrrKlangSoundQueryFromLyrRenderer(renderer, tree, name); }"
                      "catch (e) { return _LyrIrrKlangSoundQueryFromJsglueRenderer(renderer, tree, name); }"
                      "};");

    bindSourceAndInstance(context);

    bindSingleSound(context);
    // The constructor's global name comes from the binding, so the alias can be made only after
    // bindSingleSound.
    evaluate(context, "lyr.irrklang.SingleSound = LyrIrrKlangSingleSound; ");
    // play2D(s) plays at volume 1.0 without looping, and play2D(s, 0.5) at 0.5 without looping.
    // The looped argument counts only when a volume is given too, because the volume is tested
    // first.
    evaluate(context, "lyr.irrklang.SingleSound.play2D = function(source, volume, looped) {if (typeof volume == "
                      "\"undefined\") { return this._play2D(source, 1.0, false); };if (typeof looped == "
                      "\"undefined\") { return this._play2D(source, volume, false); };return this._play2D(source, "
                      "volume, looped);};");

    // init registers itself, so a script holding a context can call lyr.irrklang.init to set the
    // API up again.
    context->registerCallable("_LyrIrrKlangInit", new VoidFunction<Context*>(&init), true);
    evaluate(context, "lyr.irrklang.init = _LyrIrrKlangInit");
}

} // namespace lyr::jsglueirrklang
