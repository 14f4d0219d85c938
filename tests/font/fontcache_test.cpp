/*
 * Checks util::FontCache, which turns a font name into a font by keeping links into a resource
 * tree, with a label's own link as fallback. The fixture replaces the renderer hook that finds
 * trees by name, so lookups end in two small in-memory trees instead of a running renderer. The
 * trees hold stub fonts that are told apart by address. The tests follow names through a first
 * lookup, a change of tree, and copying and clearing of the cache.
 */
#include "font/font.h"
#include "font/fontcache.h"
#include "resource/folder.h"
#include "resource/services.h"
#include "resource/tree.h"

#include <gtest/gtest.h>

#include <map>

namespace
{

// Only the identity of the font matters here, so the methods do nothing and load accepts whatever
// it is given.
class TestFont : public lyr::Font
{
public:
    bool load(lyr::resource::ResourceFile&, lyr::Renderer*, const picojson::value&) override { return true; }
    void render(const lyr::String&, const lyr::Point2D&, int) override {}
    void fillGeometries(const GeometryRenderData&, lyr::os::GLFontGeometries*, const lyr::String&,
                        const lyr::Point2D&, int) override
    {
    }
    lyr::Size2D size(const lyr::String&, int) override { return {}; }
    float ascent() override { return 0; }
};

// Process-wide, because treeByName is installed as a plain function and has no way to reach the
// fixture's members.
std::map<lyr::String, lyr::resource::Tree*>& registry()
{
    static std::map<lyr::String, lyr::resource::Tree*> trees;
    return trees;
}

lyr::resource::Tree* treeByName(lyr::Renderer*, const lyr::String& name)
{
    auto found = registry().find(name);
    // A name that isn't registered gives null; the "nowhere" case below depends on this.
    return found == registry().end() ? nullptr : found->second;
}

class FontCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = lyr::resource::rendererHooks();
        // Starts from the current hooks and replaces just the tree lookup, so the others keep
        // working. The saved set is put back in TearDown.
        lyr::resource::RendererHooks hooks = saved;
        hooks.tree = &treeByName;
        lyr::resource::setRendererHooks(hooks);
        registry()["first"] = &first;
        registry()["second"] = &second;
        for (const char* name : {"label", "title", "small"})
            add(first, name);
        // The second tree has a "title" but no "label" or "small", so a title found there can't be
        // mistaken for the fallback.
        add(second, "title");
        label.setTree(renderer, "first");
        label.setPath("label");
    }
    void TearDown() override
    {
        // The registered trees are members of the fixture and die with it, so their addresses must
        // not stay in the static map.
        registry().clear();
        lyr::resource::setRendererHooks(saved);
    }

    TestFont* add(lyr::resource::Tree& tree, const char* name)
    {
        auto* font = new TestFont();
        font->setName(name);
        tree.root()->addResource(name, font, true);
        return font;
    }
    lyr::Font* in(lyr::resource::Tree& tree, const char* name) { return tree.get<lyr::Font>(name); }

    lyr::resource::RendererHooks saved;
    int rendererStandIn = 0;
    // Only an address, with no renderer behind it. It must not be dereferenced; treeByName ignores
    // its renderer argument.
    lyr::Renderer* renderer = reinterpret_cast<lyr::Renderer*>(&rendererStandIn);
    lyr::resource::Tree first;
    lyr::resource::Tree second;
    lyr::resource::Link<lyr::Font> label;
    lyr::util::FontCache cache;
};

TEST_F(FontCacheTest, NamesResolveOnceAndUnknownNamesFallBack)
{
    EXPECT_EQ(cache.get("title", label), in(first, "title"));
    EXPECT_EQ(cache.get("title", label), in(first, "title"));
    // The count shows the caching: two requests for "title" leave one entry, and the failed
    // "missing" leaves it at one.
    EXPECT_EQ(cache.size(), 1u) << "the second request reuses the link";
    EXPECT_EQ(cache.get("missing", label), in(first, "label"));
    EXPECT_EQ(cache.size(), 1u) << "a name that does not resolve is not cached";
}

TEST_F(FontCacheTest, CachedNameFollowsTheTree)
{
    ASSERT_EQ(cache.get("title", label), in(first, "title"));
    // The entry made for the first tree is pointed at the second one, so the same name now gives
    // another font object.
    cache.setTree(renderer, "second");
    EXPECT_EQ(cache.get("title", label), in(second, "title"));
    // A cached name whose font is gone falls back to the label's font and stays cached.
    cache.setTree(renderer, "nowhere");
    // The label's link still names the first tree, so the fallback works even though the cache
    // points at a tree that doesn't exist.
    EXPECT_EQ(cache.get("title", label), in(first, "label"));
    EXPECT_EQ(cache.size(), 1u);
}

TEST_F(FontCacheTest, CopiesOwnTheirLinks)
{
    cache.get("title", label);
    cache.get("small", label);
    {
        // The inner block clears and then destroys the copy. If the links were shared, the
        // original's lookup after the block would use freed ones.
        lyr::util::FontCache copy(cache);
        EXPECT_EQ(copy.size(), 2u);
        EXPECT_EQ(copy.get("small", label), in(first, "small"));
        copy.clear();
        EXPECT_EQ(copy.size(), 0u);
    }
    EXPECT_EQ(cache.get("title", label), in(first, "title"));
    lyr::util::FontCache assigned;
    assigned.get("small", label);
    // The target already holds "small"; it is replaced, not added to, so the size is that of the
    // source, 2.
    assigned = cache;
    EXPECT_EQ(assigned.size(), 2u);
    // Self-assignment must not throw the links away before copying them.
    assigned = assigned;
    EXPECT_EQ(assigned.size(), 2u);
    lyr::util::FontCache empty;
    empty.clear();
    EXPECT_EQ(empty.size(), 0u);
}

} // namespace
