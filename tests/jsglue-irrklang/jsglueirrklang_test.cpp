// The audio plugin as scripts see it, on manually rendered devices (no time passes unless a test mixes it).

#include "plugins/jsglue-irrklang/jsglueirrklang.h"
#include "plugins/jsglue-irrklang/jsstopcallback.h"
#include "plugins/jsglue-irrklang/soundvalues.h"

#include "jsglue/callables.h"
#include "plugins/jsglue/context.h"
#include "plugins/jsglue/renderer.h"
#include "tests/irrklang/tone.h"
#include "tests/jsglue/jsgluetesting.h"

#include "os/irrklang/control.h"
#include "render/renderer.h"
#include "resource/folder.h"
#include "resource/resourcefile.h"
#include "resource/tree.h"
#include "sound/engine.h"
#include "sound/sound.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

using namespace jsgluetesting;
using lyr::irrklang::Engine;
using lyr::irrklang::Sound;

namespace
{

struct Case
{
    std::string code;
    const char* result;
};

// A resource that is not a sound.
class Plain : public lyr::resource::Resource
{
public:
    bool load(lyr::resource::ResourceFile&, lyr::Renderer*, const picojson::value&) override { return true; }
};

class JsglueIrrKlang : public ::testing::Test
{
protected:
    // Stop callbacks hold references on the context, so it lives on the heap with one reference of the test's.
    JsglueIrrKlang() : holder(new lyr::jsglue::Context(true)), context(*holder) { holder->addRef(); }
    ~JsglueIrrKlang() override
    {
        lyr::Renderer::ref()->removeTree("");
        lyr::Renderer::ref()->removeTree("music");
        holder->reset();
        holder->delRef();
        Engine::freeInstance();
        ::irrklang::setManualRendering(false);
        lyr::jsglue::Context::setFileRoot("");
    }
    void SetUp() override
    {
        ::irrklang::setManualRendering(true);
        // Scripts reach files only inside the file root: here the test's folder.
        lyr::jsglue::Context::setFileRoot(dir.path());
        shortWav = dir.file("short.wav");
        longWav = dir.file("long.wav");
        ASSERT_TRUE(lyrtest::writeTone(shortWav, {lyrtest::kWav16, 1, 44100, 0.02}));
        ASSERT_TRUE(lyrtest::writeTone(longWav, {lyrtest::kWav16, 1, 44100, 0.5}));

        // The default tree holds "a" (20 ms) in its root and "b" (500 ms) only in a subtree; "music" holds "m".
        lyr::Ref<lyr::resource::Tree> tree = lyr::makeRef<lyr::resource::Tree>();
        lyr::Ref<lyr::resource::Tree> subtree = lyr::makeRef<lyr::resource::Tree>();
        lyr::Ref<lyr::resource::Tree> music = lyr::makeRef<lyr::resource::Tree>();
        addSound(tree.get(), "a", shortWav);
        addSound(subtree.get(), "b", longWav);
        addSound(subtree.get(), "plain", shortWav);
        tree->root()->addResource("plain", new Plain(), true);
        addSound(music.get(), "m", longWav);
        tree->addSubtree(subtree.get());
        lyr::Renderer::ref()->addTree("", tree.get());
        lyr::Renderer::ref()->addTree("music", music.get());
        // A renderer of the script's own, with "c" (20 ms) in its default tree; the script's wrapper owns it.
        lyr::Ref<lyr::resource::Tree> own = lyr::makeRef<lyr::resource::Tree>();
        addSound(own.get(), "c", shortWav);
        auto* scriptRenderer = new lyr::jsglue::Renderer();
        scriptRenderer->addTree("", own.get());

        ASSERT_TRUE(context.eval("var lyr = {};", true, nullptr));
        jsglue::PushValue<lyr::jsglue::Context*>::perform(&context, &context);
        duk_put_global_string(context.context(), "context");
        jsglue::PushValue<lyr::Renderer*>::perform(&context, lyr::Renderer::ref());
        duk_put_global_string(context.context(), "R");
        jsglue::PushValue<lyr::jsglue::Renderer*>::perform(&context, scriptRenderer);
        duk_put_global_string(context.context(), "JR");
        context.registerCallable("onTestThread", new jsglue::RetLambda<bool>([this]() {
                                     return std::this_thread::get_id() == testThread;
                                 }),
                                 true);
        ScopedLogCapture log;
        lyr::jsglueirrklang::init(&context);
        for (const auto& line : log->lines) {
            ADD_FAILURE() << line.text;
        }
    }
    void runCases(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.code);
            EXPECT_EQ(run(c.code), c.result);
        }
    }
    void addSound(lyr::resource::Tree* tree, const char* name, const std::string& path)
    {
        auto* sound = new Sound();
        lyr::resource::ResourceFile file{lyr::String(path)};
        ASSERT_TRUE(sound->load(file, nullptr, picojson::value()));
        tree->root()->addResource(name, sound, true);
    }
    // Mixes that long, then polls the device as a frame does.
    void advance(unsigned int ms)
    {
        ::irrklang::renderFrames(Engine::eref(), ::irrklang::kManualRate * ms / 1000);
        Engine::update();
    }
    std::string run(const std::string& code) { return evalOrError(context, code); }

    lyrtest::TempDir dir;
    std::string shortWav, longWav;
    std::thread::id testThread = std::this_thread::get_id();
    lyr::jsglue::Context* holder;
    lyr::jsglue::Context& context;
};

