// Renderer, scenes, scene nodes, cameras and the clipboard as scripts see them.

#include "plugins/jsglue/context.h"

#include "jsglue/values.h"
#include "enginetesting.h"
#include "plugins/jsglue/renderer.h"

#include "db/dbconversiontable.h"
#include "gl/camera.h"
#include "gl/fpsinterpolation.h"
#include "gl/primitiverenderer.h"
#include "imageformats/loader.h"
#include "render/renderer.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "scene/scenenode.h"

#include <gtest/gtest.h>

#include <regex>

using jsgluetesting::evalOrError;
using jsgluetesting::initializeChecked;
using jsgluetesting::ScopedLogCapture;

namespace
{

// A node that draws nothing and covers no region.
class Node : public lyr::SceneNode
{
public:
    void render() override {}
};

// Records the calls it receives instead of drawing.
class RecordingPrimitiveRenderer : public lyr::PrimitiveRenderer
{
public:
    // Keeps a's x, b's y and the colour's alpha, so one entry shows that both points and the
    // colour arrived in their places. From (1, 2), (3, 4) and AColor(1, 2, 3, 4) comes "line scene
    // 1.000000 4.000000 4": std::to_string prints doubles with six decimals, and the alpha is an
    // integer.
    void line(lyr::SceneBase* scene, const lyr::Point2D& a, const lyr::Point2D& b, const lyr::AColor& colour,
              lyr::ShaderFunction* shader, bool skip) override
    {
        calls.push_back("line " + text(scene, shader) + std::to_string(a.x()) + " " + std::to_string(b.y()) + " " +
                        std::to_string(colour.a()) + (skip ? " skip" : ""));
    }
    // Records the width alone of the rectangle, and leaves the colour out, so a wrong colour would
    // go unnoticed here.
    void rectangle(lyr::SceneBase* scene, const lyr::Rect2D& rect, const lyr::AColor&,
                   lyr::ShaderFunction* shader) override
    {
        calls.push_back("rectangle " + text(scene, shader) + std::to_string(rect.width()));
    }
    // The segment count is part of the entry so that a test can tell a count filled in by the
    // binding from one the script passed.
    void circle(lyr::SceneBase* scene, const lyr::Point2D&, double radius, const lyr::AColor&, unsigned int segments,
                lyr::ShaderFunction* shader) override
    {
        calls.push_back("circle " + text(scene, shader) + std::to_string(radius) + " " + std::to_string(segments));
    }
    // Entries stand in call order and tests compare the whole list, so a call that should have
    // been refused shows up as an extra entry.
    std::vector<std::string> calls;

private:
    // Builds the prefix shared by the entries. A null pointer adds nothing, so an entry without
    // "shader " means that the binding passed a null shader.
    static std::string text(lyr::SceneBase* scene, lyr::ShaderFunction* shader)
    {
        return std::string(scene ? "scene " : "") + (shader ? "shader " : "");
    }
};

struct Case
{
    const char* code;
    const char* expected; // the result as text, or "error: " and the first line of the error
};

// A full engine context.
class Engine : public ::testing::Test
{
protected:
    // A fatal assertion in a helper returns from the helper alone. The macro passes the failure
    // on, so that SetUp ends too and gtest skips the test body instead of running it on a
    // half-built context.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(initializeChecked(context));
    }
    // The process renderer is shared by all tests here, and scenes left in it would shift the
    // layer numbers and scene counts that later tests expect. This runs before the context member
    // is destroyed, so the script heap still exists while the scenes are let go.
    void TearDown() override { lyr::Renderer::ref()->clearScenes(); }

    std::string run(const std::string& code) { return evalOrError(context, code); }
    // The cases share one context and run in order, so a variable declared in one is there for the
    // next, and reordering a table can break it. EXPECT_EQ lets the remaining cases run after a
    // mismatch, and the trace names the snippet that failed.
    void check(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.code);
            EXPECT_EQ(run(c.code), c.expected);
        }
    }

    // Makes the native object the global name.
    template <typename T>
    void put(const char* name, T* object)
    {
        // The push leaves one value on the Duktape stack and duk_put_global_string pops it, so the
        // stack ends as it began.
        jsglue::PushValue<T*>::perform(&context, object);
        duk_put_global_string(context.context(), name);
    }

    // Gives null both when the code throws and when its result doesn't convert to T*, so callers
    // check for null before using it. The pointer is plain and the script value is popped before
    // the return: code that creates an object must also store it, as in "var r = new
    // lyr.Renderer(); r", or the object may be gone by the time the caller uses it.
    template <typename T>
    T* get(const std::string& code)
    {
        // With false the result stays on the value stack, where the conversion below reads it at
        // index -1 and duk_pop then removes it.
        if (!context.eval(code, false, nullptr)) {
            return nullptr;
        }
        T* value = jsglue::GetValue<T*>::perform(&context, -1).valueOr(nullptr);
        duk_pop(context.context());
        return value;
    }

    lyr::jsglue::Context context{true};
};

} // namespace

