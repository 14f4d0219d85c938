/*
 * Tests the animation factory and the loading of animation files into a resource tree, from a
 * fixture of sixteen animations and from short JSON texts written to temporary files. A File is
 * given its tree before load or reload is called on it. Both calls return a list of errors, which
 * summarize turns into class names and messages. They are checked to be all or nothing: a failed
 * call leaves the tree's resources as they were.
 */
#include "animations/animationsanimations.h"
#include "animations/animationscomposite.h"
#include "animations/animationsfactory.h"
#include "animations/animationsfile.h"
#include "animations/animationsinstance.h"
#include "os/clock.h"
#include "resource/folder.h"
#include "resource/link.h"
#include "resource/tree.h"
#include "testobjects.h"
#include "tests/support/buildpaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

using namespace lyr::animations;
namespace fs = std::filesystem;

std::string dataFile(const char* name)
{
    return std::string(lyrtest::paths::animationsTestData) + "/" + name;
}

/// A file of the given text in a temporary folder.
struct TempFile
{
    // The process id keeps test programs running at once apart; within one process, two files that
    // must exist together need different names.
    explicit TempFile(const std::string& text, const char* name = "anims.json")
        : path((fs::temp_directory_path() / ("lyr_anim_" + std::to_string(::getpid()) + "_" + name)).string())
    {
        write(text);
    }
    ~TempFile() { fs::remove(path); }
    // Opening truncates, so a second write replaces the text, and the temporary stream is closed
    // by the end of the statement, before a load reads the file.
    void write(const std::string& text) const { std::ofstream(path, std::ios::binary) << text; }
    std::string path;
};

struct ErrorSummary
{
    std::string className;
    std::string message;
};

// Takes over the errors: each is deleted once its class name and message are copied, and clearing
// the list leaves no dangling pointers, so callers may assign a new list to it.
std::vector<ErrorSummary> summarize(lyr::resource::ErrorList& errors)
{
    std::vector<ErrorSummary> result;
    for (lyr::resource::Error* error : errors) {
        result.push_back({error->className(), error->what()});
        delete error;
    }
    errors.clear();
    return result;
}

TEST(Factory, RegistersTheSixteenTypes)
{
    Factory factory;
    EXPECT_EQ(16u, factory.registeredClasses().size());
    Animation* made = factory.create("lyr::animations::Sequential");
    ASSERT_NE(nullptr, made);
    EXPECT_EQ("lyr::animations::Sequential", made->className());
    delete made;
    EXPECT_EQ(nullptr, factory.create("lyr::animations::ArcMovement"));
    // Copied before the clear, so the sixteen types still found in it show that a copy keeps its
    // own registrations.
    Factory copy(factory);
    factory.clear();
    EXPECT_EQ(nullptr, factory.create("lyr::animations::Color"));
    EXPECT_EQ(16u, copy.registeredClasses().size());
}

TEST(File, AFixtureWithAllSixteenTypesLoadsAndPlays)
{
    lyr::resource::Tree tree(nullptr);
    File* file = new File(lyr::String(dataFile("all16.json")));
    file->setTree(&tree);
    lyr::resource::ErrorList errors = file->load(tree.root());
    EXPECT_TRUE(summarize(errors).empty());
    for (const char* name : {"blink", "cam_rotate", "cam_shake", "color", "fonts", "font_size", "options", "both", "grow",
                             "turn", "move", "steps", "scroll", "frames", "type", "walk"}) {
        EXPECT_NE(nullptr, tree.root()->resource(name)) << name;
    }
    auto* steps = dynamic_cast<Sequential*>(tree.root()->resource("steps"));
    ASSERT_NE(nullptr, steps);
    EXPECT_FALSE(steps->valid());  // time 0 in the file
    lyr::os::ManualClock clock;
    // Time now moves only through advance, so the first process call starts the instance with
    // nothing elapsed and the second sees exactly 200 ms.
    lyr::os::ScopedClock scoped(&clock);
    Animations animations;
    auto node = lyr::makeRef<animtest::Node>();
    auto instance = lyr::makeRef<Instance>();
    instance->setAnimation(steps);
    instance->setObject(node.get());
    animations.add(instance.get());
    animations.process();
    EXPECT_TRUE(instance->started());
    // The total is known once the animation has been processed: the file gave 0, which left it
    // invalid after loading.
    EXPECT_EQ(800, steps->time());
    clock.advance(200);
    animations.process();
    EXPECT_DOUBLE_EQ(50, node->center().x());
    animations.clearNow();
    delete file;
}

struct BadFileRow
{
    const char* name;
    const char* text;
    std::vector<std::string> classes;
};

