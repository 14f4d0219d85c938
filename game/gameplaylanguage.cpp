/*
 * Refreshes the level's widgets after a change of language and drives the popup that confirms a
 * change of resolution. A language change goes to the HUD, the snow and the artifact manager, then
 * to the three button menus, which can also be refreshed alone. The popup is opened, closed or
 * removed at once by separate calls, and the last method turns key presses into menu steps by the
 * current bindings.
 */
#include "game/gameplayprocess.h"

#include "game/artifacts/artifactmanager.h"
#include "game/config.h"
#include "game/game.h"
#include "game/keymapping.h"
#include "game/menu/changeresolutionconfirmmenu.h"
#include "game/menu/continuemenu.h"
#include "game/menu/pausemenu.h"
#include "game/snow/snow.h"
#include "widgets/hud.h"

#include "gl/scenebase.h"
#include "input/events.h"
#include "render/renderer.h"
#include "scene/scene.h"

#include <initializer_list>

namespace
{

// An empty list of entries gives false.
bool isBound(const Game* game, int key, std::initializer_list<game::KeyMappingConfigEntry> entries)
{
    const game::KeyMappingConfig& bindings = game->config().m_key_mapping;
    for (game::KeyMappingConfigEntry entry : entries) {
        if (key == bindings.value(entry)) {
            return true;
        }
    }
    return false;
}

} // namespace

void GameplayProcess::onLanguageChanged() const
{
    m_hud->onLanguageChanged();
    m_snow->onLanguageChanged();
    m_artifact_manager->onLanguageChanged();
    onMenuLanguageChanged();
}

void GameplayProcess::onMenuLanguageChanged() const
{
    const lyr::Vector<lyr::SceneBase*>& scenes = m_game->renderer()->scenes();
    // Null when there is no scene or when the last one is not a lyr::Scene, so both setScene calls
    // below may receive null.
    lyr::Scene* topmost = scenes.empty() ? nullptr : dynamic_cast<lyr::Scene*>(scenes.back());
    // The pause menu keeps its scene.
    m_resolution_confirm_menu->setScene(topmost);
    m_continue_menu->setScene(topmost);
    for (game::menu::ButtonPopupMenu* menu : {static_cast<game::menu::ButtonPopupMenu*>(m_pause_menu),
                                              static_cast<game::menu::ButtonPopupMenu*>(m_resolution_confirm_menu),
                                              static_cast<game::menu::ButtonPopupMenu*>(m_continue_menu)}) {
        menu->onLanguageChanged();
        menu->updateLayout();
    }
}

void GameplayProcess::showConfirmResolutionChangePopup(lyr::Scene* scene) const
{
    m_resolution_confirm_menu->tryStartOpening(scene);
}

void GameplayProcess::startClosingConfirmResolutionPopup(lyr::Scene* scene) const
{
    m_resolution_confirm_menu->tryStartClosing(scene);
}

// Does nothing for a null scene or for one that does not hold the popup.
void GameplayProcess::forceHideConfirmResolutionChangePopup(lyr::Scene* scene) const
{
    // Removed at once, without the closing; queued by the scene while it walks its nodes.
    if (scene != nullptr && scene->findLayer(m_resolution_confirm_menu) >= 0) {
        scene->removeNode(m_resolution_confirm_menu);
    }
}

void GameplayProcess::forwardKeyPressedToResolutionChangeConfirmPopup(const lyr::input::KeyPressEvent& event) const
{
    // A key bound to several of these roles gets each, in this order.
    const int key = event.key();
    // A key bound to both KMCE_Up and KMCE_Shoot first moves the selection and then applies the
    // item it has moved to.
    if (isBound(m_game, key, {game::KMCE_Up, game::KMCE_Left})) {
        m_resolution_confirm_menu->selectPreviousItem();
    }
    if (isBound(m_game, key, {game::KMCE_Down, game::KMCE_Right})) {
        m_resolution_confirm_menu->selectNextItem();
    }
    if (isBound(m_game, key, {game::KMCE_Shoot, game::KMCE_Melee, game::KMCE_Bomb})) {
        m_resolution_confirm_menu->applySelectedItem();
    }
}
