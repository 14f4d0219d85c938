/*
 * Checks how chapter lists are read from JSON, first from values in memory and at the end from
 * files on disk. parse() and chapter() build the input: chapter() gives one valid chapter of three
 * levels, and a test passes the member it wants to break or add. The tests separate two ways of
 * handling bad data: a bad required member refuses the whole load and leaves the target as it was,
 * while a bad optional member or special level is dropped and the load succeeds. The file tests
 * repeat this through load_book(), which answers with an empty Maybe on failure.
 */
#include "game/book.h"

#include "gametesting.h"

#include "db/jsonreaders.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// A syntax error in a test's own JSON is a non-fatal failure that quotes the text, so the caller
// still gets a value and runs on.
picojson::value parse(const std::string& text)
{
    std::string error;
    picojson::value value = picojson::parse_string(text, &error);
    EXPECT_TRUE(error.empty()) << text << ": " << error;
    return value;
}

// A valid chapter with extra members spliced in (they replace the plain ones: picojson keeps the last).
std::string chapter(const std::string& extra = "")
{
    // The raw string leaves the object open; the closing brace comes last, after the extra
    // members.
    return R"({"name": ["Act", "Akt"], "sprite": "act1", "levels": ["l1.json", "l2.json", "l3.json"],
              "act_theme": "theme1", "script_hint": "game.act1")" +
           (extra.empty() ? std::string() : ", " + extra) + "}";
}

lyr::Vector<lyr::String> strings(std::initializer_list<const char*> list)
{
    lyr::Vector<lyr::String> result;
    for (const char* s : list) {
        result.push_back(s);
    }
    return result;
}

