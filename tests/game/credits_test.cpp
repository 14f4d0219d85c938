// The credits roll on the staged fonts and scrollbar graphics, with a real Game at 800 x 600: the markup and the
// wrap, the layout of the rows, the header, the hint and the scrollbar, scrolling by keys, wheel, arrows, thumb and
// track on a manual clock, choosing and opening links (the browser is never started: the opener is rerouted), and
// leaving for the title.
#include "game/credits.h"

#include "gametesting.h"
#include "screencalls.h"
#include "screentesting.h"

#include "game/game.h"
#include "game/keymapping.h"
#include "game/leveltransition.h"

#include "font/font.h"
#include "gl/camera.h"
#include "gl/primitiverenderer.h"
#include "input/events.h"
#include "os/clock.h"
#include "render/renderer.h"
#include "resource/tree.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

/// What the rerouted browser opener was handed, and what it answers.
std::vector<std::string> opened;
int openerAnswer = 0;
/// How often the theme was stopped.
int themeStops = 0;

} // namespace

extern "C" {

int __wrap__ZN3lyr13openInBrowserEPKc(const char* url)
{
    opened.push_back(url ? url : "(null)");
    return openerAnswer;
}

void __wrap__ZNK4Game9stopThemeEv(const Game*)
{
    ++themeStops;
}
}

namespace
{

using game::Credits;
using lyr::String;
using lyr::Vector;

/// Counts the rectangles drawn and keeps the last one.
class RecordingPrimitives : public lyr::PrimitiveRenderer
{
public:
    void rectangle(lyr::SceneBase* scene, const lyr::Rect2D& rect, const lyr::AColor& color,
                   lyr::ShaderFunction*) override
    {
        ++count;
        lastScene = scene;
        last = rect;
        lastColor = color;
    }
    int count = 0;
    lyr::SceneBase* lastScene = nullptr;
    lyr::Rect2D last;
    lyr::AColor lastColor;
};

double lowest(const lyr::Rect2D& r)
{
    return std::min({r[0].y(), r[1].y(), r[2].y(), r[3].y()});
}
double highest(const lyr::Rect2D& r)
{
    return std::max({r[0].y(), r[1].y(), r[2].y(), r[3].y()});
}
double leftmost(const lyr::Rect2D& r)
{
    return std::min({r[0].x(), r[1].x(), r[2].x(), r[3].x()});
}
double rightmost(const lyr::Rect2D& r)
{
    return std::max({r[0].x(), r[1].x(), r[2].x(), r[3].x()});
}
lyr::Point2D middleOf(const lyr::Rect2D& r)
{
    return lyr::Point2D((leftmost(r) + rightmost(r)) / 2, (lowest(r) + highest(r)) / 2);
}

/// "line 0" ... with a header every tenth line.
String numberedText(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += (i % 10 == 0 ? "B" : "") + std::string("line ") + std::to_string(i) + (i + 1 < count ? "\n" : "");
    }
    return String(text);
}

