// The highscore table's file, read and written, the default rows when it is broken; scores submitted to it.
#include "game/highscoretable.h"

#include "gametesting.h"

#include "game/jsonwriter.h"
#include "utils/cp1251.h"

#include "db/json.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

using game::HighscoreTable;

// Holds its own copies of an entry's name and score, so expected tables can be written as brace
// lists and compared after the table they came from has changed.
struct Row
{
    std::string name;
    uint32_t score;
};

std::vector<Row> rowsOf(const HighscoreTable& table)
{
    std::vector<Row> rows;
    for (const HighscoreTable::Entry& entry : table.rows()) {
        rows.push_back({entry.name, entry.score});
    }
    return rows;
}

// EXPECT_EQ on two vectors of rows ends up here; the vector comparison checks the sizes first and
// then the pairs in order, so the same rows in another order are a failure.
bool operator==(const Row& a, const Row& b)
{
    return a.name == b.name && a.score == b.score;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Row. A
// failed comparison then prints rows as Ann:300 instead of raw bytes.
void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name << ":" << row.score;
}

// A text that does not parse fails the test but still returns a value: ASSERT_TRUE cannot be used
// in a function that returns something.
picojson::value parseJson(const std::string& text)
{
    std::string error;
    picojson::value value = picojson::parse_string(text, &error);
    EXPECT_TRUE(error.empty()) << error;
    return value;
}

std::vector<Row> defaultRows()
{
    std::vector<Row> rows;
    // Counts 110, 100, ... 20, which is ten rows. The score is unsigned, and the lower bound of 20
    // ends the loop at 10, before a subtraction could wrap below zero.
    for (uint32_t score = 110; score >= 20; score -= 10) {
        rows.push_back({"Unnamed", score});
    }
    return rows;
}

// Relative names: read from an empty working folder first, then next to the executable, where they are written.
class HighscoreFile : public gametesting::TemporaryFolder
{
protected:
    void SetUp() override
    {
        TemporaryFolder::SetUp();
        // Kept before the folder is changed, since the current folder belongs to the whole process
        // and TearDown has to return to it.
        previous = std::filesystem::current_path();
        std::filesystem::current_path(work());
    }
    void TearDown() override
    {
        // Also reached when an ASSERT ends a test early, so a writer installed by one test cannot
        // make the saves of the next one fail.
        game::setFileWriter(nullptr);
        // Done before the base class cleans up, so the process no longer stands in the temporary
        // folder at that point.
        std::filesystem::current_path(previous);
        TemporaryFolder::TearDown();
    }
    void writeTable(const std::string& text) { gametesting::writeFile(bin() / "highscores.json", text); }

    std::filesystem::path previous;
};

TEST_F(HighscoreFile, WithoutAFileTheTableIsTheTenDefaultRows)
{
    HighscoreTable table;
    EXPECT_FALSE(table.load("highscores.json"));
    EXPECT_EQ(rowsOf(table), defaultRows());
}

TEST_F(HighscoreFile, WhatTheFileHoldsIsReadOrTheDefaultRowsReplaceIt)
{
    struct Case
    {
        const char* name;
        std::string text;
        // What load() returns. The rows below are compared in either case, because a refused file
        // also leaves a definite table behind.
        bool loads;
        std::vector<Row> rows;
    };
    const std::vector<Row> three = {{"Ann", 300}, {"Bob", 200}, {"Cy", 100}};
    // Scores lose their fraction: 12.9 gives 12, and 99999.9 still counts as 99999 while 100000 is
    // refused. One bad row refuses the whole file: in "too large a score" the valid row A does not
    // survive, and the ten default rows come out instead. The order of the members inside a row
    // does not matter, as Bob's row shows.
    const Case cases[] = {
        {"an empty array", "[]", true, {}},
        {"three rows in file order", R"([{"name":"Ann","score":300},{"score":200,"name":"Bob"},{"name":"Cy","score":100}])",
         true, three},
        {"a fraction is truncated", R"([{"name":"A","score":12.9}])", true, {{"A", 12}}},
        {"a tiny negative reads as 0", R"([{"name":"A","score":-0.0000005}])", true, {{"A", 0}}},
        {"the largest score", R"([{"name":"A","score":99999.9}])", true, {{"A", 99999}}},
        {"an extra member is ignored", R"([{"name":"A","score":5,"when":"today"}])", true, {{"A", 5}}},
        {"too large a score", R"([{"name":"A","score":1},{"name":"B","score":100000},{"name":"C","score":1},
          {"name":"D","score":1},{"name":"E","score":1}])", false, defaultRows()},
        {"a negative score", R"([{"name":"A","score":-1}])", false, defaultRows()},
        {"a number for a name", R"([{"name":"A","score":1},{"name":7,"score":1}])", false, defaultRows()},
        {"a missing score", R"([{"name":"A"}])", false, defaultRows()},
        {"a score as text", R"([{"name":"A","score":"5"}])", false, defaultRows()},
        {"a row that is no object", R"([["A",5]])", false, defaultRows()},
        {"an object instead of an array", R"({"name":"A","score":5})", false, defaultRows()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeTable(c.text);
        HighscoreTable table;
        EXPECT_EQ(table.load("highscores.json"), c.loads);
        EXPECT_EQ(rowsOf(table), c.rows);
    }
}

