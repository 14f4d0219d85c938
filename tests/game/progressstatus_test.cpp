/*
 * Checks that a ProgressStatus survives the trip to JSON and back, and that input which is no
 * saved game is refused with a reason and leaves the status as it was. Tests build on two helpers:
 * everyMemberSet() gives a filled status, and sixLevels() gives the book whose level count bounds
 * the level a save may name. The file tests go through save() and load() in a temporary folder,
 * the others hand parsed text to fromJson(). Whole statuses are compared by their compact JSON
 * text, so a difference in a written member shows. LogCapture collects the warnings, and many
 * tests pin their exact wording.
 */
#include "game/progressstatus.h"

#include "game/book.h"
#include "game/jsonwriter.h"

#include "gametesting.h"
#include "tests/support/commalocale.h"

#include "db/jsonreaders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace
{

using gametesting::LogCapture;

// Parses a literal of a test. A text that does not parse fails the running test and is named in
// the message, so a typo in a table of cases is found at once, but the test goes on with whatever
// value the parser gave.
picojson::value parse(const std::string& text)
{
    std::string error;
    picojson::value value = picojson::parse_string(text, &error);
    // EXPECT and not ASSERT: a failed ASSERT returns without a value, which does not compile in a
    // function that returns one.
    EXPECT_TRUE(error.empty()) << text << ": " << error;
    return value;
}

/// The texts of the WARNING lines and above, in order.
std::vector<std::string> warningsOf(const LogCapture& log)
{
    // Plain strings in log order let a test compare the whole list in one check, which then also
    // fails on a warning too many, one missing or two that changed places.
    std::vector<std::string> warnings;
    for (const auto& line : log.atLeast(lyr::log::WARNING)) {
        warnings.push_back(line.text);
    }
    return warnings;
}

/// count copies of text, joined by commas.
std::string repeated(size_t count, const std::string& text)
{
    std::string joined;
    for (size_t i = 0; i < count; ++i) {
        // The comma goes before each copy except the first, so three copies of "0" give 0,0,0 and
        // a count of 0 gives an empty text.
        joined += (i ? "," : "") + text;
    }
    return joined;
}

/// A JSON list of that many values, the list itself one of them.
std::string listOfValues(size_t values)
{
    // The list takes one of the values itself and gets one zero fewer: listOfValues(3) is [0,0].
    // The number must be at least 1, because 0 - 1 wraps around in size_t and would ask for an
    // enormous text.
    return "[" + repeated(values - 1, "0") + "]";
}

// Two chapters of three levels each.
game::Book sixLevels()
{
    // Levels are numbered from 0 across the chapters, so 5 is the last one that a save may name
    // and 6 the first that is refused. The expected messages say "the book of 6 levels", so
    // another chapter or level here changes them too.
    game::Book book;
    const std::string chapter =
        R"({"name": [], "sprite": "", "levels": ["a", "b", "c"], "act_theme": "", "script_hint": ""})";
    EXPECT_TRUE(book.load(parse("[" + chapter + "," + chapter + "]")));
    return book;
}

/// Reads the saved game at path into status; why, when a copy was there that is no saved game, tells the reason.
bool loadTellingWhy(game::ProgressStatus& status, const std::string& path, lyr::String* why)
{
    game::GameFileReading reading;
    const bool read = status.load(path, sixLevels(), &reading);
    // Without a reason, why is not touched. A caller can fill it beforehand and see from the old
    // text that nothing was reported, as the case of the missing file does with "unset".
    if (!reading.unread.empty()) {
        *why = reading.why();
    }
    return read;
}

// Every member away from its default, the actors' pieces of every JSON kind.
game::ProgressStatus everyMemberSet()
{
    // Tests call this a second time to get the state before a refused read, so it must give the
    // same values on every call: nothing here may depend on time, chance or an earlier call.
    game::ProgressStatus s;
    // The level must lie within sixLevels() and be a whole number, because m_valid is set below
    // and a save marked valid is refused without an exact level.
    s.m_level = 4;
    s.m_life_count = 7;
    s.m_initial_life_count = 9;
    s.m_bomb_count = 2;
    s.m_score = 123456;
    s.m_combo_count = 3;
    s.m_has_repel_ball_field = true;
    s.m_active_artifacts = {4, 1};
    s.m_passive_artifacts = {7};
    // There are as many states as active artifacts. Reading fits the states to that number,
    // dropping those left over and adding defaults for those missing, so unequal lists would not
    // come back the same.
    s.m_artifact_states = {{true, 1500.25}, {false, 0.0}};
    s.m_current_artifact = 1;
    s.m_save_resolution = lyr::Size2D(1024, 768);
    s.m_player_position = lyr::Point2D(512.5, 700);
    s.m_ball.position = lyr::Point2D(1, 2);
    s.m_ball.speed = lyr::Point2D(-3, 4.5);
    s.m_ball.angle = 0.75;
    s.m_ball.angle_speed = -2;
    s.m_ball.active_effects = parse(R"({"homing": {"left": 2.5}, "list": [1, "two", null, false]})");
    s.m_omamori = {{lyr::Point2D(5, 6), lyr::Point2D(0, -10)}};
    s.m_snow = {true, 2500.5};
    // One piece for each JSON kind: null, boolean, number, text, list and object. The round trip
    // test expects six bullets and looks at the last one, the object.
    const char* states[] = {"null", "true", "3.5", "\"spiral\"", "[1, [2]]", "{\"phase\": 0.5}"};
    for (int i = 0; i < 6; ++i) {
        game::BulletState bullet;
        // The index goes into the positions and parts, so no two bullets are alike and a change of
        // their order would show in the JSON text.
        bullet.constant_part = lyr::Point2D(i, 1);
        bullet.amplitude = lyr::Point2D(2, i);
        bullet.period_part = lyr::Point2D(3, 3);
        bullet.initial_phase_part = lyr::Point2D(0.5, -0.5);
        bullet.initial_time = 100.0 * i;
        bullet.position = lyr::Point2D(10, 20 + i);
        // The types run from -1 to 4, so the first bullet also shows that a negative type survives
        // the trip.
        bullet.type = i - 1;
        bullet.state = parse(states[i]);
        bullet.angle = 0.1 * i;
        s.m_bullets.push_back(bullet);
    }
    s.m_bonuses = {{"life", 2, lyr::Point2D(1, 1), lyr::Point2D(0, 3)}, {"bomb", 0, lyr::Point2D(), lyr::Point2D()}};
    s.m_cards.insert("card1", {12.5, 3});
    s.m_cards.insert("card2", {0, 0});
    s.m_pads.insert("pad", {false, 4, 2});
    s.m_portals.insert("portal", {});
    s.m_turrets.insert("turret", {750});
    s.m_continues = 2;
    s.m_valid = true;
    s.m_has_played_story = true;
    // The entries of these lists need not be objects. The 2, the "x", the empty list and the null
    // must come back just as they are, since such pieces are kept as raw JSON.
    s.m_bosses = parse(R"([{"name": "boss1", "life": 30}, 2, "x"])");
    s.m_artifact_rockets = parse("[[], {}, null, true]");
    s.m_tasks = parse(R"([{"task": "wait", "left": 0.25}])");
    return s;
}

// Fixture for the tests that use a real file. It names the saved game in the bin() folder of the
// temporary folder and puts the ordinary file writer back after each test.
class ProgressStatusFile : public gametesting::TemporaryFolder
{
protected:
    void TearDown() override
    {
        // A test that stops early at a failed ASSERT never reaches its own reset, and its writer
        // would then still be in place for the tests that follow. Passing null brings back the
        // ordinary writer.
        game::setFileWriter(nullptr);
        TemporaryFolder::TearDown();
    }
    std::string file() const { return (bin() / "progressstatus.json").string(); }
};

// Compares the two statuses as text first and then looks at single members directly, because the
// text alone cannot show a member that toJson() does not write.
TEST_F(ProgressStatusFile, EveryMemberRoundTrips)
{
    const game::ProgressStatus saved = everyMemberSet();
    ASSERT_TRUE(saved.save(file()));
    game::ProgressStatus loaded;
    ASSERT_TRUE(loaded.load(file(), sixLevels()));
    // Each member differs from its default in the original, so a member lost on the way shows here.
    EXPECT_EQ(std::string(game::writeCompactJson(loaded.toJson())),
              std::string(game::writeCompactJson(saved.toJson())));
    // A member missing from toJson() is missing on both sides, and the texts above would still
    // agree. The number of top-level keys catches that: everyMemberSet() fills 28 members, with
    // the ball and the snow as one each. A new saved member raises this number.
    EXPECT_EQ(loaded.toJson().get<picojson::object>().size(), 28u);
    ASSERT_EQ(loaded.m_bullets.size(), 6u);
    EXPECT_TRUE(loaded.m_bullets[5].state == saved.m_bullets[5].state);
    // The first bullet was built with i - 1 for i = 0, so -1 here shows that the sign is kept.
    EXPECT_EQ(loaded.m_bullets[0].type, -1);
    EXPECT_TRUE(loaded.m_ball.active_effects == saved.m_ball.active_effects);
    EXPECT_EQ(loaded.m_pads["pad"].lives, 4u);
    EXPECT_FALSE(loaded.m_pads["pad"].is_invincible);
    EXPECT_TRUE(loaded.m_portals.contains("portal"));
    EXPECT_EQ(loaded.m_snow.second, 2500.5);
}

// Saves while the thread's locale writes decimal commas, then checks the bytes of the file. A
// comma in place of the point would turn 4.000000 into two values and break the JSON.
TEST_F(ProgressStatusFile, WritesOneLineInByteOrderWithPointsUnderAnyLocale)
{
    std::string why;
    locale_t comma = lyrtest::makeCommaDecimalLocale(why);
    if (!comma) {
        // Where skips are allowed, a machine without such a locale skips the test. Anywhere else
        // it fails, so that the check does not drop out unnoticed.
        if (lyrtest::skipsAllowed()) {
            GTEST_SKIP() << why;
        }
        FAIL() << why;
    }
    // uselocale() changes the locale of this thread only and returns the one before it. That one
    // has to be set again before freelocale(), which must not free a locale still in use.
    locale_t previous = uselocale(comma);
    // The result is kept and asserted only after the locale is restored. An ASSERT here would
    // leave the test with the comma locale still set.
    const bool saved = everyMemberSet().save(file());
    uselocale(previous);
    freelocale(comma);
    ASSERT_TRUE(saved);
    const std::string text = gametesting::readFile(file());
    // rfind() with position 0 asks only whether the text starts this way. The key comes first in
    // byte order, and whole numbers too are written with six decimals.
    EXPECT_EQ(text.rfind("{\"active_artifacts\":[4.000000,1.000000],", 0), 0u) << text.substr(0, 60);
    // The ending has 13 characters: seven for the quoted key, one for the colon, four for true and
    // one for the brace.
    EXPECT_EQ(text.substr(text.size() - 13), "\"valid\":true}");
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // This also means that no text in everyMemberSet() may contain a space, or the check would
    // fail on the text and not on the layout.
    EXPECT_EQ(text.find(' '), std::string::npos);
    EXPECT_NE(text.find("\"player_position\":{\"x\":512.500000,\"y\":700.000000}"), std::string::npos);
    EXPECT_NE(text.find("\"snow\":{\"field1\":true,\"field2\":2500.500000}"), std::string::npos);
    EXPECT_NE(text.find("\"save_resolution\":{\"height\":768.000000,\"width\":1024.000000}"), std::string::npos);
}

// Puts a NaN or an infinity into five different kinds of place and expects one warning for each,
// with the path to the value, and a file that still loads.
TEST_F(ProgressStatusFile, ANonFiniteRealIsWrittenAsZeroWithAWarningNamingIt)
{
    game::ProgressStatus status = everyMemberSet();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The five places are a record in a list, a coordinate inside the ball, the second half of a
    // pair, a named object and an artifact's state. Each is written by its own path, so each needs
    // its own value here.
    status.m_bullets[2].angle = nan;
    status.m_ball.speed.setX(inf);
    status.m_snow.second = -inf;
    // The name is the one everyMemberSet() used, so this record takes the place of the old one and
    // stays at index 0, as the expected turrets[0] says.
    status.m_turrets.insert("turret", {nan});
    status.m_artifact_states[1].elapsed_start_time = nan;
    LogCapture log;
    ASSERT_TRUE(status.save(file()));
    const std::string text = gametesting::readFile(file());
    // JSON has no such numbers, and a parser would refuse the whole file because of one. Neither
    // word occurs in a key or a text of this status, so a plain search is enough.
    EXPECT_EQ(text.find("nan"), std::string::npos);
    EXPECT_EQ(text.find("inf"), std::string::npos);
    std::string warnings;
    for (const auto& line : log.atLeast(lyr::log::WARNING)) {
        warnings += line.text + "\n";
    }
    for (const char* place : {"bullets[2].angle", "ball.speed.x", "snow.field2", "turrets[0].initial_time",
                              "artifact_states[1].elapsed_start_time"}) {
        EXPECT_NE(warnings.find(place), std::string::npos) << place << " in\n" << warnings;
    }
    // The loop above finds each place wherever it stands; the count then rules out any further
    // warning.
    EXPECT_EQ(log.atLeast(lyr::log::WARNING).size(), 5u) << warnings;
    // And the next start-up still reads the whole saved game.
    game::ProgressStatus loaded;
    ASSERT_TRUE(loaded.load(file(), sixLevels()));
    EXPECT_EQ(loaded.m_bullets[2].angle, 0.0);
    EXPECT_EQ(loaded.m_score, 123456u);
}

// A file writer for setFileWriter() that reports failure. It writes half of the text to the
// temporary file and never touches path, so whatever was saved there before remains.
bool interruptedWrite(const lyr::String& path, const lyr::String& text)
{
    // What a crash between writing the temporary file and renaming it leaves.
    gametesting::writeFile(gametesting::temporaryFileOf(path), text.substr(0, text.size() / 2));
    return false;
}

// Goes through the whole course of a failed save in order: a good save with score 10, a broken one
// with 20, a load that still gives 10, the clean-up of the leftover, and a last save that brings
// 20 into the file.
TEST_F(ProgressStatusFile, AnInterruptedSaveLeavesTheOldFile)
{
    game::ProgressStatus status;
    status.m_score = 10;
    ASSERT_TRUE(status.save(file()));
    const std::string old = gametesting::readFile(file());

    game::setFileWriter(&interruptedWrite);
    // The failed save leaves 20 in the status in memory, and the last save of this test relies on
    // that.
    status.m_score = 20;
    EXPECT_FALSE(status.save(file()));
    EXPECT_EQ(gametesting::readFile(file()), old);
    EXPECT_TRUE(std::filesystem::exists(gametesting::temporaryFileOf(file())));
    game::ProgressStatus loaded;
    ASSERT_TRUE(loaded.load(file(), sixLevels()));
    EXPECT_EQ(loaded.m_score, 10u);

    // The next start-up clears the leftover, and the next save replaces the file.
    EXPECT_EQ(game::removeLeftoverTemporaryFiles("progressstatus.json"), 1);
    EXPECT_FALSE(std::filesystem::exists(gametesting::temporaryFileOf(file())));
    // This must come before the next save, which would otherwise go through interruptedWrite()
    // again and fail.
    game::setFileWriter(nullptr);
    // Saved by its bare name and loaded by its full path: a name without a folder must lead to the
    // same file in bin().
    ASSERT_TRUE(status.save("progressstatus.json"));
    ASSERT_TRUE(loaded.load(file(), sixLevels()));
    EXPECT_EQ(loaded.m_score, 20u);
}

// Tries each kind of unreadable content on a full status. Both load() and whyUnreadableFile() must
// give the same reason, and the status must come out unchanged.
TEST_F(ProgressStatusFile, AFileThatIsNoSavedGameChangesNothingAndSaysWhy)
{
    struct Case
    {
        const char* name;
        const char* text;  // null: no file
        const char* why;   // empty: nothing to say
    };
    const Case cases[] = {{"array", "[{\"score\": 5}]", "it is not a JSON object"},
                          {"malformed", "{\"score\": ", "it is not JSON"},
                          {"text after", "{\"score\": 5} 1", "it is not JSON"},
                          {"empty", "", "it is not JSON"},
                          {"a level outside the book", "{\"level\": 9999, \"valid\": true}",
                           "its level 9999 is not in the book of 6 levels"},
                          {"more bosses than a level holds", "{\"bosses\": [{}, {}, {}, {}, {}, {}, {}, {}, {}]}",
                           "its bosses hold 9 records, more than the 8 a level can hold"},
                          {"missing", nullptr, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file of the case before must go first. The last case writes none, and would
        // otherwise read what its predecessor left.
        std::filesystem::remove(file());
        if (c.text) {
            gametesting::writeFile(file(), c.text);
        }
        game::ProgressStatus status = everyMemberSet();
        lyr::String why = "unset";
        EXPECT_FALSE(loadTellingWhy(status, file(), &why));
        // A missing file is no fault to report: load() returns false, but why keeps "unset". An
        // empty file is different, since it exists and is not JSON.
        EXPECT_EQ(std::string(why), c.text ? c.why : "unset");
        // The static check has no status to fill. It gives the reason alone, and an empty text for
        // a missing file.
        EXPECT_EQ(std::string(game::ProgressStatus::whyUnreadableFile(file(), sixLevels().levelCount())), c.why);
        // The status was full before the read, so equal texts show that a refused read changed
        // none of the written members, not even those it could have read before it met the fault.
        EXPECT_EQ(std::string(game::writeCompactJson(status.toJson())),
                  std::string(game::writeCompactJson(everyMemberSet().toJson())));
    }
}

// Measured before it is read: a file beyond any saved game is refused, however little it holds.
TEST_F(ProgressStatusFile, AFileLargerThanAnySavedGameIsNotRead)
{
    const size_t most = game::ProgressStatus::MaxFileSize;
    // JSON allows spaces before a value, so the file can be given an exact size. most - 2 spaces
    // and the two braces make most bytes, the largest size that is read.
    gametesting::writeFile(file(), std::string(most - 2, ' ') + "{}");
    game::ProgressStatus status;
    EXPECT_TRUE(status.load(file(), sixLevels()));

    // One space more makes most + 1 bytes, 8388609 for a limit of 8388608. The content is still
    // valid JSON, so only the size can be the reason.
    gametesting::writeFile(file(), std::string(most - 1, ' ') + "{}");
    status.m_score = 7;
    lyr::String why;
    EXPECT_FALSE(loadTellingWhy(status, file(), &why));
    const std::string expected = "it holds " + std::to_string(most + 1) + " bytes, more than the " +
                                 std::to_string(most) + " a saved game can";
    EXPECT_EQ(std::string(why), expected);
    EXPECT_EQ(std::string(game::ProgressStatus::whyUnreadableFile(file(), 6)), expected);
    // The 7 was set after the good read, so finding it here shows that the refused one did not
    // reset the status.
    EXPECT_EQ(status.m_score, 7u);
}

// What the game accepts at start it reads again once written: a file under the size refused whose status the game
// would write larger than that (every number with six decimals, a DEL byte as six) is not read, and the largest one
// read is written at the size refused at most and reads back the same.
TEST_F(ProgressStatusFile, WhatIsReadIsWrittenBackWithinTheSizeThatIsRead)
{
    using S = game::ProgressStatus;
    const size_t most = S::MaxFileSize;
    // A bullet whose numbers are all 1e300, each written in 308 bytes.
    const std::string large = "1e300";
    // The text has five characters for a number that is written with 301 digits, the point and six
    // decimals, which is how a small file grows when it is saved.
    const std::string point = R"({"x":)" + large + R"(,"y":)" + large + "}";
    std::string bullet = R"({"position":)" + point + R"(,"constant_part":)" + point + R"(,"amplitude":)" + point +
                         R"(,"period_part":)" + point + R"(,"initial_phase_part":)" + point + R"(,"initial_time":)" +
                         large + R"(,"angle":)" + large + "}";
    std::string bullets;
    // Each bullet has 12 such numbers, ten in its five points and two on their own. Written, 3000
    // * 12 * 308 makes about 11 million bytes, past the limit of 8388608, while the text read here
    // stays far below it.
    for (size_t i = 0; i < 3000; ++i) {
        bullets += (i ? "," : "") + bullet;
    }
    // A task whose name is made of n bytes of a kind.
    const auto task = [](size_t n, char byte) {
        return R"({"tasks":[{"name":")" + std::string(n, byte) + R"("}]})";
    };
    // The size of the status of a task named by n plain letters, as written: one letter more is one byte more.
    const size_t plain = [&] {
        // A task with an empty name measures all that is written besides the letters, including
        // the members this text leaves out and the writer adds. What remains up to the limit is
        // then the number of letters that fits exactly.
        S status;
        EXPECT_TRUE(status.fromJson(parse(task(0, 'a')), 6));
        return game::writeCompactJson(status.toJson()).size();
    }();
    const size_t fits = most - plain;
    // The DEL row holds 1.5 million bytes and would be written with six for each, 9 million in
    // all. The two rows after it would be written at exactly the limit and at one byte past it, so
    // an error of one in the comparison shows.
    const struct
    {
        const char* name;
        std::string text;
        bool reads;
        size_t written;  // the size the reason gives; 0: not checked
    } rows[] = {
        {"numbers of six decimals", R"({"bullets":[)" + bullets + "]}", false, 0},
        {"DEL bytes", task(1'500'000, '\x7f'), false, plain + 6 * 1'500'000},
        {"the largest that reads", task(fits, 'a'), true, 0},
        {"one byte more", task(fits + 1, 'a'), false, most + 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A row over the limit would be refused for its own size and would never get to the check
        // of the size it would be written at.
        ASSERT_LE(row.text.size(), most);
        gametesting::writeFile(file(), row.text);
        S status = everyMemberSet();
        lyr::String why;
        const bool read = loadTellingWhy(status, file(), &why);
        if (!row.reads) {
            const std::string whyFile(game::ProgressStatus::whyUnreadableFile(file(), 6));
            EXPECT_FALSE(read);
            const std::string prefix = "it would be written back at ";
            EXPECT_EQ(std::string(why).rfind(prefix, 0), 0u) << why;
            // The exact size is not worked out for the row of large numbers, so there only the
            // start of the reason is compared.
            if (row.written) {
                EXPECT_EQ(std::string(why), prefix + std::to_string(row.written) + " bytes, more than the " +
                                                std::to_string(most) + " a saved game can");
            }
            EXPECT_EQ(whyFile, std::string(why));
            EXPECT_EQ(std::string(game::writeCompactJson(status.toJson())),
                      std::string(game::writeCompactJson(everyMemberSet().toJson())));
            continue;
        }
        ASSERT_TRUE(read) << why;
        ASSERT_TRUE(status.save(file()));
        // Only the row that fits exactly gets this far, and its saved file must meet the limit to
        // the byte. The load that follows shows that a file of just this size still reads.
        EXPECT_EQ(std::filesystem::file_size(file()), most);
        S again;
        ASSERT_TRUE(again.load(file(), sixLevels()));
        EXPECT_EQ(std::string(game::writeCompactJson(again.toJson())),
                  std::string(game::writeCompactJson(status.toJson())));
    }
}

// A device, a FIFO or a folder in the file's place is never read (reading /dev/zero would never end).
TEST_F(ProgressStatusFile, WhatIsNotARegularFileIsNeverRead)
{
    struct Case
    {
        const char* name;
        std::function<void(const std::string&)> place;
    };
    // Opening a FIFO to read normally waits until someone opens it to write, so a load that did
    // not look at the kind of file first would hang in that case and not fail.
    const Case cases[] = {
        {"a link to /dev/zero", [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
        {"a folder", [](const std::string& path) { std::filesystem::create_directories(path + "/inside"); }},
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all() and not remove(), which fails on a folder with something in it, as one case
        // leaves behind. For a symbolic link it removes the link and not what it points to.
        std::filesystem::remove_all(file());
        c.place(file());
        game::ProgressStatus status = everyMemberSet();
        lyr::String why;
        EXPECT_FALSE(loadTellingWhy(status, file(), &why));
        EXPECT_EQ(std::string(why), "it is not a regular file");
        EXPECT_EQ(std::string(game::ProgressStatus::whyUnreadableFile(file(), 6)), "it is not a regular file");
        EXPECT_EQ(std::string(game::writeCompactJson(status.toJson())),
                  std::string(game::writeCompactJson(everyMemberSet().toJson())));
    }
    std::filesystem::remove_all(file());
}

// The game's own saves always read back: a list beyond its bound is cut to it, with a warning.
TEST_F(ProgressStatusFile, AListBeyondItsBoundIsSavedCutToItWithAWarning)
{
    game::ProgressStatus status = everyMemberSet();
    // With a bound of 8 this makes 11 bosses, three past it, while the shots below go past theirs
    // by just one.
    picojson::array bosses(game::ProgressStatus::MaxBosses + 3, parse(R"({"name": "Ombrask", "life": 20})"));
    status.m_bosses = picojson::value(bosses);
    status.m_omamori.resize(game::ProgressStatus::MaxShots + 1);
    LogCapture log;
    ASSERT_TRUE(status.save(file()));
    const std::vector<std::string> warnings = warningsOf(log);
    // The test fills the bosses first, yet the shots are reported first: the order of the warnings
    // is that of the save and not that of the changes.
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "progressstatus.json: omamori holds 1001 records; only the first 1000 are saved",
                            "progressstatus.json: bosses holds 11 records; only the first 8 are saved"}));
    game::ProgressStatus loaded;
    ASSERT_TRUE(loaded.load(file(), sixLevels()));
    EXPECT_EQ(loaded.m_bosses.get<picojson::array>().size(), game::ProgressStatus::MaxBosses);
    EXPECT_EQ(loaded.m_omamori.size(), game::ProgressStatus::MaxShots);
    // A member that has nothing to do with the cut lists shows that the rest of the status was
    // saved as usual.
    EXPECT_EQ(loaded.m_score, 123456u);
}

// The same for an actor's record larger than the game writes there: the save leaves it out (a bullet keeps its place
// without its behaviour's piece), with a warning, so that the file reads back.
TEST_F(ProgressStatusFile, ARecordBeyondItsBoundsIsSavedWithoutItWithAWarning)
{
    using S = game::ProgressStatus;
    S status = everyMemberSet();
    // Nine lists inside each other, one more than the depth of 8 that a record may have.
    const picojson::value deep =
        parse(std::string(S::MaxRecordDepth + 1, '[') + std::string(S::MaxRecordDepth + 1, ']'));
    // The first task is within its bounds, so the warning must name index 1 and the list must keep
    // the other entry.
    status.m_tasks = picojson::value(picojson::array{parse(R"({"name": "BulletBurst"})"), deep});
    // The list counts as a value of its own, so 64 numbers make 65 values, one past the bound of
    // 64.
    status.m_bullets[2].state = picojson::value(picojson::array(S::MaxBulletStateValues, picojson::value(1.0)));
    LogCapture log;
    ASSERT_TRUE(status.save(file()));
    const std::vector<std::string> warnings = warningsOf(log);
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "progressstatus.json: tasks[1] nests more than 8 deep: left out",
                            "progressstatus.json: bullets[2].state holds more than the 64 values such a record can "
                            "hold: saved as null"}));
    S loaded;
    lyr::String why;
    ASSERT_TRUE(loadTellingWhy(loaded, file(), &why)) << why;
    // An entry of a list is left out and the list gets shorter, whereas the bullet below stays and
    // only its state turns into null.
    ASSERT_EQ(loaded.m_tasks.get<picojson::array>().size(), 1u);
    EXPECT_TRUE(loaded.m_bullets[2].state.is<picojson::null>());
    EXPECT_EQ(loaded.m_bullets.size(), status.m_bullets.size());
}