TEST_F(Engine, SceneFromScriptIsANativeObjectListedByTheRenderer)
{
    EXPECT_EQ(run("var s = new lyr.Scene(); [LyrInternalIsNativeObject(s), LyrInternalIsNativeObject(1),"
                  " LyrInternalIsNativeObject({}), s instanceof lyr.Scene].join()"),
              "true,false,false,true");
    // The address differs from run to run, so the dump is matched by pattern.
    EXPECT_TRUE(std::regex_match(run("LyrInternalDumpNativeObject(s)"), std::regex("lyr::Scene\\(0x[0-9a-f]+\\)")));
    // Inserting t at 0 moves s from layer 0 to 1. A scene that isn't listed has layer -1, which is
    // what s reports once setScene(t) has replaced the whole list with t.
    check({
        {"var r = lyr.Renderer.ref(); r.add(s); r.scenes().length", "1"},
        {"r.scenes()[0].objectCount() + ' ' + r.layer(s)", "0 0"},
        {"var t = LyrScene(); r.insert(t, 0); [r.layer(t), r.layer(s), r.totalSceneObjects()].join()", "0,1,0"},
        {"r.remove(t); r.layer(t)", "-1"},
        {"r.setScene(t); r.scenes().length + ' ' + r.layer(s)", "1 -1"},
        {"r.clear(); r.scenes().length", "0"},
        {"r.add({})", "error: TypeError: Invalid type passed for argument #1. Argument #1 must have type lyr::Scene *"},
    });
}

TEST_F(Engine, SceneMethodsOverItsNodes)
{
    lyr::Ref<Node> a = lyr::makeRef<Node>();
    lyr::Ref<Node> b = lyr::makeRef<Node>();
    // T is spelled out because deduction would give Node, a type local to this test, while the
    // bindings ask for lyr::SceneNode * as the error texts below show.
    put<lyr::SceneNode>("a", a.get());
    put<lyr::SceneNode>("b", b.get());
    // The order of the nodes is a, b at first and b, a after the swap; setLayer(a, 0) puts a in
    // front again, which leaves b at 1. MajorId + MinorId gives 7 because MinorId is still 0. The
    // camera cases change the angle through s.camera() and read it through c, which proves that
    // both are the same native object and not copies.
    check({
        {"var s = new LyrScene(); s.add(a); s.addNode(b); s.objectCount()", "2"},
        {"[s.findLayer(a), s.findLayer(b), s.objects()[1].visible()].join()", "0,1,true"},
        {"s.swapLayers(a, b); s.findLayer(a)", "1"},
        {"s.setLayer(a, 0); s.findLayer(b)", "1"},
        {"s.remove(a); s.findLayer(a) + ' ' + s.objectCount()", "-1 1"},
        {"s.clear(); s.objectCount()", "0"},
        {"s.setActive(false); s.active()", "false"},
        {"s.setObjectName('level'); s.objectName()", "level"},
        {"s.MajorId = 7; s.MajorId + s.MinorId", "7"},
        {"var c = new LyrCamera(); s.setCamera(c); s.camera().setAngle(2); c.angle() + ' ' + s.getCamera().angle()",
         "2 2"},
        {"s.findLayer(s)",
         "error: TypeError: Invalid type passed for argument #1. Argument #1 must have type lyr::SceneNode *"},
    });
}