TEST_F(JsglueIrrKlang, SoundQueryForms)
{
    // A sound is told by its length: "a" plays 20 ms, "b" and "m" 500 ms.
    runCases({
        {"function len(s) { return s === null ? 'null' : s.s().getPlayLength(); } len(lyr.irrklang.Sound.query('a'))",
         "20"},
        {"len(lyr.irrklang.Sound.query('b'))", "500"},
        {"len(lyr.irrklang.Sound.query('nothing'))", "null"},
        // Not a sound in the root: the subtree's sound of that name.
        {"len(lyr.irrklang.Sound.query('plain'))", "20"},
        {"len(lyr.irrklang.Sound.query('music', 'm'))", "500"},
        {"len(lyr.irrklang.Sound.query('music', 'a'))", "null"},
        {"len(lyr.irrklang.Sound.query('no tree', 'a'))", "null"},
        {"len(lyr.irrklang.Sound.query(R, 'a'))", "20"},
        {"len(lyr.irrklang.Sound.query(R, 'b'))", "500"},
        {"len(lyr.irrklang.Sound.query(R, 'nothing'))", "null"},
        {"len(lyr.irrklang.Sound.query(R, 'music', 'm'))", "500"},
        {"len(lyr.irrklang.Sound.query(R, 'no tree', 'm'))", "null"},
        {"len(lyr.irrklang.Sound.query(R, '', 'b', 'ignored'))", "500"},
        // Not an engine renderer to the first look-up: the script renderer's look-up answers.
        {"len(lyr.irrklang.Sound.query(JR, 'c'))", "20"},
        {"len(lyr.irrklang.Sound.query(JR, '', 'c'))", "20"},
        {"len(lyr.irrklang.Sound.query(JR, 'a'))", "null"},
        {"len(lyr.irrklang.Sound.query(JR, 'music', 'm'))", "null"},
        {"var q = lyr.irrklang.Sound.query('a'); q.isPlaying()", "false"},
        {"q.addCallback === lyr.irrklang.Sound.addCallback", "true"},
        {"lyr.irrklang.Sound.query(R, 'a') === null", "false"},
    });
    // Neither kind of renderer: the error of the second attempt reaches the caller.
    EXPECT_EQ(run("lyr.irrklang.Sound.query({}, 'a')").rfind("error: ", 0), 0u);
    EXPECT_EQ(run("lyr.irrklang.Sound.query(5, 'music', 'm')").rfind("error: ", 0), 0u);
}

