/*
 * Checks how labels lay out, place, store and refresh their text, without running a frame. Most
 * tests hand a label the fixture's stub font, which records the measuring calls it gets, and
 * compare the results with worked numbers: a glyph is half the font size wide, a row is one font
 * size tall, and the ascent is three quarters of it. Setters lay the text out at once, so results
 * are read straight after them. The fixture makes a new font for each test, but the renderer and
 * the log are shared, so tests that register something there take it out again before they end.
 */
#include "scene/label.h"

#include "scene/formattedlabel.h"

#include "stubfont.h"

#include "db/dbobjectfactory.h"
#include "db/json.h"
#include "log/log.h"
#include "log/message.h"
#include "log/target.h"
#include "os/clock.h"
#include "render/renderer.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "scene/scene.h"
#include "scene/scenegraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>

using lyr::AColor;
using lyr::Label;
using lyr::Point2D;
using lyr::Rect2D;
using lyr::test::StubFont;

namespace
{

constexpr double Pi = 3.14159265358979323846;

// Compares corner by corner in order, so a rectangle with the right outline but another starting
// corner fails. The tolerance absorbs the rounding of rotation.
void expectRect(const Rect2D& actual, const Rect2D& expected)
{
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE("corner " + std::to_string(i));
        EXPECT_NEAR(actual[i].x(), expected[i].x(), 1e-4);
        EXPECT_NEAR(actual[i].y(), expected[i].y(), 1e-4);
    }
}

// For an unturned label the order is top left, top right, bottom right, bottom left, with y
// growing upwards.
Rect2D corners(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3)
{
    return Rect2D(Point2D(x0, y0), Point2D(x1, y1), Point2D(x2, y2), Point2D(x3, y3));
}

// A stored entry that has no ellipsis positions and no formatting flag, so that loading has to
// fill them in. The first two numbers of the area become the label's point.
picojson::value::object storedLabel()
{
    return picojson::value::object{
        {"majorid", picojson::value(1.0)},  {"minorid", picojson::value(1.0)},
        {"name", picojson::value("l")},     {"active", picojson::value(true)},
        {"visible", picojson::value(true)}, {"scene", picojson::value(0.0)},
        {"layer", picojson::value(0.0)},    {"font", picojson::value("main")},
        {"fontsize", picojson::value(24.0)}, {"linespacing", picojson::value(1.5)},
        {"angle", picojson::value(0.0)},    {"area", picojson::value("10;20;5;5")},
        {"text", picojson::value("hello")},
        {"color", picojson::value(picojson::value::object{{"r", picojson::value(1.0)},
                                                          {"g", picojson::value(2.0)},
                                                          {"b", picojson::value(3.0)},
                                                          {"a", picojson::value(0.0)}})}};
}

class LabelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        font = new StubFont();
        // The fixture's own reference keeps the font alive when a label that used it is destroyed,
        // so the recorded calls can still be read.
        font->addRef();
    }
    void TearDown() override { font->delRef(); }

    StubFont* font = nullptr;
};

} // namespace

TEST_F(LabelTest, NewLabelDefaults)
{
    Label label;
    EXPECT_EQ(label.size(), 20u);
    EXPECT_FLOAT_EQ(label.lineSpacingRatio(), 1.0f);
    EXPECT_EQ(label.color(), AColor(0, 0, 0, 0));
    // Differs from a loaded label: an entry without this field gives index 0, as the next test
    // shows.
    EXPECT_EQ(label.textEllipsis(), Label::Middle);
    EXPECT_EQ(label.textEllipsisForLines(), Label::Middle);
    EXPECT_EQ(label.maximalLineWidth(), 0u);
    EXPECT_EQ(label.maximalLinesCount(), 0u);
    EXPECT_EQ(label.overflowStrategy(), Label::Keep);
    EXPECT_FALSE(label.hasFormatting());
    EXPECT_FALSE(label.renderingStringLimit().exists());
    EXPECT_TRUE(label.canBeRotated());
    EXPECT_EQ(label.getFontForDocument("any"), nullptr);
    EXPECT_FLOAT_EQ(label.builtinLineSpacing(), 0.1f);
    EXPECT_TRUE(label.isInstanceOf("lyr::SceneNode"));
    EXPECT_EQ(label.className(), "lyr::Label");
}

