/*
 * Checks that populateScenesFromDatabase carries the scenes and nodes of a database's tables over
 * to a renderer in layer order, and that it leaves the renderer alone when something it needs is
 * missing. A fake renderer and two sets of hooks take the place of the real renderer and scene
 * graph: layers and scene ids are read through the hooks, and scenes and nodes are handed over
 * through them. The hooks are global, so the fixture installs them before each test and empties
 * them afterwards. References are counted by hand, so an addRef made for the renderer needs its
 * matching delRef.
 */
#include "db/dbdatabase.h"
#include "db/dbobjectfactory.h"
#include "db/enginehooks.h"
#include "db/populate.h"
#include "storetestclasses.h"

#include <gtest/gtest.h>

#include <algorithm>

using lyr::db::Database;
using lyr::db::Table;
using storetest::TestNode;
using storetest::TestScene;

namespace
{

// Stands in for the renderer's scene list; handed around as an opaque lyr::Renderer pointer.
struct FakeRenderer
{
    // Each entry carries one reference, which clear() gives back, so code that pushes a scene here
    // must call addRef first.
    lyr::Vector<lyr::db::Object*> scenes;
    // Counts calls through the clearScenes hook only; a direct clear() leaves it alone, so a test
    // can tidy up and still expect 0.
    int clears = 0;

    ~FakeRenderer() { clear(); }
    void clear()
    {
        for (lyr::db::Object* scene : scenes) {
            scene->delRef();
        }
        scenes.clear();
    }
    // The result is only a token to pass through the hooks: of() must cast it back before anything
    // is read from it.
    lyr::Renderer* handle() { return reinterpret_cast<lyr::Renderer*>(this); }
    static FakeRenderer* of(lyr::Renderer* renderer) { return reinterpret_cast<FakeRenderer*>(renderer); }
};

void installHooks()
{
    lyr::db::RendererHooks renderer;
    renderer.addScene = [](lyr::Renderer* r, lyr::db::Object* scene) {
        scene->addRef();
        FakeRenderer::of(r)->scenes.push_back(scene);
    };
    renderer.clearScenes = [](lyr::Renderer* r) {
        FakeRenderer::of(r)->clear();
        ++FakeRenderer::of(r)->clears;
    };
    lyr::db::setRendererHooks(renderer);

    lyr::db::SceneGraphHooks scenes;
    // The cast result is used without a null test, so these hooks must be given only a TestScene
    // or a TestNode; objects of other classes have to be filtered out before a hook is called.
    scenes.sceneLayer = [](lyr::db::Object* scene) { return dynamic_cast<TestScene*>(scene)->layer; };
    scenes.nodeLayer = [](lyr::db::Object* node) { return dynamic_cast<TestNode*>(node)->layer; };
    scenes.nodeSceneId = [](lyr::db::Object* node) { return dynamic_cast<TestNode*>(node)->scene; };
    scenes.addNode = [](lyr::db::Object* scene, lyr::db::Object* node) {
        node->addRef();
        dynamic_cast<TestScene*>(scene)->nodes.push_back(node);
    };
    lyr::db::setSceneGraphHooks(scenes);
}

TestScene* scene(unsigned long long minor, unsigned int layer)
{
    TestScene* s = new TestScene();
    s->setMinorId(minor);
    s->layer = layer;
    return s;
}

TestNode* node(unsigned long long sceneId, unsigned int layer, const char* name)
{
    TestNode* n = new TestNode();
    n->scene = sceneId;
    n->layer = layer;
    n->setObjectName(name);
    return n;
}

lyr::Vector<lyr::String> names(const lyr::Vector<lyr::db::Object*>& objects)
{
    lyr::Vector<lyr::String> result;
    for (lyr::db::Object* object : objects) {
        result.push_back(object->objectName());
    }
    return result;
}

class Populate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installHooks();
        scenes = new Table();
        nodes = new Table();
        db.addTable("scenes", scenes);
        db.addTable("scenenodes", nodes);
    }
    void TearDown() override
    {
        lyr::db::setRendererHooks({});
        lyr::db::setSceneGraphHooks({});
    }

    // Declared before db and so destroyed after it: scenes the renderer still references outlive
    // their table. Its destructor releases them directly, which works although TearDown has
    // already emptied the hooks.
    FakeRenderer renderer;
    Database db;
    Table* scenes = nullptr;
    Table* nodes = nullptr;
};

} // namespace

