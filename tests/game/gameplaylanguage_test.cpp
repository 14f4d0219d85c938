// The gameplay's part in a language change and the resolution-change confirmation popup, on a Game without a window;
// what they reach is recorded through the linker (gameplaycalls.h). The labels themselves are read back on a window
// in tests/game/menu/buttonpopupmenu_test.cpp.
#include "gameplaytesting.h"

#include "game/config.h"
#include "game/keymapping.h"
#include "game/menu/changeresolutionconfirmmenu.h"
#include "game/menu/continuemenu.h"
#include "game/menu/pausemenu.h"

#include "input/events.h"
#include "input/keys.h"
#include "render/renderer.h"
#include "scene/scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using gametesting::gameplayCalls;
using Calls = std::vector<std::string>;

const Calls Popups = {"PauseMenu::onLanguageChanged",
                      "PauseMenu::updateLayout",
                      "ChangeResolutionConfirmMenu::onLanguageChanged",
                      "ChangeResolutionConfirmMenu::updateLayout",
                      "ContinueMenu::onLanguageChanged",
                      "ContinueMenu::updateLayout"};

lyr::input::KeyPressEvent press(int key)
{
    lyr::input::KeyPressEvent event;
    event.Key = key;
    return event;
}

class LanguageTest : public gametesting::GameplayTest
{
};

TEST_F(LanguageTest, InPlayEveryGameplayTextFollowsFromTheTitleOnlyThePopups)
{
    // The pause menu on the level's scene; an overlay above it is the topmost scene.
    process->pauseMenu()->setScene(scene);
    lyr::Ref<lyr::Scene> overlay(new lyr::Scene());
    renderer->addScene(overlay.get());

    process->onLanguageChanged();
    Calls inPlay = {"HUD::onLanguageChanged", "Snow::onLanguageChanged", "ArtifactManager::onLanguageChanged"};
    inPlay.insert(inPlay.end(), Popups.begin(), Popups.end());
    EXPECT_EQ(gameplayCalls().reached, inPlay);
    EXPECT_EQ(process->pauseMenu()->scene(), scene) << "the pause menu keeps its scene";
    EXPECT_EQ(process->resolutionConfirmMenu()->scene(), overlay.get());
    EXPECT_EQ(process->continueMenu()->scene(), overlay.get());

    gameplayCalls().clear();
    process->onMenuLanguageChanged();
    EXPECT_EQ(gameplayCalls().reached, Popups);

    // From a title screen with no scene of a level: the popups lose their scene, nothing fails.
    renderer->clearScenes();
    scene = nullptr;
    gameplayCalls().clear();
    process->onMenuLanguageChanged();
    EXPECT_EQ(gameplayCalls().reached, Popups);
    EXPECT_EQ(process->resolutionConfirmMenu()->scene(), nullptr);
    EXPECT_EQ(process->continueMenu()->scene(), nullptr);
}

