/*
 * Exercises the font resource as a client sees it: loaded from a resource list entry, measured at
 * its own size and line spacing, and shared by two threads. The fixture sets up process-wide state
 * before a test body runs: the limits on sizes built at load, and the renderer hook that names the
 * executable's folder. TearDown puts the saved hooks back and sets the limits to 10 and 36, so
 * these tests must not overlap with others that use the same statics. Entries go through the
 * tree's factory, and load() turns the resulting error list into a string that is empty on
 * success.
 */
#include "font/ftfixedsizefont.h"
#include "font/ftfont.h"
#include "font/ftfontimpl.h"
#include "resource/errors.h"
#include "resource/factory.h"
#include "resource/services.h"
#include "resource/tree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

lyr::String fontsFolder(lyr::Renderer*)
{
    return "/usr/share/fonts/truetype";
}

class FreeTypeFontTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The limits form a half-open range: 25 and 30 make a load build sizes 25 to 29.
        lyr::freetype::Font::setMinCacheFontSize(25);
        lyr::freetype::Font::setMaxCacheFontSize(30);
        saved = lyr::resource::rendererHooks();
        // Starting from a copy keeps the other hooks as they were; only the folder lookup is
        // replaced.
        lyr::resource::RendererHooks hooks = saved;
        hooks.executableFolder = &fontsFolder;
        lyr::resource::setRendererHooks(hooks);
        tree.factory()->add("lyr::freetype::Font", new lyr::resource::CreatorFor<lyr::freetype::Font>());
    }
    void TearDown() override
    {
        lyr::resource::setRendererHooks(saved);
        lyr::freetype::Font::setMinCacheFontSize(10);
        lyr::freetype::Font::setMaxCacheFontSize(36);
    }

    /// Loads one entry; the error text, empty on success.
    std::string load(const char* fileName, const char* name)
    {
        lyr::resource::ErrorList errors =
            tree.load("lyr::freetype::Font", fileName, lyr::Maybe<lyr::String>(lyr::String(name)));
        // Taken before the conversion below, because the list can't be asked once its errors are
        // freed.
        const bool failed = !errors.empty();
        const std::string text = lyr::resource::errorsToString(errors).valueOr(""); // frees the errors
        // A failure without any text still returns "error", so callers can treat an empty string
        // as success.
        return text.empty() && failed ? "error" : text;
    }

    lyr::resource::RendererHooks saved;
    lyr::resource::Tree tree;
};

TEST_F(FreeTypeFontTest, LoadsFromAResourceListEntry)
{
    const struct
    {
        const char* fileName;
        bool loads;
    } rows[] = {
        {kDejaVu, true},
        {"dejavu/DejaVuSans.ttf", true}, // relative: retried below the executable's folder
        {"dejavu/Missing.ttf", false},
        {"/nonexistent/Missing.ttf", false},
        {"/etc/hostname", false},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fileName);
        // A fresh name for each row (font0, font1, ...) keeps a failed row from finding the font
        // of an earlier one.
        const std::string name = "font" + std::to_string(n++);
        const std::string errors = load(row.fileName, name.c_str());
        EXPECT_EQ(errors.empty(), row.loads) << errors;
        auto* font = tree.get<lyr::freetype::Font>(name);
        // A failed entry must not stay in the tree under its name.
        EXPECT_EQ(font != nullptr, row.loads);
        if (font) {
            EXPECT_TRUE(font->isInstanceOf("lyr::Font"));
            EXPECT_EQ(font->implementation()->cachedSizes(), (lyr::Vector<uint32_t>{25, 26, 27, 28, 29}));
        }
    }
}

TEST_F(FreeTypeFontTest, TextOperationsUseTheFontsOwnSize)
{
    lyr::freetype::Font font;
    EXPECT_EQ(font.size("Hello", 0), lyr::Size2D(0, 0)) << "no face yet";
    EXPECT_EQ(font.ascent(), 0);
    ASSERT_TRUE(font.load(kDejaVu));
    // 14 lies outside the sizes built at load, so this also measures at a size made on demand.
    EXPECT_EQ(font.fontSize(), 14u);
    const lyr::Size2D at14 = font.size("Hello", 0);
    EXPECT_GT(at14.width, 0);
    font.setSize(27);
    const lyr::Size2D at27 = font.size("Hello", 0);
    EXPECT_GT(at27.width, at14.width);
    EXPECT_FLOAT_EQ(font.builtinLineSpacing(), font.implementation()->fontForSize(27)->lineSpacing());
    font.setLineSpacingRatio(2.0f);
    // The first line takes one spacing and the second adds one times the ratio: 1 + 2.0 = 3
    // spacings.
    EXPECT_FLOAT_EQ(font.size("a\nb", 0).height, 3 * font.builtinLineSpacing());
    EXPECT_NE(font.dumpGlyphParameters().find("65:Width: "), lyr::String::npos);
}

TEST_F(FreeTypeFontTest, LabelsOnTwoThreadsMeasureAtTheirOwnSizes)
{
    lyr::freetype::Font font;
    ASSERT_TRUE(font.load(kDejaVu));
    const lyr::String text = "Measured on two threads";
    lyr::Size2D expected[2];
    // Both sizes are in the range built at load, so the threads compete over the selected size and
    // not over building one.
    const uint32_t sizes[2] = {25, 29};
    for (int i = 0; i < 2; ++i) {
        lyr::Font::ScopedState state(&font, sizes[i], 1.0f);
        expected[i] = font.size(text, 0);
    }
    // With equal measures a mix-up between the threads would go unnoticed.
    ASSERT_NE(expected[0], expected[1]);
    std::atomic<int> mismatches{0};
    auto label = [&](int which) {
        for (int k = 0; k < 300; ++k) {
            lyr::Font::ScopedState state(&font, sizes[which], 1.0f);
            if (font.size(text, 0) != expected[which])
                ++mismatches;
        }
    };
    std::thread other(label, 1);
    // This thread measures at 25 while the other measures at 29; the join comes before the count
    // is read.
    label(0);
    other.join();
    EXPECT_EQ(mismatches, 0);
}

} // namespace

TEST_F(FreeTypeFontTest, MeasuredLinesSplitAtLineFeedsWithoutCarriageReturnsOrALastEmptyLine)
{
    lyr::freetype::Font font;
    ASSERT_TRUE(font.load(kDejaVu));
    font.setLineSpacingRatio(1.0f);
    const double line = font.builtinLineSpacing();
    const struct
    {
        const char* text;
        const char* measuredAs; // null: only the height is checked
        // A line feed that ends the text opens no further line, but an empty line in the middle
        // counts: "ab\n" is 1 line, "a\n\nb" is 3.
        int lines;              // 0: no height
    } rows[] = {
        {"ab\r\ncd", "ab\ncd", 2}, {"a\rb", "ab", 1}, {"ab\n", "ab", 1},
        {"a\n\nb", nullptr, 3},    {"\n", "", 0},     {"", nullptr, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::string(row.text)));
        const lyr::Size2D size = font.size(row.text, 0);
        if (row.measuredAs) {
            EXPECT_EQ(size, font.size(row.measuredAs, 0));
        }
        EXPECT_NEAR(size.height, line * row.lines, 1e-3);
    }
}