TEST_F(LabelTest, StoredLabelWithoutEllipsisPositionsGetsBeginning)
{
    Label label;
    ASSERT_TRUE(label.load(picojson::value(storedLabel())));
    EXPECT_EQ(label.textEllipsisAsIndex(), 0u);
    EXPECT_EQ(label.textEllipsisForLinesAsIndex(), 0u);
    EXPECT_EQ(label.size(), 24u);
    EXPECT_EQ(label.fontName(), "main");
    EXPECT_EQ(label.string(), "hello");
    EXPECT_EQ(label.point(), Point2D(10, 20));
    EXPECT_EQ(label.color(), AColor(1, 2, 3, 0));

    picojson::value saved;
    label.save(saved);
    EXPECT_EQ(saved.get("type").to_str(), "lyr::Label");
    EXPECT_EQ(saved.get("text").to_str(), "hello");
    // Written out although the loaded entry had no such field.
    EXPECT_EQ(saved.get("hasformatting").get<bool>(), false);

    picojson::value::object missing = storedLabel();
    // The font size is required, unlike the ellipsis positions: without it load() reports failure.
    missing.erase("fontsize");
    Label other;
    EXPECT_FALSE(other.load(picojson::value(missing)));
}

// An index past the last choice becomes the last choice instead of being refused. Breaking has two
// choices, so 5 becomes 1; the other settings have three, so 7 or 4294967295 becomes 2.
TEST_F(LabelTest, IndexSettersClamp)
{
    struct Case
    {
        const char* name;
        // Member pointers let one loop run setters and getters of different settings, on a new
        // label for each case.
        void (Label::*set)(unsigned int);
        unsigned int (Label::*get)() const;
        unsigned int value;
        unsigned int expected;
    };
    const Case cases[] = {
        {"overflow 7", &Label::setOverflowStrategyFromIndex, &Label::overflowStrategyAsIndex, 7, 2},
        {"overflow 1", &Label::setOverflowStrategyFromIndex, &Label::overflowStrategyAsIndex, 1, 1},
        {"break 5", &Label::setBreakTextFromIndex, &Label::breakTextAsIndex, 5, 1},
        {"break 0", &Label::setBreakTextFromIndex, &Label::breakTextAsIndex, 0, 0},
        {"ellipsis 3", &Label::setTextEllipsisPositionAsIndex, &Label::textEllipsisAsIndex, 3, 2},
        {"ellipsis 0", &Label::setTextEllipsisPositionAsIndex, &Label::textEllipsisAsIndex, 0, 0},
        {"lines overflow huge", &Label::setOverflowStrategyForLinesFromIndex, &Label::overflowStrategyForLinesAsIndex,
         4294967295u, 2},
        {"lines ellipsis 9", &Label::setTextEllipsisPositionForLinesAsIndex, &Label::textEllipsisForLinesAsIndex, 9,
         2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Label label;
        (label.*c.set)(c.value);
        EXPECT_EQ((label.*c.get)(), c.expected);
    }
}

// Converts between pixels and points at 4 pixels to 3 points, always ending on a whole number. The
// two directions are not exact inverses: 20 pixels read as 15 points, but setting 15 points gives
// 19 pixels.
TEST_F(LabelTest, PointSize)
{
    Label label;
    EXPECT_EQ(label.pointSize(), 15u);
    label.setPointSize(15);
    EXPECT_EQ(label.size(), 19u);
    label.setPointSize(3);
    EXPECT_EQ(label.size(), 3u);
    // Four thirds of this value is over five thousand million, too much for 32 bits, so the size
    // stops at the largest unsigned int instead of wrapping round.
    label.setPointSize(4000000000u);
    EXPECT_EQ(label.size(), 4294967295u);
}

TEST_F(LabelTest, HugeSizesReachTheFontCapped)
{
    Label label(font, Point2D(0, 0), "text");
    label.setSize(4000000000u);
    label.setLineSpacingRatio(1e30f);
    ASSERT_FALSE(font->measures.empty());
    // The caps apply to what the font is given, not to what the label stores, so size() still
    // returns the number that was set.
    EXPECT_EQ(font->measures.back().size, Label::MaximalFontSize);
    EXPECT_FLOAT_EQ(font->measures.back().ratio, Label::MaximalLineSpacingRatio);
    EXPECT_EQ(label.size(), 4000000000u) << "the label keeps the number as set";

    label.setHasFormatting(true);
    // The second row matters: the last row is measured with a ratio of 1, so "x" needs a row after
    // it for its own line spacing to reach the font.
    label.setString("<a size=\"99999999pt\" linespacing=\"99999999%\">x</a>\ny");
    bool seen = false;
    // The record also holds measurements from the earlier settings and of the other row, so the
    // piece is looked up by its text.
    for (const StubFont::Call& call : font->measures)
    {
        if (call.text == "x")
        {
            seen = true;
            EXPECT_EQ(call.size, Label::MaximalFontSize);
            EXPECT_FLOAT_EQ(call.ratio, Label::MaximalLineSpacingRatio);
        }
    }
    EXPECT_TRUE(seen);
}

TEST_F(LabelTest, AreaAndRegionFollowTheText)
{
    // "abcd" at size 20: 40 x 20 below and right of (10, 100).
    Label label(font, Point2D(10, 100), "abcd");
    EXPECT_TRUE(label.renderedStringValid());
    EXPECT_TRUE(label.renderingPointValid());
    expectRect(label.area(), corners(10, 100, 50, 100, 50, 80, 10, 80));
    EXPECT_EQ(label.center(), Point2D(30, 90));
    // The offset from the centre to the top left corner: (10 - 30, 100 - 90).
    EXPECT_EQ(label.renderingPoint(), Point2D(-20, 10));

    label.setAngle(Pi / 2);
    // area() ignores the angle; region() and regions() give the turned rectangle.
    expectRect(label.area(), corners(10, 100, 50, 100, 50, 80, 10, 80));
    // A quarter turn anticlockwise about the centre (30, 90). The corner (10, 100) lies at (-20,
    // 10) from it, which turns into (-10, -20) and lands on (20, 70).
    const Rect2D turned = corners(20, 70, 20, 110, 40, 110, 40, 70);
    expectRect(label.region(), turned);
    lyr::Vector<Rect2D> regions;
    label.regions(regions);
    ASSERT_EQ(regions.size(), 1u);
    expectRect(regions[0], turned);

    label.setAngle(0);
    // Only the position is taken from the rectangle; the size still comes from the text, 40 x 20.
    label.setArea(Rect2D(5, 5, 500, 500));
    expectRect(label.area(), corners(5, 5, 45, 5, 45, -15, 5, -15));
    label.moveBy(Point2D(1, 2));
    expectRect(label.area(), corners(6, 7, 46, 7, 46, -13, 6, -13));

    // Two symbols in the longer row make 20 wide, two rows make 40 tall, and the top left corner
    // stays where it was.
    label.setString("ab\nc");
    expectRect(label.area(), corners(6, 7, 26, 7, 26, -33, 6, -33));
    label.rotate(Pi);
    EXPECT_DOUBLE_EQ(label.angle(), Pi);
}

TEST_F(LabelTest, WithoutAFontTheAreaIsThePoint)
{
    // Neither the font nor the tree exists, so there is nothing to measure with: the area shrinks
    // to the point, yet the symbols are still counted.
    Label label("missing", Point2D(3, 4), "text", "no such tree");
    EXPECT_FALSE(label.renderedStringValid());
    EXPECT_EQ(label.renderedStringLength(), 4u) << "the text is still laid out";
    expectRect(label.area(), corners(3, 4, 3, 4, 3, 4, 3, 4));
    expectRect(label.region(), corners(3, 4, 3, 4, 3, 4, 3, 4));
    // Without a measured size there is nothing to centre between the points, so the call leaves
    // both position and angle alone.
    label.makeSpanBetweenPoints(Point2D(0, 0), Point2D(10, 10));
    EXPECT_EQ(label.point(), Point2D(3, 4));
    EXPECT_EQ(label.angle(), 0);

    // The stored region that regions() gives (a layout grid places the label by it) follows the point too.
    auto stored = [&] {
        lyr::Vector<Rect2D> regions;
        label.regions(regions);
        EXPECT_EQ(regions.size(), 1u);
        // The expectation above does not stop the test, so an empty list must not be indexed.
        return regions.empty() ? Rect2D() : regions[0];
    };
    expectRect(stored(), corners(3, 4, 3, 4, 3, 4, 3, 4));
    label.setPoint(Point2D(160, 40));
    expectRect(stored(), corners(160, 40, 160, 40, 160, 40, 160, 40));
    label.moveBy(Point2D(-10, 5));
    expectRect(stored(), corners(150, 45, 150, 45, 150, 45, 150, 45));
}

// The limit counts visible symbols and passes over line breaks. Both the static cut and the
// label's own limit are checked.
TEST_F(LabelTest, RenderingStringLimit)
{
    struct Case
    {
        const char* text;
        lyr::Maybe<unsigned int> limit;
        const char* drawn;
    };
    // In "ab\ncd" a limit of 3 takes a, b and c and keeps the break between them. With 2 the cut
    // comes right after b, so the break is dropped, while in "\n\na" the breaks stand before the
    // one symbol shown and stay. "\r\n" costs nothing either. A limit beyond the text, or none,
    // shows it whole.
    const Case cases[] = {
        {"ab\ncd", 3u, "ab\nc"},  {"ab\ncd", 2u, "ab"}, {"ab\ncd", 0u, ""},     {"ab\ncd", 9u, "ab\ncd"},
        {"ab\ncd", {}, "ab\ncd"}, {"a\r\nb", 2u, "a\r\nb"}, {"\n\na", 1u, "\n\na"}, {"", 1u, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " / " + (c.limit.exists() ? std::to_string(c.limit.value()) : "none"));
        EXPECT_EQ(Label::limitedText(c.text, c.limit), c.drawn);
    }

    Label label(font, Point2D(0, 0), "ab\ncd");
    EXPECT_EQ(label.renderedStringLength(), 4u);
    label.setString("abcde");
    // Half of 5 symbols is 2.5, cut down to 2; a negative ratio gives 0.
    label.setRenderingStringLimitAsRatioToLength(0.5);
    EXPECT_EQ(label.renderingStringLimit().value(), 2u);
    label.setRenderingStringLimitAsRatioToLength(-1);
    EXPECT_EQ(label.renderingStringLimit().value(), 0u);
    label.setRenderingStringLimit(7);
    // The limit is not lowered to the new length of 2, so it would apply again if the text grew.
    label.setString("xy");
    EXPECT_EQ(label.renderingStringLimit().value(), 7u) << "layout keeps the limit";
    label.clearRenderingStringLimit();
    EXPECT_FALSE(label.renderingStringLimit().exists());

    label.setHasFormatting(true);
    // Neither tags nor the line break count: a, b, c, d and e make 5.
    label.setString("<b>ab</b>c\nde");
    EXPECT_EQ(label.renderedStringLength(), 5u);
}

TEST_F(LabelTest, SpanBetweenPoints)
{
    struct Case
    {
        Point2D p1;
        Point2D p2;
        double angle;
    };
    // Angles come out from 0 up to a full turn, so straight down is 3 * Pi / 2 and not -Pi / 2.
    // Two equal points have no direction and give 0.
    const Case cases[] = {
        {Point2D(0, 0), Point2D(0, -1), 3 * Pi / 2},
        {Point2D(5, 5), Point2D(5, 5), 0},
        {Point2D(0, 0), Point2D(1, 1), Pi / 4},
        {Point2D(0, 0), Point2D(-1, 0), Pi},
    };
    for (const Case& c : cases)
    {
        Label label(font, Point2D(0, 0), "abcd");
        label.makeSpanBetweenPoints(c.p1, c.p2);
        EXPECT_NEAR(label.angle(), c.angle, 1e-9);
        // 40 x 20 centred on the midpoint.
        const Point2D middle((c.p1.x() + c.p2.x()) / 2, (c.p1.y() + c.p2.y()) / 2);
        EXPECT_NEAR(label.center().x(), middle.x(), 1e-9);
        EXPECT_NEAR(label.center().y(), middle.y(), 1e-9);
        // The point is the top left corner before turning: half the width left of the middle and
        // half the height above it. For (0, 0) and (1, 1) that is (-19.5, 10.5). The distance
        // between the points does not stretch the label.
        EXPECT_EQ(label.point(), Point2D(middle.x() - 20, middle.y() + 10));
    }
}

TEST_F(LabelTest, LineFormattingSettingsApply)
{
    Label label(font, Point2D(0, 0), "one two three");
    // The width is counted in symbols: "one two" is exactly 7 and stays together, while "three"
    // goes to the next line.
    label.setMaximalLineWidth(7);
    label.setBreakText(Label::BreakAtSpaces);
    EXPECT_EQ(label.renderingString(), "one two\nthree");
    label.setMaximalLinesCount(1);
    label.setOverflowStrategyForLines(Label::Ellipsis);
    label.setTextEllipsisPositionForLines(Label::End);
    // With room for one line and the ellipsis at the end, the dots take that line themselves and
    // no text is left.
    EXPECT_EQ(label.renderingString(), "...");
    label.setBreakText(Label::NoBreak);
    label.setOverflowStrategy(Label::Ellipsis);
    label.setTextEllipsisPosition(Label::End);
    // Zero means no limit on lines, so from here only the line width shortens the text.
    label.setMaximalLinesCount(0);
    // Three dots leave 4 of the 7 symbols, "one " with its space; the space is dropped before the
    // dots. That makes 6 symbols of 10 pixels, hence the width of 60 below.
    EXPECT_EQ(label.renderingString(), "one...");
    EXPECT_EQ(label.renderedSize().width, 60);
}

TEST_F(LabelTest, FormattedRowMetrics)
{
    Label label(font, Point2D(0, 0), "");
    label.setHasFormatting(true);
    label.setString("<a size=\"10\">ab</a>cd\n<a size=\"12pt\" linespacing=\"150%\">x</a>\nxyz");
    const Label::Document document = label.document();
    ASSERT_EQ(document.size(), 3u);
    const lyr::Vector<Label::FormattedRowMetrics> metrics = label.rowMetrics();
    ASSERT_EQ(metrics.size(), 3u);

    // Row 0: "ab" at 10 px (10 wide, ascent 7.5) and "cd" at the label's 20 px (20 wide, ascent 15).
    EXPECT_FLOAT_EQ(document[0][0].width, 10);
    EXPECT_FLOAT_EQ(document[0][0].ascent, 7.5f);
    EXPECT_FLOAT_EQ(document[0][1].width, 20);
    // Widths add up along a row, 10 + 20, while ascent and line spacing take the largest piece,
    // here the one at 20 pixels.
    EXPECT_FLOAT_EQ(metrics[0].maxAscent, 15);
    EXPECT_FLOAT_EQ(metrics[0].maxLineSpacing, 20);
    EXPECT_FLOAT_EQ(metrics[0].width, 30);
    // Row 1: 12 points are drawn at 15 pixels, with 150% line spacing.
    EXPECT_FLOAT_EQ(document[1][0].width, 7.5f);
    // 15 pixels times 1.5. The glyph width above follows the same size: half of 15.
    EXPECT_FLOAT_EQ(document[1][0].measuredLineSpacing, 22.5f);
    EXPECT_FLOAT_EQ(metrics[1].maxLineSpacing, 22.5f);
    // The last row is measured with a ratio of 1.
    EXPECT_FLOAT_EQ(metrics[2].maxLineSpacing, 20);
    EXPECT_FLOAT_EQ(metrics[2].width, 30);
    // Height: the rows' spacings add up to 62.5; the last row reaches 42.5 + 20.
    EXPECT_DOUBLE_EQ(label.renderedSize().width, 30);
    EXPECT_DOUBLE_EQ(label.renderedSize().height, 62.5);

    bool sawFifteen = false;
    // Looks at the calls themselves, to see that the font was given pixels and not the 12 points
    // of the markup.
    for (const StubFont::Call& call : font->measures)
        sawFifteen = sawFifteen || (call.text == "x" && call.size == 15);
    EXPECT_TRUE(sawFifteen);

    // An empty text has no rows at all, rather than one empty row, so the height is 0.
    label.setString("");
    EXPECT_EQ(label.renderedSize().height, 0);
    EXPECT_TRUE(label.rowMetrics().empty());
}

// applyFontCommand() writes a piece's colour, size and line spacing into the font and returns the
// font to use with its style flags. What the piece leaves out comes from the label.
TEST_F(LabelTest, AppliedPieceStyle)
{
    Label label(font, Point2D(0, 0), "");
    label.setColor(AColor(9, 9, 9));
    label.setSize(30);
    label.setLineSpacingRatio(2);
    lyr::util::Markup::Command piece;
    piece.bold = true;
    piece.italic = true;
    piece.color.setValue(AColor(255, 0, 0));
    piece.lineSpacing.setValue(lyr::util::Markup::LineSpacingSize{10, lyr::util::Markup::LineSpacingPixels});
    const lyr::Pair<lyr::Font*, int> applied = label.applyFontCommand(font, piece);
    EXPECT_EQ(applied.first, font);
    EXPECT_EQ(applied.second, lyr::Font::Bold | lyr::Font::Italic);
    EXPECT_EQ(font->color(), AColor(255, 0, 0));
    // The piece names no size, so the label's 30 is used.
    EXPECT_EQ(font->fontSize(), 30u);

    // The same font was just set up for a red piece with 10 pixel spacing. A plain piece has to
    // bring back the label's colour and ratio, or the style of one piece would run on into the
    // next.
    lyr::util::Markup::Command plain;
    plain.font.setValue("unknown font");
    const lyr::Pair<lyr::Font*, int> fallback = label.applyFontCommand(font, plain);
    EXPECT_EQ(fallback.first, font) << "an unknown markup font falls back to the label's own";
    EXPECT_EQ(fallback.second, 0);
    EXPECT_EQ(font->color(), AColor(9, 9, 9));
    EXPECT_FLOAT_EQ(font->lineSpacingRatio(), 2);
}

// A label that knows its font only by name finds it through the renderer of its scene. The test
// follows the label in and out of the scene and watches its entry in the renderer's list of
// geometries.
TEST_F(LabelTest, FontByNameResolvesOnlyInAScene)
{
    lyr::Renderer* renderer = lyr::Renderer::ref();
    auto* tree = new lyr::resource::Tree(renderer);
    renderer->addTree("label fonts", tree);
    tree->root()->addResource("stub", font, false);

    lyr::Ref<Label> label(new Label("stub", Point2D(0, 0), "abcd", "label fonts"));
    EXPECT_FALSE(label->renderedStringValid()) << "no renderer yet";

    lyr::Ref<lyr::Scene> scene(new lyr::Scene());
    renderer->add(scene.get());
    scene->add(label.get());
    EXPECT_TRUE(label->renderedStringValid());
    EXPECT_EQ(label->renderedSize().width, 40);
    EXPECT_EQ(label->font(), font);
    // Counts entries instead of looking for one, so a double registration shows as 2.
    auto registered = [&] {
        const auto& lists = renderer->gpuObjects()->fontGeometries();
        return std::count(lists.begin(), lists.end(), label->geometries());
    };
    EXPECT_EQ(registered(), 1) << "the renderer unloads the label's geometries at shut-down";
    // Its own scene again (a custom object sets it at every draw) changes nothing: no layout.
    const size_t measured = font->measures.size();
    label->setScene(scene.get());
    EXPECT_EQ(font->measures.size(), measured);
    EXPECT_EQ(registered(), 1);
    scene->setRenderer(renderer);
    EXPECT_EQ(registered(), 1) << "registered once";

    scene->remove(label.get());
    EXPECT_EQ(registered(), 0);
    // Leaving the scene marks the geometries for rebuilding, so a later return does not draw old
    // ones.
    EXPECT_TRUE(label->geometriesDirty());
    scene->add(label.get());
    EXPECT_EQ(registered(), 1);
    scene->remove(label.get());
    renderer->remove(scene.get());
    // The renderer outlives the test, so the tree has to go. The font is taken out of it first,
    // because the fixture still holds it until TearDown.
    tree->root()->removeResource("stub", false);
    renderer->removeTree("label fonts");
}

TEST_F(LabelTest, FontSettersMarkDirtyAndLayOut)
{
    Label label;
    // A font given directly works at once, with neither scene nor renderer.
    label.setFont(font);
    EXPECT_TRUE(label.renderedStringValid());
    EXPECT_TRUE(label.geometriesDirty());
    label.setFontName("nothing by that name");
    EXPECT_EQ(label.fontName(), "nothing by that name");
    // A null font takes the old one away: the next layout has nothing to measure with and the
    // rendered string is no longer valid.
    label.setFont(static_cast<lyr::Font*>(nullptr));
    label.setString("x");
    EXPECT_FALSE(label.renderedStringValid());
}

// The font carries the current size as state, so setting the size and measuring must happen as one
// step when labels on different threads share it. Otherwise one label would be measured at the
// other's size.
TEST_F(LabelTest, LabelsOnTwoThreadsMeasureWithTheirOwnSize)
{
    // The first letter ties a text to its size: "a" belongs to 10 and "b" to 30.
    font->checkSizeByFirstLetter = true;
    Label small(font, Point2D(0, 0), "a");
    Label large(font, Point2D(0, 0), "b");
    small.setSize(10);
    large.setSize(30);
    // The constructors already laid out both texts at the default size of 20, before setSize();
    // those mismatches must not count.
    font->mismatches = 0;
    auto work = [](Label* label, const char* text) {
        // Each thread changes only its own label; the font is what they share. The number changes
        // on each pass, so there is a new text to measure.
        for (int i = 0; i < 2000; ++i)
            label->setString(text + std::to_string(i));
    };
    std::thread first(work, &small, "a");
    std::thread second(work, &large, "b");
    first.join();
    second.join();
    EXPECT_EQ(font->mismatches, 0);
}

TEST(LabelClasses, LabelIsADefaultClass)
{
    lyr::registerSceneGraphClasses();
    lyr::db::ObjectFactory factory;
    picojson::value entry(picojson::value::object{{"type", picojson::value("lyr::Label")}});
    lyr::db::Object* object = factory.createFromEntry(entry);
    ASSERT_NE(object, nullptr);
    EXPECT_NE(dynamic_cast<Label*>(object), nullptr);
    // Taking one reference and dropping it again releases the object, which has no other holder
    // here.
    object->addRef();
    object->delRef();
}

namespace
{

// Counts the warnings whose text contains a given name, so messages from other classes do not
// disturb the numbers, and keeps the last one for checks on its wording.
class WarningCount : public lyr::log::Target
{
public:
    explicit WarningCount(const char* from = "lyr::FormattedLabel") : m_from(from) {}
    void receive(const lyr::log::Message& message) override
    {
        if (message.priority() == lyr::log::WARNING &&
            std::string(message.message()).find(m_from) != std::string::npos)
        {
            ++warnings;
            last = message.message();
        }
    }
    int warnings = 0;
    std::string last;

private:
    std::string m_from;
};

} // namespace

// Outside any scene render() still refreshes the text; it just draws nothing.
TEST_F(LabelTest, FormattedLabelRefreshesAndReportsARejectedFormatOnce)
{
    lyr::os::ManualClock clock;
    lyr::os::ScopedClock scoped(&clock);
    lyr::Ref<WarningCount> warnings(new WarningCount());
    lyr::log::Log::ref()->addTarget(warnings.get());

    lyr::FormattedLabel label;
    label.setFont(font);
    double value = 2.9;
    struct Source
    {
        double* value;
        // Reads through the pointer, so the test changes the argument just by assigning to value.
        double get() const { return *value; }
    } source{&value};
    label.setFormatString("{0} and {1}");
    label.addArgument(new lyr::formattedlabel::ZeroCastedConstMethodArg<int, Source, double>(&source, &Source::get));
    label.addArgument(new lyr::formattedlabel::ZeroCastedConstMethodArg<int, Source, double>(&source, &Source::get));
    // Ignored, and it takes no index: {2} is rejected further down until a real third argument is
    // added.
    label.addArgument(nullptr);
    label.render();
    EXPECT_EQ(label.string(), "2 and 2");
    EXPECT_EQ(label.renderedStringLength(), 7u);

    value = -7.9;
    // One millisecond short of the default 200 ms interval; the single millisecond after it makes
    // the update due.
    clock.advance(199);
    label.render();
    EXPECT_EQ(label.string(), "2 and 2");
    clock.advance(1);
    label.render();
    EXPECT_EQ(label.string(), "-7 and -7") << "truncated toward zero";

    label.setUpdateInterval(50);
    // Values an int cannot hold have fixed results: not-a-number becomes 0 and 1e300 becomes the
    // largest int.
    value = std::nan("");
    clock.advance(50);
    label.render();
    EXPECT_EQ(label.string(), "0 and 0");
    value = 1e300;
    clock.advance(50);
    label.render();
    EXPECT_EQ(label.string(), "2147483647 and 2147483647");

    label.setFormatString("{2}");
    // Each of the three draws falls on a due update, so the bad format is met again and again but
    // must be reported once.
    for (int i = 0; i < 3; ++i)
    {
        clock.advance(50);
        label.render();
    }
    EXPECT_EQ(label.string(), "2147483647 and 2147483647") << "a rejected format leaves the text";
    EXPECT_TRUE(label.formatRejected()) << "and draws nothing, in the frames between updates too";
    EXPECT_EQ(warnings->warnings, 1) << "reported once";
    // Only 10 of the 50 ms have passed, so this is a frame between updates; the label has to
    // remember the rejection.
    clock.advance(10);
    label.render();
    EXPECT_TRUE(label.formatRejected());
    // A new argument lets the same format string through at the next draw.
    value = 5;
    label.addArgument(new lyr::formattedlabel::ZeroCastedConstMethodArg<int, Source, double>(&source, &Source::get));
    // The clock has not moved since the last draw, so it is the added argument that brings the
    // update on, not the interval.
    label.render();
    EXPECT_FALSE(label.formatRejected());
    EXPECT_EQ(label.string(), "5");
    // Broken syntax is rejected in the same way as an index without an argument.
    label.setFormatString("{");
    label.render();
    EXPECT_TRUE(label.formatRejected());
    EXPECT_EQ(warnings->warnings, 2) << "a new format string is reported again";

    lyr::log::Log::ref()->removeTarget(warnings.get());
}

// Markup that is not well-formed keeps what the parser read, and says so once until a text parses again.
TEST_F(LabelTest, MalformedMarkupIsLoggedOnceUntilATextParses)
{
    lyr::Ref<WarningCount> warnings(new WarningCount("lyr::Label"));
    lyr::log::Log::ref()->addTarget(warnings.get());
    Label label(font, Point2D(0, 0), "");
    label.setHasFormatting(true);

    label.setString("5 < 6 and 7 > 3");
    const Label::Document document = label.document();
    ASSERT_EQ(document.size(), 1u);
    ASSERT_EQ(document[0].size(), 1u);
    // What was read before the stray "<" is kept: the 5 and its space.
    EXPECT_EQ(document[0][0].content, "5 ");
    EXPECT_EQ(warnings->warnings, 1);
    EXPECT_NE(warnings->last.find("5 < 6 and 7 > 3"), std::string::npos) << warnings->last;
    // The "<" is at offset 2; the parser gives up at the space after it, where a tag name should
    // begin.
    EXPECT_NE(warnings->last.find("at offset 3"), std::string::npos) << warnings->last;

    // A text that keeps changing (a counter) and never parses is reported once.
    for (int i = 0; i < 50; ++i)
        label.setString("<a>" + std::to_string(i));
    // None of these texts closes its tag, and none parsed since the first fault, so the count
    // stays, although each text is different.
    EXPECT_EQ(warnings->warnings, 1);

    // A text that parses arms the report again; the empty text parses too and adds no warning.
    label.setString("<a>fine</a>");
    label.setString("");
    EXPECT_EQ(warnings->warnings, 1) << "well-formed texts are not reported";
    label.setString("<a>again");
    EXPECT_EQ(warnings->warnings, 2) << "after a text that parsed, the next fault is reported";

    // Without formatting the text is not markup.
    label.setHasFormatting(false);
    label.setString("5 < 6");
    EXPECT_EQ(warnings->warnings, 2);
    lyr::log::Log::ref()->removeTarget(warnings.get());
}