// Records each within its bound but together beyond what a read accepts: the save leaves out those past the total, in
// the order a read counts them (a bullet keeps its place without its behaviour's piece), and the file reads back.
TEST_F(ProgressStatusFile, RecordsBeyondTheTotalAreSavedWithoutThemWithAWarning)
{
    using S = game::ProgressStatus;
    S status = everyMemberSet();
    // A record of n values: an array of n - 1 numbers.
    const auto record = [](size_t n) { return picojson::value(picojson::array(n - 1, picojson::value(1.0))); };
    status.m_bosses = picojson::value(picojson::array(S::MaxBosses, record(S::MaxBossValues)));
    // The rockets and the ball's effects count towards the same total, so they are emptied. Only
    // the bosses, the tasks and the bullets' states are left to add up.
    status.m_artifact_rockets = picojson::value(picojson::array());
    status.m_ball.active_effects = picojson::value(picojson::array());
    for (game::BulletState& bullet : status.m_bullets) {
        // A single value for each bullet, so that the states together take exactly as many values
        // as there are bullets.
        bullet.state = picojson::value(true);
    }
    // Full tasks, then one that fills the total exactly (each bullet's behaviour, counted after them, holds one
    // value), then five more full ones; a bullet's behaviour of two values no longer fits either.
    const size_t bullets = status.m_bullets.size();
    // What the tasks may use: the total of 262144 less one value for each bullet and less the
    // bosses, which are all full.
    const size_t room = S::MaxRecordValuesInAll - bullets - S::MaxBosses * S::MaxBossValues;
    const size_t full = room / S::MaxTaskValues;
    // There must be a remainder for the task that fills the total. With none, record(0) would
    // compute 0 - 1 in size_t and ask for an enormous array.
    ASSERT_GT(room % S::MaxTaskValues, 0u);
    picojson::array tasks(full, record(S::MaxTaskValues));
    tasks.push_back(record(room % S::MaxTaskValues));
    tasks.insert(tasks.end(), 5, record(S::MaxTaskValues));
    // A longer list would be cut to its own bound, with a warning of another kind, and the counts
    // below would no longer hold.
    ASSERT_LE(tasks.size(), S::MaxTasks);
    status.m_tasks = picojson::value(tasks);
    // The last bullet was counted with one value and now has two. The total is already used up
    // exactly, so this one value more no longer fits.
    status.m_bullets.back().state = record(2);

    LogCapture log;
    ASSERT_TRUE(status.save(file()));
    const std::vector<std::string> warnings = warningsOf(log);
    // One warning for each of the five full tasks and one for the bullet. The ASSERT keeps front()
    // and back() from being called on an empty list.
    ASSERT_EQ(warnings.size(), 6u);
    // The full tasks have the indexes 0 to full - 1 and the one that fills the total has index
    // full, so the first task left out is full + 1.
    EXPECT_EQ(warnings.front(), "progressstatus.json: tasks[" + std::to_string(full + 1) +
                                    "] would take the actors' own records past the 262144 values a saved game holds: "
                                    "left out");
    EXPECT_EQ(warnings.back(), "progressstatus.json: bullets[" + std::to_string(bullets - 1) +
                                   "].state would take the actors' own records past the 262144 values a saved game "
                                   "holds: saved as null");
    S loaded;
    lyr::String why;
    ASSERT_TRUE(loadTellingWhy(loaded, file(), &why)) << why;
    EXPECT_EQ(loaded.m_bosses.get<picojson::array>().size(), S::MaxBosses);
    EXPECT_EQ(loaded.m_tasks.get<picojson::array>().size(), full + 1);
    EXPECT_TRUE(loaded.m_bullets.back().state.is<picojson::null>());
    EXPECT_EQ(loaded.m_bullets.size(), bullets);
}

