/*
 * Exercises the folder hierarchy that stores resources under slash-separated paths: how paths are
 * cut into names, which operations create folders, and what storing and removing do to reference
 * counts. Resources are mostly held through lyr::Ref, so a count reads as one for the test plus
 * one for the folder that stores the resource. The flag of the remove calls decides who ends up
 * with the folder's share: true gives it up, false hands it to the caller.
 */
#include "resource/folder.h"

#include "core/refcountable.h"
#include "testresources.h"

#include <gtest/gtest.h>

namespace
{

using lyr::resource::Folder;
using lyr::resource::ResourceList;
using lyrtest::CountedResource;

// Lets the table place paths exactly on either side of the separator limit.
std::string separators(int count)
{
    std::string path;
    for (int i = 0; i < count; ++i)
        path += "/";
    return path;
}

TEST(FolderTest, PathResolution)
{
    struct Case
    {
        const char* name;
        std::string path;
        // When false, the add must be refused and the resource's count left alone.
        bool reachable;
    };
    // 1,024 separators: "a" followed by 1,023 separators and "b"; one more is too many.
    const Case cases[] = {
        {"plain", "a/b", true},
        {"doubled and trailing", "a//b/", true},
        {"leading", "/a/b", true},
        {"empty", "", false},
        {"only separators", "///", false},
        {"1024 separators", "a" + separators(1023) + "b" + separators(1), true},
        {"1025 separators", "a" + separators(1024) + "b" + separators(1), false},
    };
    // Trailing separators count towards the limit: 1,023 between the names plus one at the end
    // make 1,024 and pass, while 1,024 plus one make 1,025 and the whole path is refused.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Folder root;
        auto* resource = new CountedResource();
        // A new resource starts without references, so this Ref makes the count 1. It also frees
        // the resource at the end of a row in which the folder refuses it.
        lyr::Ref<CountedResource> hold(resource);
        EXPECT_EQ(root.addResource(c.path, resource, true), c.reachable);
        // Different spellings lead to one place: what was added as "a//b/" is found both as "a/b"
        // and under its own spelling.
        EXPECT_EQ(root.resource("a/b") == resource, c.reachable);
        EXPECT_EQ(root.resource(c.path) == resource, c.reachable);
        EXPECT_EQ(resource->refsCount(), c.reachable ? 2 : 1);
        if (c.reachable)
        {
            // The parent is the folder directly above the resource, here "a", and that folder in
            // turn points back to the root.
            EXPECT_EQ(resource->parentFolder(), root.folder("a"));
            EXPECT_EQ(root.folder("a")->parent(), &root);
        }
    }
}

// Looking up, removing and checking for duplicates on a missing path must leave the root without
// folders; a look-up that created them would show in hasFolders().
TEST(FolderTest, LookupsDoNotCreateFolders)
{
    Folder root;
    EXPECT_EQ(root.resource("x/y"), nullptr);
    EXPECT_EQ(root.folder("x/y"), nullptr);
    root.removeResource("x/y", true);
    EXPECT_FALSE(root.hasFolders());
    lyr::Ref<CountedResource> r(new CountedResource());
    ResourceList list = {{"x/y", r.get()}};
    EXPECT_TRUE(root.duplicatesBetween(list).empty());
    EXPECT_FALSE(root.hasFolders());
    // A folder entry that holds nothing ends the walk instead of being entered.
    EXPECT_TRUE(root.addFolder("x", nullptr));
    EXPECT_EQ(root.resource("x/y"), nullptr);
    EXPECT_EQ(root.folder("x/y/z"), nullptr);
}

TEST(FolderTest, LookupsKeepFolderAndResourceNamesApart)
{
    Folder root;
    lyr::Ref<CountedResource> shallow(new CountedResource());
    lyr::Ref<CountedResource> deep(new CountedResource());
    // At 40 characters the name exceeds the in-place buffer of std::string in the common standard
    // libraries, so a std::string key made from it needs heap storage.
    const std::string longName = "a_folder_name_longer_than_a_short_string";
    // The name "a" is now used twice on the same level, once for a resource and, through the next
    // line, once for a folder.
    ASSERT_TRUE(root.addResource("a", shallow.get(), true));
    ASSERT_TRUE(root.addResource("a/" + longName + "/" + longName, deep.get(), true));
    // The same look-ups twice: the second reuses what the first left behind.
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_EQ(root.resource("a"), shallow.get());
        EXPECT_EQ(root.resource("a/" + longName + "/" + longName), deep.get());
        EXPECT_EQ(root.resource("a/" + longName), nullptr);
        EXPECT_NE(root.folder("a/" + longName), nullptr);
        EXPECT_EQ(root.folder("a/" + longName + "/" + longName), nullptr);
    }
}