class CreditsTest : public screentesting::ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        gametesting::screenCalls().clear();
        opened.clear();
        openerAnswer = 0;
        themeStops = 0;
        scopedClock = std::make_unique<lyr::os::ScopedClock>(&clock);
        game = std::make_unique<Game>(renderer);
        credits = game->credits();
        // As screens.js sets them.
        credits->setOffset(40, 70, 50, 40);
        credits->setCreditsRollProperties("DejaVu Sans", "Barcade Brawl Regular", 20, 6);
        credits->setHintProperties("DejaVu Sans", 16, 10);
        credits->setHeaderFontProperties("Barcade Brawl Regular", 36, lyr::AColor(255, 214, 96, 0));
        credits->setUnderlayProperties(0.5, 2, lyr::AColor(0, 0, 0, 110), lyr::AColor(0, 0, 0, 160));
        credits->setTitleTexts({"Credits", "Авторы"});
        credits->setTemplateHints({"{0} {5} {0}"});
        credits->setLinkTemplates({"[ open the link ]", "[ открыть ссылку ]"});
        scene = lyr::makeRef<lyr::Scene>();
        scene->setCamera(new lyr::OrthographicCamera());
        renderer->add(scene.get());
    }
    void TearDown() override
    {
        if (game) {
            game.reset();
        }
        scene = nullptr;
        scopedClock.reset();
        gametesting::screenCalls().clear();
        ScreenTest::TearDown();
    }

    void withGraphics() { ASSERT_NO_FATAL_FAILURE(loadSubtree("credits_base", "resources/base/credits_base.json")); }
    void show(const String& text)
    {
        credits->setTexts({text});
        credits->update(scene.get());
    }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const Credits::CreditsLine& line : credits->lines()) {
            out.push_back(line.text);
        }
        return out;
    }
    double fontHeight(const char* font, unsigned int size)
    {
        lyr::Font* f = tree->get<lyr::Font>(font);
        lyr::Font::ScopedState state(f, size, f->lineSpacingRatio());
        return f->size("W", 0).height;
    }
    double fontWidth(const char* font, unsigned int size)
    {
        lyr::Font* f = tree->get<lyr::Font>(font);
        lyr::Font::ScopedState state(f, size, f->lineSpacingRatio());
        return f->size("W", 0).width;
    }
    /// How often the node is listed in the scene.
    int listed(lyr::SceneNode* node) const
    {
        int n = 0;
        for (lyr::SceneNode* each : scene->objects()) {
            n += each == node ? 1 : 0;
        }
        return n;
    }
    int clicks() const { return gametesting::screenCalls().count("Game::playSound sounds/click"); }
    std::string rowText(size_t i) const { return credits->lineLabels()[i]->string(); }

    template <typename E>
    static E at(double x, double y)
    {
        E event;
        event.setPoint(lyr::Point3D(x, y, 0));
        return event;
    }
    void press(const lyr::Point2D& p) { credits->onMousePressEvent(at<lyr::input::MousePressEvent>(p.x(), p.y())); }
    void release() { credits->onMouseReleaseEvent(at<lyr::input::MouseReleaseEvent>(0, 0)); }
    void moveTo(double y)
    {
        credits->onMouseMoveEvent(at<lyr::input::MouseMoveEvent>(credits->scrollbarCentreX(), y));
    }
    void frameAt(double ms)
    {
        clock.set(ms);
        credits->processEventFrame();
    }

    lyr::os::ManualClock clock;
    std::unique_ptr<lyr::os::ScopedClock> scopedClock;
    std::unique_ptr<Game> game;
    Credits* credits = nullptr;
    lyr::Ref<lyr::Scene> scene;
    lyr::input::KeyPressEvent key;
};

// ---- The text