TEST_F(LanguageTest, TheConfirmationPopupTakesTheKeysOfTheOptionsMenu)
{
    game::menu::ChangeResolutionConfirmMenu* confirm = process->resolutionConfirmMenu();
    process->showConfirmResolutionChangePopup(scene);
    settle(confirm);
    ASSERT_TRUE(confirm->isShown());
    EXPECT_GE(scene->findLayer(confirm), 0);

    // "bomb" is also bound to "right" in the row that says so.
    struct Row
    {
        const char* name;
        int key;
        Calls reached;
        bool bombIsRight = false;
    };
    const Row rows[] = {
        {"left: previous", lyr::KeyLeft, {"ChangeResolutionConfirmMenu::selectPreviousItem"}},
        {"up: previous", lyr::KeyUp, {"ChangeResolutionConfirmMenu::selectPreviousItem"}},
        {"right: next", lyr::KeyRight, {"ChangeResolutionConfirmMenu::selectNextItem"}},
        {"down: next", lyr::KeyDown, {"ChangeResolutionConfirmMenu::selectNextItem"}},
        {"an unbound key: nothing", lyr::Q, {}},
        {"pause: nothing", lyr::P, {}},
        {"bomb on right: next, then applies the new item, which closes the popup", lyr::C,
         {"ChangeResolutionConfirmMenu::selectNextItem", "ChangeResolutionConfirmMenu::applySelectedItem 1",
          "ChangeResolutionConfirmMenu::tryStartClosing"},
         true},
    };
    game::KeyMappingConfig& bindings = game->config().m_key_mapping;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        bindings.setValue(game::KMCE_Right, row.bombIsRight ? lyr::C : lyr::KeyRight);
        gameplayCalls().clear();
        process->forwardKeyPressedToResolutionChangeConfirmPopup(press(row.key));
        EXPECT_EQ(gameplayCalls().reached, row.reached);
    }
    bindings.setValue(game::KMCE_Right, lyr::KeyRight);

    // From "Revert" (item 1): "left" selects "Keep and restart", "right" "Revert" again, "bomb" applies it; the
    // options menu's revert closes the popup.
    const Calls revert = {"ChangeResolutionConfirmMenu::applySelectedItem 1",
                          "ChangeResolutionConfirmMenu::tryStartClosing"};
    for (const auto& [key, reached] : std::vector<std::pair<int, Calls>>{
             {lyr::KeyLeft, {"ChangeResolutionConfirmMenu::selectPreviousItem"}},
             {lyr::KeyRight, {"ChangeResolutionConfirmMenu::selectNextItem"}},
             {lyr::Z, revert},
             {lyr::X, revert},
             {lyr::C, revert}}) {
        gameplayCalls().clear();
        process->forwardKeyPressedToResolutionChangeConfirmPopup(press(key));
        EXPECT_EQ(gameplayCalls().reached, reached);
    }
    EXPECT_EQ(confirm->selectedIndex(), 1u);

    // Closing resumes nothing: the options menu was opened from the paused level.
    running() = true;
    battleStarted() = true;
    game->pause();
    process->startClosingConfirmResolutionPopup(scene);
    settle(confirm);
    EXPECT_FALSE(confirm->isShown());
    EXPECT_LT(scene->findLayer(confirm), 0);
    EXPECT_TRUE(game->isPaused());
}

TEST_F(LanguageTest, HidingTheConfirmationPopupTakesItOnlyOffTheSceneThatHoldsIt)
{
    game::menu::ChangeResolutionConfirmMenu* confirm = process->resolutionConfirmMenu();
    lyr::Ref<lyr::Scene> other(new lyr::Scene());
    process->showConfirmResolutionChangePopup(scene);
    ASSERT_GE(scene->findLayer(confirm), 0);
    const unsigned int nodes = scene->objectCount();

    process->forceHideConfirmResolutionChangePopup(other.get());
    process->forceHideConfirmResolutionChangePopup(nullptr);
    EXPECT_EQ(scene->objectCount(), nodes);
    EXPECT_GE(scene->findLayer(confirm), 0);

    gameplayCalls().clear();
    process->forceHideConfirmResolutionChangePopup(scene);
    EXPECT_EQ(scene->objectCount(), nodes - 1);
    EXPECT_LT(scene->findLayer(confirm), 0);
    EXPECT_TRUE(gameplayCalls().reached.empty()) << "taken off without its closing";
    // The process still holds the menu.
    EXPECT_GE(confirm->refsCount(), 1);
    process->forceHideConfirmResolutionChangePopup(scene);
    EXPECT_EQ(scene->objectCount(), nodes - 1);

    // Hidden is no longer shown: the keys pass it by, and showing it on the same scene opens it again.
    EXPECT_FALSE(confirm->isShown());
    process->forwardKeyPressedToResolutionChangeConfirmPopup(press(lyr::KeyRight));
    EXPECT_EQ(confirm->selectedIndex(), 0u);
    process->showConfirmResolutionChangePopup(scene);
    EXPECT_TRUE(confirm->isShown());
    EXPECT_EQ(scene->objectCount(), nodes);
    EXPECT_GE(scene->findLayer(confirm), 0);
}

} // namespace
