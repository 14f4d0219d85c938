// The popup menus over a level: opening pauses, closing resumes, the keys move and apply only while shown.
#include "game/menu/buttonpopupmenu.h"
#include "game/menu/changeresolutionconfirmmenu.h"
#include "game/menu/continuemenu.h"
#include "game/menu/pausemenu.h"

#include "tests/game/gametesting.h"
#include "tests/game/screencalls.h"
#include "tests/game/screentesting.h"

#include "game/game.h"
#include "game/gameplayprocess.h"
#include "utils/cp1251.h"
#include "widgets/hud.h"

#include "plugins/jsglue/context.h"
#include "scene/label.h"
#include "scene/scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

struct HUDCaptions
{
    using type = lyr::Label* (widgets::HUD::*)[widgets::HUD::PartCount];
};

} // namespace

template struct gametesting::Expose<HUDCaptions, &widgets::HUD::m_captions>;

namespace
{

using game::menu::ButtonPopupMenu;
using screentesting::Rgb;

class PopupTest : public screentesting::ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        loadSubtree("chapter1", "resources/base/chapter1.json");
        gametesting::screenCalls().clear();
        game = std::make_unique<Game>(renderer);
        process = game->gameplayProcess();
        level = screentesting::makeLevelLikeScene(renderer);
    }
    void TearDown() override
    {
        if (level) {
            level->delRef();
        }
        game.reset();
        gametesting::screenCalls().clear();
        ScreenTest::TearDown();
    }

    /// A popup of the process, with callbacks that record their item.
    template <typename Popup>
    lyr::Ref<Popup> makePopup()
    {
        lyr::Ref<Popup> popup = lyr::makeRef<Popup>();
        popup->setRenderer(renderer);
        popup->setParent(process);
        for (unsigned int i = 0; i < popup->itemCount(); ++i) {
            popup->setCallbackForItem(i, [this, i]() { applied.push_back(i); });
        }
        return popup;
    }

    std::vector<std::string>& calls() { return gametesting::screenCalls().calls; }

    std::unique_ptr<Game> game;
    GameplayProcess* process = nullptr;
    lyr::Scene* level = nullptr;
    std::vector<unsigned int> applied;
};

TEST_F(PopupTest, ThePauseMenuOverALevelShowsItsThreeItemsOnAPanel)
{
    // The HUD too, as a level shows it.
    widgets::HUD* hud = process->hud();
    hud->run(renderer, widgets::HUD::PlayerInfo{3, 2, 15300, 27, 84000});
    level->add(hud);
    frame();
    screenshot("level_with_hud");
    const Rgb before = pixel(400, 300);

    lyr::Ref<game::menu::PauseMenu> pause = makePopup<game::menu::PauseMenu>();
    pause->tryStartOpening(level);
    ASSERT_TRUE(pause->isShown());
    EXPECT_EQ(pause->scene(), level);
    const char* texts[] = {"Resume", "Options", "Save and return to title"};
    for (unsigned int i = 0; i < 3; ++i) {
        ASSERT_NE(pause->itemLabel(i), nullptr);
        EXPECT_EQ(std::string(pause->itemLabel(i)->string()), texts[i]);
    }
    frame();
    screenshot("pause_menu");

    // The panel's purple is over the level's middle, the level is dimmed beside it, every item has ink.
    const Rgb middle = pixel(400, 300);
    EXPECT_NE(middle.sum(), before.sum());
    EXPECT_LT(pixel(20, 300).sum(), 400) << "the level is dimmed";
    const auto white = [](const Rgb& c) { return c.sum() > 600; };
    EXPECT_GT(count(pause->itemLabel(1)->area(), white), 40);
    EXPECT_GT(count(pause->itemLabel(2)->area(), white), 40);
    const auto dark = [](const Rgb& c) { return c.sum() < 260; };
    EXPECT_GT(count(pause->itemLabel(0)->area(), dark), 40) << "the selected item is dark on the highlight";

    pause->tryStartClosing(level);
    frame();
    EXPECT_EQ(pixel(400, 300).sum(), before.sum()) << "the level as it was";
}