TEST(Book, LoadsChaptersAndRefusesInvalidOnes)
{
    struct Case
    {
        const char* name;
        std::string json;
        bool loads;
        // Stays 0 for a refused array even when its first chapter is valid, as in "element not an
        // object".
        size_t chapters;
    };
    const Case cases[] = {
        {"empty array", "[]", true, 0},
        {"two chapters", "[" + chapter() + "," + chapter() + "]", true, 2},
        {"not an array", chapter(), false, 0},
        {"element not an object", "[" + chapter() + ", 5]", false, 0},
        {"without script_hint",
         R"([{"name": [], "sprite": "s", "levels": [], "act_theme": "t"}])", false, 0},
        {"without sprite", R"([{"name": [], "levels": [], "act_theme": "t", "script_hint": ""}])", false, 0},
        {"number among levels", "[" + chapter(R"("levels": ["a", 2, "b"])") + "]", false, 0},
        {"name not an array", "[" + chapter(R"("name": "Act")") + "]", false, 0},
        {"levels not an array", "[" + chapter(R"("levels": "a")") + "]", false, 0},
        {"sprite not a string", "[" + chapter(R"("sprite": 1)") + "]", false, 0},
        {"act_theme not a string", "[" + chapter(R"("act_theme": null)") + "]", false, 0},
        {"empty script hint", "[" + chapter(R"("script_hint": "")") + "]", true, 1},
        {"tree a number", "[" + chapter(R"("tree": 5)") + "]", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh book for each case, so that the chapter count comes from this load alone.
        game::Book book;
        EXPECT_EQ(book.load(parse(c.json)), c.loads);
        EXPECT_EQ(book.m_chapters.size(), c.chapters);
    }
}

TEST(Book, AFailedLoadLeavesTheBookAndTheChapterAsTheyWere)
{
    game::Book book;
    ASSERT_TRUE(book.load(parse("[" + chapter() + "]")));
    // The valid chapter ahead of the {} matters: a load that appended as it read would leave 2
    // chapters here, one that emptied the book on failure 0.
    EXPECT_FALSE(book.load(parse("[" + chapter() + ", {}]")));
    ASSERT_EQ(book.m_chapters.size(), 1u);
    EXPECT_EQ(book.levelCount(), 3u);

    game::Chapter kept;
    ASSERT_TRUE(kept.load(parse(chapter(R"("tree": "forest")"))));
    // This input has no "tree" and fails on its levels. Had the load written members before
    // checking them all, "forest" would be gone below.
    EXPECT_FALSE(kept.load(parse(chapter(R"("levels": [1])"))));
    EXPECT_EQ(kept.m_sprite, "act1");
    ASSERT_TRUE(kept.m_tree.exists());
    EXPECT_EQ(kept.m_tree.value(), "forest");
    EXPECT_EQ(game::Book().levelCount(), 0u);
}

TEST(Book, ReadsEveryMemberOfAChapter)
{
    game::Chapter c;
    // Unlike a number among the levels, the 1 and the null among the names do not refuse the
    // chapter: they are left out and the order of the rest is kept. The key "2" of special_levels
    // becomes the number 2.
    ASSERT_TRUE(c.load(parse(chapter(R"("name": ["Act", 1, "Akt", null], "tree": "forest", "common_tree": "act",
                                       "special_levels": {"2": {"script_hint": "game.boss", "tree": "boss"}})"))));
    EXPECT_EQ(c.m_names, strings({"Act", "Akt"}));
    EXPECT_EQ(c.m_sprite, "act1");
    EXPECT_EQ(c.m_act_theme, "theme1");
    EXPECT_EQ(c.m_levels, strings({"l1.json", "l2.json", "l3.json"}));
    EXPECT_EQ(c.m_script_hint, "game.act1");
    ASSERT_TRUE(c.m_tree.exists());
    EXPECT_EQ(c.m_tree.value(), "forest");
    ASSERT_TRUE(c.m_common_tree.exists());
    EXPECT_EQ(c.m_common_tree.value(), "act");
    ASSERT_EQ(c.m_special_levels.size(), 1u);
    EXPECT_EQ(c.m_special_levels[2], (game::SpecialLevelSettings{"game.boss", "boss"}));

    game::Chapter plain;
    // Optional members of the wrong type count as absent, where a required one would refuse the
    // chapter.
    ASSERT_TRUE(plain.load(parse(chapter(R"("tree": 5, "common_tree": ["x"], "special_levels": [1])"))));
    EXPECT_FALSE(plain.m_tree.exists());
    EXPECT_FALSE(plain.m_common_tree.exists());
    EXPECT_TRUE(plain.m_special_levels.empty());
}

TEST(SpecialLevelSettings, SkipsInvalidMembersOneByOne)
{
    struct Case
    {
        const char* name;
        const char* json;
        // The keys expected in the table; the size is compared too, so an extra key fails the
        // case.
        lyr::Vector<unsigned int> levels;
        // Null where the table must come out empty, which also skips the hint check.
        const char* hintOfFirst;
    };
    // Keys are read as leading digits after blanks, so "2abc" and " 2" both mean 2. 4294967296 is
    // 2 to the power of 32 and would wrap to 0 in 32 bits; it must be dropped, not land on level
    // 0. "02" sorts before "2", so "2" is stored last and its hint "plain" stays.
    const Case cases[] = {
        {"tree without hint", R"({"1": {"tree": "t"}})", {}, nullptr},
        {"hint not a string", R"({"1": {"tree": "t", "script_hint": 3}})", {}, nullptr},
        {"negative key", R"({"-1": {"tree": "t", "script_hint": "h"}})", {}, nullptr},
        {"key without a number", R"({"x": {"tree": "t", "script_hint": "h"}})", {}, nullptr},
        {"key past int", R"({"4294967296": {"tree": "t", "script_hint": "h"}})", {}, nullptr},
        {"value not an object", R"({"1": "t"})", {}, nullptr},
        {"trailing letters", R"({"2abc": {"tree": "t", "script_hint": "h"}})", {2}, "h"},
        {"leading blank", R"({" 2": {"tree": "t", "script_hint": "h"}})", {2}, "h"},
        {"empty hint kept", R"({"1": {"tree": "t", "script_hint": ""}})", {1}, ""},
        {"02 and 2: the later in byte order", R"({"2": {"tree": "t", "script_hint": "plain"},
                                                 "02": {"tree": "t", "script_hint": "padded"}})",
         {2}, "plain"},
        {"0 and 1", R"({"0": {"tree": "a", "script_hint": "h"}, "1": {"tree": "b", "script_hint": "h"}})", {0, 1},
         "h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const picojson::value value = parse(c.json);
        const lyr::Hash<unsigned int, game::SpecialLevelSettings> table = game::SpecialLevelSettings::loadList(&value);
        EXPECT_EQ(table.size(), c.levels.size());
        for (unsigned int level : c.levels) {
            EXPECT_TRUE(table.contains(level)) << level;
        }
        // Guards front(), which must not be called on an empty vector.
        if (c.hintOfFirst) {
            EXPECT_EQ(table[c.levels.front()].m_script_hint, c.hintOfFirst);
        }
    }
    EXPECT_TRUE(game::SpecialLevelSettings::loadList(nullptr).empty());
}

class BookFile : public gametesting::TemporaryFolder
{
};

TEST_F(BookFile, LoadsOnlyAWholeArrayAtExactlyThePath)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool loads;
    };
    const Case cases[] = {
        {"blanks around", " \n[" + chapter() + "]\r\n ", true},
        {"text after the array", "[" + chapter() + "] []", false},
        {"empty", "", false},
        {"blank", "   ", false},
        {"malformed", "[", false},
        {"invalid chapter", "[{}]", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same path, so the answer has to come from the text just
        // written.
        gametesting::writeFile(work() / "chapters.json", c.text);
        const lyr::Maybe<game::Book> book = game::load_book((work() / "chapters.json").string());
        EXPECT_EQ(book.exists(), c.loads);
    }
    // A missing file here is not looked for elsewhere: the caller asks for the copy next to the executable.
    gametesting::writeFile(bin() / "chapters.json", "[" + chapter() + "]");
    // A valid copy already lies in bin(), so a fallback to that folder would return a book and
    // fail here.
    EXPECT_FALSE(game::load_book((root / "none" / "chapters.json").string()).exists());
    const lyr::Maybe<game::Book> fromBin = game::load_book((bin() / "chapters.json").string());
    ASSERT_TRUE(fromBin.exists());
    EXPECT_EQ(fromBin.value().levelCount(), 3u);
    // A folder with the name of the file: the path exists, yet there is no text to read, and the
    // answer is again no book.
    std::filesystem::create_directories(work() / "folder.json");
    EXPECT_FALSE(game::load_book((work() / "folder.json").string()).exists());
}

} // namespace