// A read and a write count the actors' records alike, so that what is read is written back whole: a bullet without
// a behaviour's piece ("state" missing, or null as a save writes it) holds none either way. 64 effects of 4,095
// values fill the total but for 64 values, which 10,000 such bullets would overflow if they counted.
TEST_F(ProgressStatusFile, BulletsWithoutABehaviourCountAlikeWhenReadAndWritten)
{
    using S = game::ProgressStatus;
    // 64 * 4095 is 262080, which leaves 64 of the 262144 values. A bullet's missing piece counted
    // as one value would use that up after 64 bullets.
    const std::string effects = repeated(S::MaxBallEffects, listOfValues(4095));
    const struct
    {
        const char* name;
        const char* bullet;
    } rows[] = {
        {"without a state", R"({"type":0})"},
        {"with a null state", R"({"type":0,"state":null})"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gametesting::writeFile(file(), R"({"level":1,"valid":true,"ball":{"active_effects":[)" + effects +
                                           R"(]},"bullets":[)" + repeated(S::MaxBullets, row.bullet) + "]}");
        // The capture begins before the first read and lasts through the save and the second read,
        // so the check at the end covers all three.
        LogCapture log;
        S read;
        lyr::String why;
        ASSERT_TRUE(loadTellingWhy(read, file(), &why)) << why;
        ASSERT_TRUE(read.save(file()));
        S again;
        ASSERT_TRUE(loadTellingWhy(again, file(), &why)) << why;
        EXPECT_EQ(again.m_ball.active_effects.get<picojson::array>().size(), S::MaxBallEffects);
        EXPECT_EQ(again.m_bullets.size(), S::MaxBullets);
        EXPECT_TRUE(again.m_bullets.back().state.is<picojson::null>());
        // The second status must give exactly the bytes the first one wrote, which shows that
        // reading and writing again no longer changes the file.
        EXPECT_EQ(std::string(game::writeCompactJson(again.toJson())), gametesting::readFile(file()));
        EXPECT_EQ(warningsOf(log), std::vector<std::string>());
    }
}

// A status the game would write larger than a read accepts is not written: the last save stays, readable.
TEST_F(ProgressStatusFile, AStatusWrittenLargerThanIsReadIsNotSavedAndTheLastSaveStays)
{
    using S = game::ProgressStatus;
    S status = everyMemberSet();
    // A good save has to come first, so that there is a file whose bytes can be compared after the
    // refused one.
    ASSERT_TRUE(status.save(file()));
    const std::string last = gametesting::readFile(file());
    // Tasks of one name each, within every record bound, 9 MB together.
    picojson::object task;
    // The bounds of a record count its values and its depth, not the length of its texts. Long
    // names therefore pass them all, and only the size of the whole file can stop this save.
    task["name"] = picojson::value(std::string(9000, 'a'));
    status.m_tasks = picojson::value(picojson::array(S::MaxTasks, picojson::value(task)));
    LogCapture log;
    EXPECT_FALSE(status.save(file()));
    const std::vector<std::string> warnings = warningsOf(log);
    ASSERT_EQ(warnings.size(), 1u);
    // The size it would take is not compared, so a new member or another default does not break
    // this test.
    EXPECT_EQ(warnings[0].rfind("progressstatus.json: not saved: it would take ", 0), 0u) << warnings[0];
    EXPECT_NE(warnings[0].find("more than the 8388608 a saved game can; the file is left as it is"), std::string::npos)
        << warnings[0];
    EXPECT_EQ(gametesting::readFile(file()), last);
    S loaded;
    EXPECT_TRUE(loaded.load(file(), sixLevels()));
}

// Every list full, with records as large as the game writes them: the file stays well below the size refused.
TEST_F(ProgressStatusFile, ASavedGameWithEveryListFullReadsBack)
{
    using S = game::ProgressStatus;
    S status = everyMemberSet();
    game::BulletState bullet = status.m_bullets[5];
    bullet.state = parse(R"({"name": "CircleAndLatchBehaviour", "spawn_point": {"x": 412.5, "y": 301.25},
                             "time": 1250.5, "radius": 30, "time_limit": 1500, "latched": false, "speed": 150})");
    status.m_bullets.assign(S::MaxBullets, bullet);
    status.m_omamori.assign(S::MaxShots, status.m_omamori[0]);
    status.m_bonuses.assign(S::MaxBonuses, status.m_bonuses[0]);
    status.m_active_artifacts.assign(S::MaxArtifacts, 3);
    status.m_passive_artifacts.assign(S::MaxArtifacts, 4);
    status.m_artifact_states.assign(S::MaxArtifacts, {true, 1500.25});
    // The entries from everyMemberSet() have other names than those added below, and would put the
    // maps past the bound of MaxLevelObjects.
    status.m_cards.clear();
    status.m_pads.clear();
    status.m_portals.clear();
    status.m_turrets.clear();
    for (size_t i = 0; i < S::MaxLevelObjects; ++i) {
        // The four maps share the names without conflict, since each kind of object is kept in a
        // map of its own.
        const lyr::String name = "object_" + std::to_string(i);
        status.m_cards.insert(name, {12.5, 3});
        status.m_pads.insert(name, {false, 4, 2});
        status.m_portals.insert(name, {});
        status.m_turrets.insert(name, {750});
    }
    const auto full = [](size_t count, const char* record) {
        return picojson::value(picojson::array(count, parse(record)));
    };
    status.m_bosses = full(S::MaxBosses, R"({"name": "OculMorth", "life": 30, "max_life": 30, "on_death": "",
                                             "instance_times": [1, 2, 3, 4, 5], "position": {"x": 400, "y": 300}})");
    status.m_artifact_rockets = full(S::MaxRockets, R"({"name": "Rocket", "position": {"x": 1, "y": 2},
                                                        "speed": {"x": 3, "y": 4}, "time": 250.5})");
    status.m_tasks = full(S::MaxTasks, R"({"name": "BulletBurst", "left": 0.25, "count": 8, "type": "star"})");
    status.m_ball.active_effects = full(S::MaxBallEffects, R"({"name": "HomingBallEffect", "left": 2.5})");

    LogCapture log;
    ASSERT_TRUE(status.save(file()));
    const uintmax_t size = std::filesystem::file_size(file());
    // Puts the measured size into the test report, where its growth can be followed before the
    // check below fails.
    RecordProperty("bytes", std::to_string(size));
    // Room left for numbers of more digits.
    EXPECT_LT(size, S::MaxFileSize * 2 / 3) << size;
    S loaded;
    ASSERT_TRUE(loaded.load(file(), sixLevels()));
    EXPECT_EQ(loaded.m_bullets.size(), S::MaxBullets);
    EXPECT_EQ(loaded.m_cards.size(), S::MaxLevelObjects);
    // A warning from the save or the load would mean that something was cut, left out or replaced,
    // and that the size above is not that of a full status. Each one is reported as its own
    // failure.
    for (const auto& line : log.atLeast(lyr::log::WARNING)) {
        ADD_FAILURE() << line.text;
    }
}