TEST_F(PopupTest, OpeningPausesTheLevelAndClosingResumesItAtOnce)
{
    lyr::Ref<game::menu::PauseMenu> pause = makePopup<game::menu::PauseMenu>();
    const size_t nodes = level->objectCount();

    pause->tryStartOpening(level);
    EXPECT_EQ(calls(), std::vector<std::string>{"GameplayProcess::forcePause"});
    EXPECT_EQ(gametesting::screenCalls().objects.back(), process);
    EXPECT_EQ(level->objectCount(), nodes + 1);
    // A second opening while shown neither pauses again nor adds the menu twice.
    pause->tryStartOpening(level);
    EXPECT_EQ(calls().size(), 1u);
    EXPECT_EQ(level->objectCount(), nodes + 1);

    pause->tryStartClosing(level);
    EXPECT_EQ(calls(), (std::vector<std::string>{"GameplayProcess::forcePause", "GameplayProcess::forceUnpause"}));
    EXPECT_FALSE(pause->isShown());
    EXPECT_EQ(level->objectCount(), nodes);
    // Closing what is not shown does nothing.
    pause->tryStartClosing(level);
    EXPECT_EQ(calls().size(), 2u);

    // The confirmation resumes nothing when it closes; the flag is switched back on for the pause menu's sake.
    lyr::Ref<game::menu::ChangeResolutionConfirmMenu> confirm = makePopup<game::menu::ChangeResolutionConfirmMenu>();
    EXPECT_FALSE(confirm->unpauseOnClose());
    confirm->tryStartOpening(level);
    confirm->tryStartClosing(level);
    EXPECT_EQ(gametesting::screenCalls().count("GameplayProcess::forceUnpause"), 1);
    pause->setUnpauseOnClose(false);
    pause->tryStartOpening(level);
    pause->tryStartClosing(level);
    EXPECT_EQ(gametesting::screenCalls().count("GameplayProcess::forceUnpause"), 1);
    EXPECT_EQ(gametesting::screenCalls().count("GameplayProcess::forcePause"), 3);
}

TEST_F(PopupTest, TheKeysMoveWrapAndApplyOnlyWhileShown)
{
    lyr::Ref<game::menu::PauseMenu> pause = makePopup<game::menu::PauseMenu>();
    // Not shown: ignored, silent.
    pause->selectNextItem();
    pause->selectPreviousItem();
    pause->applySelectedItem();
    EXPECT_EQ(pause->selectedItem(), 0u);
    EXPECT_TRUE(applied.empty());
    EXPECT_TRUE(calls().empty());

    pause->tryStartOpening(level);
    calls().clear();
    struct Step
    {
        const char* name;
        bool next;
        unsigned int expected;
    };
    const Step steps[] = {{"next", true, 1}, {"next", true, 2}, {"next wraps", true, 0}, {"previous wraps", false, 2}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.next ? pause->selectNextItem() : pause->selectPreviousItem();
        EXPECT_EQ(pause->selectedItem(), step.expected);
    }
    EXPECT_EQ(gametesting::screenCalls().count("GameplayProcess::playGameSound sounds/click2"), 4);
    pause->applySelectedItem();
    EXPECT_EQ(applied, std::vector<unsigned int>{2});
    EXPECT_EQ(calls().back(), "GameplayProcess::playGameSound sounds/click");

    // An item without a callback applies nothing and plays nothing.
    pause->setCallbackForItem(2, nullptr);
    pause->setCallbackForItem(7, [this]() { applied.push_back(7); });
    const size_t before = calls().size();
    pause->applySelectedItem();
    EXPECT_EQ(calls().size(), before);
    EXPECT_EQ(applied.size(), 1u);

    // Opening again starts from the first item.
    pause->tryStartClosing(level);
    pause->tryStartOpening(level);
    EXPECT_EQ(pause->selectedItem(), 0u);
}

TEST_F(PopupTest, AMenuLeftOpenWhenItsLevelWentOpensInTheNextLevel)
{
    lyr::Ref<game::menu::PauseMenu> pause = makePopup<game::menu::PauseMenu>();
    pause->tryStartOpening(level);
    // "Save and return to title": the screen change clears and drops the level with the menu still open.
    renderer->clear();
    level->delRef();
    level = screentesting::makeLevelLikeScene(renderer);
    pause->tryStartOpening(level);
    EXPECT_TRUE(pause->isShown());
    EXPECT_EQ(pause->scene(), level);
    EXPECT_EQ(gametesting::screenCalls().count("GameplayProcess::forcePause"), 2);

    // Open in one scene and asked to open in another: it moves.
    auto* other = new lyr::Scene();
    other->addRef();
    pause->tryStartOpening(other);
    EXPECT_EQ(pause->scene(), other);
    EXPECT_EQ(level->findLayer(pause.get()), -1);
    pause->tryStartClosing(nullptr);
    EXPECT_EQ(other->findLayer(pause.get()), -1) << "closed in the scene it was open in";
    other->delRef();
}