TEST_F(CreditsTest, MarkupGivesHeaderPlainAndLinkLines)
{
    const std::string address = "https://example.org/a/very/long/path/that/is/far/longer/than/the/roll/is/wide";
    struct Case
    {
        std::string text;
        std::vector<std::string> lines;
        std::vector<unsigned int> links;
        std::vector<bool> headers;
    };
    const Case cases[] = {
        {"BTeam", {"Team"}, {}, {true}},
        {"[Bob\nTom", {"Bob", "Tom"}, {}, {false, false}},
        // Only the first byte decides: a line beginning with B is a header line.
        {"Bob", {"ob"}, {}, {true}},
        {"x\nL" + address, {"x", "[ open the link ]"}, {1}, {false, false}},
        {"x\n\ny", {"x", "", "y"}, {}, {false, false, false}},
        {"x\r\ny", {"x", "y"}, {}, {false, false}},
        {"x\ry", {"x", "y"}, {}, {false, false}},
        {"x\ny", {"x", "y"}, {}, {false, false}},
        {"x\n", {"x", ""}, {}, {false, false}},
        {"", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        credits->setTexts({c.text});
        credits->updateText();
        EXPECT_EQ(texts(), c.lines);
        EXPECT_EQ(std::vector<unsigned int>(credits->linkLines().begin(), credits->linkLines().end()), c.links);
        for (size_t i = 0; i < c.headers.size() && i < credits->lines().size(); ++i) {
            EXPECT_EQ(credits->lines()[i].header, c.headers[i]) << i;
        }
        for (unsigned int link : c.links) {
            EXPECT_EQ(std::string(credits->lines()[link].link.value()), address);
        }
    }

    // A link line without templates shows nothing; a language without a text has no line.
    credits->setLinkTemplates({});
    credits->setTexts({"Lhttp://a.example"});
    credits->updateText();
    EXPECT_EQ(texts(), std::vector<std::string>{""});
    game->config().m_language = 1;
    credits->updateText();
    EXPECT_TRUE(credits->lines().empty());
    // The second language's title is stored in the fonts' code page.
    EXPECT_EQ(std::string(credits->titleTexts()[1]), std::string("\xC0\xE2\xF2\xEE\xF0\xFB"));
    credits->setTitleTexts({"Авторы"});
    EXPECT_EQ(std::string(credits->titleTexts()[0]), "Авторы");
}

TEST_F(CreditsTest, TheWrapIsGreedyAndCountsBytes)
{
    struct Case
    {
        std::string text;
        unsigned int limit;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"aaa bbb ccc", 10, {"aaa bbb", "ccc"}},
        {"abcdefghijklmnopq", 10, {"abcdefghij", "klmnopq"}},
        {"ab  cd", 10, {"ab  cd"}},
        {"abcdefghij", 10, {"abcdefghij"}},
        {"abcdefghijklmnopqrstuvwxyz0123", 10, {"abcdefghij", "klmnopqrst", "uvwxyz0123"}},
        {"a  b", 0, {"a", "b"}},
        {"abc", 0, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + std::to_string(c.limit));
        const Vector<String> pieces = Credits::splitTextByLimit(c.text, c.limit);
        EXPECT_EQ(std::vector<std::string>(pieces.begin(), pieces.end()), c.pieces);
    }
}

TEST_F(CreditsTest, TheLimitIsTheRoomInCharacterWidthsOfW)
{
    const auto limitOf = [this] {
        // The longest text of x's that stays whole.
        for (unsigned int n = 1; n < 2000; ++n) {
            credits->setTexts({String(std::string(n, 'x'))});
            credits->updateText();
            if (credits->lines().size() > 1) {
                return n - 1;
            }
        }
        return 0u;
    };
    // Without the scrollbar graphics the roll is 720 wide.
    EXPECT_EQ(limitOf(), static_cast<unsigned int>(std::trunc(720 / fontWidth("DejaVu Sans", 20))));
    ASSERT_NO_FATAL_FAILURE(withGraphics());
    EXPECT_EQ(limitOf(), static_cast<unsigned int>(std::trunc((720 - 24) / fontWidth("DejaVu Sans", 20))));
    // Without the roll's font a character is a pixel wide.
    credits->setCreditsRollProperties("No Such Font", "Barcade Brawl Regular", 20, 6);
    EXPECT_EQ(limitOf(), 696u);
    // A roll narrower than nothing leaves every line whole.
    credits->setOffset(500, 70, 50, 500);
    credits->setTexts({"aaaa bbbb cccc dddd"});
    credits->updateText();
    EXPECT_EQ(texts(), std::vector<std::string>{"aaaa bbbb cccc dddd"});
}

// ---- The layout

