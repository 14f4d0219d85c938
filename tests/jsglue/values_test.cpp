/*
 * Checks how C++ values cross to and from a Duktape script through jsglue::PushValue and
 * jsglue::GetValue. One table evaluates script expressions and reads each result as a chosen C++
 * type; another pushes C++ values and compares what the script side holds. The other tests cover
 * reads that refer to the wrapped value itself, round trips, code page text and reference counts.
 * Each test makes its own context, but the rows of a table share one, so each row has to leave the
 * stack empty for the next.
 */
#include "jsglue/values.h"

#include "jsglue/callables.h"
#include "jsglue/codepagetext.h"
#include "jsgluetesting.h"
#include "testclasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

using namespace jsgluetesting;

namespace
{

// Turns a value into the text that the tables compare. The branch is chosen at compile time, so
// only the one matching T is instantiated. A type without operator<< needs a branch of its own
// here before a row can read it.
template <typename T>
std::string show(const T& v)
{
    std::ostringstream out;
    if constexpr (std::is_same_v<T, lyr::Point2D> || std::is_same_v<T, lyr::Point2I>) {
        out << "(" << v.x() << "," << v.y() << ")";
    } else if constexpr (std::is_same_v<T, lyr::Point3D> || std::is_same_v<T, lyr::Point3I>) {
        out << "(" << v.x() << "," << v.y() << "," << v.z() << ")";
    } else if constexpr (std::is_same_v<T, lyr::Size2D> || std::is_same_v<T, lyr::Size2I>) {
        out << v.width << "x" << v.height;
    } else if constexpr (std::is_same_v<T, lyr::AColor>) {
        out << int(v.r()) << "," << int(v.g()) << "," << int(v.b()) << "," << int(v.a());
    } else if constexpr (std::is_same_v<T, lyr::Color>) {
        out << int(v.r()) << "," << int(v.g()) << "," << int(v.b());
    } else if constexpr (std::is_same_v<T, unsigned char>) {
        // Streaming the unsigned char itself would print the character, A instead of 65.
        out << int(v);
    } else if constexpr (std::is_same_v<T, bool>) {
        out << (v ? "true" : "false");
    } else if constexpr (std::is_same_v<T, lyr::Maybe<lyr::String>>) {
        // The quotes keep a held empty string, shown as '', apart from an empty Maybe, shown as
        // none.
        out << (v.exists() ? "'" + v.value() + "'" : std::string("none"));
    } else if constexpr (std::is_same_v<T, lyr::Pair<double, double>>) {
        out << v.first << "|" << v.second;
    } else if constexpr (std::is_same_v<T, lyr::Quadruplet<double, lyr::String, double, unsigned int>>) {
        out << v.first << "|" << v.second << "|" << v.third << "|" << v.fourth;
    } else if constexpr (std::is_same_v<T, lyr::Vector<double>>) {
        for (double d : v)
            out << d << ";";
    } else if constexpr (std::is_same_v<T, lyr::Hash<lyr::String, double>>) {
        // Copied into an ordered map so that the expected text does not depend on the hash's
        // iteration order.
        std::map<std::string, double> sorted(v.begin(), v.end());
        for (auto& [k, d] : sorted)
            out << k << "=" << d << ";";
    } else if constexpr (std::is_same_v<T, jsglue::CompiledFunction>) {
        out << "function";
    } else {
        out << v;
    }
    return out.str();
}

// Hides T behind one function type, so that rows reading different C++ types fit in one array. The
// returned function reads the top of the stack. A refused conversion becomes the text absent,
// which keeps it apart from a converted zero, false or empty string.
template <typename T>
std::function<std::string(jsglue::Context*)> reader()
{
    return [](jsglue::Context* c) {
        jsglue::Maybe<T> value = jsglue::GetValue<T>::perform(c, -1);
        return value.exists() ? show(value.value()) : std::string("absent");
    };
}

struct ReadCase
{
    const char* expression;
    std::function<std::string(jsglue::Context*)> read;
    const char* expected;
};

TEST(JsglueValues, ReaderTable)
{
    jsglue::Context context;
    // Wrapped values for the rows below.
    auto wrap = [&](const char* name, auto value) {
        jsglue::PushValue<decltype(value)>::perform(&context, value);
        // Duktape pops the value as it stores it in the global, so the stack is empty again before
        // the first row.
        duk_put_global_string(context.context(), name);
    };
    wrap("wrappedDouble", 2.75);
    wrap("wrappedPoint", lyr::Point2D(4, 5));

    // Fractions are cut toward zero and NaN gives 0. As unsigned int, 5e9 still stops at the int
    // limit 2147483647, and -1 becomes 2^32 - 1 = 4294967295. A byte keeps the low eight bits: 300
    // - 256 = 44. A bool is true for 0.5 but false for -1, so being nonzero is not enough. A hole
    // in an array is skipped, while an element of the wrong type makes the whole read absent. A
    // Pair needs a real array of exactly two elements. A missing z or a counts as 0; a missing y,
    // height or b makes the read absent.
    const ReadCase cases[] = {
        {"3.7", reader<int>(), "3"},
        {"-3.7", reader<int>(), "-3"},
        {"NaN", reader<int>(), "0"},
        {"5e9", reader<int>(), "2147483647"},
        {"5e9", reader<unsigned int>(), "2147483647"},
        {"-1", reader<unsigned int>(), "4294967295"},
        {"'3'", reader<int>(), "absent"},
        {"true", reader<int>(), "absent"},
        {"null", reader<int>(), "absent"},
        {"wrappedDouble", reader<int>(), "2"},
        {"wrappedPoint", reader<int>(), "absent"},
        {"-1", reader<unsigned long long>(), "18446744073709551615"},
        {"4294967297", reader<unsigned long long>(), "4294967297"},
        {"1e30", reader<unsigned long long>(), "18446744073709551615"},
        {"-4294967296", reader<long long>(), "-4294967296"},
        {"0.5", reader<bool>(), "true"},
        {"-1", reader<bool>(), "false"},
        {"0", reader<bool>(), "false"},
        {"'true'", reader<bool>(), "absent"},
        {"'A'", reader<unsigned char>(), "65"},
        {"'5'", reader<unsigned char>(), "53"},
        {"300", reader<unsigned char>(), "44"},
        {"-1", reader<unsigned char>(), "255"},
        {"''", reader<unsigned char>(), "absent"},
        {"'AB'", reader<unsigned char>(), "absent"},
        {"null", reader<unsigned char>(), "absent"},
        {"'text'", reader<lyr::String>(), "text"},
        {"5", reader<lyr::String>(), "absent"},
        {"null", reader<lyr::Maybe<lyr::String>>(), "none"},
        {"''", reader<lyr::Maybe<lyr::String>>(), "''"},
        {"undefined", reader<lyr::Maybe<lyr::String>>(), "absent"},
        {"5", reader<lyr::Maybe<lyr::String>>(), "absent"},
        {"[1, 2]", reader<lyr::Pair<double, double>>(), "1|2"},
        {"[1, 2, 3]", reader<lyr::Pair<double, double>>(), "absent"},
        {"[1]", reader<lyr::Pair<double, double>>(), "absent"},
        {"({0: 1, 1: 2})", reader<lyr::Pair<double, double>>(), "absent"},
        {"[1, 'b']", reader<lyr::Pair<double, double>>(), "absent"},
        {"[1.5, 's', 2, 3]", reader<lyr::Quadruplet<double, lyr::String, double, unsigned int>>(), "1.5|s|2|3"},
        {"[]", reader<lyr::Vector<double>>(), ""},
        {"[1, , 3]", reader<lyr::Vector<double>>(), "1;3;"},
        {"[1, 'x']", reader<lyr::Vector<double>>(), "absent"},
        {"'str'", reader<lyr::Vector<double>>(), "absent"},
        {"({})", reader<lyr::Hash<lyr::String, double>>(), ""},
        {"({a: 1, b: 2})", reader<lyr::Hash<lyr::String, double>>(), "a=1;b=2;"},
        {"[7, 8]", reader<lyr::Hash<lyr::String, double>>(), "0=7;1=8;"},
        {"({a: 1, b: 'x'})", reader<lyr::Hash<lyr::String, double>>(), "absent"},
        {"(function () {})", reader<jsglue::CompiledFunction>(), "function"},
        {"print", reader<jsglue::CompiledFunction>(), "absent"},
        {"({x: 1, y: 2})", reader<lyr::Point2D>(), "(1,2)"},
        {"({x: 1})", reader<lyr::Point2D>(), "absent"},
        {"({x: '1', y: 2})", reader<lyr::Point2D>(), "absent"},
        {"({x: 1, y: 2})", reader<lyr::Point3D>(), "(1,2,0)"},
        {"({x: 1.9, y: -2, z: 3})", reader<lyr::Point3I>(), "(1,-2,3)"},
        {"wrappedPoint", reader<lyr::Point2D>(), "(4,5)"},
        {"({width: 3, height: 4})", reader<lyr::Size2D>(), "3x4"},
        {"({width: 3})", reader<lyr::Size2I>(), "absent"},
        {"({r: 255, g: 0, b: 0})", reader<lyr::AColor>(), "255,0,0,0"},
        {"({r: 255, g: 0})", reader<lyr::AColor>(), "absent"},
        {"({r: 1, g: 2, b: 3, a: 4})", reader<lyr::AColor>(), "1,2,3,4"},
        {"({r: 1, g: 2, b: 300})", reader<lyr::Color>(), "1,2,44"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(std::string(c.expression) + " expecting " + c.expected);
        // With false the result stays on the stack, where the reader looks for it. Without a
        // result there is nothing to read, so a failure ends the test.
        ASSERT_TRUE(context.eval(c.expression, false, nullptr));
        const int before = context.getTop();
        EXPECT_EQ(c.read(&context), c.expected);
        // Holds for refused reads too. A slot left behind by a nested read, such as an array
        // element's, would change what -1 means to the caller.
        EXPECT_EQ(context.getTop(), before);
        duk_set_top(context.context(), 0);
    }
}

// A wrapped value is read in place when the requested type is exactly the one held. The Maybe then
// refers to the held point, so the 9 written through it replaces the original x of 1 in later
// reads.
TEST(JsglueValues, WrappedExactTypeIsReadByReference)
{
    jsglue::Context context;
    jsglue::PushValue<lyr::Point2D>::perform(&context, lyr::Point2D(1, 2));
    jsglue::Maybe<lyr::Point2D> point = jsglue::GetValue<lyr::Point2D>::perform(&context, -1);
    ASSERT_TRUE(point.exists());
    EXPECT_NE(point.reference(), nullptr);
    point.value().setX(9);
    jsglue::Maybe<lyr::Point2D*> address = jsglue::GetValue<lyr::Point2D*>::perform(&context, -1);
    ASSERT_TRUE(address.exists());
    EXPECT_EQ(address.value()->x(), 9) << "a pointer read from a wrapped value is the held value's address";
    duk_set_top(context.context(), 0);
}

struct PushCase
{
    const char* name;
    std::function<void(jsglue::Context*)> push;
    const char* expected;  // the pushed value as the script sees it through JSON-ish text
};

TEST(JsglueValues, PusherTable)
{
    jsglue::Context context;
    // The 32 bits of an unsigned int are taken as signed, so 4294967295 arrives as -1. The 64-bit
    // integers go over as doubles, which hold integers exactly up to 2^53, so 4294967297 arrives
    // whole. An unsigned char becomes a string of one character, or the empty string for zero. An
    // empty Maybe and a null pointer both become null.
    const PushCase cases[] = {
        {"unsigned int all ones", [](jsglue::Context* c) { jsglue::PushValue<unsigned int>::perform(c, 4294967295u); }, "-1"},
        {"unsigned long long crosses as double",
         [](jsglue::Context* c) { jsglue::PushValue<unsigned long long>::perform(c, 4294967297ull); }, "4294967297"},
        {"long long crosses as double",
         [](jsglue::Context* c) { jsglue::PushValue<long long>::perform(c, 4294967296ll); }, "4294967296"},
        {"NaN", [](jsglue::Context* c) { jsglue::PushValue<double>::perform(c, std::nan("")); }, "NaN"},
        {"unsigned char", [](jsglue::Context* c) { jsglue::PushValue<unsigned char>::perform(c, 65); }, "A"},
        {"unsigned char zero", [](jsglue::Context* c) { jsglue::PushValue<unsigned char>::perform(c, 0); }, ""},
        {"empty Maybe", [](jsglue::Context* c) { jsglue::PushValue<lyr::Maybe<int>>::perform(c, {}); }, "null"},
        {"Maybe with value", [](jsglue::Context* c) { jsglue::PushValue<lyr::Maybe<int>>::perform(c, 5); }, "5"},
        {"null pointer",
         [](jsglue::Context* c) { jsglue::PushValue<jsgluetest::Counter*>::perform(c, nullptr); }, "null"},
        {"pair of unsigned",
         [](jsglue::Context* c) { jsglue::PushValue<lyr::Pair<unsigned int, unsigned int>>::perform(c, {1, 2}); },
         "[1,2]"},
        {"quadruplet",
         [](jsglue::Context* c) {
             jsglue::PushValue<lyr::Quadruplet<double, lyr::String, double, unsigned int>>::perform(
                 c, {1.5, "s", 2, 3});
         },
         "[1.5,\"s\",2,3]"},
        {"vector", [](jsglue::Context* c) { jsglue::PushValue<lyr::Vector<int>>::perform(c, lyr::Vector<int>{{1, 2, 3}}); },
         "[1,2,3]"},
        {"vector of null pointers",
         [](jsglue::Context* c) {
             jsglue::PushValue<lyr::Vector<jsgluetest::Counter*>>::perform(
                 c, lyr::Vector<jsgluetest::Counter*>{{nullptr}});
         },
         "[null]"},
        {"hash",
         [](jsglue::Context* c) {
             lyr::Hash<lyr::String, int> h;
             h.insert("k", 4);
             jsglue::PushValue<lyr::Hash<lyr::String, int>>::perform(c, h);
         },
         "{\"k\":4}"},
        {"string", [](jsglue::Context* c) { jsglue::PushValue<lyr::String>::perform(c, lyr::String("s")); }, "s"},
    };
    for (const PushCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.push(&context);
        ASSERT_EQ(context.getTop(), 1);
        duk_context* d = context.context();
        // Only arrays and objects go through JSON. Encoding primitives as well would put quotes
        // around strings and turn NaN into null, so the NaN row could not be told from an empty
        // Maybe.
        if (duk_is_object(d, -1)) {
            duk_json_encode(d, -1);
        }
        EXPECT_EQ(std::string(duk_safe_to_string(d, -1)), c.expected);
        duk_set_top(d, 0);
    }
}

TEST(JsglueValues, RoundTrips)
{
    jsglue::Context context;
    jsglue::PushValue<unsigned char>::perform(&context, 65);
    EXPECT_EQ(jsglue::GetValue<unsigned char>::perform(&context, -1).value(), 65);
    duk_pop(context.context());
    // All-ones ids survive the trip through a script.
    jsglue::PushValue<unsigned long long>::perform(&context, ~0ULL);
    // The double nearest to 2^64 - 1 is 2^64, which is out of range for the type. The reader
    // clamps it to the maximum, and that is how all the ones come back.
    EXPECT_EQ(jsglue::GetValue<unsigned long long>::perform(&context, -1).value(), ~0ULL);
    duk_pop(context.context());
    jsglue::PushValue<lyr::AColor>::perform(&context, lyr::AColor(1, 2, 3, 4));
    EXPECT_EQ(show(jsglue::GetValue<lyr::AColor>::perform(&context, -1).value()), "1,2,3,4");
    // The pushed channels are 1,2,3, so 0,0,0 can only come from the fallback and not from a read
    // that drops the alpha.
    EXPECT_EQ(show(jsglue::GetValue<lyr::Color>::perform(&context, -1).valueOr(lyr::Color())), "0,0,0")
        << "no converter from AColor to Color in the script table";
    duk_pop(context.context());
}

// Code page text whose first byte Duktape would take for a hidden symbol's mark goes in as a string, and comes back
// as the same bytes.
TEST(JsglueValues, CodePageTextWithASymbolsFirstByteIsAString)
{
    jsglue::Context context;
    duk_context* c = context.context();
    // The second member is what the string inside Duktape has to start with once the first byte is
    // re-encoded; nullptr means that the bytes go in unchanged. The rows that are re-encoded begin
    // with 0xff, 0x80, 0x81 or 0x82.
    const std::pair<std::string, const char*> cases[] = {
        {"\xff\xe1\xeb\xee\xea\xee", "\xd1\x8f"},  // "яблоко"
        {"\x80x", "\xd0\x82"},
        {"\x81", "\xd0\x83"},
        {"\x82 \x82", "\xe2\x80\x9a"},
        {"\xc0\xff", nullptr},  // a mark byte after the first is no mark
        {"", nullptr},
    };
    for (const auto& [text, lead] : cases) {
        SCOPED_TRACE(text);
        jsglue::pushCodePageText(c, text);
        EXPECT_TRUE(duk_is_string(c, -1));
        // Duktape keeps symbols as internal strings, and duk_is_string accepts them too, so this
        // is the check that tells them apart.
        EXPECT_FALSE(duk_is_symbol(c, -1));
        duk_size_t length = 0;
        const char* bytes = duk_get_lstring(c, -1, &length);
        if (lead != nullptr) {
            // Searching backwards from position 0 can match only there, so this asks whether the
            // string starts with lead.
            EXPECT_EQ(std::string(bytes, length).rfind(lead, 0), 0u);
        } else {
            EXPECT_EQ(std::string(bytes, length), text);
        }
        EXPECT_EQ(jsglue::GetValue<lyr::String>::perform(&context, -1).value(), text);
        duk_pop(c);
    }
}

// Every push of text takes the same care: a native handing back code page text gives the script a string.
TEST(JsglueValues, EveryTextPushGivesAStringForASymbolsFirstByte)
{
    jsglue::Context context;
    duk_context* c = context.context();
    const std::string apple = "\xff\xe1\xeb\xee\xea\xee";  // "яблоко"
    const struct
    {
        const char* name;
        std::function<void()> push;
        std::string expected;
    } cases[] = {
        {"lyr::String", [&] { jsglue::PushValue<lyr::String>::perform(&context, lyr::String(apple)); }, apple},
        {"std::string", [&] { jsglue::PushValue<std::string>::perform(&context, apple); }, apple},
        {"const char*", [&] { jsglue::PushValue<const char*>::perform(&context, apple.c_str()); }, apple},
        {"unsigned char", [&] { jsglue::PushValue<unsigned char>::perform(&context, 0x80); }, "\x80"},
        {"plain text", [&] { jsglue::PushValue<lyr::String>::perform(&context, lyr::String("apple")); }, "apple"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        test.push();
        EXPECT_TRUE(duk_is_string(c, -1));
        EXPECT_FALSE(duk_is_symbol(c, -1));
        EXPECT_EQ(jsglue::GetValue<lyr::String>::perform(&context, -1).value(), test.expected);
        duk_pop(c);
    }
    // A script sees an ordinary string: it concatenates and has the length of its characters.
    jsglue::PushValue<lyr::String>::perform(&context, lyr::String(apple));
    duk_put_global_string(c, "word");
    // The label has 7 characters and the word 6, hence 13. Either the result or the error is left
    // on top, so the failure message can print it.
    ASSERT_EQ(duk_peval_string(c, "typeof word + ':' + ('Label: ' + word).length"), 0) << duk_safe_to_string(c, -1);
    EXPECT_STREQ(duk_get_string(c, -1), "string:13");
    duk_pop(c);
}

// Each push takes a reference of its own, even for an object pushed before: one from counter and
// two from the pushes make 3. The script's references go back when the wrappers are finalized.
TEST(JsglueValues, PointerPushTakesAReferenceReleasedByCollection)
{
    // Declared before the context and so destroyed after it, which lets the object outlive its
    // wrappers.
    lyr::Ref<jsgluetest::Counter> counter = lyr::makeRef<jsgluetest::Counter>();
    jsglue::Context context;
    jsglue::PushValue<jsgluetest::Counter*>::perform(&context, counter.get());
    jsglue::PushValue<jsgluetest::Counter*>::perform(&context, counter.get());
    EXPECT_EQ(counter->refsCount(), 3);
    jsglue::Maybe<jsgluetest::Counter*> read = jsglue::GetValue<jsgluetest::Counter*>::perform(&context, -1);
    ASSERT_TRUE(read.exists());
    EXPECT_EQ(read.value(), counter.get());
    duk_set_top(context.context(), 0);
    // With the stack cleared nothing reaches the wrappers, and the collection makes sure their
    // finalizers have run before the counts are checked.
    duk_gc(context.context(), 0);
    EXPECT_EQ(counter->refsCount(), 1);
    EXPECT_EQ(context.liveVariantCount(), 0u);
}

} // namespace