// A text that cannot be parsed is handled differently from JSON of the wrong shape: the first
// keeps the rows in memory, the second replaces them with the defaults. The table starts with
// Ann's row so that the two results can be told apart.
TEST_F(HighscoreFile, AFileThatIsNoJsonLeavesTheRowsAsTheyWere)
{
    HighscoreTable table;
    writeTable(R"([{"name":"Ann","score":300}])");
    ASSERT_TRUE(table.load("highscores.json"));
    // An empty file, an array cut off in the middle, and a second value after a complete first
    // one.
    for (const std::string text : {"", "[{\"name\":\"A\",", "[] []"}) {
        SCOPED_TRACE(text);
        writeTable(text);
        EXPECT_FALSE(table.load("highscores.json"));
        EXPECT_EQ(rowsOf(table), (std::vector<Row>{{"Ann", 300}}));
    }
    // A folder where the file was expected reads as nothing too.
    std::filesystem::remove(bin() / "highscores.json");
    // The file had to be removed first, as a folder cannot be created under a name that a file
    // still holds.
    std::filesystem::create_directories(bin() / "highscores.json");
    EXPECT_FALSE(table.load("highscores.json"));
    EXPECT_EQ(rowsOf(table), (std::vector<Row>{{"Ann", 300}}));
}

TEST_F(HighscoreFile, ASavedTableLoadsBackTheSameRows)
{
    // Names of the second language are code page 1251 bytes, as the screen's fonts draw them.
    const std::string russian = utf8_to_cp1251("Юля");
    // The scores 300, 0, 7 are not in descending order and the last name is empty, so the
    // comparison also shows that loading neither sorts rows nor drops unnamed ones. The Russian
    // name goes in as raw single bytes, not as UTF-8.
    writeTable(R"([{"name":"Ann","score":300},{"name":")" + russian + R"(","score":0},{"name":"","score":7}])");
    HighscoreTable saved;
    ASSERT_TRUE(saved.load("highscores.json"));
    ASSERT_EQ(saved.rows().size(), 3u);
    EXPECT_EQ(std::string(saved.rows()[1].name), russian);
    ASSERT_TRUE(saved.save("highscores.json"));

    const std::string text = gametesting::readFile(bin() / "highscores.json");
    EXPECT_NE(text.find("\"score\": 300"), std::string::npos) << text;
    EXPECT_EQ(text.find("300."), std::string::npos) << "no fraction";
    // If "name" were missing, find() would give npos, the largest value, and the check would fail
    // as well.
    EXPECT_LT(text.find("\"name\""), text.find("\"score\"")) << "name first";

    HighscoreTable loaded;
    ASSERT_TRUE(loaded.load("highscores.json"));
    EXPECT_EQ(rowsOf(loaded), rowsOf(saved));

    // The default table written over an empty one comes back whole.
    writeTable("[]");
    ASSERT_TRUE(loaded.load("highscores.json"));
    EXPECT_TRUE(loaded.rows().empty());
    // A newly built table already holds the default rows without any load. As loaded was emptied
    // just before, the ten rows it shows afterwards can only come from the file.
    ASSERT_TRUE(HighscoreTable().save("highscores.json"));
    ASSERT_TRUE(loaded.load("highscores.json"));
    EXPECT_EQ(rowsOf(loaded), defaultRows());
}