TEST_F(CreditsTest, ALongRollLaysOutRowsHeaderHintAndScrollbar)
{
    ASSERT_NO_FATAL_FAILURE(withGraphics());
    show(numberedText(40));
    const double W = 800, H = 600;
    const double lineHeight = fontHeight("DejaVu Sans", 20);
    const double hintHeight = 2 * fontHeight("DejaVu Sans", 16);
    const double available = H - 70 - 50 - (24 + std::max(24.0, 10 + hintHeight));
    const size_t rows = static_cast<size_t>(std::floor(available / (6 + lineHeight)));
    ASSERT_EQ(credits->lineLabels().size(), rows);
    ASSERT_LT(rows, 40u);
    for (size_t i = 0; i < rows; ++i) {
        lyr::Label* label = credits->lineLabels()[i];
        EXPECT_EQ(label->point().x(), 40);
        EXPECT_DOUBLE_EQ(label->point().y(), H - 70 - 24 - i * (6 + lineHeight)) << i;
        EXPECT_EQ(std::string(label->fontName()), i % 10 == 0 ? "Barcade Brawl Regular" : "DejaVu Sans") << i;
        EXPECT_EQ(rowText(i), "line " + std::to_string(i));
        EXPECT_EQ(listed(label), 1);
    }
    // The title, centred at the top margin.
    lyr::Label* header = credits->headerLabel();
    EXPECT_EQ(std::string(header->string()), "Credits");
    EXPECT_NEAR(header->point().x() + header->area().width() / 2, W / 2, 1.0);
    EXPECT_EQ(header->point().y(), H - 70);
    // The hint names up and shoot, once each at the first place.
    const auto& keys = game->config().m_key_mapping;
    EXPECT_EQ(std::string(credits->hintLabel()->string()),
              std::string(game->keyToString(keys.value(game::KMCE_Up))) + " " +
                  std::string(game->keyToString(keys.value(game::KMCE_Shoot))) + " {0}");
    EXPECT_DOUBLE_EQ(credits->hintLabel()->point().y(), 50 + hintHeight);

    // The scrollbar at the right margin; the thumb at the top of the track.
    ASSERT_TRUE(credits->isScrollable());
    const double cx = W - 40 - 12;
    const double textBottom = credits->lineLabels().back()->point().y() - lineHeight;
    EXPECT_EQ(credits->scrollbarCentreX(), cx);
    EXPECT_DOUBLE_EQ(credits->textBottom(), textBottom);
    const struct
    {
        lyr::Sprite2D* sprite;
        lyr::Rect2D area;
    } parts[] = {
        {credits->upArrow(), lyr::Rect2D(cx - 12, H - 70 - 24, cx + 12, H - 70)},
        {credits->downArrow(), lyr::Rect2D(cx - 12, textBottom - 24, cx + 12, textBottom)},
        {credits->track(), lyr::Rect2D(cx - 4, textBottom, cx + 4, H - 70 - 24)},
        {credits->thumb(), lyr::Rect2D(cx - 8, H - 70 - 24 - 40, cx + 8, H - 70 - 24)},
        {credits->panel(), lyr::Rect2D(20, textBottom - 24 - 2, cx + 12, H - 70 + 2)},
    };
    for (const auto& part : parts) {
        EXPECT_TRUE(lyr::equal(part.sprite->area(), part.area, 1e-3f))
            << leftmost(part.sprite->area()) << " " << lowest(part.sprite->area()) << " "
            << rightmost(part.sprite->area()) << " " << highest(part.sprite->area());
        EXPECT_EQ(listed(part.sprite), 1);
    }
    EXPECT_TRUE(credits->panel()->visible());
    const lyr::Rect2D under = credits->hintUnderlay()->area();
    const lyr::Rect2D hint = credits->hintLabel()->area();
    EXPECT_EQ(leftmost(under), 20);
    EXPECT_NEAR(rightmost(under), rightmost(hint), 1e-6);
    EXPECT_NEAR(lowest(under), lowest(hint), 1e-6);
    EXPECT_NEAR(highest(under), std::max(textBottom - 26, highest(hint)), 1e-6);

    // Drawn: the roll's pixels are there, the thumb's bluish face near the top of the track.
    frame();
    const screentesting::Rgb thumb = pixel(static_cast<int>(cx), static_cast<int>(H - 70 - 24 - 20));
    EXPECT_GT(thumb.b, thumb.r);
    screenshot("credits_roll");
}