TEST_F(JsglueIrrKlang, EnginePlay2DDefaults)
{
    context.eval("var e = lyr.irrklang.Engine.eref(); var file = '" + longWav + "', other = '" + shortWav + "';",
                 true, nullptr);
    runCases({
        {"e.getSoundVolume()", "1"},
        {"e.setSoundVolume(0.5); lyr.irrklang.Engine.ref().get().getSoundVolume()", "0.5"},
        // Untracked: nothing comes back, but the file plays.
        {"e.play2D(file)", "null"},
        {"e.isCurrentlyPlaying(file)", "true"},
        {"var src = lyr.irrklang.Engine.ref().tryLoad(other); src.getPlayLength()", "20"},
        {"lyr.irrklang.Engine.ref().tryLoad('" + dir.file("missing.wav") + "')", "null"},
        {"e.isCurrentlyPlaying(src)", "false"},
        {"e.play2D(src, true)", "null"},
        {"e.isCurrentlyPlaying(src)", "true"},
    });
    advance(700);
    // The file alone played once, neither looped nor paused; the source with true loops.
    EXPECT_EQ(run("e.isCurrentlyPlaying(file)"), "false");
    EXPECT_EQ(run("e.isCurrentlyPlaying(src)"), "true");
    EXPECT_EQ(run("e.setAllSoundsPaused(true); e.isCurrentlyPlaying(src)"), "true");
    EXPECT_EQ(run("e.stopAllSounds(); e.isCurrentlyPlaying(src)"), "false");
    // A start paused never ends by itself.
    EXPECT_EQ(run("e.setAllSoundsPaused(false); e.play2D(file, false, true); e.isCurrentlyPlaying(file)"), "true");
    advance(700);
    EXPECT_EQ(run("e.isCurrentlyPlaying(file)"), "true");
}

// Files outside the file root are neither loaded nor played, also through a link inside it.
TEST_F(JsglueIrrKlang, FilesOutsideTheGameFolderAreNotRead)
{
    lyrtest::TempDir outside;
    const std::string wav = outside.file("out.wav");
    ASSERT_TRUE(lyrtest::writeTone(wav, {lyrtest::kWav16, 1, 44100, 0.02}));
    std::filesystem::create_symlink(wav, dir.file("link.wav"));
    ScopedLogCapture log;
    context.eval("var e = lyr.irrklang.Engine.eref(), out = '" + wav + "', link = '" + dir.file("link.wav") + "';",
                 true, nullptr);
    runCases({
        {"[lyr.irrklang.Engine.ref().tryLoad(out), lyr.irrklang.Engine.ref().tryLoad(link)].join()", ","},
        {"[e.play2D(out), e.play2D(link), e.isCurrentlyPlaying(out), e.isCurrentlyPlaying(link)].join()",
         ",,false,false"},
        {"lyr.irrklang.Engine.ref().tryLoad('" + shortWav + "') !== null", "true"},
    });
    size_t refused = 0;
    for (const auto& line : log->lines) {
        refused += line.text.find("outside the game folder") != std::string::npos;
    }
    EXPECT_EQ(refused, 4u);
}

TEST_F(JsglueIrrKlang, SingleSoundPlay2DDefaults)
{
    runCases({
        {"var a = lyr.irrklang.Sound.query('a'), b = lyr.irrklang.Sound.query('b'); "
         "var p = new lyr.irrklang.SingleSound(); var i = p.play2D(b); [i.getVolume(), i.isLooped()].join()",
         "1,false"},
        // The held sound, still playing, is not restarted.
        {"p.play2D(b, 0.5) === null", "false"},
        {"i = p.play2D(a, 0.5); [i.getVolume(), i.isLooped()].join()", "0.5,false"},
        {"i = p.play2D(b, 0.25, true); [i.getVolume(), i.isLooped(), a.isPlaying()].join()", "0.25,true,false"},
        {"p.setVolume(0.75); i.getVolume()", "0.75"},
        {"p.stop(); [i.isFinished(), b.isPlaying()].join()", "true,false"},
        // Without new, as a plain call.
        {"var p2 = lyr.irrklang.SingleSound(); p2.play2D(a).isFinished()", "false"},
        {"p2 instanceof Object && typeof p2.play2D", "function"},
    });
    EXPECT_EQ(run("p.play2D(null)").rfind("error: ", 0), 0u);
    EXPECT_EQ(run("p.play2D(5, 1.0)").rfind("error: ", 0), 0u);
}

