/*
 * Checks what a renderer keeps registered: pipeline steps, scenes, resource trees, databases and
 * texture loaders. Most tests build a local renderer, change one registry and compare lookups and
 * reference counts before and after removal, replacement or reset(). Lower layers reach the
 * renderer through hooks and GLHost, so several tests compare both routes. The process-wide
 * renderer and the default texture loaders are shared by all tests in the program, and tests that
 * change them affect renderers built later.
 */
#include "db/dbdatabase.h"
#include "db/enginehooks.h"
#include "gl/camera.h"
#include "gl/glhost.h"
#include "gl/primitiverenderer.h"
#include "gl/scenebase.h"
#include "imageformats/loader.h"
#include "log/consoletarget.h"
#include "log/filetarget.h"
#include "log/log.h"
#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "pipeline/step.h"
#include "render/mousecursor.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "render/window.h"
#include "resource/errors.h"
#include "resource/services.h"
#include "resource/tree.h"
#include "texture/texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Turns steps into comparable text. A step without a mark becomes "-" and is not skipped, so an
// unexpected unmarked step still makes the comparison fail.
std::vector<std::string> marks(const lyr::Vector<lyr::pipeline::Step*>& steps)
{
    std::vector<std::string> result;
    for (const lyr::pipeline::Step* step : steps) {
        result.push_back(step->mark().exists() ? step->mark().value() : "-");
    }
    return result;
}

// The built-in steps by group, in the order they must run: interpolation start and frame start,
// then the scenes, then the cursor, frame finish and interpolation stop. The cursor comes after
// the scenes so that it is drawn on top, and before the frame is finished.
void expectDefaultSteps(lyr::Renderer& renderer)
{
    lyr::pipeline::Pipeline* p = renderer.pipeline();
    EXPECT_EQ(marks(p->systemStepsBeforeUser()),
              (std::vector<std::string>{"lyr::FPSInterpolation::start", "lyr::Renderer::startRendering"}));
    EXPECT_EQ(marks(p->userSteps()), (std::vector<std::string>{"lyr::Renderer::renderScenes"}));
    EXPECT_EQ(marks(p->systemStepsAfterUser()),
              (std::vector<std::string>{"lyr::MouseCursor::renderCursorIfNeedTo", "lyr::Renderer::finishRendering",
                                        "lyr::FPSInterpolation::stop"}));
}

TEST(RendererPipeline, DefaultStepsSurviveCleaningAndReset)
{
    lyr::Renderer renderer;
    expectDefaultSteps(renderer);
    // An unmarked user step next to the built-in renderScenes step, which makes two.
    renderer.pipeline()->append(new lyr::pipeline::Process(lyr::pipeline::makeFunction([] {})));
    renderer.initPipeline();  // adds nothing
    EXPECT_EQ(renderer.pipeline()->userSteps().size(), 2u);
    // Cleaning drops the appended step but leaves the built-in ones in place, so a cleaned
    // renderer can still draw.
    renderer.cleanPipeline();
    expectDefaultSteps(renderer);
    renderer.reset();
    expectDefaultSteps(renderer);
}

TEST(RendererPipeline, SwapLayersIsAOneShotUserStep)
{
    lyr::Renderer renderer;
    auto* a = new lyr::SceneBase();
    auto* b = new lyr::SceneBase();
    auto* outside = new lyr::SceneBase();
    // This scene is never added to the renderer, so the test holds and releases the reference
    // itself.
    outside->addRef();
    renderer.add(a);
    renderer.add(b);
    renderer.swapLayers(a, outside);  // not listed: nothing is scheduled
    EXPECT_EQ(renderer.pipeline()->userSteps().size(), 1u);
    // The swap is only scheduled: a second user step appears after renderScenes, while the layers
    // keep their order until that step is processed.
    renderer.swapLayers(a, b);
    ASSERT_EQ(renderer.pipeline()->userSteps().size(), 2u);
    EXPECT_TRUE(renderer.pipeline()->userSteps()[1]->shouldBeDestroyedAfterProcessing());
    EXPECT_EQ(renderer.layer(a), 0);
    // Runs the step by hand in place of a pipeline pass. Scene a moves from layer 0 to 1, and b
    // from 1 to 0.
    renderer.pipeline()->userSteps()[1]->process();
    EXPECT_EQ(renderer.layer(a), 1);
    EXPECT_EQ(renderer.layer(b), 0);
    outside->delRef();
}

