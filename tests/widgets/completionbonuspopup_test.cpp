// The completion popup: its rows, and its end callback 1000 ms after it is shown, on a manual clock.
#include "widgets/completionbonuspopup.h"

#include "tests/game/screencalls.h"
#include "tests/game/screentesting.h"

#include "game/game.h"
#include "game/gameplayprocess.h"
#include "utils/cp1251.h"

#include "os/clock.h"
#include "plugins/jsglue/context.h"
#include "scene/label.h"
#include "scene/scene.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

namespace
{

using screentesting::Rgb;
using widgets::CompletionBonusPopup;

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
        loadSubtree("chapter1", "resources/base/chapter1.json");
        level = screentesting::makeLevelLikeScene(renderer);
        popup = lyr::makeRef<CompletionBonusPopup>();
        popup->setGame(game.get());
        popup->setOnEndAnimationCallback([this]() { ++ended; });
    }
    void TearDown() override
    {
        popup = nullptr;
        if (level) {
            level->delRef();
        }
        game.reset();
        scopedClock.reset();
        ScreenTest::TearDown();
    }
    void after(double ms)
    {
        clock.advance(ms);
        frame();
    }

    lyr::os::ManualClock clock;
    std::unique_ptr<lyr::os::ScopedClock> scopedClock;
    std::unique_ptr<Game> game;
    lyr::Scene* level = nullptr;
    lyr::Ref<CompletionBonusPopup> popup;
    int ended = 0;
};

TEST_F(CompletionPopupTest, ThePanelListsTheLevelAndEveryPart)
{
    popup->setCurrentLevel(3);
    popup->setCurrentScore(12000);
    popup->setTime(1500);
    popup->setBomb(600);
    popup->setStage(1000);
    popup->setMultiplier(1.25);
    popup->setTotal(15850);
    level->add(popup.get());
    ASSERT_NE(popup->titleLabel(), nullptr);
    EXPECT_EQ(std::string(popup->titleLabel()->string()), "Level 3 complete");
    const char* values[CompletionBonusPopup::RowCount] = {"12000", "1500", "0", "600", "1000", "1.25", "15850"};
    for (unsigned int row = 0; row < CompletionBonusPopup::RowCount; ++row) {
        SCOPED_TRACE(row);
        ASSERT_NE(popup->valueLabel(row), nullptr);
        EXPECT_EQ(std::string(popup->valueLabel(row)->string()), values[row]);
    }
    frame();
    screenshot("completion_popup");

    // The values end at one right edge; a setter while shown rewrites its row there.
    const auto right = [](lyr::Label* label) { return std::max(label->area()[0].x(), label->area()[2].x()); };
    const double edge = right(popup->valueLabel(CompletionBonusPopup::TotalRow));
    popup->setTotal(7);
    EXPECT_EQ(std::string(popup->valueLabel(CompletionBonusPopup::TotalRow)->string()), "7");
    EXPECT_NEAR(right(popup->valueLabel(CompletionBonusPopup::TotalRow)), edge, 0.5);
    EXPECT_NEAR(right(popup->valueLabel(CompletionBonusPopup::ScoreRow)), edge, 0.5);

    // The panel's purple in the middle of the screen; the total's gold ink.
    const Rgb middle = pixel(400, 300);
    EXPECT_GT(middle.b, middle.g);
    EXPECT_LT(middle.sum(), 400);
    frame();
    EXPECT_GT(count(popup->valueLabel(CompletionBonusPopup::TimeRow)->area(),
                    [](const Rgb& c) { return c.sum() > 450; }),
              20);

    game->config().m_language = 1;
    popup->setCurrentLevel(4);
    EXPECT_EQ(popup->titleLabel()->string(), utf8_to_cp1251("Уровень 4 пройден"));
}

TEST_F(CompletionPopupTest, TheEndCallbackRunsOnce1000MillisecondsAfterItIsShown)
{
    level->add(popup.get());
    frame();
    after(999);
    EXPECT_EQ(ended, 0);
    after(1);
    EXPECT_EQ(ended, 1);
    after(5000);
    EXPECT_EQ(ended, 1) << "once";

    // Shown again: another 1000 ms.
    level->remove(popup.get());
    level->add(popup.get());
    after(500);
    EXPECT_EQ(ended, 1);
    after(500);
    EXPECT_EQ(ended, 2);
}

