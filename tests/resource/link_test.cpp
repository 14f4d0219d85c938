/*
 * Tests how links find a resource by path and stay in step with it, either through a tree given
 * directly or through a renderer and a tree name. The fixture builds a tree with two text
 * resources and one of another class, and installs a hook that answers look-ups by tree name from
 * a global pointer. Many checks look at both sides, the pointer a link returns and the record the
 * resource keeps of its links, because the two have to agree when links are moved, copied or
 * destroyed.
 */
#include "resource/link.h"

#include "resource/resourcefile.h"
#include "resource/services.h"
#include "resource/tree.h"
#include "testresources.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

using namespace lyr::resource;
using lyrtest::OtherResource;
using lyrtest::TextResource;

// Provides a non-null address that stands for a renderer. The static cell keeps it the same on
// each call, so it can be compared; it must not be dereferenced, as no renderer lies behind it.
lyr::Renderer* fakeRenderer()
{
    static int cell = 0;
    return reinterpret_cast<lyr::Renderer*>(&cell);
}

// The renderer's registry as the links see it, installed through the hooks.
Tree* g_registered = nullptr;

class LinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RendererHooks hooks;
        // The lambda captures nothing and reads the global at each call, so a test can change the
        // registration midway without installing hooks again.
        hooks.tree = [](lyr::Renderer* renderer, const lyr::String& name) -> Tree* {
            return renderer == fakeRenderer() && name == "screen" ? g_registered : nullptr;
        };
        setRendererHooks(hooks);
        g_registered = nullptr;
        tree = lyr::makeRef<Tree>();
        first = new TextResource();
        second = new TextResource();
        tree->root()->addResource("img/a", first, true);
        tree->root()->addResource("img/b", second, true);
        tree->root()->addResource("other", new OtherResource(), true);
    }
    // The hooks are global; putting back empty ones keeps later tests from reaching this fixture's
    // lambda.
    void TearDown() override { setRendererHooks(RendererHooks()); }

    lyr::Ref<Tree> tree;
    // Borrowed: the tree holds the reference to both resources, so the pointers are good for as
    // long as they stay stored there.
    TextResource* first = nullptr;
    TextResource* second = nullptr;
};

TEST_F(LinkTest, LinksRecordAndReleaseThemselves)
{
    // Recording has to be switched on first; a resource that does not record keeps no list of its
    // links.
    first->enableStoringLinks();
    {
        Link<TextResource> link;
        link.setTree(tree.get());
        link.setPath("img/a");
        EXPECT_EQ(link.get(), first);
        EXPECT_TRUE(first->referenced());
        first->addLink(nullptr);
        first->addLink(&link); // a second add records it once
        EXPECT_EQ(first->links().size(), 1u);
        // The copy registers on its own, which makes two records. Moving link to img/b removes
        // one, and the copy's destructor at the end of the scope removes the last, so first ends
        // up unreferenced.
        Link<TextResource> copy(link);
        EXPECT_EQ(first->links().size(), 2u);
        link.setPath("img/a"); // the same path keeps the resource
        EXPECT_EQ(first->links().size(), 2u);
        link.setPath("img/b");
        EXPECT_EQ(first->links().size(), 1u);
        EXPECT_EQ(link.get(), second);
    }
    EXPECT_FALSE(first->referenced());
}

TEST_F(LinkTest, WrongClassAndMissingPathResolveToNull)
{
    Link<TextResource> link;
    link.setTree(tree.get());
    // Four ways to miss: a resource of another class, a name that is not there, an empty path, and
    // a path that names a folder.
    const char* paths[] = {"other", "img/missing", "", "img"};
    for (const char* path : paths)
    {
        SCOPED_TRACE(path);
        link.setPath(path);
        EXPECT_EQ(link.resource(), nullptr);
    }
}

TEST_F(LinkTest, ReplaceWithMovesLinksAndRunsCallbacks)
{
    struct Recorder : lyr::util::PointerCallback<TextResource>
    {
        explicit Recorder(TextResource** seen) : m_seen(seen) {}
        void call(TextResource* resource) override { *m_seen = resource; }
        // A copy writes to the same place, so it does not matter which instance gets called.
        PointerCallback* copy() const override { return new Recorder(m_seen); }
        // Points to a local of the test, which is declared before the link and therefore outlives
        // it.
        TextResource** m_seen;
    };
    first->enableStoringLinks();
    second->enableStoringLinks();
    TextResource* seen = nullptr;
    Link<TextResource> link;
    // Added before the path is resolved, so that the first resolution is reported as well.
    link.addCallback(new Recorder(&seen));
    link.setTree(tree.get());
    link.setPath("img/a");
    ASSERT_EQ(link.get(), first);
    EXPECT_EQ(seen, first);

    // Without recorded links nothing changes on either side.
    TextResource lonely;
    lonely.replaceWith(second);
    EXPECT_EQ(second->links().size(), 0u);

    // Recorded links are rebound in place: the record moves from first to second and the callback
    // runs with the new resource.
    first->replaceWith(second);
    EXPECT_FALSE(first->referenced());
    EXPECT_EQ(second->links().size(), 1u);
    EXPECT_EQ(seen, second);
    EXPECT_EQ(link.resource(), second); // no lookup: the path still names img/a
}