TEST(RendererScenes, AliasesActOnTheSceneList)
{
    lyr::Renderer renderer;
    auto* a = new lyr::SceneBase();
    auto* b = new lyr::SceneBase();
    auto* c = new lyr::SceneBase();
    // Keeps the scene alive after removeScene(), so that its cleared renderer pointer can be read.
    c->addRef();
    renderer.addScene(a);
    renderer.addScene(b);
    // Index 0 puts the scene in front of those already listed, which gives c, a, b.
    renderer.insertScene(c, 0);
    EXPECT_EQ(renderer.scenes(), (lyr::Vector<lyr::SceneBase*>{c, a, b}));
    renderer.removeScene(c);
    EXPECT_EQ(renderer.scenes(), (lyr::Vector<lyr::SceneBase*>{a, b}));
    EXPECT_EQ(c->renderer(), nullptr);
    renderer.clearScenes();
    EXPECT_TRUE(renderer.scenes().empty());
    c->delRef();
}

TEST(RendererScenes, FirstSceneCameraMapsPointsAndOffsetClearsCameraCaches)
{
    lyr::Renderer renderer;
    float model_view[16] = {};
    float projection[16] = {};
    // With no scene there is no camera to take matrices from, so the call reports failure.
    EXPECT_FALSE(renderer.cameraMatricesForMapping(model_view, projection));

    auto* scene = new lyr::SceneBase();
    scene->setCamera(new lyr::OrthographicCamera(800, 600));
    renderer.add(scene);
    EXPECT_EQ(scene->renderer(), static_cast<lyr::GLHost*>(&renderer));
    ASSERT_TRUE(renderer.cameraMatricesForMapping(model_view, projection));
    // An orthographic projection scales the view size to the clip range of width 2: 2 / 800 =
    // 0.0025 across and 2 / 600, about 0.0033, down. Elements 0 and 5 are the x and y scales.
    EXPECT_FLOAT_EQ(projection[0], 2.0f / 800.0f);
    EXPECT_FLOAT_EQ(projection[5], 2.0f / 600.0f);
    // Elements 12 and 13 hold the x and y translation in OpenGL's column-major layout. Both x here
    // and the later values 10 and 20 are read from there.
    EXPECT_FLOAT_EQ(model_view[12], 0.0f);
    // Asking for the matrices filled the camera's cache. The offset must drop it, or the next
    // mapping would still use the old translation.
    EXPECT_TRUE(scene->camera()->transformIsCached());

    // The offset moves every camera: cached transforms are dropped and recomputed with it.
    renderer.setGlobalTranslationOffset(lyr::Point3D(10, 20, 0));
    EXPECT_FALSE(scene->camera()->transformIsCached());
    ASSERT_TRUE(renderer.cameraMatricesForMapping(model_view, projection));
    EXPECT_FLOAT_EQ(model_view[12], 10.0f);
    EXPECT_FLOAT_EQ(model_view[13], 20.0f);
    EXPECT_EQ(renderer.totalSceneObjects(), 0u);
}

TEST(RendererTrees, Registry)
{
    lyr::Renderer renderer;
    // A new renderer already has its default tree, and that tree points back at the renderer.
    lyr::resource::Tree* default_tree = renderer.tree("");
    ASSERT_NE(default_tree, nullptr);
    EXPECT_EQ(default_tree->renderer(), &renderer);
    EXPECT_EQ(renderer.treeNames(), lyr::Vector<lyr::String>{""});
    EXPECT_EQ(renderer.tree("missing"), nullptr);

    auto* t = new lyr::resource::Tree(&renderer);
    // A new tree starts with no references. The test takes one and the registry another, which
    // explains the count of 2 below.
    t->addRef();
    renderer.addTree("x", t);
    renderer.addTree("x", t);  // the same tree again stays registered, with one reference
    EXPECT_EQ(renderer.tree("x"), t);
    EXPECT_EQ(t->refsCount(), 2);

    auto* other = new lyr::resource::Tree(&renderer);
    renderer.addTree("x", other);  // replaces and releases t
    EXPECT_EQ(renderer.tree("x"), other);
    EXPECT_EQ(t->refsCount(), 1);
    // A null tree is not registered, so just the default tree and "x" remain.
    renderer.addTree("y", nullptr);
    EXPECT_EQ(renderer.trees().size(), 2u);

    EXPECT_EQ(renderer.takeTree("absent"), nullptr);
    // Taking a tree hands the registry's reference to the caller and clears the tree's renderer
    // pointer. Unlike after removeTree(), the caller must call delRef() when done.
    lyr::resource::Tree* taken = renderer.takeTree("x");
    EXPECT_EQ(taken, other);
    EXPECT_EQ(taken->renderer(), nullptr);
    EXPECT_EQ(renderer.tree("x"), nullptr);
    taken->delRef();

    renderer.removeTree("absent");
    renderer.removeTree("");  // nothing protects the default tree
    EXPECT_EQ(renderer.tree(""), nullptr);
    EXPECT_TRUE(renderer.treeNames().empty());

    // A reset registers a new, empty default tree.
    renderer.addTree("", t);
    // The reset releases the tree registered just above, so only the test's reference is left, and
    // a different tree takes its place.
    renderer.reset();
    EXPECT_NE(renderer.tree(""), nullptr);
    EXPECT_NE(renderer.tree(""), t);
    EXPECT_EQ(t->refsCount(), 1);
    t->delRef();
}