// Taken off its scene by someone else, the menu is closed: no longer shown, deaf to the keys, and it opens again
// (pausing again) in the next scene it is asked to open in. Its resume is the closing's, which did not run.
TEST_F(PopupTest, AMenuTakenOffItsSceneIsClosedAndOpensAgain)
{
    struct Row
    {
        const char* name;
        std::function<void(lyr::Scene*& scene, ButtonPopupMenu* menu)> takeOff;
    };
    const Row rows[] = {
        {"a forced hide", [](lyr::Scene*& scene, ButtonPopupMenu* menu) { scene->removeNode(menu); }},
        {"the scene's nodes cleared", [](lyr::Scene*& scene, ButtonPopupMenu*) { scene->clear(); }},
        {"the scene dropped",
         [this](lyr::Scene*& scene, ButtonPopupMenu*) {
             renderer->clear();
             scene->delRef();
             scene = screentesting::makeLevelLikeScene(renderer);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        calls().clear();
        lyr::Ref<game::menu::PauseMenu> pause = makePopup<game::menu::PauseMenu>();
        pause->tryStartOpening(level);
        pause->selectNextItem();
        ASSERT_TRUE(pause->isShown());
        row.takeOff(level, pause.get());
        EXPECT_FALSE(pause->isShown());

        calls().clear();
        pause->selectNextItem();
        pause->applySelectedItem();
        EXPECT_EQ(pause->selectedItem(), 1u);
        EXPECT_TRUE(applied.empty());
        EXPECT_TRUE(calls().empty()) << "a closed menu took a key";

        pause->tryStartOpening(level);
        EXPECT_TRUE(pause->isShown());
        EXPECT_EQ(pause->selectedItem(), 0u);
        EXPECT_GE(level->findLayer(pause.get()), 0);
        EXPECT_EQ(calls(), std::vector<std::string>{"GameplayProcess::forcePause"});
        pause->tryStartClosing(level);
        EXPECT_EQ(level->findLayer(pause.get()), -1);
        frame();
    }
}

TEST_F(PopupTest, ACallbackMayCloseItsOwnMenuWhoseLastReferenceTheSceneHeld)
{
    auto* pause = new game::menu::PauseMenu();
    pause->setRenderer(renderer);
    pause->setParent(process);
    pause->setCallbackForItem(0, [pause, this]() { pause->tryStartClosing(level); });
    pause->tryStartOpening(level);
    // From here on only the scene holds the menu: closing from its own callback must not free it under itself.
    ASSERT_EQ(pause->refsCount(), 1);
    pause->applySelectedItem();
    EXPECT_EQ(gametesting::screenCalls().count("GameplayProcess::forceUnpause"), 1);
    frame();
}

TEST_F(PopupTest, TheContinueMenuCountsItsContinuesInBothLanguages)
{
    lyr::Ref<game::menu::ContinueMenu> menu = makePopup<game::menu::ContinueMenu>();
    EXPECT_EQ(std::string(menu->itemText(0, 0)), "Continue (0)");
    menu->setContinues(3);
    EXPECT_EQ(menu->continues(), 3u);
    EXPECT_EQ(std::string(menu->itemText(0, 0)), "Continue (3)");
    EXPECT_EQ(menu->itemText(0, 1), utf8_to_cp1251("Продолжить (3)"));
    EXPECT_EQ(std::string(menu->itemText(1, 0)), "Give up");

    game->config().m_language = 1;
    menu->tryStartOpening(level);
    ASSERT_NE(menu->itemLabel(0), nullptr);
    EXPECT_EQ(menu->itemLabel(0)->string(), utf8_to_cp1251("Продолжить (3)"));
    // While shown a new count is drawn at once.
    menu->setContinues(4294967295u);
    EXPECT_EQ(menu->itemLabel(0)->string(), utf8_to_cp1251("Продолжить (4294967295)"));
    frame();
    screenshot("continue_menu_russian");
    game->config().m_language = 0;
    menu->onLanguageChanged();
    EXPECT_EQ(std::string(menu->itemLabel(1)->string()), "Give up");
    EXPECT_EQ(menu->itemText(9, 0), "");
}

// A language change reaches the process's own HUD and popups: in play the HUD's captions follow as well as the
// popups' items; from the title screen only the popups.
TEST_F(PopupTest, ALanguageChangeRelabelsThePopupsAndInPlayTheHUD)
{
    widgets::HUD* hud = process->hud();
    hud->run(renderer, widgets::HUD::PlayerInfo{3, 2, 100, 5, 60000});
    level->add(hud);
    const std::vector<ButtonPopupMenu*> menus = {process->pauseMenu(), process->resolutionConfirmMenu(),
                                                 process->continueMenu()};
    for (ButtonPopupMenu* menu : menus) {
        menu->setScene(level);
        menu->updateLayout();
    }
    const auto scoreCaption = [hud]() -> std::string {
        lyr::Label* label = (hud->*gametesting::Exposed<HUDCaptions>::member)[widgets::HUD::ScorePart];
        return label ? std::string(label->string()) : "<none>";
    };
    ASSERT_EQ(scoreCaption(), "Score");

    struct Row
    {
        const char* name;
        bool inPlay;
        unsigned int language;
        std::string caption;
    };
    const Row rows[] = {
        {"from the title screen: the popups only", false, 1, "Score"},
        {"in play: the HUD too", true, 1, utf8_to_cp1251("Счёт")},
        {"back to English in play", true, 0, "Score"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        game->config().m_language = row.language;
        if (row.inPlay) {
            process->onLanguageChanged();
        } else {
            process->onMenuLanguageChanged();
        }
        EXPECT_EQ(scoreCaption(), row.caption);
        for (ButtonPopupMenu* menu : menus) {
            ASSERT_NE(menu->itemLabel(0), nullptr);
            EXPECT_EQ(menu->itemLabel(0)->string(), menu->itemText(0, row.language));
            EXPECT_NE(menu->itemText(0, 0), menu->itemText(0, 1));
        }
    }
    frame();
    game->config().m_language = 0;
}

TEST_F(PopupTest, ScriptObjectsAreEmptyObjectsUnderGame)
{
    lyr::jsglue::Context* context = game->context();
    lyr::Ref<game::menu::PauseMenu> pause = makePopup<game::menu::PauseMenu>();
    lyr::Ref<game::menu::ContinueMenu> cont = makePopup<game::menu::ContinueMenu>();
    lyr::Ref<game::menu::ChangeResolutionConfirmMenu> confirm = makePopup<game::menu::ChangeResolutionConfirmMenu>();

    // Without the game object the registration fails and says why.
    ASSERT_EQ(game->evalAndGet<bool>("typeof game === 'undefined'").value(), true);
    std::string error;
    EXPECT_FALSE(pause->tryInitContext(*context, error));
    EXPECT_NE(error.find("game"), std::string::npos) << error;

    ASSERT_TRUE(context->eval("game = {};", true, nullptr));
    error.clear();
    EXPECT_TRUE(pause->tryInitContext(*context, error));
    EXPECT_TRUE(cont->tryInitContext(*context, error));
    EXPECT_TRUE(confirm->tryInitContext(*context, error));
    EXPECT_TRUE(error.empty());
    const lyr::Maybe<bool> made = game->evalAndGet<bool>(
        "typeof game.PauseMenu === 'object' && typeof game.ContinueMenu === 'object' && "
        "typeof game.ChangeResolutionConfirmMenu === 'object' && Object.keys(game.PauseMenu).length === 0");
    ASSERT_TRUE(made.exists());
    EXPECT_TRUE(made.value());
}

TEST_F(PopupTest, APopupWithoutParentOrContentActsWithoutDrawing)
{
    renderer->removeTree("");
    lyr::Ref<game::menu::PauseMenu> pause = lyr::makeRef<game::menu::PauseMenu>();
    pause->setCallbackForItem(1, [this]() { applied.push_back(1); });
    pause->tryStartOpening(nullptr);
    EXPECT_FALSE(pause->isShown()) << "no scene, no opening";
    pause->tryStartOpening(level);
    EXPECT_TRUE(pause->isShown());
    EXPECT_EQ(pause->itemLabel(0), nullptr);
    pause->selectNextItem();
    pause->applySelectedItem();
    EXPECT_EQ(applied, std::vector<unsigned int>{1});
    frame();
    // The scene goes first; closing then finds no scene to leave.
    renderer->clear();
    level->delRef();
    level = nullptr;
    pause->tryStartClosing(nullptr);
    EXPECT_FALSE(pause->isShown());
    EXPECT_TRUE(calls().empty());
}

} // namespace