TEST_F(Engine, SceneNodeMethods)
{
    lyr::Ref<Node> node = lyr::makeRef<Node>();
    // Set natively before the script sees the node, so that reading 12 below can't be an echo of a
    // script write.
    node->setMajorId(12);
    put<lyr::SceneNode>("n", node.get());
    check({
        {"n.visible()", "true"},
        {"n.setVisible(false); n.visible()", "false"},
        {"var z = n.region0(); [z.p0().x, z.p2().y, n.regions().length, n.getRegions().length].join()", "0,0,0,0"},
        {"n.scene()", "null"},
        {"var s = new LyrScene(); n.setScene(s); n.scene().objectCount()", "0"},
        {"n.setActive(false); n.active()", "false"},
        {"n.setObjectName('hero'); n.objectName()", "hero"},
        {"n.MajorId", "12"},
        {"n.MajorId = 40; n.MinorId = 41; n.MajorId + n.MinorId", "81"},
        {"n.moveBy({x: 1, y: 2}); n.rendererChanged(); 'ok'", "ok"},
        {"n.setTreeName(lyr.Renderer.ref(), ''); 'ok'", "ok"},
        {"n.setVisible('x')", "error: TypeError: Invalid type passed for argument #1. Argument #1 must have type bool"},
    });
    // Reads the node directly, since getters and setters that agreed with each other in script
    // could still miss the native object.
    EXPECT_FALSE(node->visible());
    EXPECT_EQ(node->majorId(), 40u);
    EXPECT_EQ(node->minorId(), 41u);
    EXPECT_EQ(node->objectName(), "hero");
    // Dropping the globals and forcing a collection gives up the script's hold on the node. A
    // count of 1 then means that the test's own Ref is the last one and that the bindings leaked
    // none.
    ASSERT_TRUE(context.eval("n = undefined; s = undefined", true, nullptr));
    duk_gc(context.context(), 0);
    EXPECT_EQ(node->refsCount(), 1);
}

TEST_F(Engine, ContextRendererDefaultsToTheProcessRenderer)
{
    EXPECT_EQ(get<lyr::Renderer>("context.renderer()"), lyr::Renderer::ref());
    EXPECT_EQ(context.renderer(), lyr::Renderer::ref());
    EXPECT_EQ(get<lyr::Renderer>("new lyr.Context().renderer()"), lyr::Renderer::ref());
    // A script renderer passes where a lyr::Renderer is expected.
    auto* second = get<lyr::jsglue::Renderer>("var second = new lyr.Renderer(); context.setRenderer(second); second");
    ASSERT_NE(second, nullptr);
    // The cast compares the two as base pointers, because the context hands out a lyr::Renderer*.
    EXPECT_EQ(context.renderer(), static_cast<lyr::Renderer*>(second));
    EXPECT_EQ(get<lyr::Renderer>("new lyr.Context().renderer()"), lyr::Renderer::ref());
    context.setRenderer(nullptr);
}

// The conversion table is shared by the contexts of the process. Creating a second context must
// leave the same converter objects in place, hence the comparison of pointers taken before and
// after.
TEST_F(Engine, RendererConvertersAreAddedOncePerProcess)
{
    auto* table = lyr::jsglue::internal::conversionTable();
    const lyr::String& script = lyr::db::TypeName<lyr::jsglue::Renderer*>::name();
    const lyr::String& plain = lyr::db::TypeName<lyr::Renderer*>::name();
    EXPECT_EQ(script, "lyr::jsglue::Renderer *");
    lyr::db::AbstractTypeConverter* up = table->converter(script, plain);
    lyr::db::AbstractTypeConverter* down = table->converter(plain, script);
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    lyr::jsglue::Context second;
    EXPECT_EQ(table->converter(script, plain), up);
    EXPECT_EQ(table->converter(plain, script), down);
    // The way back gives null for the process renderer, which scripts did not create.
    lyr::Renderer* process = lyr::Renderer::ref();
    // Starts as a non-null marker that is never dereferenced. Had it started as null, the check
    // below would pass even if the converter wrote nothing.
    lyr::jsglue::Renderer* as_script = reinterpret_cast<lyr::jsglue::Renderer*>(1);
    // The converter works on addresses of values: it reads a pointer from the first and writes the
    // converted pointer into the second.
    lyr::db::internal::runConverter(down, &process, &as_script);
    EXPECT_EQ(as_script, nullptr);
}