TEST_F(CreditsTest, ShortEmptyAndCrampedRollsAndASecondUpdateOnTheSameScene)
{
    ASSERT_NO_FATAL_FAILURE(withGraphics());
    show(numberedText(40));
    const std::vector<lyr::Label*> before(credits->lineLabels().begin(), credits->lineLabels().end());
    for (lyr::Label* label : before) {
        label->addRef();
    }

    // Ten lines on the same scene: the surplus rows leave it, the scrollbar too, nothing is listed twice.
    show(numberedText(10));
    ASSERT_EQ(credits->lineLabels().size(), 10u);
    EXPECT_FALSE(credits->isScrollable());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(listed(before[i]), i < 10 ? 1 : 0) << i;
        before[i]->delRef();
    }
    for (lyr::SceneNode* node : scene->objects()) {
        EXPECT_EQ(listed(node), 1);
    }
    for (lyr::Sprite2D* sprite : {credits->upArrow(), credits->downArrow(), credits->track(), credits->thumb()}) {
        EXPECT_EQ(listed(sprite), 0);
    }

    // Five lines on a fresh scene: no scrollbar node, the panel up to where the scrollbar's right edge would be.
    lyr::Ref<lyr::Scene> fresh = lyr::makeRef<lyr::Scene>();
    credits->setTexts({numberedText(5)});
    credits->update(fresh.get());
    EXPECT_FALSE(credits->isScrollable());
    EXPECT_EQ(fresh->objectCount(), 4u + 5u);  // panel, hint underlay, title, hint and the rows
    EXPECT_TRUE(credits->panel()->visible());
    EXPECT_EQ(rightmost(credits->panel()->area()), 800 - 40 - 12 + 12);
    EXPECT_EQ(leftmost(credits->panel()->area()), 20);

    // No line: no row, the panel hidden.
    credits->setTexts({""});
    credits->update(fresh.get());
    EXPECT_TRUE(credits->lineLabels().empty());
    EXPECT_FALSE(credits->panel()->visible());

    // Margins that leave less than no room: no row rather than billions of them.
    credits->setOffset(0, 400, 400, 0);
    credits->setTexts({numberedText(40)});
    credits->update(fresh.get());
    EXPECT_TRUE(credits->lineLabels().empty());
    EXPECT_FALSE(credits->isScrollable());
}

TEST_F(CreditsTest, AVisitAfterTheTreeWasUnloadedAndLoadedAgainFindsTheNewGraphics)
{
    ASSERT_NO_FATAL_FAILURE(withGraphics());
    show(numberedText(40));
    frame();
    // Leaving unloads the tree; the next visit loads it again.
    lyr::resource::Tree* old = renderer->tree("credits_base");
    tree->removeSubtree(old);
    renderer->removeTree("credits_base");
    extraTrees.clear();
    ASSERT_NO_FATAL_FAILURE(withGraphics());
    lyr::Ref<lyr::Scene> next = lyr::makeRef<lyr::Scene>();
    next->setCamera(new lyr::OrthographicCamera());
    renderer->clear();
    renderer->add(next.get());
    credits->setTexts({numberedText(40)});
    credits->update(next.get());
    ASSERT_TRUE(credits->isScrollable());
    EXPECT_EQ(credits->thumb()->getOptions(), renderer->tree("credits_base")->get<lyr::Sprite2D::Options>(
                                                  "title_controls/marker"));
    frame();
    const screentesting::Rgb thumb = pixel(static_cast<int>(credits->scrollbarCentreX()),
                                           static_cast<int>(credits->trackTop() - 20));
    EXPECT_GT(thumb.b, thumb.r);
    scene = nullptr;
}

TEST_F(CreditsTest, WithoutTheScrollbarGraphicsTheRollDoesNotScroll)
{
    show(numberedText(40));
    EXPECT_FALSE(credits->isScrollable());
    EXPECT_GT(credits->lineLabels().size(), 0u);
    EXPECT_EQ(listed(credits->thumb()), 0);
    credits->moveDown(key);
    credits->onMouseWheelEvent(at<lyr::input::MouseWheelEvent>(0, 0));
    EXPECT_EQ(credits->scrollOffset(), 0u);
    EXPECT_EQ(rowText(0), "line 0");
}

// ---- Scrolling