TEST(RendererTrees, LoadingIntoAMissingTreeGivesOneError)
{
    lyr::Renderer renderer;
    lyr::Vector<lyr::resource::Error*> errors = renderer.loadResources("resources.json", "nowhere");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(dynamic_cast<lyr::resource::TreeNotFound*>(errors[0]), nullptr);
    // The returned errors belong to the caller, who has to delete them.
    for (auto* e : errors) {
        delete e;
    }
    // The same failure through the variant that returns text: the value exists only when loading
    // failed, and there are no error objects to free.
    const lyr::Maybe<lyr::String> text = renderer.tryLoadResources("resources.json", "nowhere");
    ASSERT_TRUE(text.exists());
    EXPECT_EQ(text.value(), lyr::resource::TreeNotFound::format_error("nowhere"));
}

TEST(RendererTrees, ResourceLayerReachesTheRendererThroughItsHooks)
{
    lyr::Renderer renderer;
    // The free functions in the resource layer must give the same answers as the renderer's own
    // methods, including null for an unknown tree.
    EXPECT_EQ(lyr::resource::rendererTree(&renderer, ""), renderer.tree(""));
    EXPECT_EQ(lyr::resource::rendererTree(&renderer, "missing"), nullptr);
    EXPECT_EQ(lyr::resource::executableFolder(&renderer), renderer.executablePath());
    // With no renderer given, the hooks use the process-wide instance and not the local one above.
    EXPECT_EQ(lyr::resource::defaultRenderer(), lyr::Renderer::ref());
    EXPECT_EQ(lyr::GLHost::instance(), static_cast<lyr::GLHost*>(lyr::Renderer::ref()));
}

TEST(RendererTrees, LookupsWhileAnotherThreadChangesTheTable)
{
    lyr::Renderer renderer;
    lyr::resource::Tree* default_tree = renderer.tree("");
    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (int i = 0; i < 200; ++i) {
            // Seven names are reused so that the loader thread adds, replaces and removes entries.
            // For example, pass 0 adds and removes "t0", pass 1 adds "t1", and pass 8 replaces it.
            const lyr::String name = "t" + std::to_string(i % 7);
            renderer.addTree(name, new lyr::resource::Tree(&renderer));
            if (i % 3 == 0) {
                renderer.removeTree(name);
            }
        }
        done = true;
    });
    int lookups = 0;
    // The second condition guarantees one lookup even if the loader finishes before this thread
    // gets here. The default tree is never touched by the loader, so it must be found each time,
    // whatever state the table is in.
    while (!done || lookups == 0) {
        EXPECT_EQ(renderer.tree(""), default_tree);
        const lyr::Vector<lyr::String> names = renderer.treeNames();
        EXPECT_NE(std::find(names.begin(), names.end(), lyr::String("")), names.end());
        ++lookups;
    }
    loader.join();
    EXPECT_GE(lookups, 1);
}