TEST_F(Populate, AddsScenesAndNodesInLayerOrder)
{
    TestScene* s2 = scene(1, 2);
    TestScene* s0 = scene(2, 0);
    TestScene* s1 = scene(3, 1);
    for (TestScene* s : {s2, s0, s1}) {
        scenes->add(s);
    }
    s2->setObjectName("s2");
    s0->setObjectName("s0");
    s1->setObjectName("s1");
    // Scene id 2 is the minor id of s0, so its nodes entered with layers 5, 1, 3 must come out as
    // 1, 3, 5. Id 1 is s2, and id 9 matches no scene.
    nodes->add(node(2, 5, "five"));
    nodes->add(node(2, 1, "one"));
    nodes->add(node(2, 3, "three"));
    nodes->add(node(1, 0, "other scene"));
    nodes->add(node(9, 0, "orphan"));
    lyr::Ref<lyr::db::Object> stray(new storetest::Other());
    nodes->add(stray.get());
    scenes->add(new storetest::Other());

    lyr::db::populateScenesFromDatabase(renderer.handle(), &db, true);

    EXPECT_EQ(renderer.clears, 1);
    EXPECT_EQ(names(renderer.scenes), (lyr::Vector<lyr::String>{"s0", "s1", "s2"}));
    EXPECT_EQ(names(s0->nodes), (lyr::Vector<lyr::String>{"one", "three", "five"}));
    EXPECT_EQ(names(s2->nodes), (lyr::Vector<lyr::String>{"other scene"}));
    EXPECT_TRUE(s1->nodes.empty());
    TestNode* orphan = dynamic_cast<TestNode*>(nodes->objectByName("orphan"));
    EXPECT_EQ(orphan->refsCount(), 1); // held by its table only
}

TEST_F(Populate, WithoutClearKeepsWhatTheRendererHad)
{
    lyr::Ref<TestScene> earlier(scene(0, 0));
    // This is the renderer's own reference, beside the one the Ref holds; FakeRenderer::clear()
    // gives it back.
    earlier->addRef();
    renderer.scenes.push_back(earlier.get());
    scenes->add(scene(0, 4));

    lyr::db::populateScenesFromDatabase(renderer.handle(), &db, false);
    EXPECT_EQ(renderer.clears, 0);
    ASSERT_EQ(renderer.scenes.size(), 2u);
    EXPECT_EQ(renderer.scenes[0], earlier.get());
}

TEST_F(Populate, MissingTableOrHooksChangeNothing)
{
    struct Case
    {
        const char* name;
        const char* removedTable;
        bool hooks;
    } cases[] = {
        {"no scenenodes table", "scenenodes", true},
        {"no scenes table", "scenes", true},
        {"scene graph hooks missing", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Database other;
        Table* s = new Table();
        other.addTable("scenes", s);
        other.addTable("scenenodes", new Table());
        s->add(scene(0, 0));
        if (c.removedTable) {
            other.removeTable(c.removedTable);
        }
        if (!c.hooks) {
            lyr::db::setSceneGraphHooks({});
        }
        lyr::Ref<TestScene> kept(scene(0, 0));
        kept->addRef();
        renderer.scenes.push_back(kept.get());

        lyr::db::populateScenesFromDatabase(renderer.handle(), &other, true);
        EXPECT_EQ(renderer.clears, 0);
        EXPECT_EQ(renderer.scenes.size(), 1u);
        renderer.clear();
        // Puts back the hooks the last case removed, so every pass starts from the same state.
        installHooks();
    }
    lyr::db::populateScenesFromDatabase(renderer.handle(), nullptr, true);
    EXPECT_EQ(renderer.clears, 0);
}