TEST_F(JsglueIrrKlang, InstancesAndSourcesFromScript)
{
    runCases({
        {"var b = lyr.irrklang.Sound.query('b'); b.setDefaultVolume(0.5); var i = b.play2D(0.25, false); "
         "[i.getVolume(), b.s().getDefaultVolume(), b.isPlaying()].join()",
         "0.25,0.25,true"},
        {"i.setIsPaused(true); i.getIsPaused()", "true"},
        {"i.setIsPaused(false); i.setVolume(0.5); i.getVolume()", "0.5"},
        {"i.setPlayPosition(100)", "true"},
        {"i.getPlayPosition()", "100"},
        {"i.setPlayPosition(600)", "false"},
        {"[i.setPlaybackSpeed(2), i.getPlaybackSpeed(), i.setPlaybackSpeed(-1)].join()", "true,2,false"},
        {"i.setIsLooped(true); i.isLooped()", "true"},
        {"i.getSoundSource().getPlayLength()", "500"},
        {"var s = i.getSoundSource(); s.setDefaultMinDistance(2); s.setDefaultMaxDistance(20); "
         "[s.getDefaultMinDistance(), s.getDefaultMaxDistance()].join()",
         "2,20"},
        {"i.stop(); [i.isFinished(), b.isPlaying()].join()", "true,false"},
    });
}

// A source the script keeps after its sound (which owns it) is destroyed: a method refuses it, a device call sees
// no source.
TEST_F(JsglueIrrKlang, ASourceWhoseSoundIsGoneIsRefused)
{
    ASSERT_EQ(run("var src = lyr.irrklang.Sound.query('a').s(); Duktape.gc(); src.getPlayLength()"), "20");
    lyr::Renderer::ref()->tree("")->root()->removeResource("a", true);
    runCases({
        {"src.getPlayLength()", "error: Error: The sound source is gone: its sound or its device was destroyed"},
        {"src.setDefaultVolume(0.5)", "error: Error: The sound source is gone: its sound or its device was destroyed"},
        {"var e = lyr.irrklang.Engine.eref(); [e.play2D(src), e.isCurrentlyPlaying(src)].join()", ",false"},
    });
}

TEST_F(JsglueIrrKlang, OneStopCallbackAddedTwiceRunsTwiceInOrderOnTheMainThread)
{
    ASSERT_EQ(run("var calls = [];"
                  "function f(s) { calls.push('f' + s.s().getPlayLength() + (onTestThread() ? '' : ' elsewhere')); }"
                  "function g(s) { calls.push(s === null ? 'g null' : 'g'); }"
                  "var a = lyr.irrklang.Sound.query('a');"
                  "a.addCallback(context, f); a.addCallback(context, g); a.addCallback(context, f);"
                  "a.play2D(1.0, false) !== null"),
              "true");
    EXPECT_EQ(holder->refsCount(), 4);
    advance(100);
    EXPECT_EQ(run("calls.join()"), "f20,g,f20");
    // Every natural end runs them again; a looped or stopped instance runs nothing.
    run("a.play2D(1.0, false); a.play2D(1.0, false);");
    advance(100);
    EXPECT_EQ(run("calls.join()"), "f20,g,f20,f20,g,f20,f20,g,f20");
    run("calls = []; a.play2D(1.0, true); a.play2D(1.0, false).stop();");
    advance(100);
    EXPECT_EQ(run("calls.length"), "0");

    // Releasing the sound releases its callbacks and their context references.
    lyr::Renderer::ref()->tree("")->root()->removeResource("a", true);
    run("a = null; Duktape.gc();");
    EXPECT_EQ(holder->refsCount(), 1);
}

TEST_F(JsglueIrrKlang, CopiesOfAStopCallbackHoldTheirOwnContextReference)
{
    ASSERT_TRUE(context.eval("var calls = []; (function(s) { calls.push(s.s().getPlayLength()); })", false, nullptr));
    lyr::Maybe<jsglue::CompiledFunction> function = jsglue::CompiledFunction::fromStack(context.context(), -1);
    duk_pop(context.context());
    ASSERT_TRUE(function.exists());
    auto* original = new lyr::jsglueirrklang::JSStopCallback(holder, function.value());
    lyr::util::PointerCallback<Sound>* copy = original->copy();
    EXPECT_EQ(holder->refsCount(), 3);
    delete original;
    EXPECT_EQ(holder->refsCount(), 2);
    Sound* a = lyr::Renderer::ref()->tree("")->get<Sound>("a");
    a->addCallback(copy);
    a->play2D(1.0, false);
    advance(100);
    EXPECT_EQ(run("calls.join()"), "20");
}

