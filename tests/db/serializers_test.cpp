/*
 * Checks the Save and Load templates, which turn C++ values into picojson values and back. Both
 * work through an address: a null one throws InvalidPointer, a type without an encoding throws
 * NotImplemented, and JSON that does not fit makes Load return false. Most encodings are checked
 * by a round trip through one shared helper, while numeric limits and non-finite values have tests
 * of their own. Object classes are handed to their own save and load, also when reached through a
 * pointer.
 */
#include "db/dbserializers.h"

#include "db/jsonreaders.h"
#include "testclasses.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace
{

using lyr::db::Load;
using lyr::db::Save;

picojson::value json(const std::string& text)
{
    // No error string is passed, so malformed text is not reported here and would show up only in
    // a later comparison.
    return picojson::parse_string(text, nullptr);
}

TEST(Serializers, LoadersStoreOnlyWhatTheReaderAccepts)
{
    int i = 3;
    EXPECT_FALSE(Load<int>::perform(&i, json("\"5\"")));
    EXPECT_EQ(3, i);
    // A fraction is cut off, not rounded and not refused: 7.9 gives 7.
    EXPECT_TRUE(Load<int>::perform(&i, json("7.9")));
    EXPECT_EQ(7, i);

    unsigned char c = 1;
    // 300 does not fit into 0 to 255 and is refused; wrapping it would have stored 44.
    EXPECT_FALSE(Load<unsigned char>::perform(&c, json("300")));
    EXPECT_EQ(1, c);

    lyr::Vector<lyr::String> names{"keep"};
    // One unsuitable element refuses the whole array. The valid "a" is not appended either, so the
    // size stays 1.
    EXPECT_FALSE(Load<lyr::Vector<lyr::String>>::perform(&names, json("[\"a\", 1]")));
    EXPECT_EQ(1u, names.size());
    // An empty array is a valid value and replaces the old content.
    EXPECT_TRUE(Load<lyr::Vector<lyr::String>>::perform(&names, json("[]")));
    EXPECT_TRUE(names.empty());
}

// Every saver and loader refuses a null address, the general forms included.
TEST(Serializers, NullAddressThrowsInvalidPointer)
{
    // The address is tested before the encoding matters: Load of Point3I and Save of Extra have no
    // encoding and throw NotImplemented in the next test, yet here they must throw InvalidPointer.
    const std::function<void()> calls[] = {
        [] { Save<bool>::perform(nullptr); },
        [] { Load<bool>::perform(nullptr, picojson::value(true)); },
        [] { Save<lyr::Rect2D>::perform(nullptr); },
        [] { Load<lyr::Vector<lyr::String>>::perform(nullptr, picojson::value()); },
        [] { Save<lyr::Point3I>::perform(nullptr); },
        [] { Load<lyr::Point3I>::perform(nullptr, picojson::value()); },
        [] { Save<dbtest::Extra>::perform(nullptr); },
        [] { Save<dbtest::Label>::perform(nullptr); },
        [] { Load<dbtest::Label*>::perform(nullptr, picojson::value()); },
    };
    for (size_t i = 0; i < std::size(calls); ++i) {
        SCOPED_TRACE(i);
        EXPECT_THROW(calls[i](), lyr::db::InvalidPointer);
    }
}

TEST(Serializers, TypesWithoutEncodingThrowNotImplemented)
{
    dbtest::Extra extra;
    lyr::Point3I point(1, 2, 3);
    lyr::Rect2I rect;
    // Caught by hand because the exception's content is checked too; FAIL() covers the case where
    // perform returns normally.
    try {
        Load<lyr::Point3I>::perform(&point, json("{\"x\": 1, \"y\": 2, \"z\": 3}"));
        FAIL() << "loaded";
    } catch (const lyr::db::NotImplemented& e) {
        // "_Type" is literal text: the message names the template, not the type it was used with.
        EXPECT_EQ("lyr::db::Load<_Type>::perform", e.methodName());
    }
    // The two directions are independent: Point3I and Pair can be saved but not loaded, and Rect2I
    // can do neither.
    EXPECT_EQ(json("{\"x\": 1, \"y\": 2, \"z\": 3}"), Save<lyr::Point3I>::perform(&point));
    try {
        Save<dbtest::Extra>::perform(&extra);
        FAIL() << "saved";
    } catch (const lyr::db::NotImplemented& e) {
        EXPECT_EQ(std::string("Method \"lyr::db::Save<_Type>::perform\" is not implemented"), e.what());
    }
    EXPECT_THROW(Load<lyr::Rect2I>::perform(&rect, json("\"1;2;3;4\"")), lyr::db::NotImplemented);
    EXPECT_THROW(Save<lyr::Rect2I>::perform(&rect), lyr::db::NotImplemented);
    lyr::Pair<bool, double> pair{true, 0.5};
    EXPECT_EQ(json("{\"field1\": true, \"field2\": 0.5}"), Save<decltype(pair)>::perform(&pair));
    EXPECT_THROW(Load<decltype(pair)>::perform(&pair, json("{}")), lyr::db::NotImplemented);
}

// The expected text is parsed before comparing, so spacing and key order do not matter. T has to
// be copyable, value-initializable and comparable with ==.
template <typename T>
void expectRoundTrip(const T& original, const char* expectedJson)
{
    T copy = original;
    picojson::value saved = Save<T>::perform(&copy);
    EXPECT_EQ(json(expectedJson), saved) << saved.serialize();
    T loaded{};
    EXPECT_TRUE(Load<T>::perform(&loaded, saved));
    EXPECT_EQ(original, loaded);
}

TEST(Serializers, EncodingsRoundTrip)
{
    using lyr::Point2D;
    expectRoundTrip(true, "true");
    // A char is written as a number, not as a one-letter string.
    expectRoundTrip(static_cast<char>(-5), "-5");
    expectRoundTrip(7u, "7");
    expectRoundTrip(-2.5, "-2.5");
    expectRoundTrip(lyr::String("text"), "\"text\"");
    expectRoundTrip(std::string("std"), "\"std\"");
    expectRoundTrip(Point2D(1, 2), "{\"x\": 1, \"y\": 2}");
    expectRoundTrip(lyr::Point2I(-1, 2), "{\"x\": -1, \"y\": 2}");
    expectRoundTrip(lyr::Point3D(1, 2, 3), "{\"x\": 1, \"y\": 2, \"z\": 3}");
    expectRoundTrip(lyr::Size2D(640, 480), "{\"width\": 640, \"height\": 480}");
    // 4294967295 is the largest 32-bit unsigned value; passing it through a signed int would give
    // -1.
    expectRoundTrip(lyr::Size2I(4294967295u, 2), "{\"width\": 4294967295, \"height\": 2}");
    expectRoundTrip(lyr::Rect2D(Point2D(0, 0), Point2D(4, 0), Point2D(4, 2), Point2D(0, 2)),
                    "{\"p1\": {\"x\": 0, \"y\": 0}, \"p2\": {\"x\": 4, \"y\": 0}, \"p3\": {\"x\": 4, \"y\": 2}, "
                    "\"p4\": {\"x\": 0, \"y\": 2}}");
    expectRoundTrip(lyr::Color(1, 2, 3), "{\"r\": 1, \"g\": 2, \"b\": 3}");
    expectRoundTrip(lyr::AColor(1, 2, 3, 255), "{\"r\": 1, \"g\": 2, \"b\": 3, \"a\": 255}");
    expectRoundTrip(lyr::Vector<Point2D>{Point2D(1, 2)}, "[{\"x\": 1, \"y\": 2}]");
    expectRoundTrip(lyr::Vector<lyr::String>{"a", "b"}, "[\"a\", \"b\"]");
    expectRoundTrip(lyr::Vector<unsigned long long>{1, 2}, "[1, 2]");
    expectRoundTrip(lyr::Vector<lyr::Vector<lyr::AColor>>{{lyr::AColor(1, 2, 3, 4)}, {}},
                    "[[{\"r\": 1, \"g\": 2, \"b\": 3, \"a\": 4}], []]");
}

TEST(Serializers, LargeUnsignedIsWrittenAsUnsigned)
{
    unsigned long long largest = std::numeric_limits<unsigned long long>::max();
    // The largest value is 2^64 - 1, which a double cannot hold, so it rounds up to 2^64. A detour
    // through a signed type would give -1 instead.
    EXPECT_EQ(18446744073709551616.0, Save<unsigned long long>::perform(&largest).get<double>());
}

// picojson refuses non-finite numbers; the save writes values the readers take back instead.
TEST(Serializers, NonFiniteNumbersSaveAsFiniteFallbacks)
{
    struct Row
    {
        const char* name;
        double value;
        double written;
    };
    // NaN becomes 0 and each infinity the finite limit on its side. The lower limit is lowest(),
    // since min() is the smallest positive normal double.
    const Row rows[] = {
        {"NaN", std::numeric_limits<double>::quiet_NaN(), 0.0},
        {"+inf", std::numeric_limits<double>::infinity(), std::numeric_limits<double>::max()},
        {"-inf", -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::lowest()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        double d = r.value;
        EXPECT_EQ(r.written, Save<double>::perform(&d).get<double>());
        // Numbers inside a compound value need the same replacement, so one coordinate carries the
        // odd value.
        lyr::Point2D p(r.value, 1);
        picojson::value saved = Save<lyr::Point2D>::perform(&p);
        EXPECT_TRUE(picojson::ValueToType<lyr::Point2D>::get(saved).exists());
    }
    float f = std::numeric_limits<float>::infinity();
    // The fallback is float's own maximum; double's would not fit when read back into a float.
    EXPECT_EQ(static_cast<double>(std::numeric_limits<float>::max()), Save<float>::perform(&f).get<double>());
}

TEST(Serializers, ObjectClassesUseTheirOwnSaveAndLoad)
{
    dbtest::Label label;
    label.setObjectName("title");
    label.setText("hello");
    picojson::value saved = Save<dbtest::Label>::perform(&label);
    EXPECT_EQ("lyr::Label", saved.get("type").get<std::string>());
    EXPECT_EQ("hello", saved.get("text").get<std::string>());

    dbtest::Label other;
    EXPECT_TRUE(Load<dbtest::Label>::perform(&other, saved));
    EXPECT_EQ("title", other.objectName());
    // The object's own result is passed on: missing required keys give false, not an exception.
    EXPECT_FALSE(Load<dbtest::Label>::perform(&other, json("{}")));

    // A pointer cell is followed to its object; a null pointer saves as null and does not load.
    dbtest::Label* cell = &label;
    EXPECT_EQ(saved, Save<dbtest::Label*>::perform(&cell));
    dbtest::Label* none = nullptr;
    EXPECT_TRUE(Save<dbtest::Label*>::perform(&none).is<picojson::null>());
    // The cell's address is valid and only the pointer inside it is null, so this returns false,
    // whereas a null cell address throws InvalidPointer.
    EXPECT_FALSE(Load<dbtest::Label*>::perform(&none, saved));
}

} // namespace