TEST(FolderTest, ReferenceCounts)
{
    // Declared outside the inner scope, so the counts can still be read after the folder is
    // destroyed.
    lyr::Ref<CountedResource> a(new CountedResource());
    lyr::Ref<CountedResource> b(new CountedResource());
    {
        Folder root;
        ASSERT_TRUE(root.addResource("r", a.get(), true));
        EXPECT_EQ(a->refsCount(), 2);
        ASSERT_TRUE(root.addResource("r", a.get(), true)); // the same resource again
        EXPECT_EQ(a->refsCount(), 2);
        ASSERT_TRUE(root.addResource("r", b.get(), true)); // replaces and releases a
        EXPECT_EQ(a->refsCount(), 1);
        EXPECT_EQ(b->refsCount(), 2);
        // With false the folder forgets b without releasing it: the count stays at 2 and the
        // caller owns the extra reference. The delRef() below brings it to 1, storing b under f/g
        // makes it 2 again, and the folder's destruction leaves 1.
        root.removeResource("r", false);
        EXPECT_EQ(b->refsCount(), 2);
        b->delRef(); // the reference the folder handed over
        ASSERT_TRUE(root.addResource("f/r", a.get(), true));
        ASSERT_TRUE(root.addResource("f/g/r", b.get(), true));
    }
    // Destruction releases every resource below.
    EXPECT_EQ(a->refsCount(), 1);
    EXPECT_EQ(b->refsCount(), 1);
}

// The list is worked through in order and not rolled back: "a" stays stored, "//" contains no name
// and ends the run, and "c" is not added. An empty list counts as success.
TEST(FolderTest, AddResourcesStopsAtFirstUnreachablePath)
{
    lyr::Ref<CountedResource> a(new CountedResource()), b(new CountedResource()), c(new CountedResource());
    Folder root;
    ResourceList list = {{"a", a.get()}, {"//", b.get()}, {"c", c.get()}};
    EXPECT_FALSE(root.addResources(list, true));
    EXPECT_EQ(root.resource("a"), a.get());
    EXPECT_EQ(root.resource("c"), nullptr);
    EXPECT_TRUE(root.addResources(ResourceList(), true));
}

TEST(FolderTest, RemoveFolder)
{
    lyr::Ref<CountedResource> a(new CountedResource());
    Folder root;
    root.addResource("f/g/a", a.get(), true);
    // Borrowed at first; removing "f" with false detaches the folder and makes the test its owner,
    // until addFolder() hands it to "h", which is created on the way.
    Folder* taken = root.folder("f");
    root.removeFolder("f", false);
    EXPECT_EQ(root.folder("f"), nullptr);
    EXPECT_EQ(taken->parent(), nullptr);
    EXPECT_EQ(taken->resource("g/a"), a.get());
    EXPECT_TRUE(root.addFolder("h/f", taken));
    EXPECT_EQ(taken->parent(), root.folder("h"));
    EXPECT_EQ(a->refsCount(), 2);
    // Deleting the folder also releases what lies below it, so a drops from 2 to 1.
    root.removeFolder("h/f", true);
    EXPECT_EQ(a->refsCount(), 1);
}

TEST(FolderTest, CopyAndClearFindAndDuplicates)
{
    lyr::Ref<CountedResource> a(new CountedResource()), b(new CountedResource()), c(new CountedResource());
    lyr::Ref<CountedResource> stranger(new CountedResource());
    Folder root;
    root.addResource("a", a.get(), true);
    root.addResource("sub/inner/b", b.get(), true);
    root.addResource("sub/c", c.get(), true);
    EXPECT_EQ(root.find(b.get()).valueOr("none"), "sub/inner/b");
    EXPECT_FALSE(root.find(stranger.get()).exists());

    // Only the paths matter here: stranger is stored nowhere, yet "a" and "sub/c" are reported
    // because both are taken, while "sub/x" is free.
    ResourceList probe = {{"a", stranger.get()}, {"sub/c", stranger.get()}, {"sub/x", stranger.get()}};
    const lyr::Vector<lyr::String> duplicates = root.duplicatesBetween(probe);
    EXPECT_EQ(duplicates, (lyr::Vector<lyr::String>{"a", "sub/c"}));

    ResourceList all = root.copyAndClear();
    ASSERT_EQ(all.size(), 3u);
    // Sorted so that the checks do not depend on the order in which the folder gives out its
    // entries.
    std::sort(all.begin(), all.end(), [](auto& x, auto& y) { return x.first < y.first; });
    EXPECT_EQ(all[0].first, "a");
    EXPECT_EQ(all[1].first, "sub/c");
    EXPECT_EQ(all[2].first, "sub/inner/b");
    // Only the resources are taken out; the emptied folders stay.
    EXPECT_NE(root.folder("sub/inner"), nullptr);
    EXPECT_FALSE(root.hasResources());
    EXPECT_EQ(root.resource("sub/c"), nullptr);
    // The references went with the list.
    EXPECT_EQ(a->refsCount(), 2);
    // The list holds plain pointers that carry one reference each, so they have to be released by
    // hand.
    for (auto& pair : all)
        pair.second->delRef();
}

TEST(FolderTest, FreeSparesResourcesHeldElsewhere)
{
    // The counter is shared by the whole process and is reset to make the final number absolute.
    CountedResource::alive = 0;
    auto* unheld = new CountedResource();
    auto* listed = new CountedResource();
    listed->addRef(); // the reference the list carries
    lyr::Ref<CountedResource> shared(new CountedResource());
    shared->addRef(); // the list's reference; the Ref is another holder
    ResourceList list = {{"u", unheld}, {"l", listed}, {"s", shared.get()}, {"n", nullptr}};
    // Counts on entry are 0 for unheld, 1 for listed and 2 for shared. The first two are
    // destroyed, shared is spared with both references intact, and the null entry is skipped.
    lyr::resource::free(list);
    EXPECT_EQ(CountedResource::alive, 1);
    EXPECT_EQ(shared->refsCount(), 2);
    // The list's reference was not taken from the spared resource, so it is given back here and
    // the Ref can destroy it.
    shared->delRef();
}

} // namespace