TEST_F(CreditsTest, OffsetsClampMoveTheThumbInStepsAndRelabelTheRows)
{
    ASSERT_NO_FATAL_FAILURE(withGraphics());
    show(numberedText(40));
    const unsigned int rows = static_cast<unsigned int>(credits->lineLabels().size());
    const unsigned int positions = 40 - rows;
    const lyr::Point2D rowPoint = credits->lineLabels()[0]->point();

    credits->updateOffset(1);
    EXPECT_EQ(credits->scrollOffset(), 1u);
    EXPECT_EQ(rowText(0), "line 1");
    EXPECT_EQ(credits->lineLabels()[0]->point(), rowPoint);
    // Line 10 is a header: its row takes the header-line font.
    EXPECT_EQ(std::string(credits->lineLabels()[9]->fontName()), "Barcade Brawl Regular");
    EXPECT_EQ(std::string(credits->lineLabels()[0]->fontName()), "DejaVu Sans");

    credits->updateOffset(1000);
    EXPECT_EQ(credits->scrollOffset(), positions);
    EXPECT_NEAR(lowest(credits->thumb()->area()), credits->textBottom(), 1e-6);
    // The current value again moves and relabels nothing.
    credits->lineLabels()[0]->setString("marked");
    credits->updateOffset(static_cast<int>(positions));
    EXPECT_EQ(rowText(0), "marked");
    credits->updateOffset(-3);
    EXPECT_EQ(credits->scrollOffset(), 0u);
    EXPECT_NEAR(highest(credits->thumb()->area()), credits->trackTop(), 1e-6);
    EXPECT_EQ(rowText(0), "line 0");

    // Keys and wheel: one line each, no sound.
    gametesting::screenCalls().clear();
    credits->moveDown(key);
    credits->moveDown(key);
    credits->moveUp(key);
    EXPECT_EQ(credits->scrollOffset(), 1u);
    for (double delta : {-1.0, 0.0}) {
        auto wheel = at<lyr::input::MouseWheelEvent>(0, 0);
        wheel.Delta = delta;
        credits->onMouseWheelEvent(wheel);
    }
    EXPECT_EQ(credits->scrollOffset(), 3u);
    auto up = at<lyr::input::MouseWheelEvent>(0, 0);
    up.Delta = 1;
    credits->onMouseWheelEvent(up);
    EXPECT_EQ(credits->scrollOffset(), 2u);
    EXPECT_EQ(clicks(), 0);

    // The thumb follows y in whole lines and stops at both ends.
    const double step = (40 + credits->textBottom() - credits->trackTop()) / positions;
    credits->setOffsetByY(credits->trackTop() - 20 + step * 4.4);
    EXPECT_EQ(credits->scrollOffset(), 4u);
    credits->setOffsetByY(credits->trackTop() - 20 + step * 4.5);
    EXPECT_EQ(credits->scrollOffset(), 5u);
    credits->setOffsetByY(-1e300);
    EXPECT_EQ(credits->scrollOffset(), positions);
    credits->setOffsetByY(1e300);
    EXPECT_EQ(credits->scrollOffset(), 0u);
    credits->setOffsetByY(std::nan(""));
    EXPECT_EQ(credits->scrollOffset(), 0u);
}

TEST_F(CreditsTest, AThumbAsTallAsTheTrackCannotBeMovedByTheTrack)
{
    ASSERT_NO_FATAL_FAILURE(withGraphics());
    // Two rows whose track is exactly the thumb's 40 pixels: without the roll's font a line is 1 pixel high, so a
    // spacing of 38 makes the two rows 40 high.
    credits->setCreditsRollProperties("No Such Font", "No Such Font", 12, 38);
    const double hintHeight = 2 * fontHeight("DejaVu Sans", 16);
    const double reserved = 24 + std::max(24.0, 10 + hintHeight);
    const auto bottom = static_cast<unsigned int>(600 - 70 - reserved - 80);
    credits->setOffset(40, 70, bottom, 40);
    show(numberedText(5));
    ASSERT_EQ(credits->lineLabels().size(), 2u);
    ASSERT_TRUE(credits->isScrollable());
    ASSERT_NEAR(credits->trackTop() - credits->textBottom(), 40, 1e-6);
    press(lyr::Point2D(credits->scrollbarCentreX(), credits->textBottom() + 1));
    credits->setOffsetByY(credits->textBottom());
    EXPECT_EQ(credits->scrollOffset(), 0u);
}

