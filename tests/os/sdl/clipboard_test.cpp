/*
 * Checks the clipboard, from the UTF-8 test on raw bytes up to text passed between two handles.
 * The validation and null-handle tests need no display, while the others open a real clipboard and
 * skip themselves when no handle can be made. The fixture holds one lyr::Clipboard, and its tests
 * mix the class's own set, get and clear with the C functions called on the handle it exposes. The
 * system clipboard is shared state, so each test sets its own text before it reads any.
 */
#include "os/sdl/clipboard.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct Utf8Case {
    const char* name;
    std::string bytes;
    bool valid;
};

TEST(ClipboardUtf8, Validation)
{
    // The refused rows break different rules. C0 AF would decode to 0x2F, which fits in one byte;
    // ED A0 80 is the surrogate U+D800; F4 90 80 80 is 0x110000, one past the last code point. In
    // CF F0 E8 the first byte announces a two-byte character, but F0 is no continuation byte.
    const Utf8Case cases[] = {
        {"ascii", "abc", true},
        {"cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", true},
        {"four bytes", "\xF0\x9F\x98\x80", true},
        {"lone continuation", "\x80", false},
        {"truncated two-byte", "\xD0", false},
        {"overlong slash", "\xC0\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"cp1251 byte", "\xCF\xF0\xE8", false},
    };
    for (const Utf8Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clipboard_is_valid_utf8(c.bytes.data(), c.bytes.size()), c.valid);
    }
}

TEST(ClipboardHandle, NullHandleDoesNothing)
{
    EXPECT_FALSE(clipboard_clear(nullptr));
    EXPECT_FALSE(clipboard_has_ownership(nullptr));
    EXPECT_EQ(clipboard_text(nullptr), nullptr);
    EXPECT_FALSE(clipboard_set_text(nullptr, "x"));
    clipboard_free(nullptr);
}

TEST(ClipboardHandle, OptionsReplaceOrZeroTheDefaults)
{
    struct Case {
        const char* name;
        int retries, delay;
        int want_retries;
        unsigned int want_delay;
    };
    // Zero stands for "not set" and leaves the default of 5, so a negative number is the way to
    // ask for no retries or no delay: -1 and -3 both end as 0.
    const Case cases[] = {
        {"zero keeps defaults", 0, 0, 5, 5},
        {"positive replaces", 2, 7, 2, 7},
        {"negative gives none", -1, -3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The braces zero the fields that are not assigned below, so they hold no stray values.
        clipboard_opts options{};
        options.max_retries = c.retries;
        options.retry_delay = c.delay;
        clipboard_c* handle = clipboard_new(&options);
        if (handle == nullptr) {
            GTEST_SKIP() << "no display";
        }
        EXPECT_EQ(handle->max_retries, c.want_retries);
        EXPECT_EQ(handle->retry_delay, c.want_delay);
        clipboard_free(handle);
    }
}

class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so the bodies can use the handle
        // without checking it.
        if (m_clipboard.handle() == nullptr) {
            GTEST_SKIP() << "no display";
        }
    }
    lyr::Clipboard m_clipboard;
};

TEST_F(ClipboardTest, TextRoundTrips)
{
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"ascii", "hello, clipboard"},
        {"latin accents", "caf\xC3\xA9 cr\xC3\xA8me"},
        {"cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80"},
        {"emoji", "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_clipboard.set(c.text));
        EXPECT_EQ(m_clipboard.get(), lyr::String(c.text));
        EXPECT_TRUE(clipboard_has_ownership(m_clipboard.handle()));
    }
}

TEST_F(ClipboardTest, InvalidUtf8IsRefusedAndLeavesTheClipboard)
{
    // Known text is put there first, so a refused set that had emptied the clipboard would be
    // noticed.
    ASSERT_TRUE(m_clipboard.set("kept"));
    EXPECT_FALSE(m_clipboard.set(lyr::String("\xCF\xF0\xE8")));
    EXPECT_EQ(m_clipboard.get(), lyr::String("kept"));
}

TEST_F(ClipboardTest, LengthFormsAndRefusals)
{
    clipboard_c* handle = m_clipboard.handle();
    EXPECT_FALSE(clipboard_set_text_ex(handle, nullptr, -1));
    EXPECT_FALSE(clipboard_set_text_ex(handle, "abc", 0));
    // Only the first three of the six bytes are taken, and the text read back is terminated after
    // them.
    ASSERT_TRUE(clipboard_set_text_ex(handle, "abcdef", 3));
    int length = -1;
    char* text = clipboard_text_ex(handle, &length);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(length, 3);
    // The returned text belongs to the caller and goes back through the handle's own free
    // function, which need not be the plain free.
    handle->free_fn(text);
}

TEST_F(ClipboardTest, ClearLeavesNoText)
{
    ASSERT_TRUE(m_clipboard.set("something"));
    EXPECT_TRUE(m_clipboard.clear());
    // An empty clipboard reads as an empty string, and clearing also gives up the ownership that
    // setting the text had gained.
    EXPECT_EQ(m_clipboard.get(), lyr::String());
    EXPECT_FALSE(clipboard_has_ownership(m_clipboard.handle()));
}

TEST_F(ClipboardTest, CopiesOpenTheirOwnHandle)
{
    lyr::Clipboard copy(m_clipboard);
    ASSERT_NE(copy.handle(), nullptr);
    // Two different handles reach the same system clipboard, so text set through the original is
    // read through the copy.
    EXPECT_NE(copy.handle(), m_clipboard.handle());
    ASSERT_TRUE(m_clipboard.set("shared"));
    EXPECT_EQ(copy.get(), lyr::String("shared"));
}

}  // namespace
