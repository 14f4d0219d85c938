/*
 * Checks how a scene lists, draws and notifies its nodes, how it queues changes asked for while it
 * draws, and how scenes and nodes load, save and count references. Test nodes write each callback
 * as a line of text into the fixture's journal. A test empties the journal, acts on the scene and
 * compares the new lines, which pins both the order and the number of callbacks. Functions set on
 * a node run inside its drawing or its hooks, so a test can change the scene, or throw, in the
 * middle of a walk.
 */
#include "scene/scene.h"
#include "scene/scenenode.h"

#include "db/schema.h"
#include "gl/camera.h"
#include "render/renderer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using lyr::Scene;
using lyr::SceneNode;

namespace
{

// Records what happens to the nodes of one test as lines of text.
struct Journal
{
    std::vector<std::string> lines;
};

// Each callback is noted before the test's function runs, so the line is in the journal even when
// that function throws.
class Node : public SceneNode
{
public:
    Node(std::string name, Journal* journal) : m_name(std::move(name)), m_journal(journal) {}
    // Destruction is noted too, so a journal has to outlive the nodes that write to it.
    ~Node() override { note("destroyed"); }

    void render() override
    {
        note("render");
        // Calling an empty std::function throws std::bad_function_call, hence the test before the
        // call.
        if (on_render) {
            on_render(this);
        }
    }
    void rendererChanged() override { note("rendererChanged"); }
    void onAddedToScene() override
    {
        note("added");
        if (on_hook) {
            on_hook();
        }
    }
    void onRemovedFromScene() override
    {
        note("removed");
        if (on_hook) {
            on_hook();
        }
    }

    std::function<void(Node*)> on_render;
    // Shared by the added and the removed hook: a function meant for one call has to count for
    // itself, as the once flags further down do.
    std::function<void()> on_hook;

private:
    void note(const std::string& what)
    {
        if (m_journal) {
            m_journal->lines.push_back(m_name + " " + what);
        }
    }
    std::string m_name;
    // Not owned. With null the node stays silent, which keeps helper nodes out of the compared
    // lines.
    Journal* m_journal;
};

// Headless: the scene's camera counts applies and restores instead of touching the GL.
class CountingCamera : public lyr::Camera
{
public:
    void apply() override { ++applies; }
    void restore() override { ++restores; }
    int applies = 0;
    int restores = 0;
};

struct SceneFixture : ::testing::Test
{
    SceneFixture()
    {
        scene = new Scene();
        scene->addRef();
        camera = new CountingCamera();
        scene->setCamera(camera);
    }
    // The body runs before the members are destroyed, so the scene drops its nodes while the owned
    // references and the journal still exist.
    ~SceneFixture() override { scene->delRef(); }

    Node* node(const std::string& name)
    {
        auto* n = new Node(name, &journal);
        // This reference passes to the Ref in owned, so a test can still ask a node for its state
        // after the scene has let go of it.
        n->addRef();
        owned.push_back(lyr::Ref<Node>::adopt(n));
        return n;
    }

    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        // Swapping leaves the journal empty, so the next call returns just what happened in
        // between.
        out.swap(journal.lines);
        return out;
    }

    // Declared before owned and therefore destroyed after it: the nodes released there still write
    // their last line here.
    Journal journal;
    Scene* scene = nullptr;
    CountingCamera* camera = nullptr;
    std::vector<lyr::Ref<Node>> owned;
};

using Lines = std::vector<std::string>;

} // namespace

TEST_F(SceneFixture, ChangesMadeWhileDrawingApplyAfterTheWalkInOrder)
{
    Node* a = node("a");
    Node* b = node("b");
    Node* c = node("c");
    scene->add(a);
    scene->add(b);
    scene->add(c);
    Node* added = node("new");
    // Both requests come while a is drawn, with b and c still ahead in the walk. They wait in the
    // queue, so the walk sees the list as it was: a, b, c.
    a->on_render = [&](Node*) {
        scene->add(added);
        scene->remove(c);
        EXPECT_TRUE(scene->changesLocked());
    };
    take();
    scene->render();
    // c is still drawn in the walk that removed it; the new node is not drawn in the walk that added it.
    EXPECT_EQ(take(), (Lines{"a render", "b render", "c render", "new rendererChanged", "new added", "c removed"}));
    // The queue ran in order: adding gives a, b, c, new, and removing c then leaves a, b, new.
    EXPECT_EQ(scene->objects(), (lyr::Vector<SceneNode*>{a, b, added}));
    EXPECT_FALSE(scene->changesLocked());
    EXPECT_EQ(camera->applies, 1);
    EXPECT_EQ(camera->restores, 1);

    // Without this, a would ask for the same two changes again in the second frame.
    a->on_render = nullptr;
    scene->render();
    EXPECT_EQ(take(), (Lines{"a render", "b render", "new render"}));
}

