// The completion popup: its texts and layout with a fixture font whose labels are 10 high and 5 wide a byte, its
// reveal on a manual clock, what it draws, and its script object.
#include "widgets/completionbonuspopup.h"

#include "tests/game/screencalls.h"
#include "tests/game/screentesting.h"
#include "tests/scene/stubfont.h"

#include "game/game.h"
#include "utils/cp1251.h"

#include "animations/animationsanimations.h"
#include "animations/animationsgeometry.h"
#include "animations/animationsinstance.h"
#include "os/clock.h"
#include "plugins/jsglue/context.h"
#include "resource/folder.h"
#include "scene/label.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"
#include "scene/sprite2doptions.h"
#include "resource/tree.h"
#include "texture/texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <locale>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

using screentesting::Rgb;
using widgets::CompletionBonusPopup;

double lowY(const lyr::Rect2D& r)
{
    return std::min({r[0].y(), r[1].y(), r[2].y(), r[3].y()});
}
double highY(const lyr::Rect2D& r)
{
    return std::max({r[0].y(), r[1].y(), r[2].y(), r[3].y()});
}
double lowX(const lyr::Rect2D& r)
{
    return std::min({r[0].x(), r[1].x(), r[2].x(), r[3].x()});
}
double highX(const lyr::Rect2D& r)
{
    return std::max({r[0].x(), r[1].x(), r[2].x(), r[3].x()});
}

class CompletionPopupTest : public screentesting::ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        gametesting::screenCalls().clear();
        // Installed after the renderer's own timers were made and taken away before the reset makes new ones.
        scopedClock = std::make_unique<lyr::os::ScopedClock>(&clock);
        game = std::make_unique<Game>(renderer);
        font = new lyr::test::StubFont();
        tree->root()->addResource("stub", font, true);
        level = new lyr::Scene();
        level->addRef();
        renderer->add(level);
        popup = lyr::makeRef<CompletionBonusPopup>();
        popup->setGame(game.get());
        popup->setOnEndAnimationCallback([this]() { ++ended; });
        std::string error;
        ASSERT_TRUE(popup->tryInitContext(*game->context(), error)) << error;
    }
    void TearDown() override
    {
        popup = nullptr;
        if (level) {
            renderer->remove(level);
            level->delRef();
        }
        renderer->animations()->clearNow();
        game.reset();
        scopedClock.reset();
        ScreenTest::TearDown();
    }
    void run(const std::string& code)
    {
        lyr::String error;
        ASSERT_TRUE(game->context()->eval(code, true, &error)) << code << ": " << error;
    }
    /// The script error of the code, empty when it runs.
    std::string scriptError(const std::string& code)
    {
        lyr::String error;
        return game->context()->eval(code, true, &error) ? std::string() : std::string(error);
    }
    std::string text(const std::string& expression)
    {
        return game->evalAndGet<lyr::String>(expression).valueOr("<none>");
    }
    /// The look of the layout table: every label styled 10 high, spacing 5, paddings 20, 8, 8, 30.
    void fixtureLook()
    {
        run("var p = widgets.CompletionBonusPopup;"
            "p.setLabelProperties('stub', 10, {r: 255, g: 255, b: 255});"
            "p.setUnderlayColor({r: 0, g: 0, b: 255}); p.setOverlayColor({r: 255, g: 0, b: 0, a: 128});"
            "p.setLineSpacing(5); p.setInnerPaddings(20, 8, 8, 30); p.setLeftOffset(40); p.setAnimationTime(600);"
            "p.setCompletionTemplates('Level {0} cleared', 'Уровень {0} пройден');"
            "p.setCompletionExitMessages('Press a key', 'Нажмите клавишу');"
            "p.setCurrentLabels('Score', 'Очки'); p.setTimeLabels('Time', 'Время');"
            "p.setLifeLabels('Lives', 'Жизни'); p.setBombLabels('Bombs', 'Бомбы');"
            "p.setStageLabels('Stage', 'Этап'); p.setMultiplierLabels('Multiplier', 'Множитель');"
            "p.setTotalLabels('Total', 'Итого');");
    }
    void show()
    {
        level->remove(popup.get());
        level->add(popup.get());
    }
    void after(double ms)
    {
        clock.advance(ms);
        frame();
    }
    /// The texts the fixture font drew in the last frame.
    std::set<std::string> drawn(const std::function<void()>& frameToWatch)
    {
        // Labels keep their geometry between frames: made again, it shows which labels draw.
        popup->rendererChanged();
        font->draws.clear();
        frameToWatch();
        std::set<std::string> texts;
        for (const auto& call : font->draws) {
            texts.insert(call.text);
        }
        return texts;
    }

    lyr::os::ManualClock clock;
    std::unique_ptr<lyr::os::ScopedClock> scopedClock;
    std::unique_ptr<Game> game;
    lyr::test::StubFont* font = nullptr;
    lyr::Scene* level = nullptr;
    lyr::Ref<CompletionBonusPopup> popup;
    int ended = 0;
};