TEST_F(LinkTest, DestroyedResourceLeavesLinksUnresolved)
{
    auto* doomed = new TextResource();
    doomed->enableStoringLinks();
    Link<TextResource> link;
    link.setTree(tree.get());
    link.setPath("img/doomed");
    // attach() binds the resource without a look-up; nothing is stored at img/doomed yet.
    link.attach(doomed);
    EXPECT_TRUE(doomed->referenced());
    // No tree or Ref holds doomed, so a plain delete is right. Because it recorded the link, its
    // destruction makes the link let go, and the following look-up by path finds nothing.
    delete doomed;
    EXPECT_EQ(link.resource(), nullptr);
    tree->root()->addResource("img/doomed", second, true);
    // The earlier miss is not remembered: once something is stored at the path, the link finds it.
    EXPECT_EQ(link.resource(), second);
}

// A resource that records no links cannot tell its links that it goes (a texture of an unloaded tree): whoever
// holds such a link forgets it, binds it elsewhere or copies it without touching the resource (ASan checks).
TEST_F(LinkTest, ALinkLetsGoOfAResourceThatWentWithoutRecordingIt)
{
    struct Row
    {
        const char* name;
        // Runs while the link still holds the address of a deleted resource, so it may replace or
        // drop that address but not read through it.
        std::function<void(Link<TextResource>&)> after;
        TextResource* expected;
    };
    const Row rows[] = {
        {"forgotten, it resolves by path again", [](Link<TextResource>& link) { link.attach(nullptr); }, first},
        {"bound to another resource", [&](Link<TextResource>& link) { link.attach(second); }, second},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* gone = new TextResource();
        Link<TextResource> link;
        link.setTree(tree.get());
        link.setPath("img/a");
        link.attach(gone);
        delete gone;
        row.after(link);
        // A link that forgot its resource goes back to its path and finds first; one bound to
        // second keeps it although the path still says img/a.
        EXPECT_EQ(link.get(), row.expected);
    }
    auto* gone = new TextResource();
    Link<TextResource> link;
    link.attach(gone);
    delete gone;
    // Copying takes over the old address without registering anywhere. This link has neither tree
    // nor path, so after letting go there is nothing to fall back on and get() gives null.
    Link<TextResource> copy(link);
    copy.attach(nullptr);
    link.attach(nullptr);
    EXPECT_EQ(link.get(), nullptr);
}

TEST_F(LinkTest, TreeNameModeWaitsForRegistration)
{
    Link<TextResource> link;
    link.setPath("img/a");
    link.setTree(fakeRenderer(), "screen");
    EXPECT_EQ(link.resource(), nullptr);
    EXPECT_EQ(link.tree(), nullptr);
    // The link needs no notice of the registration; its next call asks the hook again and
    // resolves.
    g_registered = tree.get();
    EXPECT_EQ(link.resource(), first);
    EXPECT_EQ(link.renderer(), fakeRenderer());
    EXPECT_EQ(link.treeName(), "screen");

    // Another tree under the name: the cached resource is let go.
    lyr::Ref<Tree> other = lyr::makeRef<Tree>();
    g_registered = other.get();
    EXPECT_EQ(link.tree(), other.get());
    EXPECT_EQ(link.resource(), nullptr);
    // Cleared before the Ref releases other, so the hook cannot hand out a destroyed tree.
    g_registered = nullptr;
}

TEST_F(LinkTest, TryLoadStoresOptionsAndLinkRecording)
{
    lyrtest::ScratchFolder scratch("link");
    ResourceFile empty;
    picojson::object object;
    object["k"] = picojson::value(1.0);
    const picojson::value options(object);
    TextResource resource;
    // A file without a name is refused before load() is reached, so loads stays 0, yet the options
    // are already stored.
    EXPECT_FALSE(resource.tryLoad(empty, nullptr, options, true));
    EXPECT_EQ(resource.loads, 0);
    EXPECT_EQ(resource.options()->serialize(), options.serialize());

    ResourceFile file(lyr::String(scratch.write("t.txt", "text").c_str()));
    Link<TextResource> link;
    resource.enableStoringLinks();
    link.attach(&resource);
    EXPECT_TRUE(resource.referenced());
    // The last argument overrides the recording switched on above: false empties the record, while
    // the link itself keeps its pointer.
    EXPECT_TRUE(resource.tryLoad(file, nullptr, options, false));
    EXPECT_EQ(resource.text, "text");
    EXPECT_FALSE(resource.referenced());
    EXPECT_EQ(link.resource(), &resource);
    // The resource no longer knows about this link, so it is detached by hand.
    link.attach(nullptr);
}

TEST_F(LinkTest, StrongLinkHoldsOneReference)
{
    StrongLink<TextResource> strong;
    strong.link().setTree(tree.get());
    strong.setPath("img/a");
    EXPECT_EQ(strong.get(), first);
    // One reference belongs to the tree and one to the strong link.
    EXPECT_EQ(first->refsCount(), 2);
    EXPECT_FALSE(strong.dirty());
    strong.setPath("other"); // a resource of another class: none held, still dirty
    EXPECT_EQ(strong.get(), nullptr);
    EXPECT_TRUE(strong.dirty());
    EXPECT_EQ(first->refsCount(), 1);
    strong.attach(second);
    EXPECT_EQ(second->refsCount(), 2);
    // Attaching null gives the strong link's reference back, leaving the tree's.
    strong.attach(nullptr);
    EXPECT_EQ(second->refsCount(), 1);
    EXPECT_EQ(strong.held(), nullptr);
}

} // namespace