// Pins the values of a newly made status. The cases of missing or unusable fields below expect
// several of them again, such as 5 lives, so a new default has to be changed in both places.
TEST(ProgressStatus, NewObjectHoldsTheDefaults)
{
    const game::ProgressStatus s;
    EXPECT_EQ(s.m_level, 0u);
    EXPECT_EQ(s.m_life_count, 5u);
    EXPECT_EQ(s.m_initial_life_count, 5u);
    EXPECT_EQ(s.m_bomb_count, 3u);
    EXPECT_FALSE(s.m_valid);
    EXPECT_FALSE(s.m_has_played_story);
    // A new status holds null here and not an empty list. It is written as [] all the same, so
    // after a save and a load these are lists and no longer null.
    EXPECT_TRUE(s.m_bosses.is<picojson::null>());
    EXPECT_TRUE(s.m_ball.active_effects.is<picojson::null>());
}

// Reads one small document for each case into a full status and checks what became of it. All of
// them are accepted: a field that cannot be used is replaced and does not make the read fail.
TEST(ProgressStatus, ReadsEachMemberWithItsDefaultAndChecks)
{
    using Check = std::function<void(const game::ProgressStatus&)>;
    struct Case
    {
        const char* name;
        const char* json;
        Check check;
    };
    // The limits do not all work alike. 5000 lives are cut to 1000, but 1e19 gives the default of
    // 5, and 100 initial lives give the default of 5 and not the highest accepted 99. A tiny
    // negative number such as -0.0000005 counts as 0.
    const Case cases[] = {
        {"last level of the book", R"({"level": 5})", [](const game::ProgressStatus& s) { EXPECT_EQ(s.m_level, 5u); }},
        {"first level", R"({"level": -0.0000005})", [](const game::ProgressStatus& s) { EXPECT_EQ(s.m_level, 0u); }},
        {"lives 5000", R"({"life_count": 5000})", [](const game::ProgressStatus& s) { EXPECT_EQ(s.m_life_count, 1000u); }},
        {"bombs 1001", R"({"bomb_count": 1001})", [](const game::ProgressStatus& s) { EXPECT_EQ(s.m_bomb_count, 1000u); }},
        {"initial lives 99", R"({"initial_life_count": 99})",
         [](const game::ProgressStatus& s) { EXPECT_EQ(s.m_initial_life_count, 99u); }},
        {"initial lives 100", R"({"initial_life_count": 100})",
         [](const game::ProgressStatus& s) { EXPECT_EQ(s.m_initial_life_count, 5u); }},
        {"score 12.9", R"({"score": 12.9})", [](const game::ProgressStatus& s) { EXPECT_EQ(s.m_score, 12u); }},
        {"score -1", R"({"score": -1})", [](const game::ProgressStatus& s) { EXPECT_EQ(s.m_score, 0u); }},
        {"score -0.0000005", R"({"score": -0.0000005})", [](const game::ProgressStatus& s) { EXPECT_EQ(s.m_score, 0u); }},
        {"score a string", R"({"score": "12"})", [](const game::ProgressStatus& s) { EXPECT_EQ(s.m_score, 0u); }},
        {"score 1e30", R"({"score": 1e30})", [](const game::ProgressStatus& s) { EXPECT_EQ(s.m_score, 0u); }},
        {"lives 1e19", R"({"life_count": 1e19})", [](const game::ProgressStatus& s) { EXPECT_EQ(s.m_life_count, 5u); }},
        {"valid 1", R"({"valid": 1, "level": 2})", [](const game::ProgressStatus& s) { EXPECT_TRUE(s.m_valid); }},
        // Only a save to continue must name its level exactly.
        {"a level of 1.9 not to continue", R"({"level": 1.9, "valid": false})",
         [](const game::ProgressStatus& s) { EXPECT_EQ(s.m_level, 1u); }},
        {"valid 0", R"({"valid": 0})", [](const game::ProgressStatus& s) { EXPECT_FALSE(s.m_valid); }},
        {"valid yes", R"({"valid": "yes"})", [](const game::ProgressStatus& s) { EXPECT_FALSE(s.m_valid); }},
        {"artifacts of mixed kinds", R"({"active_artifacts": [2, "x", -5, 3.7, 1e30]})",
         [](const game::ProgressStatus& s) { EXPECT_EQ(s.m_active_artifacts, (lyr::Vector<uint32_t>{2, 3})); }},
        {"three states for two artifacts",
         R"({"active_artifacts": [1, 2], "artifact_states": [{"applied_once": true, "elapsed_start_time": 5},
                                                             {}, {"applied_once": true}]})",
         [](const game::ProgressStatus& s) {
             // The third state has no artifact to belong to and is dropped. The second is an empty
             // object and takes the defaults.
             ASSERT_EQ(s.m_artifact_states.size(), 2u);
             EXPECT_EQ(s.m_artifact_states[0], (game::ArtifactSerializedState{true, 5}));
             EXPECT_EQ(s.m_artifact_states[1], (game::ArtifactSerializedState{false, 0}));
         }},
        {"one state for two artifacts", R"({"active_artifacts": [1, 2], "artifact_states": [7]})",
         [](const game::ProgressStatus& s) {
             // The only entry is a number and not an object, and the second is missing, yet there
             // must be one state for each active artifact.
             ASSERT_EQ(s.m_artifact_states.size(), 2u);
             EXPECT_EQ(s.m_artifact_states[1], (game::ArtifactSerializedState{false, 0}));
         }},
        {"a pad with a name only", R"({"pads": [{"name": "p"}]})",
         [](const game::ProgressStatus& s) {
             ASSERT_EQ(s.m_pads.size(), 1u);
             EXPECT_TRUE(s.m_pads["p"].is_invincible);
             EXPECT_EQ(s.m_pads["p"].lives, 1u);
             EXPECT_EQ(s.m_pads["p"].damage_taken, 0u);
         }},
        {"two pads of one name", R"({"pads": [{"name": "p", "lives": 2}, {"name": "p", "lives": 3}, {}]})",
         [](const game::ProgressStatus& s) {
             // Three records make two pads: of the two named p the later one wins, and the one
             // without a name is kept under the empty name.
             EXPECT_EQ(s.m_pads.size(), 2u);
             EXPECT_EQ(s.m_pads["p"].lives, 3u);
             EXPECT_TRUE(s.m_pads.contains(""));
         }},
        {"bosses an object", R"({"bosses": {}, "tasks": 5})",
         [](const game::ProgressStatus& s) {
             // An object, a number and a list that is not there at all each end as an empty list,
             // so code that uses these members after a read finds a list every time.
             EXPECT_TRUE(s.m_bosses.is<picojson::array>());
             EXPECT_TRUE(s.m_bosses.get<picojson::array>().empty());
             EXPECT_TRUE(s.m_tasks.is<picojson::array>());
             EXPECT_TRUE(s.m_artifact_rockets.is<picojson::array>());
         }},
        {"ball missing", "{}", [](const game::ProgressStatus& s) { EXPECT_TRUE(s.m_ball.active_effects.is<picojson::null>()); }},
        {"ball empty", R"({"ball": {}})", [](const game::ProgressStatus& s) {
             // A ball that is there but has no effects gets an empty list, while in the case
             // before, without any ball, the member stays null.
             EXPECT_TRUE(s.m_ball.active_effects.is<picojson::array>());
         }},
        {"ball effects of any kind", R"({"ball": {"active_effects": "x", "angle": "y", "speed": {"x": 1}}})",
         [](const game::ProgressStatus& s) {
             // The effects are kept whatever their kind, so "x" stays a text. The angle of the
             // wrong kind becomes 0, and a speed with x but no y gives the default point and not
             // (1, 0).
             EXPECT_EQ(s.m_ball.active_effects.get<std::string>(), "x");
             EXPECT_EQ(s.m_ball.angle, 0.0);
             EXPECT_EQ(s.m_ball.speed, lyr::Point2D());
         }},
        {"bullet types", R"({"bullets": [{"type": 7.9}, {"type": -7.9}, {"type": 3e9}, {"type": -3e9},
                                         {"type": 2147483647}, {"type": "1"}, 5]})",
         [](const game::ProgressStatus& s) {
             ASSERT_EQ(s.m_bullets.size(), 7u);
             // Fractions are cut towards zero, so -7.9 gives -7. Numbers outside int32_t, 3e9 and
             // -3e9, give -1, while 2147483647 just fits. A text as the type gives 0, and so does
             // an entry that is no object, which still makes a bullet.
             const int32_t expected[] = {7, -7, -1, -1, 2147483647, 0, 0};
             for (size_t i = 0; i < 7; ++i) {
                 EXPECT_EQ(s.m_bullets[i].type, expected[i]) << i;
             }
             EXPECT_TRUE(s.m_bullets[0].state.is<picojson::null>());
         }},
        {"resolution as text", R"({"save_resolution": "800;600"})",
         [](const game::ProgressStatus& s) { EXPECT_EQ(s.m_save_resolution, lyr::Size2D(800, 600)); }},
        {"snow needs both fields", R"({"snow": {"field1": 1}})",
         [](const game::ProgressStatus& s) { EXPECT_EQ(s.m_snow, (lyr::Pair<bool, double>{false, 0})); }},
        {"bonus and card records", R"({"bonuses": [{"definition": "life", "bounce_count": 2.5}, null],
                                       "cards": [{"name": "c", "time": 1.5, "damage_taken": -4}]})",
         [](const game::ProgressStatus& s) {
             // The null still makes a bonus, with default fields, so the records after such an
             // entry would keep their places. The bounce count of 2.5 is cut to 2, and the
             // negative damage becomes 0.
             ASSERT_EQ(s.m_bonuses.size(), 2u);
             EXPECT_EQ(s.m_bonuses[0].first, "life");
             EXPECT_EQ(s.m_bonuses[0].second, 2u);
             EXPECT_EQ(s.m_bonuses[1].first, "");
             EXPECT_EQ(s.m_cards["c"].time, 1.5);
             EXPECT_EQ(s.m_cards["c"].damage_taken, 0u);
         }},
    };
    const game::Book book = sixLevels();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from a full status shows that a field missing from the document is set to its
        // default and does not keep its old value.
        game::ProgressStatus status = everyMemberSet();
        ASSERT_TRUE(status.fromJson(parse(c.json), book.levelCount()));
        c.check(status);
    }
    // A book without chapters turns every level into 0.
    game::ProgressStatus status;
    ASSERT_TRUE(status.fromJson(parse(R"({"level": 0})"), game::Book().levelCount()));
    EXPECT_EQ(status.m_level, 0u);
    // With a count of 0 the check against the book does not refuse the 3, which would be outside
    // any shorter book, but turns it into 0.
    ASSERT_TRUE(status.fromJson(parse(R"({"level": 3})"), 0));
    EXPECT_EQ(status.m_level, 0u);
}