TEST_F(CompletionPopupTest, TheTitleAndTheValuesAsTheyAreWritten)
{
    fixtureLook();
    struct TitleCase
    {
        int level;
        const char* templ;
        const char* title;
    };
    const TitleCase titles[] = {
        {0, "Level {0} cleared", "Level 00 cleared"}, {7, "Level {0} cleared", "Level 07 cleared"},
        {12, "Level {0} cleared", "Level 12 cleared"}, {105, "Level {0} cleared", "Level 105 cleared"},
        {-5, "L{0}", "L-5"},                          {3, "{0} and {0}", "03 and {0}"},
        {3, "No number", "No number"},
    };
    for (const TitleCase& c : titles) {
        SCOPED_TRACE(c.title);
        run(std::string("widgets.CompletionBonusPopup.setCompletionTemplates('") + c.templ + "', '');");
        popup->setCurrentLevel(c.level);
        show();
        EXPECT_EQ(std::string(popup->titleLabel()->string()), c.title);
    }

    // Three significant digits in the classic notation, also under a global locale with a decimal comma.
    struct MultiplierCase
    {
        double value;
        const char* text;
    };
    const MultiplierCase multipliers[] = {{1, "1"},          {1.5, "1.5"},    {1.25, "1.25"},
                                          {1.23456, "1.23"}, {125.75, "126"}, {999.9, "1e+03"}};
    // German number punctuation: a decimal comma and a dot between thousands.
    struct GermanPunctuation : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    const std::locale before = std::locale::global(std::locale(std::locale::classic(), new GermanPunctuation));
    for (const MultiplierCase& c : multipliers) {
        SCOPED_TRACE(c.text);
        popup->setMultiplier(c.value);
        EXPECT_EQ(std::string(popup->valueLabel(CompletionBonusPopup::MultiplierRow)->string()), c.text);
    }
    std::locale::global(before);

    popup->setCurrentScore(-5);
    popup->setTime(120);
    popup->setLife(300);
    popup->setBomb(0);
    popup->setStage(1000);
    popup->setTotal(2147483647);
    const char* values[] = {"-5", "120", "300", "0", "1000", nullptr, "2147483647"};
    for (unsigned int row = 0; row < CompletionBonusPopup::RowCount; ++row) {
        if (values[row]) {
            EXPECT_EQ(std::string(popup->valueLabel(row)->string()), values[row]) << row;
        }
    }

    // The second language's texts, converted for the fonts.
    game->config().m_language = 1;
    popup->setCurrentLevel(2);
    run("widgets.CompletionBonusPopup.setCompletionTemplates('Level {0} cleared', 'Уровень {0} пройден');");
    show();
    EXPECT_EQ(popup->titleLabel()->string(), utf8_to_cp1251("Уровень 02 пройден"));
    EXPECT_EQ(popup->captionLabel(CompletionBonusPopup::StageRow)->string(), utf8_to_cp1251("Этап"));
    // A list without that language's entry shows its first, an empty one nothing.
    run("widgets.CompletionBonusPopup.setCompletionExitMessages('Only', 'x');");
    game->config().m_language = 5;
    show();
    EXPECT_EQ(std::string(popup->hintLabel()->string()), "Only");
}

