/*
 * Checks how values become text and how that text reaches the disk. Numbers are written with six
 * decimals whatever the locale, JSON is written on one line with its members sorted, and the
 * result is compared byte for byte or parsed back. The file tests save through a writer that can
 * be replaced for the whole process, so their fixture puts the normal one back after each test.
 * Warnings are counted with a log capture, which has to exist before the call that logs.
 */
#include "game/jsonwriter.h"

#include "gametesting.h"
#include "tests/support/commalocale.h"

#include "db/jsonreaders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <limits>
#include <string>

namespace
{

using gametesting::LogCapture;

TEST(FormatFixed, WritesSixDecimalsWithAPointUnderAnyLocale)
{
    std::string why;
    locale_t comma = lyrtest::makeCommaDecimalLocale(why);
    // Without such a locale the test proves nothing about the decimal point, so it fails unless
    // skipping is explicitly allowed.
    if (!comma) {
        if (lyrtest::skipsAllowed()) {
            GTEST_SKIP() << why;
        }
        FAIL() << why;
    }
    struct Case
    {
        double number;
        std::string expected;
    };
    // 0.0000004 rounds down to zero and 0.0000006 up to the last decimal. Negative zero keeps its
    // sign, while NaN and infinity, which JSON cannot express, become plain zero.
    const Case cases[] = {
        {0.3, "0.300000"},
        {90, "90.000000"},
        {-2.5, "-2.500000"},
        {0.0000004, "0.000000"},
        {0.0000006, "0.000001"},
        {-0.0, "-0.000000"},
        {4294967295.0, "4294967295.000000"},
        {1e20, "100000000000000000000.000000"},
        {std::numeric_limits<double>::quiet_NaN(), "0.000000"},
        {-std::numeric_limits<double>::infinity(), "0.000000"},
    };
    // Changes the locale of this thread only and returns the one in use before. The loop uses
    // EXPECT, which does not return early, so the old locale is always restored; that must happen
    // before freelocale, as a locale still in use must not be freed.
    locale_t previous = uselocale(comma);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(game::formatFixed(c.number), c.expected);
    }
    uselocale(previous);
    freelocale(comma);
    // The same text as printf's "%f" in the "C" locale.
    std::mt19937 generator(7);
    // These are exponents: the numbers run from about 1e-12 to 1e12, and every second one is
    // negative. The fixed seed repeats the same numbers on each run.
    std::uniform_real_distribution<double> scale(-12.0, 12.0);
    for (int i = 0; i < 2000; ++i) {
        const double number = std::pow(10.0, scale(generator)) * (i % 2 ? -1 : 1);
        char expected[400];
        std::snprintf(expected, sizeof expected, "%f", number);
        ASSERT_EQ(game::formatFixed(number), expected) << number;
    }
    // The largest double is written whole: 309 digits, the point and six decimals.
    EXPECT_EQ(game::formatFixed(std::numeric_limits<double>::max()).size(), 316u);
}

TEST(WriteCompactJson, OneLineMembersInByteOrderAndReadableBack)
{
    std::string error;
    const picojson::value value = picojson::parse_string(
        R"({"b": [1, true, null, "x\"y\\z\n\u0001/é"], "a": {"z": 0.25, "Z": -1}, "": false, "aa": []})", &error);
    ASSERT_TRUE(error.empty()) << error;
    // Byte order puts "Z" before "z" and "a" before "aa", with the empty name first. Quotes,
    // backslashes and control characters are escaped, while the slash and the two bytes of é stay
    // as they are.
    const lyr::String text = game::writeCompactJson(value);
    EXPECT_EQ(std::string(text),
              "{\"\":false,\"a\":{\"Z\":-1.000000,\"z\":0.250000},\"aa\":[],"
              "\"b\":[1.000000,true,null,\"x\\\"y\\\\z\\n\\u0001/\xC3\xA9\"]}");
    const picojson::value back = picojson::parse_string(std::string(text), &error);
    ASSERT_TRUE(error.empty()) << error;
    // Holds because each number here fits into six decimals; 0.25 comes back exactly.
    EXPECT_TRUE(back == value);
}