// A status in which no level was saved writes empty lists, and it and an older file's null lists read back without
// a word.
TEST_F(ProgressStatusFile, ListsNeverStoredReadBackEmptyWithoutAWarning)
{
    struct Case
    {
        const char* name;
        std::function<void()> write;
    };
    const Case cases[] = {
        {"a default status written",
         [this] {
             const game::ProgressStatus fresh;
             ASSERT_TRUE(fresh.save(file()));
             const std::string text = gametesting::readFile(file());
             for (const char* list : {"\"bosses\":[]", "\"artifact_rockets\":[]", "\"tasks\":[]",
                                      "\"active_effects\":[]"}) {
                 EXPECT_NE(text.find(list), std::string::npos) << list << " in " << text;
             }
             // The pieces that are null in a new status must not be written as null anywhere in
             // the file.
             EXPECT_EQ(text.find("null"), std::string::npos) << text;
         }},
        {"an older file with the four nulls",
         [this] {
             gametesting::writeFile(file(), R"({"level": 0, "valid": false, "bosses": null, "artifact_rockets": null,
                 "tasks": null, "ball": {"active_effects": null, "angle": 0}})");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.write();
        LogCapture log;
        // The lists are filled before the read, so the empty ones found below come from the file.
        game::ProgressStatus status = everyMemberSet();
        ASSERT_TRUE(status.load(file(), sixLevels()));
        // The message is only built when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(log.atLeast(lyr::log::WARNING).empty()) << log.atLeast(lyr::log::WARNING).front().text;
        for (const picojson::value* list : {&status.m_bosses, &status.m_artifact_rockets, &status.m_tasks,
                                            &status.m_ball.active_effects}) {
            ASSERT_TRUE(list->is<picojson::array>());
            EXPECT_TRUE(list->get<picojson::array>().empty());
        }
    }
}

// A level that is not one of the book's, or a list longer than a level can hold: no saved game of this program.
TEST(ProgressStatus, ALevelOutsideTheBookOrAListBeyondItsBoundLeavesTheStatusUntouched)
{
    struct Case
    {
        std::string name;
        std::string json;
        std::string why;
    };
    // The level is judged as the number it was in the file. Narrowed to 32 bits first, 4294967296
    // would turn into 0 and pass as the first level. The messages print the number in short form,
    // so 1e308 appears as 1e+308.
    std::vector<Case> cases = {
        {"level past the book", R"({"level": 6})", "its level 6 is not in the book of 6 levels"},
        {"level 9999", R"({"level": 9999})", "its level 9999 is not in the book of 6 levels"},
        {"level -1", R"({"level": -1})", "its level -1 is not in the book of 6 levels"},
        {"level 1e308", R"({"level": 1e308})", "its level 1e+308 is not in the book of 6 levels"},
        {"level 2^32", R"({"level": 4294967296})", "its level 4294967296 is not in the book of 6 levels"},
        {"level a string", R"({"level": "abc"})", "its level is not a number"},
        {"level null", R"({"level": null})", "its level is not a number"},
        // A save to continue builds the level it names: it must name one exactly.
        {"valid without a level", R"({"valid": true, "score": 5})", "it is marked valid without a level"},
        {"valid 1 without a level", R"({"valid": 1})", "it is marked valid without a level"},
        {"valid at level 1.9", R"({"valid": true, "level": 1.9})", "its level 1.9 is not a whole number"},
        {"valid at level 0.5", R"({"valid": true, "level": 0.5})", "its level 0.5 is not a whole number"},
        {"valid at level -0.0000005", R"({"valid": true, "level": -0.0000005})",
         "its level -5e-07 is not a whole number"},
        {"valid at level -2", R"({"valid": true, "level": -2})", "its level -2 is not in the book of 6 levels"},
    };
    // Each list one record beyond its bound, and at its bound (which reads).
    using S = game::ProgressStatus;
    const std::pair<const char*, size_t> lists[] = {
        {"active_artifacts", S::MaxArtifacts}, {"passive_artifacts", S::MaxArtifacts},
        {"artifact_states", S::MaxArtifacts},  {"omamori", S::MaxShots},
        {"bullets", S::MaxBullets},            {"bonuses", S::MaxBonuses},
        {"cards", S::MaxLevelObjects},         {"pads", S::MaxLevelObjects},
        {"portals", S::MaxLevelObjects},       {"turrets", S::MaxLevelObjects},
        {"bosses", S::MaxBosses},              {"artifact_rockets", S::MaxRockets},
        {"tasks", S::MaxTasks},
    };
    const auto records = [](size_t count, const char* record) {
        std::string text;
        for (size_t i = 0; i < count; ++i) {
            text += (i ? "," : "") + std::string(record);
        }
        return "[" + text + "]";
    };
    const game::Book book = sixLevels();
    for (const auto& [list, most] : lists) {
        SCOPED_TRACE(list);
        game::ProgressStatus status;
        // The two lists of artifacts hold numbers, the others objects. The search for "_artifacts"
        // does not match artifact_states or artifact_rockets, which take {} like the rest.
        const char* record = std::string(list).find("_artifacts") != std::string::npos ? "1" : "{}";
        EXPECT_TRUE(status.fromJson(parse("{\"" + std::string(list) + "\": " + records(most, record) + "}"),
                                    book.levelCount()));
        // The reason is put together from the name and the bound. For the bosses it is "its bosses
        // hold 9 records, more than the 8 a level can hold".
        cases.push_back({list, "{\"" + std::string(list) + "\": " + records(most + 1, record) + "}",
                         "its " + std::string(list) + " hold " + std::to_string(most + 1) +
                             " records, more than the " + std::to_string(most) + " a level can hold"});
    }
    cases.push_back({"ball effects", "{\"ball\": {\"active_effects\": " + records(S::MaxBallEffects + 1, "{}") + "}}",
                     "its ball.active_effects hold 65 records, more than the 64 a ball can hold"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::ProgressStatus status = everyMemberSet();
        lyr::String why;
        EXPECT_FALSE(status.fromJson(parse(c.json), book.levelCount(), &why));
        EXPECT_EQ(std::string(why), c.why);
        // whyUnreadable() judges the same document without a status and must agree with fromJson()
        // word for word.
        EXPECT_EQ(std::string(game::ProgressStatus::whyUnreadable(parse(c.json), book.levelCount())), c.why);
        EXPECT_EQ(std::string(game::writeCompactJson(status.toJson())),
                  std::string(game::writeCompactJson(everyMemberSet().toJson())));
    }
}

// The actors' own pieces are kept as they came and written again as they are: a record holding more values, or
// nesting deeper, than the game ever writes there makes the file unreadable, as a list beyond its bound does.
TEST(ProgressStatus, ARecordOfAnActorsOwnPieceBeyondWhatTheGameWritesLeavesTheStatusUntouched)
{
    using S = game::ProgressStatus;
    struct Place
    {
        const char* name;
        /// The document with the record in its place.
        std::function<std::string(const std::string& record)> document;
        size_t most;
    };
    // Each function wraps a record in the smallest document that has it in that place. The rocket
    // comes after an empty one, so its reason must name index 1 and not merely the first entry.
    const Place places[] = {
        {"bosses[0]", [](const std::string& r) { return R"({"bosses": [)" + r + "]}"; }, S::MaxBossValues},
        {"artifact_rockets[1]", [](const std::string& r) { return R"({"artifact_rockets": [{}, )" + r + "]}"; },
         S::MaxRocketValues},
        {"tasks[0]", [](const std::string& r) { return R"({"tasks": [)" + r + "]}"; }, S::MaxTaskValues},
        {"ball.active_effects[0]",
         [](const std::string& r) { return R"({"ball": {"active_effects": [)" + r + "]}}"; }, S::MaxBallEffectValues},
        {"bullets[0].state", [](const std::string& r) { return R"({"bullets": [{"state": )" + r + "}]}"; },
         S::MaxBulletStateValues},
    };
    // A list of values (the list itself is one), and a record nested that deep.
    const auto values = [](size_t count, const char* value) {
        // The loop starts at 1 because the list is the first value: values(3, "0") gives [0,0].
        std::string text = "[";
        for (size_t i = 1; i < count; ++i) {
            text += (i > 1 ? "," : "") + std::string(value);
        }
        return text + "]";
    };
    // The number in the middle is a level of its own. nested(8) is seven lists around a 0 and
    // still reads; nested(9) has eight lists and is too deep.
    const auto nested = [](size_t depth) { return std::string(depth - 1, '[') + "0" + std::string(depth - 1, ']'); };
    const game::Book book = sixLevels();
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        const std::string tooMany =
            "its " + std::string(place.name) + " holds more than the " + std::to_string(place.most) +
            " values such a record can hold";
        const std::string tooDeep = "its " + std::string(place.name) + " nests more than 8 deep";
        const struct
        {
            const char* name;
            std::string record;
            std::string why;  // empty: it reads
        } rows[] = {
            {"numbers at the bound", values(place.most, "0"), ""},
            {"one number beyond", values(place.most + 1, "0"), tooMany},
            {"empty objects beyond", values(place.most + 1, "{}"), tooMany},
            {"nested at the bound", nested(S::MaxRecordDepth), ""},
            {"nested one deeper", nested(S::MaxRecordDepth + 1), tooDeep},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            const picojson::value document = parse(place.document(row.record));
            game::ProgressStatus status = everyMemberSet();
            lyr::String why;
            // An empty reason means that the record reads, in the table as well as in what the two
            // functions give.
            EXPECT_EQ(status.fromJson(document, book.levelCount(), &why), row.why.empty());
            EXPECT_EQ(std::string(why), row.why);
            EXPECT_EQ(std::string(game::ProgressStatus::whyUnreadable(document, book.levelCount())), row.why);
            // A document that reads has replaced the old status, so only the refused ones can be
            // compared with it.
            if (!row.why.empty()) {
                EXPECT_EQ(std::string(game::writeCompactJson(status.toJson())),
                          std::string(game::writeCompactJson(everyMemberSet().toJson())));
            }
        }
    }
}

// All those records together are bounded too: 8,192 bullets whose behaviours hold 32 values each make the most
// that reads; one value more, in a task, makes the file unreadable.
TEST(ProgressStatus, TheActorsRecordsTogetherBeyondTheirBoundLeaveTheStatusUntouched)
{
    using S = game::ProgressStatus;
    // 262144 / 32 gives 8192 bullets, fewer than the 10000 a level can hold, so the total is the
    // only bound this document can reach.
    const std::string bullets = repeated(S::MaxRecordValuesInAll / 32, R"({"state":)" + listOfValues(32) + "}");
    const struct
    {
        const char* name;
        std::string json;
        std::string why;
    } rows[] = {
        {"at the bound", R"({"bullets":[)" + bullets + "]}", ""},
        {"one value more", R"({"tasks":[0],"bullets":[)" + bullets + "]}",
         "its actors' own records hold 262145 values, more than the 262144 a level's records can hold"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const picojson::value document = parse(row.json);
        game::ProgressStatus status = everyMemberSet();
        lyr::String why;
        EXPECT_EQ(status.fromJson(document, 6, &why), row.why.empty());
        EXPECT_EQ(std::string(why), row.why);
        if (!row.why.empty()) {
            EXPECT_EQ(std::string(game::writeCompactJson(status.toJson())),
                      std::string(game::writeCompactJson(everyMemberSet().toJson())));
        }
    }
}

// The defaults and limits stay as documented; what they replaced is named in one warning per file read.
TEST(ProgressStatus, FieldsOfTheWrongKindOrOutOfRangeAreNamedInOneWarning)
{
    using Check = std::function<void(const game::ProgressStatus&)>;
    struct Case
    {
        const char* name;
        const char* json;
        const char* fields;  // empty: no warning
        Check check;
    };
    // The names are expected in the order in which the fields are read. In the case of several,
    // score comes first in the text but life_count first in the warning. Entries of a list are
    // named with their index, as in bullets[1].
    const Case cases[] = {
        {"lives a string", R"({"life_count": "5"})", "life_count",
         [](const game::ProgressStatus& s) { EXPECT_EQ(s.m_life_count, 5u); }},
        {"lives NaN", R"({"life_count": "NaN"})", "life_count",
         [](const game::ProgressStatus& s) { EXPECT_EQ(s.m_life_count, 5u); }},
        {"lives -5", R"({"life_count": -5})", "life_count",
         [](const game::ProgressStatus& s) { EXPECT_EQ(s.m_life_count, 5u); }},
        {"lives 1e18", R"({"life_count": 1e18})", "life_count",
         [](const game::ProgressStatus& s) { EXPECT_EQ(s.m_life_count, 1000u); }},
        {"lives 1001", R"({"life_count": 1001})", "life_count",
         [](const game::ProgressStatus& s) { EXPECT_EQ(s.m_life_count, 1000u); }},
        {"initial lives 100", R"({"initial_life_count": 100})", "initial_life_count",
         [](const game::ProgressStatus& s) { EXPECT_EQ(s.m_initial_life_count, 5u); }},
        {"score an array", R"({"score": []})", "score", [](const game::ProgressStatus& s) { EXPECT_EQ(s.m_score, 0u); }},
        {"score 1e300", R"({"score": 1e300})", "score", [](const game::ProgressStatus& s) { EXPECT_EQ(s.m_score, 0u); }},
        {"score 2^32", R"({"score": 4294967296})", "score",
         [](const game::ProgressStatus& s) { EXPECT_EQ(s.m_score, 0u); }},
        {"valid a string", R"({"valid": "yes"})", "valid", [](const game::ProgressStatus& s) { EXPECT_FALSE(s.m_valid); }},
        {"bosses an object", R"({"bosses": {}})", "bosses",
         [](const game::ProgressStatus& s) { EXPECT_TRUE(s.m_bosses.get<picojson::array>().empty()); }},
        {"bullets a string", R"({"bullets": "x"})", "bullets",
         [](const game::ProgressStatus& s) { EXPECT_TRUE(s.m_bullets.empty()); }},
        {"a bullet that is no object", R"({"bullets": [{}, 5]})", "bullets[1]",
         [](const game::ProgressStatus& s) { EXPECT_EQ(s.m_bullets.size(), 2u); }},
        {"a bullet's position", R"({"bullets": [{"position": "x"}]})", "bullets[0].position",
         [](const game::ProgressStatus& s) { EXPECT_EQ(s.m_bullets[0].position, lyr::Point2D()); }},
        {"a bullet type past int", R"({"bullets": [{"type": 3e9}]})", "bullets[0].type",
         [](const game::ProgressStatus& s) { EXPECT_EQ(s.m_bullets[0].type, -1); }},
        {"a pad named by a number", R"({"pads": [{"name": 5, "lives": 2}]})", "pads[0].name",
         [](const game::ProgressStatus& s) { EXPECT_EQ(s.m_pads[""].lives, 2u); }},
        {"a card's damage", R"({"cards": [{"name": "c", "damage_taken": -4}]})", "cards[0].damage_taken",
         [](const game::ProgressStatus& s) { EXPECT_EQ(s.m_cards["c"].damage_taken, 0u); }},
        {"a bonus definition", R"({"bonuses": [{"definition": 3}]})", "bonuses[0].definition",
         [](const game::ProgressStatus& s) { EXPECT_EQ(s.m_bonuses[0].first, ""); }},
        {"an artifact that is no count", R"({"active_artifacts": [2, "x"], "artifact_states": [{}]})",
         "active_artifacts[1]", [](const game::ProgressStatus& s) { EXPECT_EQ(s.m_active_artifacts.size(), 1u); }},
        {"states for another count", R"({"active_artifacts": [1, 2], "artifact_states": [{}]})", "artifact_states",
         [](const game::ProgressStatus& s) { EXPECT_EQ(s.m_artifact_states.size(), 2u); }},
        {"snow without its time", R"({"snow": {"field1": 1}})", "snow",
         [](const game::ProgressStatus& s) { EXPECT_FALSE(s.m_snow.first); }},
        {"ball a number", R"({"ball": 3})", "ball",
         [](const game::ProgressStatus& s) { EXPECT_TRUE(s.m_ball.active_effects.is<picojson::null>()); }},
        {"ball angle a string", R"({"ball": {"angle": "y"}})", "ball.angle",
         [](const game::ProgressStatus& s) { EXPECT_EQ(s.m_ball.angle, 0.0); }},
        {"resolution a word", R"({"save_resolution": "wide"})", "save_resolution",
         [](const game::ProgressStatus& s) { EXPECT_EQ(s.m_save_resolution, lyr::Size2D()); }},
        {"several, in reading order", R"({"score": "1", "life_count": [], "tasks": 1, "bullets": [{"angle": "a"}]})",
         "life_count, score, bullets[0].angle, tasks", [](const game::ProgressStatus&) {}},
        // What the reading rules take as they are: truncated, converted, or left out because missing.
        {"nothing replaced", R"({"score": 12.9, "valid": 1, "level": 5, "life_count": -0.0000005, "ball": {}})", "",
         [](const game::ProgressStatus& s) { EXPECT_EQ(s.m_score, 12u); }},
    };
    const game::Book book = sixLevels();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::ProgressStatus status = everyMemberSet();
        // A new capture for each case, so the warning of one is not counted in the next.
        LogCapture log;
        ASSERT_TRUE(status.fromJson(parse(c.json), book.levelCount()));
        c.check(status);
        const std::vector<std::string> warnings = warningsOf(log);
        const std::string fields = c.fields;
        // No field name contains a comma, so the commas give the number of fields: three of them
        // in "life_count, score, bullets[0].angle, tasks" make four. The empty text needs its own
        // branch, as it would otherwise count as one.
        const size_t count = fields.empty() ? 0 : std::count(fields.begin(), fields.end(), ',') + 1;
        EXPECT_EQ(warnings, fields.empty() ? std::vector<std::string>()
                                           : std::vector<std::string>{
                                                 "progressstatus.json: " + std::to_string(count) +
                                                 " field(s) of the wrong kind or out of range read as their "
                                                 "defaults or limits: " + fields});
    }

    // A long list of them names the first ten.
    std::string bullets;
    // Numbers where objects belong: each of the 25 entries is a field of the wrong kind, so ten
    // are named and 15 only counted.
    for (int i = 0; i < 25; ++i) {
        bullets += (i ? "," : "") + std::string("7");
    }
    game::ProgressStatus status;
    LogCapture log;
    ASSERT_TRUE(status.fromJson(parse("{\"bullets\": [" + bullets + "]}"), book.levelCount()));
    // ASSERT, because the next check takes the first element, which has to exist.
    ASSERT_EQ(log.atLeast(lyr::log::WARNING).size(), 1u);
    EXPECT_EQ(log.atLeast(lyr::log::WARNING)[0].text,
              "progressstatus.json: 25 field(s) of the wrong kind or out of range read as their defaults or limits: "
              "bullets[0], bullets[1], bullets[2], bullets[3], bullets[4], bullets[5], bullets[6], bullets[7], "
              "bullets[8], bullets[9] and 15 more");
}

} // namespace
