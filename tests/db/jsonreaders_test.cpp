/*
 * Tests how JSON text becomes typed values, using one table of text, success flag and expected
 * value per type. checkReads() parses a row, hands the result to the reader for the type and
 * compares what comes out. The rows pin the awkward cases: truncation, tolerance near a bound,
 * wrap-around against saturation, and the string and object forms of geometry and colours. The
 * remaining tests cover the member helpers, error reporting by the parser and its independence
 * from the thread's locale.
 */
#include "db/jsonreaders.h"

#include "tests/support/commalocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <langinfo.h>
#include <locale.h>
#include <string>
#include <thread>

namespace
{

// A bad test text is reported but not fatal. Rows are meant to hold valid JSON, so a refusal comes
// from the reader and not from the parser.
picojson::value json(const std::string& text)
{
    std::string error;
    picojson::value v = picojson::parse_string(text, &error);
    EXPECT_EQ("", error) << text;
    return v;
}

// One reader case: JSON text, whether it reads, and the value it must give.
template <typename T>
struct ReadRow
{
    const char* text;
    bool reads;
    // Compared only when reads is true, so rows that expect a refusal can leave it out.
    T expected{};
};

// T has to be named at the call, since it cannot be deduced from nested braces.
template <typename T>
void checkReads(std::initializer_list<ReadRow<T>> rows)
{
    for (const ReadRow<T>& r : rows) {
        SCOPED_TRACE(r.text);
        lyr::Maybe<T> read = picojson::ValueToType<T>::get(json(r.text));
        // Fatal on purpose, because value() below needs a value to exist. It returns from this
        // helper only: later rows of the same table are skipped, while the calling test goes on.
        ASSERT_EQ(r.reads, read.exists());
        if (r.reads) {
            EXPECT_EQ(r.expected, read.value());
        }
    }
}

// Fractions are dropped towards zero. The char-sized types refuse numbers out of range, while the
// wider unsigned ones wrap.
TEST(JsonReaders, ArithmeticRangesAndTruncation)
{
    // Numbers count as true unless they are within a tiny distance of zero, so 0.0000005 is false.
    // The string "true" is not accepted as a bool.
    checkReads<bool>({{"true", true, true},
                      {"false", true, false},
                      {"0.0000005", true, false},
                      {"-2", true, true},
                      {"\"true\"", false}});
    // The accepted range is symmetric: -127 reads and -128 does not. The bound is checked before
    // truncation, so -127.5 is refused, but 127.0000005 is close enough to count as 127.
    checkReads<signed char>({{"-127", true, -127}, {"-128", false}, {"-127.5", false}, {"127.0000005", true, 127}});
    checkReads<char>({{"65.9", true, 'A'}, {"128", false}});
    checkReads<unsigned char>({{"255", true, 255}, {"255.9", false}, {"-0.0000005", true, 0}, {"300", false}});
    // Wraps modulo 2^32: 4294967297.7 is cut to 4294967297 and becomes 1. Negative numbers are
    // refused, except those so close to zero that they count as 0.
    checkReads<unsigned int>({{"-0.0000001", true, 0u},
                              {"-0.5", false},
                              {"4294967296", true, 0u},
                              {"4294967297.7", true, 1u},
                              {"7.9", true, 7u}});
    // 70000 - 65536 leaves 4464.
    checkReads<unsigned short>({{"70000", true, static_cast<unsigned short>(70000 & 0xFFFF)}, {"-1", false}});
    checkReads<int>({{"7.9", true, 7}, {"-7.9", true, -7}, {"\"5\"", false}, {"null", false}});
    checkReads<long long>({{"-9007199254740992", true, -9007199254740992LL}});
    // 2^63 is exact as a double. 2^64 - 1 is not and rounds up to 2^64, one past the range, so the
    // maximum is the expected result.
    checkReads<unsigned long long>({{"9223372036854775808", true, 9223372036854775808ULL},
                                    {"18446744073709551615", true, std::numeric_limits<unsigned long long>::max()},
                                    {"-1", false}});
    checkReads<double>({{"2.75", true, 2.75}, {"[]", false}});
    checkReads<float>({{"0.1", true, 0.1f}});
}

// Numbers from user-edited files that do not fit saturate instead of being undefined.
TEST(JsonReaders, OutOfRangeIntegersSaturate)
{
    checkReads<int>({{"1e12", true, std::numeric_limits<int>::max()}, {"-1e12", true, std::numeric_limits<int>::min()}});
    // long stops at 2^31 - 1 even where the type has 64 bits, so 1e12 does not survive although it
    // would fit.
    checkReads<long>({{"1e12", true, 2147483647L}});
    // Signed short saturates at 32767, unlike unsigned short, which wraps in the test above.
    checkReads<short>({{"40000", true, std::numeric_limits<short>::max()}});
    checkReads<long long>({{"1e300", true, std::numeric_limits<long long>::max()}});
    checkReads<lyr::Point2I>({{"{\"x\": 1e300, \"y\": -1e300}", true,
                               lyr::Point2I(std::numeric_limits<int>::max(), std::numeric_limits<int>::min())}});
    checkReads<float>({{"1e300", true, std::numeric_limits<float>::max()}});
}

TEST(JsonReaders, StringsAndPoints)
{
    checkReads<lyr::String>({{"\"a\\u00e9\"", true, lyr::String("a\xc3\xa9")}, {"5", false}});
    checkReads<std::string>({{"\"abc\"", true, "abc"}, {"{}", false}});
    checkReads<lyr::Point2D>({{"{\"x\": 1.5, \"y\": -2}", true, lyr::Point2D(1.5, -2)}, {"{\"x\": 1}", false}});
    checkReads<lyr::Point2I>({{"{\"x\": -1.9, \"y\": 1.9}", true, lyr::Point2I(-1, 1)}});
    checkReads<lyr::Point3D>({{"{\"x\": 1, \"y\": 2}", false}, {"{\"x\": 1, \"y\": 2, \"z\": 3}", true, lyr::Point3D(1, 2, 3)}});
    checkReads<lyr::Point3I>({{"{\"x\": 1, \"y\": 2, \"z\": \"3\"}", false}});
}

// A size is either a "width;height" string or an object with both keys. Empty parts between
// semicolons are skipped, so "640;;480" still has two parts, while one or three parts are refused.
// A part that is not a number reads as 0 instead of failing.
TEST(JsonReaders, SizesInBothForms)
{
    checkReads<lyr::Size2D>({{"\"640;480\"", true, lyr::Size2D(640, 480)},
                             {"\"640;;480\"", true, lyr::Size2D(640, 480)},
                             {"\"640;480;1\"", false},
                             {"\"640\"", false},
                             {"\"a;480\"", true, lyr::Size2D(0, 480)},
                             {"{\"width\": 640}", false},
                             {"{\"width\": 640, \"height\": 480.5}", true, lyr::Size2D(640, 480.5)}});
    // -1 wraps to 2^32 - 1 here, although reading a plain unsigned int refuses negative numbers.
    checkReads<lyr::Size2I>({{"{\"width\": -1, \"height\": 2}", true, lyr::Size2I(4294967295u, 2)},
                             {"\"3.7;4\"", true, lyr::Size2I(3, 4)}});
}

TEST(JsonReaders, RectanglesInEveryForm)
{
    using lyr::Point2D;
    // The string form is x;y;width;height. From 10;20;30;40 the right edge is 10 + 30 = 40 and the
    // bottom edge 20 + 40 = 60.
    const lyr::Rect2D stringForm(Point2D(10, 20), Point2D(40, 20), Point2D(40, 60), Point2D(10, 60));
    // With p1 and p3 given, p2 takes x from p3 and y from p1, and p4 the other way round: (0,0)
    // and (2,3) give (2,0) and (0,3).
    const lyr::Rect2D twoCorners(Point2D(0, 0), Point2D(2, 0), Point2D(2, 3), Point2D(0, 3));
    const lyr::Rect2D fourCorners(Point2D(1, 1), Point2D(5, 2), Point2D(6, 6), Point2D(0, 4));
    checkReads<lyr::Rect2D>(
        {{"\"10;20;30;40\"", true, stringForm},
         {"\"10;20;30\"", false},
         {"{\"p1\": {\"x\": 0, \"y\": 0}, \"p3\": {\"x\": 2, \"y\": 3}}", true, twoCorners},
         {"{\"p1\": {\"x\": 1, \"y\": 1}, \"p2\": {\"x\": 5, \"y\": 2}, \"p3\": {\"x\": 6, \"y\": 6}, \"p4\": {\"x\": 0, "
          "\"y\": 4}}",
          true, fourCorners},
         // Four corner keys with a bad one: the two-corner form is not tried.
         {"{\"p1\": {\"x\": 0, \"y\": 0}, \"p2\": {\"x\": 5}, \"p3\": {\"x\": 2, \"y\": 3}, \"p4\": {\"x\": 0, \"y\": 4}}",
          false},
         {"{\"p1\": {\"x\": 0, \"y\": 0}}", false},
         {"[1, 2, 3, 4]", false}});
    using lyr::Point2I;
    // Parts are truncated before they are added: 1.9 and 3.9 become 1 + 3 = 4, not 5 from 5.8. The
    // sum saturates too, so adding 10 to the largest int leaves it there.
    checkReads<lyr::Rect2I>(
        {{"\"1.9;2;3.9;4\"", true, lyr::Rect2I(Point2I(1, 2), Point2I(4, 2), Point2I(4, 6), Point2I(1, 6))},
         {"\"2147483647;0;10;0\"", true,
          lyr::Rect2I(Point2I(2147483647, 0), Point2I(2147483647, 0), Point2I(2147483647, 0), Point2I(2147483647, 0))}});
    using lyr::Point3D;
    // Three-dimensional corners have no string form. The derived corners take z from different
    // sources: p2 from p1 (1) and p4 from p3 (5).
    checkReads<lyr::Rect<Point3D>>(
        {{"\"1;2;3;4\"", false},
         {"{\"p1\": {\"x\": 0, \"y\": 0, \"z\": 1}, \"p3\": {\"x\": 2, \"y\": 3, \"z\": 5}}", true,
          lyr::Rect<Point3D>(Point3D(0, 0, 1), Point3D(2, 0, 1), Point3D(2, 3, 5), Point3D(0, 3, 5))}});
}

// The two forms treat range differently. In a string, 256 wraps to 0 and the colour still reads;
// in an object a component beyond 255 is refused, apart from the tiny tolerance that lets
// 255.0000005 through.
TEST(JsonReaders, ColoursInBothForms)
{
    checkReads<lyr::Color>({{"\"255;128;0\"", true, lyr::Color(255, 128, 0)},
                            {"\"256;0;0\"", true, lyr::Color(0, 0, 0)},
                            {"\"255;128\"", false},
                            {"{\"r\": 255.0000005, \"g\": 0, \"b\": -0.0000005}", true, lyr::Color(255, 0, 0)},
                            {"{\"r\": 255.5, \"g\": 0, \"b\": 0}", false},
                            {"{\"r\": 1, \"g\": 2}", false}});
    // Three parts are not enough for a colour with alpha, and the object form needs "a" as well:
    // no opaque default is filled in.
    checkReads<lyr::AColor>({{"\"255;255;255\"", false},
                             {"{\"r\": 1, \"g\": 2, \"b\": 3, \"a\": 4}", true, lyr::AColor(1, 2, 3, 4)},
                             {"{\"r\": 1, \"g\": 2, \"b\": 3}", false},
                             {"{\"r\": 1, \"g\": 2, \"b\": 3, \"a\": 256}", false}});
}

// Elements go by the rules of their own type, so 0 reads as false and 2.9 as 2u. One unreadable
// element refuses the whole vector, also when it sits in a nested one; an empty array is a valid
// empty vector.
TEST(JsonReaders, PairAndVectors)
{
    checkReads<lyr::Pair<bool, double>>({{"{\"field1\": 0, \"field2\": 1.5}", true, {false, 1.5}},
                                         {"{\"field1\": true, \"field2\": 2}", true, {true, 2.0}},
                                         {"{\"field1\": 0}", false}});
    checkReads<lyr::Vector<lyr::String>>({{"[]", true, {}},
                                          {"[\"a\", \"b\"]", true, {"a", "b"}},
                                          {"[\"a\", 1]", false},
                                          {"{}", false}});
    checkReads<lyr::Vector<double>>({{"[1, 2.5]", true, {1.0, 2.5}}, {"[1, \"2\"]", false}});
    checkReads<lyr::Vector<unsigned int>>({{"[1, 2.9]", true, {1u, 2u}}, {"[-1]", false}});
    checkReads<lyr::Vector<unsigned long long>>({{"[0, 5]", true, {0ull, 5ull}}});
    checkReads<lyr::Vector<lyr::Point2D>>({{"[{\"x\": 1, \"y\": 2}]", true, {lyr::Point2D(1, 2)}}, {"[1]", false}});
    checkReads<lyr::Vector<lyr::Vector<lyr::AColor>>>(
        {{"[[{\"r\": 1, \"g\": 2, \"b\": 3, \"a\": 4}], []]", true, {{lyr::AColor(1, 2, 3, 4)}, {}}},
         {"[[], 5]", false},
         {"[[{\"r\": 1}]]", false}});
}

// The default is returned alike for a missing member, a member of the wrong kind and a value that
// is not an object, so a caller cannot tell these apart. Member names are case-sensitive.
TEST(JsonReaders, PropertyHelpers)
{
    const picojson::value object = json("{\"d\": 2.5, \"s\": \"text\"}");
    EXPECT_EQ(2.5, picojson::get_property_or_default<double>(object, "d", 7.0));
    EXPECT_EQ(7.0, picojson::get_property_or_default<double>(object, "s", 7.0));
    EXPECT_EQ(7.0, picojson::get_property_or_default<double>(object, "missing", 7.0));
    EXPECT_EQ(7.0, picojson::get_property_or_default<double>(json("[1]"), "d", 7.0));
    EXPECT_EQ(lyr::String("text"), picojson::get_property_or_default<lyr::String>(object, "s", "x"));

    EXPECT_NE(nullptr, picojson::get_property(object, "d"));
    EXPECT_EQ(nullptr, picojson::get_property(object, "D"));
    EXPECT_EQ(nullptr, picojson::get_property(json("5"), "d"));

    // to_type() accepts null and then holds nothing, so the result of get_property() can be passed
    // straight on without a check.
    EXPECT_FALSE(picojson::to_type<bool>(nullptr).exists());
    EXPECT_TRUE(picojson::to_type<double>(picojson::get_property(object, "d")).exists());
}

// The first value for a key stays, so a caller cannot use insert() to overwrite. On a value that
// is not an object the call does nothing, and the 3.0 remains a number.
TEST(JsonReaders, InsertKeepsAnExistingMember)
{
    picojson::value target{picojson::object()};
    picojson::insert(target, "k", picojson::value(1.0));
    picojson::insert(target, "k", picojson::value(2.0));
    EXPECT_EQ(1.0, target.get("k").get<double>());
    picojson::value notAnObject(3.0);
    picojson::insert(notAnObject, "k", picojson::value(1.0));
    EXPECT_TRUE(notAnObject.is<double>());
}

// Compares the form that returns its error text with the one that reports through
// get_last_error(). Trailing text yields the parsed value together with an error, so testing for
// null is not enough to detect a failure.
TEST(JsonReaders, ParseStringResultsAndErrorTexts)
{
    struct Row
    {
        const char* name;
        std::string text;
        bool isNull;
        std::string errorPrefix;
    };
    const Row rows[] = {
        {"surrounded by blanks", " \t{\"a\": 1}\r\n ", false, ""},
        {"trailing text", "{\"a\": 1} x", false, "Failed to parse JSON"},
        {"lone brace", "{", true, "syntax error at line 1 near: "},
        {"number", "1.5", false, ""},
        {"number past the double range", "[1e999]", true, "syntax error"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::string error;
        picojson::value v = picojson::parse_string(r.text, &error);
        EXPECT_EQ(r.isNull, v.is<picojson::null>());
        EXPECT_EQ(r.errorPrefix, error.substr(0, r.errorPrefix.size()));
        // Needed beside the prefix check, because an empty prefix matches any error text.
        EXPECT_EQ(r.errorPrefix.empty(), error.empty());

        // The plain form reports through picojson's last error text.
        picojson::value same = picojson::parse_string(r.text);
        // Also covers the successful rows: a good parse must clear the text left by the failed one
        // before it.
        EXPECT_EQ(error, picojson::get_last_error());
        EXPECT_EQ(v.serialize(), same.serialize());
    }
    EXPECT_EQ(1.5, picojson::parse_string("1.5").get<double>());

    picojson::parse_string("{");
    const std::string earlier = picojson::get_last_error();
    // Empty text gives null but leaves the last error alone, so the message from the "{" parse is
    // still there afterwards.
    EXPECT_TRUE(picojson::parse_string("").is<picojson::null>());
    EXPECT_EQ(earlier, picojson::get_last_error());
}

// A thread switched to a locale that writes decimals with a comma still parses "1.5" as 1.5.
TEST(JsonReaders, ParseIgnoresTheThreadsNumericLocale)
{
    std::string why;
    locale_t comma = lyrtest::makeCommaDecimalLocale(why);
    // A machine may have no such locale. That is a failure unless skipping is allowed, so the
    // check cannot drop out unnoticed.
    if (!comma) {
        if (lyrtest::skipsAllowed()) {
            GTEST_SKIP() << why;
        }
        FAIL() << why;
    }
    locale_t previous = uselocale(comma);
    // Confirms the comma is really in force; with a point as separator the parses below would
    // succeed without proving anything.
    ASSERT_EQ(std::string(nl_langinfo(RADIXCHAR)), ",");
    picojson::value v = picojson::parse_string("1.5");
    picojson::value nested = picojson::parse_string("{\"x\": [0.25, -3.5e2]}");
    // Both parses are done by now. The old locale has to be back before freelocale(), because
    // freeing a locale the thread still uses is undefined, and before the comparisons so they run
    // under normal settings.
    uselocale(previous);
    freelocale(comma);
    EXPECT_EQ(1.5, v.get<double>());
    EXPECT_EQ(0.25, nested.get("x").get(0).get<double>());
    EXPECT_EQ(-350.0, nested.get("x").get(1).get<double>());
}

} // namespace