TEST(File, ErrorsAddNothingAndAreAllReported)
{
    // Loading does not stop at the first bad entry: in the third row "a" has no type and "c" is a
    // number, giving two errors, while text after the closing brace gives a single parse error for
    // the document.
    const BadFileRow rows[] = {
        {"an array document", "[1, 2]", {"lyr::resource::MalformedResourceEntry"}},
        {"trailing text", R"({"a": {"type": "lyr::animations::Typing", "looped": false, "time": 5}} x)",
         {"lyr::resource::JSONParseError"}},
        {"two entries without type",
         R"({"a": {"looped": false}, "b": {"type": "lyr::animations::Typing", "looped": false, "time": 5}, "c": 4})",
         {"lyr::resource::MalformedResourceEntry", "lyr::resource::MalformedResourceEntry"}},
        {"arc movement is in no factory",
         R"({"a": {"type": "lyr::animations::ArcMovement", "looped": false, "time": 5}})",
         {"lyr::resource::MalformedResourceEntry"}},
        {"a string time", R"({"a": {"type": "lyr::animations::Typing", "looped": false, "time": "5"},
                              "b": {"type": "lyr::animations::Typing", "looped": false, "time": 5}})",
         {"lyr::resource::MalformedResourceEntry"}},
    };
    for (const BadFileRow& row : rows) {
        SCOPED_TRACE(row.name);
        TempFile temp(row.text);
        lyr::resource::Tree tree(nullptr);
        File file{lyr::String(temp.path)};
        file.setTree(&tree);
        lyr::resource::ErrorList errors = file.load(tree.root());
        std::vector<std::string> classes;
        for (const ErrorSummary& error : summarize(errors)) {
            classes.push_back(error.className);
        }
        EXPECT_EQ(row.classes, classes);
        // The third and last rows hold a valid "b" beside a bad entry, so its absence there shows
        // that one error keeps the whole file out.
        EXPECT_EQ(nullptr, tree.root()->resource("b"));
    }
    lyr::resource::Tree tree(nullptr);
    File missing{lyr::String("/nonexistent/anims.json")};
    missing.setTree(&tree);
    lyr::resource::ErrorList errors = missing.load(tree.root());
    const std::vector<ErrorSummary> summary = summarize(errors);
    ASSERT_EQ(1u, summary.size());
    EXPECT_EQ("Cannot load file \"/nonexistent/anims.json\"", summary[0].message);
    TempFile parse("{,}");
    File broken{lyr::String(parse.path)};
    broken.setTree(&tree);
    errors = broken.load(tree.root());
    EXPECT_EQ("Failed to parse JSON", summarize(errors).at(0).message);
    // Reuses the default name and so overwrites the file of parse, which broken has already read.
    // Whitespace alone counts as an empty document, not as a syntax error.
    TempFile empty(" \n\t ");
    File blank{lyr::String(empty.path)};
    blank.setTree(&tree);
    errors = blank.load(tree.root());
    EXPECT_TRUE(errors.empty());
}

TEST(File, ReloadsReplaceInPlaceAndAReferenceBlocksRemoval)
{
    const char* first = R"({"b": {"type": "lyr::animations::Typing", "looped": false, "time": 5},
                            "a": {"type": "lyr::animations::Typing", "looped": false, "time": 7}})";
    TempFile temp(first);
    TempFile other(R"({"a": {"type": "lyr::animations::Typing", "looped": false, "time": 1}})", "other.json");
    lyr::resource::Tree tree(nullptr);
    tree.setStoreLinks(true);
    File file{lyr::String(temp.path)};
    file.setTree(&tree);
    lyr::resource::ErrorList errors = file.load(tree.root());
    ASSERT_TRUE(errors.empty());
    // Another file may not take a name this one holds.
    File rival{lyr::String(other.path)};
    rival.setTree(&tree);
    errors = rival.load(tree.root());
    const std::vector<ErrorSummary> clash = summarize(errors);
    ASSERT_EQ(1u, clash.size());
    EXPECT_EQ("lyr::resource::ResourceAlreadyExists", clash[0].className);

    lyr::resource::Link<Animation> link;
    link.setTree(&tree);
    link.setPath("a");
    Animation* before = link.get();
    ASSERT_NE(nullptr, before);
    // Both names stay but their order is swapped and "a" goes from time 7 to 9, so the reload has
    // to match entries by name rather than position.
    temp.write(R"({"a": {"type": "lyr::animations::Typing", "looped": true, "time": 9},
                   "b": {"type": "lyr::animations::Typing", "looped": false, "time": 5}})");
    errors = file.reload();
    EXPECT_TRUE(errors.empty());
    Animation* after = static_cast<Animation*>(tree.root()->resource("a"));
    // The old object may be gone by now, so only its address is compared.
    EXPECT_NE(before, after);
    EXPECT_EQ(9, after->time());
    EXPECT_EQ(after, link.get());  // the link was handed over

    // A file that became empty would remove "a", which the link still references: nothing changes.
    temp.write("  ");
    errors = file.reload();
    const std::vector<ErrorSummary> blocked = summarize(errors);
    ASSERT_EQ(1u, blocked.size());
    EXPECT_EQ("lyr::resource::CannotDeleteReferencedResource", blocked[0].className);
    EXPECT_EQ(after, tree.root()->resource("a"));
    // Nothing here links to "b", yet it stays too: one blocked removal cancels the whole reload.
    EXPECT_NE(nullptr, tree.root()->resource("b"));
}

} // namespace