TEST_F(CompletionPopupTest, TheLayoutStacksTheLinesDownFromTheMiddle)
{
    fixtureLook();
    popup->setCurrentLevel(1);
    popup->setCurrentScore(12345);
    popup->setTime(1);
    popup->setLife(300);
    popup->setBomb(40);
    popup->setStage(1000);
    popup->setMultiplier(1.5);
    popup->setTotal(99);
    show();

    // T = 8 x 5 + 9 x 10 + 20 + 30 = 180; the title at floor(300 + 90 - 20).
    const lyr::Label* const lines[] = {popup->titleLabel(),
                                       popup->captionLabel(CompletionBonusPopup::CurrentRow),
                                       popup->captionLabel(CompletionBonusPopup::TimeRow),
                                       popup->captionLabel(CompletionBonusPopup::LifeRow),
                                       popup->captionLabel(CompletionBonusPopup::BombRow),
                                       popup->captionLabel(CompletionBonusPopup::StageRow),
                                       popup->captionLabel(CompletionBonusPopup::MultiplierRow),
                                       popup->captionLabel(CompletionBonusPopup::TotalRow),
                                       popup->hintLabel()};
    const double ys[] = {370, 355, 340, 325, 310, 295, 280, 265, 250};
    for (size_t i = 0; i < std::size(lines); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i]->point().y(), ys[i]);
        EXPECT_EQ(lines[i]->point().x(), 48) << "left offset 40 + left padding 8";
    }
    // A, the widest caption ("Multiplier", 50), puts the values at 98; B the widest value ("12345", 25).
    for (unsigned int row = 0; row < CompletionBonusPopup::RowCount; ++row) {
        EXPECT_EQ(popup->valueLabel(row)->point(), lyr::Point2D(98, popup->captionLabel(row)->point().y())) << row;
    }
    // W = max(50 + 25, "Level 01 cleared" 80, "Press a key" 55) + 16 = 96.
    EXPECT_EQ(popup->revealAnimation()->startSize(), lyr::Point2D(96, 0));
    EXPECT_EQ(popup->revealAnimation()->endSize(), lyr::Point2D(96, 180));
    // Hidden until the reveal starts: no height, its left edge at the left offset, about the screen's middle.
    EXPECT_FALSE(popup->underlay()->visible());
    EXPECT_EQ(popup->underlay()->middle(), lyr::Point2D(88, 300));
    EXPECT_EQ(popup->underlay()->size().height, 0);
    EXPECT_EQ(popup->overlay()->area(), lyr::Rect2D(0, 0, 800, 600));

    // A fixed height makes the box taller but leaves the lines; a fixed width makes it wider, not the columns.
    run("widgets.CompletionBonusPopup.setFixedHeight(300); widgets.CompletionBonusPopup.setFixedWidth(500);");
    show();
    EXPECT_EQ(popup->revealAnimation()->endSize(), lyr::Point2D(500, 300));
    EXPECT_EQ(popup->titleLabel()->point().y(), 370);
    EXPECT_EQ(popup->hintLabel()->point().y(), 250);
    EXPECT_EQ(popup->valueLabel(CompletionBonusPopup::TotalRow)->point().x(), 98);
    EXPECT_EQ(popup->underlay()->middle(), lyr::Point2D(290, 300));
    // Any fixed size counts, zero and negative too.
    run("widgets.CompletionBonusPopup.setFixedHeight(0); widgets.CompletionBonusPopup.setFixedWidth(-4);");
    show();
    EXPECT_EQ(popup->revealAnimation()->endSize(), lyr::Point2D(-4, 0));
    run("widgets.CompletionBonusPopup.clearFixedHeight(); widgets.CompletionBonusPopup.clearFixedWidth();");
    show();
    EXPECT_EQ(popup->revealAnimation()->endSize(), lyr::Point2D(96, 180));

    // Unstyled labels measure nothing: without a font only the spacing and the paddings are left.
    auto bare = lyr::makeRef<CompletionBonusPopup>();
    bare->setGame(game.get());
    bare->setLineSpacing(5);
    bare->setInnerPaddings(20, 8, 8, 30);
    level->add(bare.get());
    EXPECT_EQ(bare->revealAnimation()->endSize(), lyr::Point2D(16, 90));
    EXPECT_EQ(bare->titleLabel()->point().y(), 325);
    EXPECT_EQ(bare->hintLabel()->point().y(), 285);
}