TEST_F(CreditsTest, MouseArrowsRepeatWhileHeldAndTheThumbDragsInWholeLines)
{
    ASSERT_NO_FATAL_FAILURE(withGraphics());
    clock.set(0);
    show(numberedText(40));
    const lyr::Point2D down = middleOf(credits->downArrow()->area());

    press(down);
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(credits->scrollOffset(), 1u);
    EXPECT_EQ(std::string(credits->downArrow()->optionsName()), "title_controls/arrowdown_pressed");
    EXPECT_TRUE(lyr::equal(middleOf(credits->downArrow()->area()), down));
    const struct
    {
        double at;
        unsigned int offset;
    } frames[] = {{150, 1}, {250, 2}, {450, 2}, {460, 3}};
    for (const auto& f : frames) {
        frameAt(f.at);
        EXPECT_EQ(credits->scrollOffset(), f.offset) << f.at;
    }
    release();
    EXPECT_EQ(std::string(credits->downArrow()->optionsName()), "title_controls/arrowdown");
    frameAt(2000);
    EXPECT_EQ(credits->scrollOffset(), 3u);

    // The up arrow, let go by the cursor leaving the window.
    press(middleOf(credits->upArrow()->area()));
    EXPECT_EQ(credits->scrollOffset(), 2u);
    EXPECT_TRUE(credits->isUpHeld());
    credits->onMouseLeave(lyr::input::MouseLeaveEvent());
    EXPECT_FALSE(credits->isUpHeld());
    frameAt(5000);
    EXPECT_EQ(credits->scrollOffset(), 2u);

    // The thumb: a click, the pressed graphic, whole lines while dragged, then restored.
    gametesting::screenCalls().clear();
    press(middleOf(credits->thumb()->area()));
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(std::string(credits->thumb()->optionsName()), "title_controls/marker_pressed");
    moveTo(credits->textBottom() - 1000);
    EXPECT_EQ(credits->scrollOffset(), 40u - credits->lineLabels().size());
    moveTo(credits->trackTop());
    EXPECT_EQ(credits->scrollOffset(), 0u);
    release();
    EXPECT_EQ(std::string(credits->thumb()->optionsName()), "title_controls/marker");
    moveTo(credits->textBottom());
    EXPECT_EQ(credits->scrollOffset(), 0u);

    // The track: scrolls without a sound.
    gametesting::screenCalls().clear();
    press(lyr::Point2D(credits->scrollbarCentreX(), credits->textBottom() + 1));
    EXPECT_GT(credits->scrollOffset(), 0u);
    EXPECT_EQ(clicks(), 0);

    // A new layout lets go of a held arrow.
    press(middleOf(credits->downArrow()->area()));
    ASSERT_TRUE(credits->isDownHeld());
    show(numberedText(40));
    EXPECT_FALSE(credits->isDownHeld());
    EXPECT_EQ(credits->scrollOffset(), 0u);
}

// ---- Links