TEST_F(SceneFixture, OnlyVisibleAndActiveNodesAreDrawnAndAllKeepTheirPlace)
{
    struct Row
    {
        bool visible;
        bool active;
        bool drawn;
    };
    const Row rows[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.visible) + std::to_string(row.active));
        Node* n = node("n");
        n->setVisible(row.visible);
        n->setActive(row.active);
        scene->add(n);
        take();
        scene->render();
        // Drawing notes one line per node, so the number of lines tells whether the node was
        // drawn.
        EXPECT_EQ(take().size(), row.drawn ? 1u : 0u);
        // An undrawn node keeps its index. The clear at the end of each pass makes 0 the right
        // index for the next row's node.
        EXPECT_EQ(scene->findLayer(n), 0);
        scene->clear();
    }
}

TEST_F(SceneFixture, ANodeAddedTwiceIsReleasedTwiceByOneRemoval)
{
    Node* n = node("n");
    // Counts the references held outside the scene. Each listing adds one, so two adds give base +
    // 2 and one removal goes back to base.
    const int base = n->refsCount();
    scene->add(n);
    scene->add(n);
    EXPECT_EQ(n->refsCount(), base + 2);
    EXPECT_EQ(scene->objectCount(), 2u);
    take();
    scene->remove(n);
    EXPECT_EQ(take(), (Lines{"n removed", "n removed"}));
    EXPECT_EQ(n->refsCount(), base);
    EXPECT_EQ(scene->objectCount(), 0u);
    // Removing keeps the scene pointer: the node reports that it is not listed.
    EXPECT_EQ(n->scene(), scene);
    // The largest 32-bit unsigned value, which is what -1 becomes when converted to that type.
    EXPECT_EQ(n->cachedLayer(), 4294967295u);
    scene->remove(n);  // absent: nothing
    EXPECT_TRUE(take().empty());
}