TEST_F(CompletionPopupTest, ARemovalOrADeletionBeforeTheTimeCancelsTheCallback)
{
    level->add(popup.get());
    after(400);
    level->remove(popup.get());
    after(1000);
    EXPECT_EQ(ended, 0) << "removed before the time";

    // Removed and added again: only the second showing's callback runs, 1000 ms after it.
    level->add(popup.get());
    after(600);
    level->remove(popup.get());
    level->add(popup.get());
    after(500);
    EXPECT_EQ(ended, 0);
    after(500);
    EXPECT_EQ(ended, 1);

    // The popup goes while its task waits, with a scene that held its only reference and releases it without
    // telling it.
    int other = 0;
    auto* doomed = new CompletionBonusPopup();
    doomed->setOnEndAnimationCallback([&other]() { ++other; });
    auto* scene = new lyr::Scene();
    scene->addRef();
    renderer->add(scene);
    scene->add(doomed);
    renderer->remove(scene);
    scene->delRef();
    after(2000);
    EXPECT_EQ(other, 0);

    // A popup that lives on while its scene goes (a screen change) ends its showing with it.
    level->remove(popup.get());
    auto* gone = new lyr::Scene();
    gone->addRef();
    renderer->add(gone);
    gone->add(popup.get());
    renderer->remove(gone);
    gone->delRef();
    after(2000);
    EXPECT_EQ(ended, 1);

    // A callback that replaces itself runs the old one to its end.
    popup->setOnEndAnimationCallback([this]() {
        ++ended;
        popup->setOnEndAnimationCallback(nullptr);
    });
    level->remove(popup.get());
    level->add(popup.get());
    after(1000);
    EXPECT_EQ(ended, 2);
}

TEST_F(CompletionPopupTest, TheMultiplierHasThreeSignificantDigits)
{
    struct Case
    {
        double value;
        const char* text;
    };
    const Case cases[] = {{1, "1"},        {1.5, "1.5"},           {1.23456, "1.23"},     {12.345, "12.3"},
                          {123.45, "123"}, {1234.5, "1.23e+03"},   {0.0012345, "0.00123"}, {0, "0"},
                          {-2.5, "-2.5"},  {std::numeric_limits<double>::infinity(), "inf"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(std::string(CompletionBonusPopup::multiplierText(c.value)), c.text);
    }
}

TEST_F(CompletionPopupTest, TheScriptObjectIsMadeUnderWidgetsEvenWithoutIt)
{
    lyr::jsglue::Context* context = game->context();
    std::string error;
    ASSERT_TRUE(popup->tryInitContext(*context, error)) << error;
    EXPECT_TRUE(game->evalAndGet<bool>("typeof widgets.CompletionBonusPopup === 'object'").value());
    // An existing widgets object keeps its other members.
    ASSERT_TRUE(context->eval("widgets.other = 7;", true, nullptr));
    ASSERT_TRUE(popup->tryInitContext(*context, error));
    EXPECT_EQ(game->evalAndGet<int>("widgets.other").value(), 7);
    // A widgets value the popup cannot go under: false with the script's error.
    ASSERT_TRUE(context->eval("widgets = null;", true, nullptr));
    EXPECT_FALSE(popup->tryInitContext(*context, error));
    EXPECT_FALSE(error.empty());
}

TEST_F(CompletionPopupTest, AFixedWidthPutsAnUndimmedPanelAtTheLeftOffset)
{
    std::string error;
    ASSERT_TRUE(popup->tryInitContext(*game->context(), error)) << error;
    const auto right = [](lyr::Label* label) { return std::max(label->area()[0].x(), label->area()[2].x()); };
    const auto middleOfTitle = [this] {
        lyr::Label* title = popup->titleLabel();
        return (title->area()[0].x() + title->area()[2].x()) / 2;
    };

    // The level look: centred, the screen dimmed around it.
    level->add(popup.get());
    frame();
    EXPECT_NEAR(middleOfTitle(), 400, 1);
    const Rgb dimmed = pixel(700, 300);
    level->remove(popup.get());

    // The act-complete look, as the scripts give it.
    ASSERT_TRUE(game->context()->eval("widgets.CompletionBonusPopup.setLeftOffset(40);"
                                      "widgets.CompletionBonusPopup.setFixedWidth(320);",
                                      true, nullptr));
    level->add(popup.get());
    frame();
    EXPECT_NEAR(middleOfTitle(), 200, 1);
    EXPECT_LE(right(popup->valueLabel(CompletionBonusPopup::TotalRow)), 360);
    EXPECT_GT(pixel(700, 300).sum(), dimmed.sum());
    level->remove(popup.get());

    // Cleared again by the restoring script: centred once more.
    ASSERT_TRUE(game->context()->eval("widgets.CompletionBonusPopup.clearFixedWidth();", true, nullptr));
    level->add(popup.get());
    EXPECT_NEAR(middleOfTitle(), 400, 1);
}

TEST_F(CompletionPopupTest, TheProcesssPopupIsThisClassAndWithoutARendererNoCallbackIsScheduled)
{
    CompletionBonusPopup* owned = game->gameplayProcess()->completionBonusPopup();
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(owned->refsCount(), 1);

    // A scene that no renderer draws, a popup without a game: it lays out nothing and times nothing.
    lyr::Ref<CompletionBonusPopup> alone = lyr::makeRef<CompletionBonusPopup>();
    int calls = 0;
    alone->setOnEndAnimationCallback([&calls]() { ++calls; });
    auto* offscreen = new lyr::Scene();
    offscreen->addRef();
    offscreen->add(alone.get());
    EXPECT_EQ(alone->titleLabel(), nullptr);
    after(2000);
    EXPECT_EQ(calls, 0);
    offscreen->delRef();
}

} // namespace
