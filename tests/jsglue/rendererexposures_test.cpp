// Renderer, scenes, scene nodes, cameras and the clipboard as scripts see them.

#include "plugins/jsglue/context.h"

#include "jsglue/values.h"
#include "jsgluetesting.h"
#include "plugins/jsglue/renderer.h"

#include "db/dbconversiontable.h"
#include "render/renderer.h"
#include "scene/scene.h"
#include "scene/scenenode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

using jsgluetesting::evalOrError;
using jsgluetesting::ScopedLogCapture;

namespace
{

// A node that draws nothing and covers no region.
class Node : public lyr::SceneNode
{
public:
    void render() override {}
};

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Case
{
    const char* code;
    const char* expected; // the result as text, or "error: " and the first line of the error
};

// A full engine context; the library finds stand-ins for the globals other exposures bring.
class Engine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* standins = std::getenv("LYR_JS_STANDINS");
        ASSERT_NE(standins, nullptr);
        lyr::String error;
        ASSERT_TRUE(context.eval(readFile(standins), true, &error)) << error;
        ScopedLogCapture log;
        context.initialize();
        for (const auto& line : log->lines) {
            EXPECT_LT(line.priority, lyr::log::CRITICAL) << line.text;
        }
    }
    void TearDown() override { lyr::Renderer::ref()->clearScenes(); }

    std::string run(const std::string& code) { return evalOrError(context, code); }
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
        jsglue::PushValue<T*>::perform(&context, object);
        duk_put_global_string(context.context(), name);
    }

    template <typename T>
    T* get(const std::string& code)
    {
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
    EXPECT_TRUE(std::regex_match(run("LyrInternalDumpNativeObject(s)"), std::regex("lyr::Scene\\(0x[0-9a-f]+\\)")));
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
    put<lyr::SceneNode>("a", a.get());
    put<lyr::SceneNode>("b", b.get());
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
    EXPECT_FALSE(node->visible());
    EXPECT_EQ(node->majorId(), 40u);
    EXPECT_EQ(node->minorId(), 41u);
    EXPECT_EQ(node->objectName(), "hero");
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
    EXPECT_EQ(context.renderer(), static_cast<lyr::Renderer*>(second));
    EXPECT_EQ(get<lyr::Renderer>("new lyr.Context().renderer()"), lyr::Renderer::ref());
    context.setRenderer(nullptr);
}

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
    lyr::jsglue::Renderer* as_script = reinterpret_cast<lyr::jsglue::Renderer*>(1);
    lyr::db::internal::runConverter(down, &process, &as_script);
    EXPECT_EQ(as_script, nullptr);
}