TEST_F(Engine, ScriptRendererIsASecondIndependentRenderer)
{
    auto* second = get<lyr::jsglue::Renderer>("var r = new lyr.Renderer(); r");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(static_cast<lyr::Renderer*>(second), lyr::Renderer::ref());
    // The global r is the single owner; a count of 2 would mean that the constructor binding kept
    // a reference of its own, and the renderer would never be freed.
    EXPECT_EQ(second->refsCount(), 1);
    EXPECT_FALSE(second->hasValidContext());
    // Several cases ask both renderers the same question. The scene added to r gives "1 0" for the
    // two scene counts and "0 -1" for the layers, so nothing leaks from one renderer to the other.
    // A missing tree or database comes back as null, while a failed resource load comes back as a
    // non-null error value and doesn't throw.
    check({
        {"r instanceof lyr.Renderer", "true"},
        {"var s = new lyr.Scene(); r.addScene(s); r.scenes().length + ' ' + lyr.Renderer.ref().scenes().length",
         "1 0"},
        {"r.layer(s) + ' ' + lyr.Renderer.ref().layer(s)", "0 -1"},
        {"r.removeScene(s); r.scenes().length", "0"},
        {"r.running() + ' ' + r.hasValidContext()", "false false"},
        {"r.executablePath() == lyr.Renderer.ref().executablePath()", "true"},
        {"typeof r.fps()", "number"},
        {"r.treeNames().length > 0 && r.tree('') !== null", "true"},
        {"r.tree('nothing') === null && r.database('nothing') === null", "true"},
        {"r.tryLoadResources('missing.list', 'nothing') !== null", "true"},
        {"r.setShouldFreeTextureBuffersAfterUpload(true); r.shouldFreeTextureBuffersAfterUpload()", "true"},
        {"r.setGlobalTranslationOffset({x: 1, y: 2, z: 3}); r.globalTranslationOffset().z", "3"},
        {"r.isOwnThread()", "true"},
        {"r.cursorPosition()", "null"},
        {"[r.error('Title', 'text'), r.warning('Title', 'text'), r.information('Title', 'text')].join()",
         "true,true,true"},
        {"r.setWindowTitle('Zelt'); r.window() !== null && r.log() !== null && r.pipeline() !== null", "true"},
        {"r.settings() !== null && r.opengl() !== null && r.animations() !== null", "true"},
        // Methods of the script renderer's binding on a renderer that scripts did not create.
        {"r.fps.call(lyr.Renderer.ref())", "error: Error: Caught exception while calling function"},
        {"typeof lyr.Renderer.ref().fps.call(r)", "number"},
        {"r.layer(r)", "error: TypeError: Invalid type passed for argument #1. Argument #1 must have type lyr::Scene *"},
    });
    EXPECT_EQ(second->globalTranslationOffset().z(), 3.0);
    EXPECT_TRUE(second->shouldFreeTextureBuffersAfterUpload());
    EXPECT_FALSE(lyr::Renderer::ref()->shouldFreeTextureBuffersAfterUpload());
}

// Duktape may run an object's finalizer in one collection and free the object in a later one, so
// the scripts here collect twice before they use what is left.
TEST_F(Engine, ResultsInsideAScriptRendererKeepItAlive)
{
    // The renderer wrapper is garbage as soon as the call returns; its clipboard and window must outlive it.
    check({
        {"var cb = new lyr.Renderer().clipboard(); var w = LyrRenderer().window(); 'ok'", "ok"},
        {"Duktape.gc(); Duktape.gc(); typeof cb.get() + ' ' + (w !== null)", "string true"},
    });
}

// A cursor outliving its script renderer, handed out or set on it, forgets that renderer.
TEST_F(Engine, ACursorOutlivesItsScriptRenderer)
{
    // The first case takes the cursor that the renderer made, the second sets a cursor made by the
    // script on a temporary renderer. Both go on calling the cursor after the collection, where a
    // renderer pointer that wasn't cleared would dangle. String() turns the null position into
    // comparable text.
    check({
        {"var c = new lyr.Renderer().cursor(); Duktape.gc(); Duktape.gc(); c.setPosition({x: 1, y: 1}); "
         "String(c.position())",
         "null"},
        {"var own = new lyr.MouseCursor(); (function() { new lyr.Renderer().setCursor(own); })(); Duktape.gc(); "
         "Duktape.gc(); own.setPosition({x: 1, y: 1}); own.hide(); own.show(); String(own.position())",
         "null"},
    });
}