TEST(WriteCompactJson, ANonFiniteNumberIsWrittenAsZeroWithAWarningNamingIt)
{
    std::string error;
    picojson::value value = picojson::parse_string(R"({"list": [{"angle": 1}, {"angle": 2}]})", &error);
    // picojson refuses such numbers at construction; a held number can still be changed in place.
    value.get("list").get(1).get("angle").get<double>() = std::numeric_limits<double>::quiet_NaN();
    LogCapture log;
    // The second argument does not appear in the text; it starts the path in the warning, which
    // leads on through the member and the index to the bad number.
    EXPECT_EQ(std::string(game::writeCompactJson(value, "state.json")),
              "{\"list\":[{\"angle\":1.000000},{\"angle\":0.000000}]}");
    const auto warnings = log.atLeast(lyr::log::WARNING);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].text.find("state.json.list[1].angle"), std::string::npos) << warnings[0].text;

    LogCapture again;
    EXPECT_EQ(game::jsonNumber(std::numeric_limits<double>::infinity(), "x.y").get<double>(), 0.0);
    EXPECT_EQ(game::jsonNumber(2.0, "x.y").get<double>(), 2.0);
    // Only the infinity is reported; 2.0 passes through unchanged and silently.
    EXPECT_EQ(again.atLeast(lyr::log::WARNING).size(), 1u);
}

// Fails without touching the file, so any change seen on disk afterwards would come from saveFile
// itself.
bool failingWriter(const lyr::String&, const lyr::String&)
{
    return false;
}

class SavedFiles : public gametesting::TemporaryFolder
{
protected:
    void TearDown() override
    {
        game::setFileWriter(nullptr);
        TemporaryFolder::TearDown();
    }
};

TEST_F(SavedFiles, SaveGoesThroughTheWriterAndAFailureKeepsTheOldFile)
{
    ASSERT_TRUE(game::saveFile("state.json", "old"));  // relative: next to the executable
    EXPECT_EQ(gametesting::readFile(bin() / "state.json"), "old");
    game::setFileWriter(&failingWriter);
    EXPECT_FALSE(game::saveFile("state.json", "new"));
    EXPECT_EQ(gametesting::readFile(bin() / "state.json"), "old");
    game::setFileWriter(nullptr);
    EXPECT_TRUE(game::saveJsonFile("state.json", picojson::value(picojson::object{{"k", picojson::value(1.0)}})));
    EXPECT_EQ(gametesting::readFile(bin() / "state.json"), "{\"k\":1.000000}");
    // No temporary file is left beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(bin())) {
        ++files;
    }
    // Three saves were tried under one name, so state.json must be the only entry.
    EXPECT_EQ(files, 1);
}

// A leftover is recognised by an ending of exactly six letters or digits: AbC12 is too short,
// AbC1234 too long, and AbC-12 contains a hyphen. The part before it has to match the whole name,
// so the file starting with x stays.
TEST_F(SavedFiles, RemovesOnlyTheLeftoversOfTheNamedSave)
{
    using gametesting::temporaryFileOf;
    const std::string leftovers[] = {temporaryFileOf("state.json"), temporaryFileOf("state.json", "000000")};
    // Other names, a player's copies of the old shape among them (the name, ".", six letters or digits).
    const std::string kept[] = {"state.json", temporaryFileOf("state.json", "AbC12"),
                                temporaryFileOf("state.json", "AbC1234"), temporaryFileOf("state.json", "AbC-12"),
                                temporaryFileOf("other.json"), "x" + temporaryFileOf("state.json"),
                                "state.json.AbC123", "state.json.backup", "state.json.old001"};
    for (const std::string& name : leftovers) {
        gametesting::writeFile(bin() / name, "partial");
    }
    for (const std::string& name : kept) {
        gametesting::writeFile(bin() / name, "keep");
    }
    // "Folder" has six letters and would match as an ending, but a folder is neither removed nor
    // counted, so the result below is 2.
    std::filesystem::create_directories(bin() / temporaryFileOf("state.json", "Folder"));
    EXPECT_EQ(game::removeLeftoverTemporaryFiles("state.json"), 2);
    for (const std::string& name : leftovers) {
        EXPECT_FALSE(std::filesystem::exists(bin() / name)) << name;
    }
    for (const std::string& name : kept) {
        EXPECT_TRUE(std::filesystem::exists(bin() / name)) << name;
    }
    EXPECT_TRUE(std::filesystem::is_directory(bin() / temporaryFileOf("state.json", "Folder")));
    // An absolute path is taken as it is; a missing folder removes nothing.
    gametesting::writeFile(temporaryFileOf((work() / "state.json").string(), "Zz9Zz9"), "partial");
    EXPECT_EQ(game::removeLeftoverTemporaryFiles((work() / "state.json").string()), 1);
    EXPECT_EQ(game::removeLeftoverTemporaryFiles((root / "none" / "state.json").string()), 0);
}

} // namespace