TEST_F(SceneFixture, SetLayerAndSwapLayers)
{
    Node* n[4] = {node("0"), node("1"), node("2"), node("3")};
    Node* outsider = node("x");
    struct Row
    {
        const char* what;
        std::function<void()> change;
        std::vector<int> order;
    };
    // Every row starts from the order 0, 1, 2, 3. The index given to setLayer counts among the
    // other nodes: moving node 0 to 2 leaves 1, 2, 3, and putting 0 at index 2 gives 1, 2, 0, 3.
    // An index past the end appends the node.
    const Row rows[] = {
        {"to the front", [&] { scene->setLayer(n[3], 0); }, {3, 0, 1, 2}},
        {"to the middle", [&] { scene->setLayer(n[0], 2); }, {1, 2, 0, 3}},
        {"at the count of the others", [&] { scene->setLayer(n[1], 3); }, {0, 2, 3, 1}},
        {"far past the end", [&] { scene->setLayer(n[1], 1000); }, {0, 2, 3, 1}},
        {"absent node", [&] { scene->setLayer(outsider, 0); }, {0, 1, 2, 3}},
        {"cached layer setter", [&] { n[2]->setCachedLayer(0); }, {2, 0, 1, 3}},
        {"swap", [&] { scene->swapLayers(n[0], n[3]); }, {3, 1, 2, 0}},
        {"swap with an absent node", [&] { scene->swapLayers(n[0], outsider); }, {0, 1, 2, 3}},
        {"swap with itself", [&] { scene->swapLayers(n[1], n[1]); }, {0, 1, 2, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        scene->clear();
        for (Node* each : n) {
            scene->add(each);
        }
        row.change();
        std::vector<int> order;
        for (SceneNode* each : scene->objects()) {
            // Pushes the node's number for the match and -1 for the rest. The erase then drops the
            // -1s, so each listed test node leaves one number in list order.
            for (int i = 0; i < 4; ++i) {
                order.push_back(each == n[i] ? i : -1);
            }
            order.erase(std::remove(order.begin(), order.end(), -1), order.end());
        }
        EXPECT_EQ(order, row.order);
        for (int i = 0; i < 4; ++i) {
            // Moving one node shifts others, so the cached layer is compared with the real index
            // for all four nodes.
            EXPECT_EQ(static_cast<int>(n[i]->cachedLayer()), scene->findLayer(n[i]));
        }
    }
}

TEST_F(SceneFixture, RendererChangesReachTheNodesThatNeedThem)
{
    lyr::Renderer* renderer = lyr::Renderer::ref();
    Node* fresh = node("fresh");
    scene->add(fresh);
    // The scene has no renderer yet, but a node new to it is still told, and before it hears that
    // it was added.
    EXPECT_EQ(take(), (Lines{"fresh rendererChanged", "fresh added"}));

    scene->setRenderer(renderer);
    EXPECT_EQ(take(), (Lines{"fresh rendererChanged"}));
    scene->setRenderer(renderer);  // the same renderer again still notifies
    EXPECT_EQ(take(), (Lines{"fresh rendererChanged"}));
    EXPECT_EQ(fresh->renderer(), renderer);

    // A node that already draws with this renderer is not told again.
    Scene* other = new Scene();
    other->addRef();
    other->setRenderer(renderer);
    // The node stays listed in the first scene as well. Its renderer now follows the scene it was
    // added to last, as the null after clearRenderer shows.
    other->add(fresh);
    EXPECT_EQ(take(), (Lines{"fresh added"}));
    other->clearRenderer();
    // Clearing the renderer takes it from the node without a rendererChanged call.
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(fresh->renderer(), nullptr);
    scene->add(fresh);  // from a scene without renderer
    EXPECT_EQ(take(), (Lines{"fresh rendererChanged", "fresh added"}));
    other->delRef();
    scene->clearRenderer();
}

TEST_F(SceneFixture, QueuedInsertHasNoEffectAndClearIsQueuedWhileDrawing)
{
    Node* a = node("a");
    Node* b = node("b");
    scene->add(a);
    a->on_render = [&](Node*) {
        // Had this insert taken effect, the clear would have noted a removal of b as well. The
        // single "b added" comes from the add after the clear.
        scene->insert(b, 0);
        scene->clear();
        scene->add(b);
    };
    take();
    scene->render();
    EXPECT_EQ(take(), (Lines{"a render", "a removed", "b rendererChanged", "b added"}));
    EXPECT_EQ(scene->objects(), (lyr::Vector<SceneNode*>{b}));
}

struct HookRow
{
    const char* name;
    std::function<void(Scene*, Node*)> change;
    // Expected hook lines, without rendererChanged, which the test filters out.
    Lines hooks;
};

// A node's hooks may take locks that another thread holds while it changes the scene (the animations list's): they
// run once the scene's contents lock is let go, in the order of the changes.
TEST_F(SceneFixture, NodeHooksRunWithoutTheContentsLock)
{
    const HookRow rows[] = {
        {"added", [](Scene* s, Node* n) { s->add(n); }, {"n added"}},
        {"added at once", [](Scene* s, Node* n) { s->addNow(n); }, {"n added"}},
        {"added and removed",
         [](Scene* s, Node* n) {
             s->add(n);
             s->remove(n);
         },
         {"n added", "n removed"}},
        {"added and cleared",
         [](Scene* s, Node* n) {
             s->add(n);
             s->clear();
         },
         {"n added", "n removed"}},
        {"queued while drawing",
         [](Scene* s, Node* n) {
             // Has no journal, so its own drawing does not appear among the lines of n.
             auto* drawn = new Node("drawn", nullptr);
             s->add(drawn);
             drawn->on_render = [s, n](Node*) {
                 s->add(n);
                 s->remove(n);
                 s->add(n);
             };
             s->render();
         },
         {"n added", "n removed", "n added"}},
    };
    for (const HookRow& row : rows) {
        SCOPED_TRACE(row.name);
        Node* n = node("n");
        // Another thread reads the scene's flag, under the contents lock, from every hook; the answers are waited
        // for (a bounded wait) in the hook, the threads joined after the change.
        std::vector<std::future<bool>> readers;
        int lockedOut = 0;
        n->on_hook = [&] {
            // The launch policy forces a second thread; a deferred call would not test the lock at
            // all. The future is kept because destroying it waits for its thread, and doing that
            // inside the hook could hang if the lock were held.
            readers.push_back(std::async(std::launch::async, [this] { return scene->changesLocked(); }));
            // If the contents lock were held here, the reader would block. The time limit turns
            // that into a counted failure instead of a deadlock.
            if (readers.back().wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
                ++lockedOut;
            }
        };
        take();
        row.change(scene, n);
        // Destroying futures made by std::async waits for their threads to end.
        readers.clear();
        Lines hooks = take();
        std::erase(hooks, "n rendererChanged");
        EXPECT_EQ(hooks, row.hooks);
        EXPECT_EQ(lockedOut, 0);
        // The function refers to locals of this pass, and clearNow would call it again for a node
        // that is still listed.
        n->on_hook = nullptr;
        scene->clearNow();
    }
}

TEST_F(SceneFixture, AThrowingNodeLeavesTheSceneUnlockedAndTheCameraRestored)
{
    Node* a = node("a");
    Node* later = node("later");
    scene->add(a);
    a->on_render = [&](Node*) {
        scene->add(later);
        throw std::runtime_error("node failed");
    };
    // The exception has to reach the caller, yet the walk must still release its lock and restore
    // the camera on the way out.
    EXPECT_THROW(scene->render(), std::runtime_error);
    EXPECT_FALSE(scene->changesLocked());
    EXPECT_EQ(camera->restores, 1);
    // The change asked for before the throw applies at the start of the next frame.
    a->on_render = nullptr;
    take();
    scene->render();
    // The queue runs before the walk here, so the late node is added and drawn in the same frame.
    EXPECT_EQ(take(), (Lines{"later rendererChanged", "later added", "a render", "later render"}));
}

struct DrainRow
{
    const char* name;
    // Run by the drawn node a: asks for changes of the scene while it draws.
    std::function<void(Scene*, Node* x, Node* y)> draw;
    bool throws;
    Lines firstFrame;
    // Changes still waiting after the first frame.
    size_t leftQueued;
    Lines secondFrame;
};

// The queued changes are taken one at a time, in the order asked for, until none is left: a change queued while they
// apply comes in its turn, and those after one that throws wait for the next drain.
TEST_F(SceneFixture, QueuedChangesApplyOnceEachInTheirOrder)
{
    const DrainRow rows[] = {
        {"a hook that throws",
         [](Scene* s, Node* x, Node* y) {
             // The hook runs for the addition and again for the removal. The flag limits the throw
             // to the first call, so the second frame can finish.
             x->on_hook = [once = true]() mutable {
                 if (std::exchange(once, false)) {
                     throw std::runtime_error("hook failed");
                 }
             };
             // Three changes are queued. The first one throws while it is applied and is not
             // repeated, which leaves two for the next frame.
             s->add(x);
             s->add(y);
             s->remove(x);
         },
         true,
         {"a render", "x rendererChanged", "x added"},
         2,
         {"y rendererChanged", "y added", "x removed", "a render", "y render"}},
        {"a change queued by a change being applied",
         [](Scene* s, Node* x, Node* y) {
             x->on_hook = [s, y, once = true]() mutable {
                 if (std::exchange(once, false)) {
                     s->add(y);
                 }
             };
             s->add(x);
             s->remove(x);
             // The scene is drawing: y is queued behind the removal, and applied by the same drain.
             s->performQueuedActions();
         },
         false,
         {"a render", "x rendererChanged", "x added", "x removed", "y rendererChanged", "y added", "y render"},
         0,
         {"a render", "y render"}},
    };
    for (const DrainRow& row : rows) {
        SCOPED_TRACE(row.name);
        Node* a = node("a");
        Node* x = node("x");
        Node* y = node("y");
        scene->add(a);
        // Asks for changes in the first frame alone, so the second shows just what was left over.
        a->on_render = [&, once = true](Node*) mutable {
            if (std::exchange(once, false)) {
                row.draw(scene, x, y);
            }
        };
        take();
        if (row.throws) {
            EXPECT_THROW(scene->render(), std::runtime_error);
        } else {
            scene->render();
        }
        EXPECT_EQ(take(), row.firstFrame);
        EXPECT_EQ(scene->queuedCount(), row.leftQueued);
        scene->render();
        EXPECT_EQ(take(), row.secondFrame);
        EXPECT_EQ(scene->queuedCount(), 0u);
        scene->clearNow();
    }
}

TEST_F(SceneFixture, DestroyingASceneReleasesItsNodesWithoutHooks)
{
    Scene* doomed = new Scene();
    doomed->addRef();
    auto* only = new Node("only", &journal);  // held by the scene alone
    Node* kept = node("kept");
    doomed->add(only);
    doomed->add(kept);
    take();
    doomed->delRef();
    // No "removed" line appears: destroying the scene drops its references without calling the
    // hooks.
    EXPECT_EQ(take(), (Lines{"only destroyed"}));
    // A node that outlives its scene no longer points at it.
    EXPECT_EQ(kept->scene(), nullptr);
    EXPECT_EQ(kept->renderer(), nullptr);
}

TEST(Scene, KeepsASingleReferenceCountThroughBothBases)
{
    auto* scene = new Scene();
    lyr::SceneBase* asGL = scene;
    lyr::db::Object* asObject = scene;
    asGL->addRef();
    asObject->addRef();
    // One reference was taken through each base. Two separate counters would each stand at one.
    EXPECT_EQ(scene->refsCount(), 2);
    asGL->delRef();
    EXPECT_EQ(scene->refsCount(), 1);
    EXPECT_EQ(asObject->refsCount(), 1);
    asGL->delRef();  // deletes: the sanitizer reports a leak or a double delete otherwise
}

TEST(Scene, ActiveFlagIsIndependentOfTheDatabaseProperty)
{
    lyr::Ref<Scene> scene(new Scene());
    scene->setActive(false);
    EXPECT_FALSE(scene->active());
    // The scene's own flag and the database property are set apart: each is changed in turn while
    // the other keeps its value.
    EXPECT_TRUE(scene->getProperty<bool>("active").value());
    EXPECT_TRUE(scene->setProperty("active", false));
    scene->setActive(true);
    EXPECT_TRUE(scene->active());
    // The qualified call reaches the base class's version, which still reports the false stored
    // through the property.
    EXPECT_FALSE(scene->lyr::db::Object::active());
}

TEST(Scene, SchemaRoundTripsTheLayerWithoutARenderer)
{
    lyr::Ref<Scene> scene(new Scene());
    picojson::value value;
    picojson::value::object fields{{"majorid", picojson::value(3.0)}, {"minorid", picojson::value(1.0)},
                                   {"name", picojson::value("menu")}, {"active", picojson::value(true)},
                                   {"layer", picojson::value(7.0)}};
    ASSERT_TRUE(scene->load(picojson::value(fields)));
    EXPECT_EQ(scene->sceneLayer(), 7u);
    scene->save(value);
    EXPECT_EQ(value.get("layer").get<double>(), 7.0);
    EXPECT_EQ(value.get("type").get<std::string>(), "lyr::Scene");
    // The layer is a required key, so the same record without it is refused.
    fields.erase("layer");
    EXPECT_FALSE(lyr::Ref<Scene>(new Scene())->load(picojson::value(fields)));
}

TEST(SceneNode, SchemaAndClassRecords)
{
    // Declared before the node, because the node's destructor writes to it.
    Journal journal;
    lyr::Ref<Node> node(new Node("n", &journal));
    EXPECT_TRUE(node->isInstanceOf("lyr::SceneNode"));
    EXPECT_TRUE(node->isInstanceOf("lyr::db::Object"));
    EXPECT_FALSE(node->isInstanceOf("lyr::Scene"));
    picojson::value::object fields{{"majorid", picojson::value(1.0)}, {"minorid", picojson::value(2.0)},
                                   {"name", picojson::value("n")},    {"active", picojson::value(false)},
                                   {"visible", picojson::value(false)}, {"scene", picojson::value(5.0)},
                                   {"layer", picojson::value(9.0)}};
    ASSERT_TRUE(node->load(picojson::value(fields)));
    EXPECT_FALSE(node->visible());
    EXPECT_FALSE(node->active());
    EXPECT_EQ(node->sceneId(), 5u);
    EXPECT_EQ(node->cachedLayer(), 9u);
    for (const char* key : {"visible", "scene", "layer"}) {
        SCOPED_TRACE(key);
        // A fresh copy for each pass, so exactly one key is missing at a time.
        auto missing = fields;
        missing.erase(key);
        EXPECT_FALSE(lyr::Ref<Node>(new Node("m", nullptr))->load(picojson::value(missing)));
    }

    // In a scene the node reports the scene's id in its table and its index.
    lyr::Ref<Scene> scene(new Scene());
    scene->setMinorId(4);
    scene->add(node.get());
    // While the node has a scene, that scene's id hides the loaded value 5. After reset the loaded
    // value shows again, although the scene still lists the node.
    EXPECT_EQ(node->sceneId(), 4u);
    EXPECT_EQ(node->cachedLayer(), 0u);
    node->reset();
    EXPECT_EQ(node->scene(), nullptr);
    EXPECT_EQ(node->sceneId(), 5u);
    EXPECT_EQ(scene->objectCount(), 1u);
}

TEST(SceneNode, BaseOperations)
{
    lyr::Ref<Node> node(new Node("n", nullptr));
    EXPECT_FALSE(node->canBeRotated());
    // Written out instead of using EXPECT_THROW because the message is compared as well.
    try {
        node->rotate(1.0);
        FAIL() << "rotate did not throw";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "this node cannot be rotated");
    }
    EXPECT_TRUE(node->getRegions().empty());
    EXPECT_EQ(node->region0(), lyr::Rect2D());
}