TEST_F(Engine, TakeTreeHandsTheRenderersReferenceToTheScript)
{
    auto* second = get<lyr::jsglue::Renderer>("var r = new lyr.Renderer(); r");
    ASSERT_NE(second, nullptr);
    lyr::Ref<lyr::resource::Tree> tree = lyr::makeRef<lyr::resource::Tree>();
    second->addTree("extra", tree.get());
    // One reference belongs to the test's Ref and one to the renderer.
    EXPECT_EQ(tree->refsCount(), 2);
    check({
        {"var t = r.takeTree('extra'); (t !== null) + ' ' + r.tree('extra')", "true null"},
        {"r.takeTree('extra')", "null"},
    });
    // Still 2: the renderer's reference moved to the script value. A count of 3 would mean that
    // the binding added one on top and leaks it, a count of 1 that the script holds a tree it
    // doesn't own.
    EXPECT_EQ(tree->refsCount(), 2);
    ASSERT_TRUE(context.eval("t = undefined", true, nullptr));
    duk_gc(context.context(), 0);
    EXPECT_EQ(tree->refsCount(), 1);
}

TEST_F(Engine, OwnedPrimitiveRenderersAndLoadersAreNotHandedOver)
{
    ScopedLogCapture log;
    auto* second = get<lyr::jsglue::Renderer>("var r = new lyr.Renderer(); r");
    ASSERT_NE(second, nullptr);
    // Remembered so that the check after the script calls can tell whether the primitive renderer
    // was replaced.
    lyr::PrimitiveRenderer* own = second->render();
    second->setTextureLoader("BMP", new lyr::imageformats::BMPLoader());
    second->setTextureLoader("PNG", new lyr::imageformats::PNGLoader());
    check({
        {"r.setPrimitiveRenderer(lyr.Renderer.ref().render()); r.setPrimitiveRenderer(r.render()); 'ok'", "ok"},
        {"r.setTextureLoader('PNG', r.textureLoader('BMP')); r.setTextureLoader('BMP', r.textureLoader('BMP')); 'ok'",
         "ok"},
    });
    EXPECT_EQ(second->render(), own);
    EXPECT_NE(second->textureLoader("PNG"), second->textureLoader("BMP"));
    size_t warnings = 0;
    // Counts by priority, so messages of other levels logged in the meantime don't disturb the
    // result. The four setter calls above must give two warnings in total.
    for (const auto& line : log->lines) {
        warnings += line.priority == lyr::log::WARNING ? 1 : 0;
    }
    EXPECT_EQ(warnings, 2u);
}

TEST_F(Engine, PrimitiveRendererCallsWithFixedTrailingArguments)
{
    auto* second = get<lyr::jsglue::Renderer>("var r = new lyr.Renderer(); var s = new lyr.Scene(); r");
    ASSERT_NE(second, nullptr);
    // Created with plain new and never deleted here, because the renderer takes it over. The raw
    // pointer stays usable for reading the calls as long as that renderer lives and keeps it.
    auto* recording = new RecordingPrimitiveRenderer();
    second->setPrimitiveRenderer(recording);
    // The shader and skip arguments are not passed by the script, and the segment count may be
    // left out. Counts of -1 and 65537 must be refused before they reach the native call, and
    // three arguments are too few for circle.
    check({
        {"var p = r.render(); var c = new lyr.AColor(1, 2, 3, 4); p.line(s, {x: 1, y: 2}, {x: 3, y: 4}, c); 'ok'",
         "ok"},
        {"p.rectangle(s, new lyr.Rect2D(0, 0, 5, 5), c); p.circle(s, {x: 0, y: 0}, 2, c); 'ok'", "ok"},
        {"p.circle(s, {x: 0, y: 0}, 2, c, 32); 'ok'", "ok"},
        {"p.circle(s, {x: 0, y: 0}, 2)",
         "error: Error: Function expects 4 arguments, but 3 given"},
        {"p.circle(s, {x: 0, y: 0}, 2, c, -1)", "error: Error: Caught exception while calling function"},
        {"p.circle(s, {x: 0, y: 0}, 2, c, 65537)", "error: Error: Caught exception while calling function"},
    });
    // Seven calls were made and four are recorded, so the three that failed never reached the
    // renderer. The 12 in the first circle entry is the count used when the script gives none; 32
    // is the one it passed.
    EXPECT_EQ(recording->calls,
              (std::vector<std::string>{"line scene 1.000000 4.000000 4", "rectangle scene 5.000000",
                                        "circle scene 2.000000 12", "circle scene 2.000000 32"}));
}