TEST_F(CompletionPopupTest, TheRevealGrowsTheBoxThenShowsTheLabelsAndCallsBackOnce)
{
    fixtureLook();
    popup->setCurrentLevel(1);
    popup->setCurrentScore(12345);
    show();
    const std::set<std::string> atStart = drawn([this] { frame(); });
    EXPECT_TRUE(atStart.empty()) << "no label before the box is open";
    // The overlay at once (red over the black screen), the underlay from the first step.
    EXPECT_GT(pixel(700, 500).r, 60);
    EXPECT_TRUE(popup->underlay()->visible());
    EXPECT_FALSE(popup->isRevealed());

    double lastHeight = -1;
    for (int t = 100; t < 600; t += 100) {
        SCOPED_TRACE(t);
        after(100);
        const lyr::Rect2D box = popup->underlay()->area();
        EXPECT_NEAR(lowX(box), 40, 1e-9);
        EXPECT_NEAR(highX(box) - lowX(box), 96, 1e-9);
        EXPECT_NEAR((lowY(box) + highY(box)) / 2, 300, 1e-9);
        EXPECT_GT(highY(box) - lowY(box), lastHeight);
        lastHeight = highY(box) - lowY(box);
        EXPECT_FALSE(popup->isRevealed());
        EXPECT_EQ(ended, 0);
    }
    EXPECT_GT(pixel(88, 300).b, 150) << "the box drawn";

    // The instance ends in the first frame past its time.
    after(100);
    EXPECT_FALSE(popup->isRevealed());
    after(1);
    EXPECT_TRUE(popup->isRevealed());
    EXPECT_EQ(ended, 1);
    // The animations step after the scenes draw: the labels from the next frame.
    const std::set<std::string> atEnd = drawn([this] { frame(); });
    const lyr::Rect2D box = popup->underlay()->area();
    EXPECT_NEAR(highY(box) - lowY(box), 180, 1e-9);
    EXPECT_NEAR(highX(box) - lowX(box), 96, 1e-9);
    for (const char* line : {"Level 01 cleared", "Score", "Lives", "Multiplier", "12345", "Press a key"}) {
        EXPECT_TRUE(atEnd.count(line)) << line;
    }
    after(5000);
    EXPECT_EQ(ended, 1) << "once";

    // Shown again: one on-start and two on-end callbacks, and the reveal plays from the start.
    show();
    EXPECT_EQ(popup->revealInstance()->startCallbackCount(), 1u);
    EXPECT_EQ(popup->revealInstance()->endCallbackCount(), 2u);
    EXPECT_FALSE(popup->isRevealed());
    frame();
    after(300);
    EXPECT_FALSE(popup->isRevealed());
    EXPECT_EQ(ended, 1);
    after(301);
    EXPECT_TRUE(popup->isRevealed());
    EXPECT_EQ(ended, 2);
}

TEST_F(CompletionPopupTest, HiddenTitleOverlayAndHintKeepTheirSpaceAndTheRowsDrawAnyway)
{
    fixtureLook();
    popup->setCurrentLevel(1);
    run("widgets.CompletionBonusPopup.setHideTitleOverlayAndHint(true);");
    popup->captionLabel(CompletionBonusPopup::TimeRow)->setVisible(false);
    show();
    frame();
    after(601);
    ASSERT_TRUE(popup->isRevealed());
    const std::set<std::string> texts = drawn([this] { frame(); });
    EXPECT_FALSE(texts.count("Level 01 cleared"));
    EXPECT_FALSE(texts.count("Press a key"));
    EXPECT_TRUE(texts.count("Time")) << "a row label is drawn whatever its flag";
    EXPECT_TRUE(texts.count("Total"));
    EXPECT_LT(pixel(700, 500).sum(), 30) << "no overlay";
    EXPECT_EQ(popup->titleLabel()->point().y(), 370);
    EXPECT_EQ(popup->captionLabel(CompletionBonusPopup::CurrentRow)->point().y(), 355);

    // Time 0 is no animation: the labels at once, the box never shown, the callback run.
    run("widgets.CompletionBonusPopup.setHideTitleOverlayAndHint(false);"
        "widgets.CompletionBonusPopup.setAnimationTime(0);");
    show();
    frame();
    EXPECT_TRUE(popup->isRevealed());
    const std::set<std::string> atOnce = drawn([this] { frame(); });
    EXPECT_TRUE(atOnce.count("Level 01 cleared"));
    EXPECT_FALSE(popup->underlay()->visible());
    EXPECT_EQ(ended, 2);
}

// The overlay and the box keep the "white" picture once the popup's scene has given them its renderer.
TEST_F(CompletionPopupTest, TheOverlayAndTheBoxKeepTheirPictureInTheScene)
{
    fixtureLook();
    const lyr::Sprite2D::Options* options = tree->get<lyr::Sprite2D::Options>("white");
    ASSERT_NE(options, nullptr);
    lyr::Texture* white = tree->get<lyr::Texture>(options->Texture);
    ASSERT_NE(white, nullptr);
    popup->setCurrentLevel(1);
    show();
    frame();
    for (lyr::Sprite2D* sprite : {popup->overlay(), popup->underlay()}) {
        EXPECT_EQ(sprite->texture(), white);
        EXPECT_EQ(sprite->textureCoordinates(), options->TextureRectangle);
    }
}