TEST(RendererTrees, TextureLookupSearchesTheRootThenTheSubtrees)
{
    lyr::Renderer renderer;
    auto* in_root = new lyr::Texture();
    auto* in_subtree = new lyr::Texture();
    auto* subtree = new lyr::resource::Tree(&renderer);
    ASSERT_TRUE(renderer.tree("")->root()->addResource("root.png", in_root, true));
    ASSERT_TRUE(subtree->root()->addResource("sub.png", in_subtree, true));
    ASSERT_TRUE(renderer.tree("")->addSubtree(subtree));
    // The first two rows use the same tree, so the second is found only by descending into the
    // subtree. A missing texture and an unknown tree both give null, with no error to handle.
    const struct {
        const char* name;
        const char* tree;
        lyr::Texture* expected;
    } cases[] = {
        {"root.png", "", in_root},
        {"sub.png", "", in_subtree},
        {"missing.png", "", nullptr},
        {"root.png", "no such tree", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(renderer.texture(c.name, c.tree), c.expected);
    }
}

TEST(RendererDatabases, Registry)
{
    lyr::Renderer renderer;
    auto* first = new lyr::db::Database();
    auto* second = new lyr::db::Database();
    // Test references, so both counts can still be read after the registry has released the
    // databases.
    first->addRef();
    second->addRef();
    EXPECT_EQ(renderer.database("level"), nullptr);
    EXPECT_TRUE(renderer.addDatabase("level", first));
    EXPECT_EQ(renderer.database("level"), first);
    EXPECT_EQ(first->renderer(), &renderer);
    EXPECT_EQ(first->refsCount(), 2);
    EXPECT_FALSE(renderer.addDatabase("level", second));  // taken: no change, no reference
    EXPECT_EQ(second->refsCount(), 1);
    // A null database is refused with false, just like a name already in use.
    EXPECT_FALSE(renderer.addDatabase("none", nullptr));
    // Removing an unknown name does nothing.
    renderer.removeDatabase("absent");
    renderer.removeDatabase("level");
    EXPECT_EQ(renderer.database("level"), nullptr);
    EXPECT_EQ(first->refsCount(), 1);
    // A reset releases the registered databases.
    EXPECT_TRUE(renderer.addDatabase("level", second));
    renderer.reset();
    EXPECT_EQ(renderer.database("level"), nullptr);
    EXPECT_EQ(second->refsCount(), 1);
    first->delRef();
    second->delRef();
}

// Trees and databases others still hold when their renderer goes stop pointing at it.
TEST(RendererRegistries, HeldTreesAndDatabasesForgetADestroyedRenderer)
{
    // On the heap, so that the test decides when it dies while the tree and the database live on.
    auto* renderer = new lyr::Renderer();
    auto* tree = new lyr::resource::Tree();
    auto* database = new lyr::db::Database();
    tree->addRef();
    database->addRef();
    renderer->addTree("kept", tree);
    EXPECT_TRUE(renderer->addDatabase("kept", database));
    ASSERT_EQ(tree->renderer(), renderer);
    ASSERT_EQ(database->renderer(), renderer);
    const lyr::Renderer* gone = renderer;
    delete renderer;
    EXPECT_EQ(tree->renderer(), nullptr);
    // The old address serves for comparison only and is never dereferenced. The tree must report
    // null, while the database is only required not to report the destroyed renderer.
    EXPECT_NE(database->renderer(), gone);
    EXPECT_EQ(tree->refsCount(), 1);
    EXPECT_EQ(database->refsCount(), 1);
    tree->delRef();
    database->delRef();
}

TEST(RendererDatabases, DatabaseLayerReachesTheRendererThroughItsHooks)
{
    lyr::Renderer renderer;
    renderer.add(new lyr::SceneBase());
    // The hook is a pointer that has to be installed before use, so the test stops here if it is
    // null instead of calling through it.
    ASSERT_NE(lyr::db::rendererHooks().clearScenes, nullptr);
    lyr::db::rendererHooks().clearScenes(&renderer);
    EXPECT_TRUE(renderer.scenes().empty());
    EXPECT_EQ(lyr::db::executableFolder(&renderer), renderer.executablePath());
    EXPECT_EQ(lyr::db::defaultRenderer(), lyr::Renderer::ref());
}

TEST(RendererLoaders, DefaultLoadersAndReplacement)
{
    // The defaults are static and are applied when a renderer is constructed, so they have to be
    // set before the renderer under test is created. With null, a new renderer has no loaders.
    lyr::Renderer::setDefaultTextureLoaders(nullptr);
    {
        lyr::Renderer without_defaults;
        EXPECT_EQ(without_defaults.textureLoader("PNG"), nullptr);
    }
    lyr::Renderer::setDefaultTextureLoaders([](lyr::Renderer* r) {
        // The name list ends with a null pointer, which is the only thing that stops this walk.
        // This callback remains installed after the test.
        for (const char* const* name = lyr::imageformats::builtinLoaderNames(); *name != nullptr; ++name) {
            r->setTextureLoader(*name, lyr::imageformats::createBuiltinLoader(*name));
        }
    });
    lyr::Renderer renderer;
    for (const char* name : {"BMP", "TGA", "PNG", "LRGBA", "LR5G6B5", "LR4G4B4A4", "LR3G3B2"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(renderer.textureLoader(name), nullptr);
    }
    EXPECT_EQ(renderer.textureLoader("JPG"), nullptr);
    EXPECT_EQ(renderer.textureLoader("png"), nullptr);  // asked with upper-case extensions
    EXPECT_NE(dynamic_cast<lyr::imageformats::PixelStorageLoader*>(renderer.textureLoader("LR3G3B2")), nullptr);

    // Replaces the built-in loader. Setting it a second time must not release it first, since that
    // could destroy the loader about to be stored.
    auto* mine = new lyr::imageformats::PNGLoader();
    renderer.setTextureLoader("PNG", mine);
    renderer.setTextureLoader("PNG", mine);  // the same loader again changes nothing
    EXPECT_EQ(renderer.textureLoader("PNG"), mine);
    // A null loader leaves the extension without one, so the lookup still gives null.
    renderer.setTextureLoader("JPG", static_cast<lyr::imageformats::Loader*>(nullptr));
    EXPECT_EQ(renderer.textureLoader("JPG"), nullptr);
    // A reset runs the default callback again, so the test's own loader must not be used after
    // this.
    renderer.reset();  // the built-in loaders come back
    EXPECT_NE(renderer.textureLoader("PNG"), nullptr);
}

TEST(RendererInstance, OnceDeletedTheLowerLayersStopReachingIt)
{
    // Makes sure the instance exists, so that there is something to destroy when this test runs
    // alone.
    lyr::Renderer::ref();
    lyr::Renderer::destroyInstance();
    // Code still running while the process renderer goes (or after it) gets quiet defaults, not a new one.
    EXPECT_EQ(dynamic_cast<lyr::Renderer*>(lyr::GLHost::instance()), nullptr);
    EXPECT_NE(lyr::log::Log::ref(), nullptr);
    EXPECT_EQ(lyr::resource::defaultRenderer(), nullptr);
    EXPECT_EQ(lyr::db::defaultRenderer(), nullptr);

    // Asking for the renderer explicitly creates a new one. The host, the resource hook and the
    // log must all switch over to it, or the layers would work with different instances.
    lyr::Renderer* again = lyr::Renderer::ref();
    EXPECT_EQ(lyr::GLHost::instance(), static_cast<lyr::GLHost*>(again));
    EXPECT_EQ(lyr::resource::defaultRenderer(), again);
    EXPECT_EQ(lyr::log::Log::ref(), again->log());
}

}  // namespace

// Looks up the names under which types are known to the database layer. For these classes the name
// and the base name must be the same text.
TEST(RendererTypeNames, RegisteredByTheirOwnHeaders)
{
    struct Row
    {
        const char* expected;
        const lyr::String& name;
        const lyr::String& baseName;
    };
    using lyr::db::TypeName;
    const Row rows[] = {
        {"lyr::Renderer", TypeName<lyr::Renderer>::name(), TypeName<lyr::Renderer>::baseName()},
        {"lyr::Settings", TypeName<lyr::Settings>::name(), TypeName<lyr::Settings>::baseName()},
        {"lyr::Window", TypeName<lyr::Window>::name(), TypeName<lyr::Window>::baseName()},
        {"lyr::MouseCursor", TypeName<lyr::MouseCursor>::name(), TypeName<lyr::MouseCursor>::baseName()},
        {"lyr::PrimitiveRenderer", TypeName<lyr::PrimitiveRenderer>::name(),
         TypeName<lyr::PrimitiveRenderer>::baseName()},
        {"lyr::log::Log", TypeName<lyr::log::Log>::name(), TypeName<lyr::log::Log>::baseName()},
        {"lyr::log::Target", TypeName<lyr::log::Target>::name(), TypeName<lyr::log::Target>::baseName()},
        {"lyr::log::FileTarget", TypeName<lyr::log::FileTarget>::name(), TypeName<lyr::log::FileTarget>::baseName()},
        {"lyr::log::ConsoleTarget", TypeName<lyr::log::ConsoleTarget>::name(),
         TypeName<lyr::log::ConsoleTarget>::baseName()},
    };
    for (const Row& row : rows)
    {
        // Names the row in a failure message, since the checks are shared by the whole table.
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(row.name, row.expected);
        EXPECT_EQ(row.baseName, row.expected);
    }
}