TEST_F(Engine, ClipboardRoundTripsAndLyrRendererRefIsTheProcessRenderer)
{
    EXPECT_EQ(get<lyr::Renderer>("LyrRendererRef()"), lyr::Renderer::ref());
    EXPECT_EQ(get<lyr::Renderer>("lyr.Renderer.ref()"), lyr::Renderer::ref());
    check({
        {"var cb = lyr.Renderer.ref().clipboard(); cb.set('Zelt \u00e9t\u00e9')", "true"},
        {"cb.get() == 'Zelt \u00e9t\u00e9'", "true"},
        {"lyr.Renderer.ref().clipboard().get() == cb.get()", "true"},
        {"cb.clear(); cb.get()", ""},
    });
    EXPECT_EQ(lyr::Renderer::ref()->clipboard()->get(), "");
}

TEST_F(Engine, FrameRateCounterSwitches)
{
    lyr::Renderer* process = lyr::Renderer::ref();
    ASSERT_EQ(run("lyr.Renderer.ref().makeFPSInterpolationObjectDependent(); 'ok'"), "ok");
    EXPECT_NE(dynamic_cast<lyr::ObjectDependentFPSInterpolation*>(process->fpsInterpolation()), nullptr);
    ASSERT_EQ(run("lyr.Renderer.ref().makeFPSInterpolationDefault(); 'ok'"), "ok");
    // Compares exact types. A dynamic_cast to FPSInterpolation would also succeed for the
    // object-dependent kind, which derives from it, and so could not show that the switch back
    // happened.
    EXPECT_EQ(typeid(*process->fpsInterpolation()), typeid(lyr::FPSInterpolation));

    auto* second = get<lyr::jsglue::Renderer>("var r = new lyr.Renderer(); r.makeFPSInterpolationObjectDependent(); r");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(dynamic_cast<lyr::ObjectDependentFPSInterpolation*>(second->fpsInterpolation()), nullptr);
    // Switching the script renderer must leave the process renderer on its default counter.
    EXPECT_EQ(typeid(*process->fpsInterpolation()), typeid(lyr::FPSInterpolation));
    EXPECT_EQ(run("LyrInternalMakeFPSInterpolationDefault({})"),
              "error: TypeError: Invalid type passed for argument #1. Argument #1 must have type lyr::Renderer *");
}

TEST_F(Engine, CamerasAnswerThroughTheCameraParent)
{
    // move() accepts points with two or three coordinates: (1, 2) gives the offset 1,2,0, and
    // adding (1, 1, 1) gives 2,3,1. In the same way move2d takes c's y from 5 to 6. The
    // orthographic constructor accepts no arguments or a width and a height, so a single argument
    // is an error.
    check({
        {"var o = new lyr.OrthographicCamera(640, 480); o.setAngle(0.5); o.angle()", "0.5"},
        {"o.move({x: 1, y: 2}); var t = o.translationOffset(); [t.x, t.y, t.z].join()", "1,2,0"},
        {"o.move({x: 1, y: 1, z: 1}); t = o.translationOffset(); [t.x, t.y, t.z].join()", "2,3,1"},
        {"o instanceof lyr.OrthographicCamera && typeof o.move3d == 'function'", "true"},
        {"var c = LyrCamera(); c.setTemporaryRotationOffset({x: 1, y: 1, z: 0}); c.temporaryRotationOffset().y", "1"},
        {"c.setRotationVectorDirection({x: 0, y: 0, z: 1}); c.rotationVectorDirection().z", "1"},
        {"c.setTranslationOffset({x: 4, y: 5, z: 6}); c.move2d({x: 1, y: 1}); c.translationOffset().y", "6"},
        {"new lyr.OrthographicCamera().angle()", "0"},
        {"new lyr.OrthographicCamera(1)", "error: Error: Function expects 0 arguments, but 1 given"},
        {"c.setAngle('wide')",
         "error: TypeError: Invalid type passed for argument #1. Argument #1 must have type double"},
    });
    auto* ortho = get<lyr::OrthographicCamera>("o");
    ASSERT_NE(ortho, nullptr);
    // Checked natively, to show that the two constructor arguments arrived and in the right order.
    EXPECT_EQ(ortho->width(), 640);
    EXPECT_EQ(ortho->height(), 480);
}

TEST_F(Engine, SleepTakesMilliseconds)
{
    check({
        {"LyrSleep(0); lyr.sleep(1); 'ok'", "ok"},
        {"lyr.sleep('x')", "error: TypeError: Invalid type passed for argument #1. Argument #1 must have type unsigned int"},
    });
}