TEST_F(CompletionPopupTest, MissingFontOrWhiteChangesNothingAndAGonePopupIgnoresItsReveal)
{
    fixtureLook();
    lyr::Sprite2D* underlay = popup->underlay();
    const lyr::AColor colour = underlay->color();
    lyr::Texture* texture = underlay->texture();
    ASSERT_NE(texture, nullptr);
    run("widgets.CompletionBonusPopup.setLabelProperties('no such font', 30, {r: 1, g: 2, b: 3});");
    EXPECT_EQ(popup->titleLabel()->size(), 10u);
    EXPECT_EQ(popup->valueLabel(CompletionBonusPopup::LifeRow)->size(), 10u);
    tree->root()->removeResource("white", true);
    run("widgets.CompletionBonusPopup.setUnderlayColor({r: 9, g: 9, b: 9});");
    EXPECT_EQ(underlay->color(), colour);
    EXPECT_EQ(underlay->texture(), texture);

    // Deleted while its reveal sits in the animations process: the reveal ends without reaching it, and its
    // natives do nothing.
    show();
    level->remove(popup.get());
    popup = nullptr;
    after(700);
    EXPECT_EQ(ended, 0);
    run("widgets.CompletionBonusPopup.setTimeLabels('a', 'b'); widgets.CompletionBonusPopup.setLeftOffset(3);");
}

TEST_F(CompletionPopupTest, TheScriptObjectHoldsTheTwentyOneNatives)
{
    EXPECT_EQ(text("Object.keys(widgets.CompletionBonusPopup).join()"),
              "setLeftOffset,setUnderlayColor,setOverlayColor,setLabelProperties,setAnimationTime,setLineSpacing,"
              "setInnerPaddings,setHideTitleOverlayAndHint,setFixedWidth,setFixedHeight,clearFixedWidth,"
              "clearFixedHeight,setCompletionTemplates,setCompletionExitMessages,setCurrentLabels,setTimeLabels,"
              "setLifeLabels,setBombLabels,setMultiplierLabels,setStageLabels,setTotalLabels");
    EXPECT_EQ(text("widgets.CompletionBonusPopup.setStageLabels === _completion_button_bonus_popup_set_stage_labels "
                   "&& widgets.CompletionBonusPopup.clearFixedHeight === "
                   "_completion_button_bonus_popup_clear_fixed_height ? 'same' : 'other'"),
              "same");

    // Twice: the two strings of the second call, the second in code page 1251, the first byte for byte.
    run("widgets.CompletionBonusPopup.setTimeLabels('Time', 'Время');"
        "widgets.CompletionBonusPopup.setTimeLabels('Zeit \xc3\xa4', 'Срок');");
    EXPECT_EQ(popup->rowTexts(CompletionBonusPopup::TimeRow),
              (lyr::Vector<lyr::String>{"Zeit \xc3\xa4", utf8_to_cp1251("Срок")}));

    // A wrong count is the script's error and changes nothing.
    run("widgets.CompletionBonusPopup.setFixedWidth(10); widgets.CompletionBonusPopup.setInnerPaddings(1, 2, 3, 4);");
    EXPECT_FALSE(scriptError("widgets.CompletionBonusPopup.clearFixedWidth(1);").empty());
    EXPECT_FALSE(scriptError("widgets.CompletionBonusPopup.setInnerPaddings(5, 6, 7);").empty());
    EXPECT_EQ(popup->fixedWidth().valueOr(0), 10);
    EXPECT_EQ(popup->paddings(0), 1);
    EXPECT_EQ(popup->paddings(3), 4);

    // Made again: other members of widgets stay, the popup's object is fresh.
    run("widgets.Other = 7; widgets.CompletionBonusPopup.restore = function() {};");
    std::string error;
    ASSERT_TRUE(popup->tryInitContext(*game->context(), error)) << error;
    EXPECT_EQ(text("String(widgets.Other) + ' ' + typeof widgets.CompletionBonusPopup.restore"), "7 undefined");

    // The scripts set widgets to null: false with the interpreter's text.
    run("widgets = null;");
    EXPECT_FALSE(popup->tryInitContext(*game->context(), error));
    EXPECT_NE(error.find("Error"), std::string::npos) << error;
}

} // namespace