TEST_F(JsglueIrrKlang, StopCallbackErrorsAreLoggedAndTheOthersRun)
{
    run("var calls = []; var a = lyr.irrklang.Sound.query('a');"
        "a.addCallback(context, function() { throw new Error('thrown'); });"
        "a.addCallback(context, function() { return new Error('returned'); });"
        "a.addCallback(context, function() { throw 'a string'; });"
        "a.addCallback(context, function() { var hidden = 1; return (function() { return typeof hidden; })(); });"
        "var outer = 'outer'; a.addCallback(context, (function() { var inner = 1; return function() { "
        "calls.push(typeof inner); }; })());"
        "a.play2D(1.0, false);");
    ScopedLogCapture log;
    advance(100);
    std::vector<std::string> critical;
    for (const auto& line : log->lines) {
        if (line.priority == lyr::log::CRITICAL) {
            critical.push_back(firstLine(line.text));
            EXPECT_NE(line.file.find("jsstopcallback.cpp"), std::string::npos);
        }
    }
    EXPECT_EQ(critical, (std::vector<std::string>{"Error: thrown", "Error: returned", "Uncaught: a string"}));
    // Closure variables are out of reach of a stored function.
    EXPECT_EQ(run("calls.join()"), "undefined");
    EXPECT_EQ(run("a.addCallback(context, 5)").rfind("error: ", 0), 0u);
}

TEST_F(JsglueIrrKlang, ACallbackThatReleasesItsOwnSound)
{
    // The script drops the tree's reference from inside the callbacks: the sound goes after the last of them.
    context.registerCallable("unloadA", new jsglue::VoidLambda<>([]() {
                                 lyr::Renderer::ref()->tree("")->root()->removeResource("a", true);
                             }),
                             true);
    run("var calls = []; var a = lyr.irrklang.Sound.query('a');"
        "a.addCallback(context, function(s) { calls.push('first'); unloadA(); });"
        "a.addCallback(context, function(s) { calls.push('second ' + s.isPlaying()); });"
        "a.play2D(1.0, false); a = null;");
    advance(100);
    EXPECT_EQ(run("calls.join()"), "first,second false");
    EXPECT_EQ(run("lyr.irrklang.Sound.query('a')"), "null");
    run("Duktape.gc();");
    EXPECT_EQ(holder->refsCount(), 1);
}

TEST_F(JsglueIrrKlang, InstancesOutliveTheirSoundWhileTheScriptHoldsThem)
{
    ::irrklang::ISound* instance = nullptr;
    {
        Sound* b = lyr::Renderer::ref()->tree("")->subtrees()[0]->get<Sound>("b");
        ASSERT_NE(b, nullptr);
        instance = b->play2D(1.0, false);
        ASSERT_NE(instance, nullptr);
        instance->grab(); // the test's own, to see who releases what
        jsglue::PushValue<::irrklang::ISound*>::perform(&context, instance);
        duk_put_global_string(context.context(), "i");
    }
    // The sound (and its hold on the instance) goes; the script's instance still answers.
    lyr::Renderer::ref()->tree("")->subtrees()[0]->root()->removeResource("b", true);
    EXPECT_EQ(run("[i.isFinished(), i.getSoundSource()].join()"), "true,");
    // Collecting the script value gives back only the script's reference: the test's is the last one.
    run("i = null; Duktape.gc();");
    EXPECT_TRUE(instance->drop());
}

TEST_F(JsglueIrrKlang, InitAgainRecreatesTheNamespace)
{
    runCases({
        {"var keep = lyr.irrklang; lyr.irrklang.extra = 1; lyr.irrklang.init(context); "
         "[keep === lyr.irrklang, typeof lyr.irrklang.extra].join()",
         "false,undefined"},
        {"var p = new lyr.irrklang.SingleSound(); p.play2D(lyr.irrklang.Sound.query('a')).isLooped()", "false"},
        {"lyr.irrklang.Engine.eref().play2D('" + longWav + "')", "null"},
        {"lyr.irrklang.init(5)", "error: TypeError: Invalid type passed for argument #1. Argument #1 must have type lyr::jsglue::Context *"},
    });
}

} // namespace
