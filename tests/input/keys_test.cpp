/*
 * Checks key codes, event classes and Windows-1251 conversion, mostly by running tables of inputs
 * and expected results. The key tests cover which integer codes count as keys and how codes are
 * shown. The event tests cover default values, registered type names and the conversion of typed
 * text. The Cp1251 tests go from single code points to whole strings, in both directions.
 */
#include "input/cp1251.h"
#include "input/events.h"
#include "input/keys.h"

#include <gtest/gtest.h>

namespace
{

TEST(Keys, Validity)
{
    // The accepted rows are the ends of three ranges: 48 to 57 for digits, 65 to 90 for capital
    // letters and 256 to 295 for the other keys. Codes just outside, such as 64, 91, 255 and 296,
    // are refused, as is 97, the small letter a.
    const struct
    {
        int code;
        bool valid;
    } rows[] = {{45, false},  {296, false}, {0, false},  {64, false},  {91, false}, {255, false}, {297, false},
                {97, false},  {-16535, false}, {48, true}, {57, true},   {65, true},  {90, true},   {256, true},
                {295, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(lyr::isValidKeyboardKey(row.code), row.valid);
    }
}

TEST(Keys, DefaultIfNotValid)
{
    const struct
    {
        lyr::KeyboardKey key;
        // Minus falls back to Z because its code, 45, is not a valid key, even though it has a
        // display name.
        lyr::KeyboardKey expected;
    } rows[] = {{lyr::KeyNone, lyr::Z}, {lyr::Esc, lyr::Esc}, {lyr::Minus, lyr::Z}, {lyr::Numeric5, lyr::Numeric5}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(lyr::defaultKeyIfNotValid(row.key, lyr::Z), row.expected);
        EXPECT_EQ(lyr::defaultKeyIfNotValidAsInt(row.key, lyr::Z), static_cast<int>(row.expected));
    }
    EXPECT_EQ(lyr::defaultKeyIfNotValidAsInt(1000, -5), -5) << "the default is not checked";
}

TEST(Keys, DisplayNames)
{
    // Having a name does not make a code valid: 45 and 91 are shown as "-" and "[" yet fail
    // isValidKeyboardKey.
    const struct
    {
        int code;
        const char* name;
    } rows[] = {{65, "A"},        {48, "0"},           {55, "7"},          {81, "Q"},          {256, "Esc"},
                {257, "F1"},      {268, "F12"},        {274, "Space"},     {284, "WindowsKey"}, {295, "RightAlt"},
                {45, "-"},        {61, "="},           {92, "\\"},         {126, "~"},         {91, "["},
                {93, "]"},        {59, ";"},           {44, ","},          {46, "."},          {47, "/"},
                {39, "'"},        {296, "Unknown"},    {97, "Unknown"},    {-16535, "Unknown"}, {0, "Unknown"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(lyr::keyToStringAsInt(row.code), row.name);
    }
    EXPECT_EQ(lyr::keyToString(lyr::LeftControl), "LeftControl");
    EXPECT_EQ(lyr::keyToString(lyr::PageDown), "PageDown");
}

TEST(Events, Defaults)
{
    lyr::input::KeyPressEvent key;
    // A fresh event carries 296, one past the last valid code, which is displayed as "Unknown".
    EXPECT_EQ(key.key(), 296);
    EXPECT_FALSE(key.readableKey.exists());
    EXPECT_FALSE(key.altHeld || key.shiftHeld || key.ctrlHeld);

    lyr::input::MousePressEvent mouse;
    EXPECT_EQ(mouse.button(), 0);
    EXPECT_EQ(mouse.Point3D, lyr::Point3D(0, 0, 0));
    EXPECT_EQ(mouse.Point, lyr::Point2D(0, 0));

    lyr::input::MouseWheelEvent wheel;
    EXPECT_EQ(wheel.Delta, 0.0);
    lyr::input::ResizeEvent resize;
    EXPECT_EQ(resize.OldSize, lyr::Size2I(0, 0));
    EXPECT_EQ(resize.NewSize, lyr::Size2I(0, 0));
}

TEST(Events, RegisteredTypeNames)
{
    using lyr::db::TypeName;
    EXPECT_EQ(TypeName<lyr::input::QuitEvent>::name(), "lyr::input::QuitEvent");
    EXPECT_EQ(TypeName<lyr::input::KeyPressEvent>::baseName(), "lyr::input::KeyPressEvent");
    EXPECT_EQ(TypeName<lyr::input::MouseDoubleClickEvent>::name(), "lyr::input::MouseDoubleClickEvent");
    EXPECT_EQ(TypeName<lyr::input::ResizeEvent>::name(), "lyr::input::ResizeEvent");
    EXPECT_FALSE(TypeName<lyr::input::MouseWheelEvent>::isLyrObject());
}

TEST(Events, SetPointChangesOnlyTheScenePoint)
{
    lyr::input::MouseMoveEvent event;
    event.Point = lyr::Point2D(7, 8);
    event.setPoint(lyr::Point3D(1.5, -2, 3));
    EXPECT_EQ(event.Point, lyr::Point2D(7, 8));
    // pos2D() takes its coordinates from the scene point, so it gives 1.5 and -2 while Point stays
    // at 7 and 8.
    EXPECT_EQ(event.pos2D().x(), 1.5);
    EXPECT_EQ(event.pos2D().y(), -2);
    EXPECT_EQ(event.Point3D.z(), 3);
}

TEST(Events, Win1251Key)
{
    // Russian letters turn from two UTF-8 bytes into one: D0 90 is U+0410 and becomes C0. Small pe
    // and small er are neighbours in the result, EF and F0, but have different lead bytes, D0 and
    // D1, so both sides of that step are tested. Text that is not converted comes back unchanged,
    // without a "?" in its place.
    const struct
    {
        const char* name;
        bool hasText;
        std::string text;
        std::string expected;
    } rows[] = {
        {"letter a", true, "a", "a"},
        {"capital A", true, "\xD0\x90", "\xC0"},
        {"capital YA", true, "\xD0\xAF", "\xDF"},
        {"small a", true, "\xD0\xB0", "\xE0"},
        {"small pe", true, "\xD0\xBF", "\xEF"},
        {"small er", true, "\xD1\x80", "\xF0"},
        {"small ya", true, "\xD1\x8F", "\xFF"},
        {"small yo", true, "\xD1\x91", "\xB8"},
        {"capital YO", true, "\xD0\x81", "\xA8"},
        {"ukrainian i stays", true, "\xD1\x96", "\xD1\x96"},
        {"other two-byte text stays", true, "\xC3\xA9", "\xC3\xA9"},
        {"three bytes stay", true, "\xE2\x84\x96", "\xE2\x84\x96"},
        {"empty text stays", true, "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        lyr::input::KeyPressEvent event;
        event.readableKey.setValue(row.text);
        const lyr::Maybe<lyr::String> converted = event.toWin1251Key();
        ASSERT_TRUE(converted.exists());
        EXPECT_EQ(converted.value(), row.expected);
    }
    // No text gives no result, unlike the empty text above, which gives an existing empty value.
    lyr::input::KeyPressEvent none;
    EXPECT_FALSE(none.toWin1251Key().exists());
}

TEST(Cp1251, TableBothWays)
{
    // From C0 to FF the code point is the byte plus 0x350, so DF gives 042F. A8 and B8, the letter
    // yo, lie outside that run and need entries of their own.
    const struct
    {
        unsigned char byte;
        char32_t codePoint;
    } rows[] = {{0x41, U'A'},     {0x80, 0x0402}, {0x85, 0x2026}, {0x88, 0x20AC}, {0x96, 0x2013}, {0x97, 0x2014},
                {0xA0, 0x00A0},   {0xA8, 0x0401}, {0xAB, 0x00AB}, {0xB8, 0x0451}, {0xB9, 0x2116}, {0xBB, 0x00BB},
                {0xBF, 0x0457},   {0xC0, 0x0410}, {0xDF, 0x042F}, {0xE0, 0x0430}, {0xFF, 0x044F}};
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.byte));
        EXPECT_EQ(lyr::cp1251::toUnicode(row.byte), row.codePoint);
        unsigned char back = 0;
        ASSERT_TRUE(lyr::cp1251::fromUnicode(row.codePoint, &back));
        EXPECT_EQ(back, row.byte);
    }
    EXPECT_EQ(lyr::cp1251::toUnicode(0x98), 0u) << "the one unassigned byte";
    unsigned char unused = 0;
    // Passes whether code point 0 is refused or mapped to byte 0; only some other byte would fail.
    EXPECT_FALSE(lyr::cp1251::fromUnicode(0, &unused) && unused != 0);
    EXPECT_FALSE(lyr::cp1251::fromUnicode(0x00E9, &unused));
    EXPECT_FALSE(lyr::cp1251::fromUnicode(0x1F600, &unused));

    // Every assigned byte survives a round trip through UTF-8.
    for (int b = 1; b < 256; ++b) {
        // This byte has no code point to travel through, so it cannot come back as itself.
        if (b == 0x98) {
            continue;
        }
        const lyr::String one(std::string(1, static_cast<char>(b)));
        EXPECT_EQ(lyr::cp1251::fromUtf8(lyr::cp1251::toUtf8(one)), one) << b;
    }
}

TEST(Cp1251, TextConversion)
{
    const struct
    {
        const char* name;
        std::string utf8;
        std::string cp1251;
    } rows[] = {
        {"ascii", "Hello, 42", "Hello, 42"},
        {"russian", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "\xCF\xF0\xE8\xE2\xE5\xF2"},
        {"punctuation", "\xC2\xAB\xE2\x80\xA6\xE2\x80\x94\xC2\xBB \xE2\x84\x96", "\xAB\x85\x97\xBB \xB9"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(lyr::cp1251::fromUtf8(row.utf8), row.cp1251);
        EXPECT_EQ(lyr::cp1251::toUtf8(row.cp1251), row.utf8);
    }
    // Tested in one direction only, since a "?" no longer tells what it replaced. Decoded
    // carelessly, the overlong C1 81 would come out as "A"; instead each of its bytes gives its
    // own "?", while a well-formed four-byte character gives just one.
    const struct
    {
        const char* name;
        std::string utf8;
        std::string cp1251;
    } bad[] = {
        {"missing from the code page", "a\xC3\xA9z", "a?z"},
        {"truncated sequence", "a\xD0", "a?"},
        {"stray continuation byte", "\x80z", "?z"},
        {"overlong form", "\xC1\x81", "??"},
        {"four-byte character", "\xF0\x9F\x98\x80", "?"},
    };
    for (const auto& row : bad) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(lyr::cp1251::fromUtf8(row.utf8), row.cp1251);
    }
    // The unassigned byte becomes U+FFFD, the replacement character, which is EF BF BD in UTF-8.
    EXPECT_EQ(lyr::cp1251::toUtf8("\x98"), "\xEF\xBF\xBD");
}

} // namespace