TEST_F(CreditsTest, LeftAndRightChooseALinkThatShootAndClicksOpen)
{
    ASSERT_NO_FATAL_FAILURE(withGraphics());
    show(String("[plain\nLhttps://one.example/\nLhttp://two.example/x?a=1&b=2\n") + numberedText(40));
    auto* primitives = new RecordingPrimitives();
    renderer->setPrimitiveRenderer(primitives);

    // Shoot without a choice: nothing at all.
    credits->tryOpenLink(key);
    EXPECT_EQ(clicks(), 0);
    EXPECT_TRUE(opened.empty());

    // Left before any right takes the first link; left on the first and right on the last keep it; all click.
    credits->selectPrevious(key);
    EXPECT_TRUE(credits->isSelectionActive());
    EXPECT_EQ(credits->selectedLink(), 0u);
    credits->selectPrevious(key);
    EXPECT_EQ(credits->selectedLink(), 0u);
    credits->selectNext(key);
    credits->selectNext(key);
    EXPECT_EQ(credits->selectedLink(), 1u);
    EXPECT_EQ(clicks(), 4);

    // The frame around the chosen row, drawn each frame while it is on screen.
    credits->processEventFrame();
    ASSERT_EQ(primitives->count, 1);
    EXPECT_EQ(primitives->lastScene, scene.get());
    EXPECT_TRUE(lyr::equal(primitives->last, credits->lineLabels()[2]->area()));
    EXPECT_EQ(primitives->lastColor, lyr::AColor(0, 255, 255, 0));
    credits->updateOffset(3);
    credits->processEventFrame();
    EXPECT_EQ(primitives->count, 1);
    credits->updateOffset(0);

    // Shoot: two clicks, the address handed over whole.
    gametesting::screenCalls().clear();
    credits->tryOpenLink(key);
    EXPECT_EQ(clicks(), 2);
    EXPECT_EQ(opened, std::vector<std::string>{"http://two.example/x?a=1&b=2"});

    // A refused address: one WARNING naming it, the clicks as for a success.
    openerAnswer = 1;
    {
        gametesting::LogCapture log;
        credits->tryOpenLink(key);
        const auto warnings = log.atLeast(lyr::log::WARNING);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].text.find("http://two.example/x?a=1&b=2"), std::string::npos);
    }
    openerAnswer = 0;

    // Only web addresses reach the opener: another scheme is refused with a WARNING naming it.
    credits->setTexts({String("Lmailto:team@example.org\nLjavascript:alert(1)\nLHTTPS://Upper.example/\n") +
                       numberedText(40)});
    credits->update(scene.get());
    credits->clearSelection();
    credits->selectNext(key);
    opened.clear();
    for (int i = 0; i < 3; ++i) {
        gametesting::LogCapture log;
        credits->tryOpenLink(key);
        credits->selectNext(key);
        EXPECT_EQ(log.atLeast(lyr::log::WARNING).size(), i < 2 ? 1u : 0u) << i;
    }
    EXPECT_EQ(opened, std::vector<std::string>{"HTTPS://Upper.example/"});
    show(String("[plain\nLhttps://one.example/\nLhttp://two.example/x?a=1&b=2\n") + numberedText(40));

    // Clicks on rows: a plain row does nothing, a link row opens without a choice.
    credits->clearSelection();
    EXPECT_FALSE(credits->isSelectionActive());
    EXPECT_EQ(credits->selectedLink(), 0u);
    opened.clear();
    gametesting::screenCalls().clear();
    press(middleOf(credits->lineLabels()[0]->area()));
    EXPECT_EQ(clicks(), 0);
    press(middleOf(credits->lineLabels()[1]->area()));
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(opened, std::vector<std::string>{"https://one.example/"});

    // A choice made invalid by a shorter text draws and opens nothing.
    credits->selectNext(key);
    credits->selectNext(key);
    show(numberedText(40));
    opened.clear();
    const int drawn = primitives->count;
    credits->processEventFrame();
    credits->tryOpenLink(key);
    EXPECT_EQ(primitives->count, drawn);
    EXPECT_TRUE(opened.empty());
}

TEST_F(CreditsTest, ARollThatFitsStillChoosesAndOpensButDrawsNoFrame)
{
    ASSERT_NO_FATAL_FAILURE(withGraphics());
    show("plain\nLhttps://fits.example/");
    ASSERT_FALSE(credits->isScrollable());
    auto* primitives = new RecordingPrimitives();
    renderer->setPrimitiveRenderer(primitives);
    credits->selectNext(key);
    credits->processEventFrame();
    EXPECT_EQ(primitives->count, 0);
    credits->tryOpenLink(key);
    EXPECT_EQ(opened, std::vector<std::string>{"https://fits.example/"});
    press(middleOf(credits->lineLabels()[1]->area()));
    EXPECT_EQ(opened.size(), 2u);

    // No link line: the choice stays inactive, the click still plays.
    show("plain only");
    credits->clearSelection();
    gametesting::screenCalls().clear();
    credits->selectNext(key);
    EXPECT_FALSE(credits->isSelectionActive());
    EXPECT_EQ(clicks(), 1);
}

TEST_F(CreditsTest, MeleeLeavesForTheTitleAndUnloadsTheTreeAfterTheClearing)
{
    show("Lhttps://one.example/");
    credits->selectNext(key);
    credits->exitScreen(key);
    EXPECT_EQ(clicks(), 2);
    EXPECT_EQ(themeStops, 1);
    EXPECT_FALSE(credits->isSelectionActive());
    EXPECT_TRUE(game->transition()->hasTasksToExecutedAfterClear());
    EXPECT_EQ(gametesting::screenCalls().count("Game::enterMainMenuScreen"), 1);
}

} // namespace