// What the game reads at start it reads again once written: compact rows that the indented form would write beyond
// the size read make the file unreadable (the default rows), and the largest table read (here ten rows, the first
// with a long name) is written at that size at most and reads back the same.
TEST_F(HighscoreFile, WhatIsReadIsWrittenBackWithinTheSizeThatIsRead)
{
    const size_t most = HighscoreTable::MaxFileSize;
    // n rows, the first named by pad letters.
    const auto compact = [](size_t n, size_t pad) {
        std::string text = "[";
        for (size_t i = 0; i < n; ++i) {
            // The std::string in the middle is needed because two character pointers cannot be
            // added. compact(2, 3) gives [{"name":"aaa","score":0},{"name":"","score":0}].
            text += (i ? "," : "") + std::string(R"({"name":")") + std::string(i == 0 ? pad : 0, 'a') +
                    R"(","score":0})";
        }
        return text + "]";
    };
    // The written size of ten unnamed rows: one letter more is one byte more.
    const size_t rows = 10;
    // Measured from a real save, so the test does not depend on how the written form is indented.
    // A name of p letters in the first row then makes a file of plain + p bytes.
    const size_t plain = [&] {
        writeTable(compact(rows, 0));
        HighscoreTable table;
        EXPECT_TRUE(table.load("highscores.json"));
        EXPECT_TRUE(table.save("highscores.json"));
        return static_cast<size_t>(std::filesystem::file_size(bin() / "highscores.json"));
    }();
    // Keeps most - plain from wrapping around, as both are unsigned.
    ASSERT_LT(plain, most);
    // 32,400 rows of 21 bytes with their commas and brackets are 712,801 bytes when compact, but
    // grow past the limit once indented. The other two cases sit on the boundary: a padding of
    // most - plain is written at exactly most bytes, one letter more at most + 1.
    const struct
    {
        const char* name;
        std::string text;
        std::string why;  // empty: it reads
    } cases[] = {
        {"32,400 compact rows", compact(32'400, 0), "its 32400 rows would be written back at "},
        {"the largest that reads", compact(rows, most - plain), ""},
        {"one byte more", compact(rows, most - plain + 1),
         "its 10 rows would be written back at " + std::to_string(most + 1) + " bytes, more than the " +
             std::to_string(most) + " a highscore table can"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes sure a refusal comes from the size the table would be written at, not from the
        // size of the text being read.
        ASSERT_LE(c.text.size(), most);
        writeTable(c.text);
        HighscoreTable table;
        game::GameFileReading reading;
        EXPECT_EQ(table.load("highscores.json", &reading), c.why.empty());
        const lyr::String why = reading.why();
        // rfind from position 0 matches a beginning only; the first case leaves out the byte count
        // that follows its text.
        EXPECT_EQ(std::string(why).rfind(c.why, 0), 0u) << why;
        // The check on the parsed value alone has to give the same reason that load() left in
        // reading.
        EXPECT_EQ(std::string(HighscoreTable::whyUnreadable(parseJson(c.text))), std::string(why));
        if (!c.why.empty()) {
            EXPECT_EQ(rowsOf(table), defaultRows());
            continue;
        }
        ASSERT_TRUE(table.save("highscores.json"));
        EXPECT_EQ(std::filesystem::file_size(bin() / "highscores.json"), most);
        HighscoreTable again;
        ASSERT_TRUE(again.load("highscores.json"));
        EXPECT_EQ(rowsOf(again), rowsOf(table));
    }
}

// The largest table that reads, with a name entered into a new row that makes it one byte larger: not written, the
// last table stays and reads.
TEST_F(HighscoreFile, ATableWrittenLargerThanIsReadIsNotSavedAndTheLastOneStays)
{
    const size_t most = HighscoreTable::MaxFileSize;
    const auto compact = [](size_t pad) {
        std::string text = "[";
        for (size_t i = 0; i < 10; ++i) {
            text += (i ? "," : "") + std::string(R"({"name":")") + std::string(i == 0 ? pad : 0, 'a') +
                    R"(","score":0})";
        }
        return text + "]";
    };
    writeTable(compact(0));
    HighscoreTable table;
    ASSERT_TRUE(table.load("highscores.json"));
    ASSERT_TRUE(table.save("highscores.json"));
    const size_t plain = static_cast<size_t>(std::filesystem::file_size(bin() / "highscores.json"));
    // The first save gave the unpadded size; this padding fills the file to the last byte allowed.
    writeTable(compact(most - plain));
    ASSERT_TRUE(table.load("highscores.json"));
    ASSERT_TRUE(table.save("highscores.json"));
    const std::string last = gametesting::readFile(bin() / "highscores.json");
    ASSERT_EQ(last.size(), most);

    table.setMaxEditableLength(10);
    // All ten scores are 0, so 5 enters at row 0, the long name moves to row 1 and an unnamed row
    // drops off the end. The new row has an empty name and a one-digit score like the dropped one,
    // so the size is still most until the letter b makes it most + 1.
    table.submitHighscore(5);
    ASSERT_TRUE(table.isEditing());
    table.tryInsertText("b");
    ASSERT_EQ(std::string(table.rows()[0].name), "b");
    // Started only now, so that the list of warnings holds those of this save alone.
    gametesting::LogCapture log;
    EXPECT_FALSE(table.save("highscores.json"));
    std::vector<std::string> warnings;
    for (const auto& line : log.atLeast(lyr::log::WARNING)) {
        warnings.push_back(line.text);
    }
    EXPECT_EQ(warnings, (std::vector<std::string>{"highscores.json: not saved: it would take " +
                                                  std::to_string(most + 1) + " bytes, more than the " +
                                                  std::to_string(most) +
                                                  " a highscore table can; the file is left as it is"}));
    // Compared inside EXPECT_TRUE so that a mismatch does not print two files of this size.
    EXPECT_TRUE(gametesting::readFile(bin() / "highscores.json") == last) << "the last table stays";
    HighscoreTable again;
    EXPECT_TRUE(again.load("highscores.json"));
}