TEST_F(Engine, ScenesOutliveTheirScriptRendererAndTheContextReset)
{
    lyr::Ref<Node> node = lyr::makeRef<Node>();
    put<lyr::SceneNode>("n", node.get());
    check({
        {"var s = new lyr.Scene(); var r = new lyr.Renderer(); r.add(s); r.add(new lyr.Scene()); r.scenes().length",
         "2"},
        {"r = undefined; Duktape.gc(); Duktape.gc(); s.add(n); s.objectCount() + ' ' + n.scene().objectCount()",
         "1 1"},
    });
    auto* scene = get<lyr::Scene>("s");
    ASSERT_NE(scene, nullptr);
    // The scene outlived the renderer that listed it, so its back pointer must have been cleared
    // when that renderer went.
    EXPECT_EQ(scene->renderer(), nullptr);
    // The script value s is the last holder, as the destroyed renderer has given up its reference.
    EXPECT_EQ(scene->refsCount(), 1);

    // A bare context stays bare at reset; initialize() registers everything again.
    context.reset();
    // The scene listing the node and the script value n went with the old heap, which leaves the
    // test's Ref.
    EXPECT_EQ(node->refsCount(), 1);
    EXPECT_EQ(run("typeof LyrScene"), "undefined");
    context.initialize();
    // Layer 0 shows that the process renderer's list was empty: the scenes of this test were added
    // to r alone.
    check({
        {"var s = new LyrScene(); LyrRendererRef().add(s); LyrRendererRef().layer(s)", "0"},
        {"new LyrOrthographicCamera(2, 2).translationOffset().x", "0"},
    });
}

// The context holds a script renderer set on it: the script's own values may all be gone.
TEST_F(Engine, AScriptRendererSetOnTheContextOutlivesItsScriptValues)
{
    check({
        {"(function() { var r = new lyr.Renderer(); r.setWindowTitle('own'); context.setRenderer(r); })(); "
         "Duktape.gc(); Duktape.gc(); context.renderer().isOwnThread()",
         "true"},
        {"context.renderer() === lyr.Renderer.ref()", "false"},
        // Setting another one releases it; the context's destruction releases the last one (leak check).
        {"context.setRenderer(lyr.Renderer.ref()); Duktape.gc(); context.renderer().isOwnThread()", "true"},
        {"context.setRenderer(new lyr.Renderer()); Duktape.gc(); 'set'", "set"},
    });
}

// A node given a scene by script without being listed in it: the scene may go first.
TEST_F(Engine, ANodeForgetsASceneDestroyedWithoutListingIt)
{
    // The first scene never lists n, so emptying its node list on destruction would not reach n's
    // scene pointer; n has to be told separately. The last case checks that n can still join
    // another scene afterwards.
    check({
        {"var n = new lyr.Sprite2D(); var s = new lyr.Scene(); n.setScene(s); n.scene().objectCount()", "0"},
        {"s = null; Duktape.gc(); Duktape.gc(); n.scene()", "null"},
        {"var listed = new lyr.Scene(); listed.add(n); n.scene().objectCount()", "1"},
    });
}

// Natives that keep a plain pointer to a renderer handed to them: a script renderer lives while the script value
// it was handed with does.
TEST_F(Engine, ScriptRenderersKeptByNativesLiveWithTheirHolders)
{
    // The renderers are created inside functions called at once, so no script variable keeps them
    // and the holder is their one link to script. Each case then makes a call on the holder after
    // the collection, where a renderer freed too early would be used through a dangling pointer.
    check({
        {"var s = new lyr.Scene(); (function() { s.setRenderer(new lyr.Renderer()); })(); Duktape.gc(); "
         "s.add(new lyr.Sprite2D()); s.objectCount()",
         "1"},
        {"var n = new lyr.Sprite2D(); (function() { n.setTreeName(new lyr.Renderer(), 't'); })(); Duktape.gc(); "
         "n.setTexureName('x'); n.rendererChanged(); n.region0().width()",
         "0"},
        {"var l = new lyr.Label(); (function() { LyrLabelSetFont(l, 'f', new lyr.Renderer(), 't'); })(); "
         "Duktape.gc(); l.setFontName('g'); l.fontName()",
         "g"},
        {"var g = new lyr.layouts.Grid(); (function() { g.setTreeName(new lyr.Renderer()); })(); Duktape.gc(); "
         "g.renderer().isOwnThread()",
         "true"},
    });
}