TEST_F(HighscoreFile, AFailedWriteSaysSoAndKeepsTheOldFile)
{
    writeTable(R"([{"name":"Ann","score":300}])");
    HighscoreTable table;
    // Reports failure without touching the disk. The table was never loaded and holds the default
    // rows, so if it did reach the file, Ann's row would be gone.
    game::setFileWriter([](const lyr::String&, const lyr::String&) { return false; });
    EXPECT_FALSE(table.save("highscores.json"));
    EXPECT_EQ(gametesting::readFile(bin() / "highscores.json"), R"([{"name":"Ann","score":300}])");
    // The normal writer has to be back here, or the save onto a folder would fail because of the
    // replacement and show nothing.
    game::setFileWriter(nullptr);
    // A folder where the file should go cannot be written over.
    std::filesystem::create_directories(bin() / "taken.json");
    EXPECT_FALSE(table.save("taken.json"));
    EXPECT_EQ(rowsOf(table), defaultRows()) << "the rows stay in memory";
}

TEST_F(HighscoreFile, ASubmittedScoreEntersAboveTheFirstRowItReachesAndTheLastRowDrops)
{
    struct Case
    {
        const char* name;
        std::string file; // empty: the default rows
        unsigned int score;
        bool editing;
        // Compared only when editing is true; the 0 in the other cases has no meaning.
        unsigned int editedRow;
        std::vector<Row> rows;
    };
    // The table keeps its length: defaultsWith(6, 50) puts the new unnamed row after 60 and before
    // the old 50, and the row with 20 drops out.
    const auto defaultsWith = [](size_t index, uint32_t score) {
        std::vector<Row> rows = defaultRows();
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(index), Row{"", score});
        rows.pop_back();
        return rows;
    };
    const Case cases[] = {
        {"above the equal score", "", 50, true, 6, defaultsWith(6, 50)},
        {"below every row", "", 19, false, 0, defaultRows()},
        {"equal to the last row", "", 20, true, 9, defaultsWith(9, 20)},
        {"above every row", "", 500, true, 0, defaultsWith(0, 500)},
        {"capped at the largest score the file holds", "", 123456, true, 0, defaultsWith(0, 99999)},
        {"a table of three keeps three", R"([{"name":"A","score":300},{"name":"B","score":200},{"name":"C","score":100}])",
         250, true, 1, {{"A", 300}, {"", 250}, {"B", 200}}},
        {"an empty table takes nothing", "[]", 1000, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HighscoreTable table;
        if (!c.file.empty()) {
            writeTable(c.file);
            ASSERT_TRUE(table.load("highscores.json"));
        }
        table.submitHighscore(c.score);
        EXPECT_EQ(table.isEditing(), c.editing);
        if (c.editing) {
            EXPECT_EQ(table.editedRow(), c.editedRow);
        }
        EXPECT_EQ(rowsOf(table), c.rows);
    }

    // The capped score keeps the file readable, and a score too low ends an edit still open.
    HighscoreTable table;
    table.submitHighscore(123456);
    ASSERT_TRUE(table.save("highscores.json"));
    HighscoreTable loaded;
    EXPECT_TRUE(loaded.load("highscores.json"));
    EXPECT_EQ(rowsOf(loaded), defaultsWith(0, 99999));
    // The capped score pushed out the row with 20, so the last row is now 30 and a score of 1
    // reaches none.
    table.submitHighscore(1);
    EXPECT_FALSE(table.isEditing());
}

} // namespace
