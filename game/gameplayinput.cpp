#include "game/gameplayprocess.h"

#include "game/actcompletescreen.h"
#include "game/artifacts/artifactmanager.h"
#include "game/artifacts/artifactrockets.h"
#include "game/bombs/bombs.h"
#include "game/bonus/bonuses.h"
#include "game/bosses/bosslist.h"
#include "game/bullets/bulletregistry.h"
#include "game/cards/cards.h"
#include "game/config.h"
#include "game/game.h"
#include "game/keymapping.h"
#include "game/menu/continuemenu.h"
#include "game/menu/pausemenu.h"
#include "game/pads/pads.h"
#include "game/player/player.h"
#include "game/portals/portals.h"
#include "game/snow/snow.h"
#include "game/tasks/tasklist.h"
#include "game/turrets/turrets.h"
#include "sfx/vesk2bossbknode.h"
#include "widgets/dialogue.h"

#include "gl/scenebase.h"
#include "input/events.h"
#include "render/renderer.h"
#include "scene/scene.h"

#include <initializer_list>

namespace
{

/// Tab reaches the player whatever the bindings.
constexpr int TabKey = lyr::Tab;

/// Whether the key is bound to one of the entries; the bindings are read at each event, so a rebinding acts at once.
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

/// The last of the renderer's scenes, or null.
lyr::Scene* topmostScene(const Game* game)
{
    const lyr::Vector<lyr::SceneBase*>& scenes = game->renderer()->scenes();
    return scenes.empty() ? nullptr : dynamic_cast<lyr::Scene*>(scenes.back());
}

} // namespace

void GameplayProcess::keyPressed(const lyr::input::KeyPressEvent& event)
{
    if (m_act_complete) {
        m_act_complete_screen->keyPressed(event);
        return;
    }
    if (m_completion_popup_shown) {
        if (!m_completion_popup_finished) {
            return;
        }
        // Any key leaves the level once the popup has been revealed.
        fixPendingBomb();
        m_game->playSound("sounds/click2", false, false);
        m_task_list->reset();
        m_artifact_rockets->reset();
        fireOnLevelLeave();
        proceedToNextLevel();
        return;
    }
    const int key = event.key();
    game::player::Player* player = m_game->player();
    if (m_game->isPaused()) {
        if (!m_running || player->isStoryMode()) {
            return;
        }
        if (isBound(m_game, key, {game::KMCE_Pause}) && !m_continue_menu_shown && m_battle_started) {
            togglePause();
        }
        // One key may be bound to several of these roles: each acts, in this order.
        game::menu::ButtonPopupMenu* popup =
            m_continue_menu_shown ? static_cast<game::menu::ButtonPopupMenu*>(m_continue_menu) : m_pause_menu;
        if (isBound(m_game, key, {game::KMCE_Up, game::KMCE_Left})) {
            popup->selectPreviousItem();
        }
        if (isBound(m_game, key, {game::KMCE_Down, game::KMCE_Right})) {
            popup->selectNextItem();
        }
        if (isBound(m_game, key, {game::KMCE_Shoot, game::KMCE_Melee, game::KMCE_Bomb})) {
            popup->applySelectedItem();
        }
        return;
    }
    if (!m_running) {
        return;
    }
    if (key == TabKey || isBound(m_game, key, {game::KMCE_Left, game::KMCE_Right, game::KMCE_Up})) {
        player->keyPressed(event);
    }
    if (player->isStoryMode()) {
        return;
    }
    if (isBound(m_game, key, {game::KMCE_Melee, game::KMCE_Shoot, game::KMCE_ApplyArtefact})) {
        if (m_in_cut_scene) {
            m_dialogue->trySkipPhrase();
            return;
        }
        if (!m_battle_started) {
            // The first action key only starts the battle.
            forceStartLevelBattle();
            return;
        }
    } else if (m_in_cut_scene) {
        // During a cut scene every other key skips a phrase, the keys handed to the player too.
        m_dialogue->trySkipPhrase();
        return;
    }
    if (isBound(m_game, key, {game::KMCE_Melee})) {
        player->tryPerformPunch(true);
    }
    if (isBound(m_game, key, {game::KMCE_Shoot})) {
        player->tryShoot();
    }
    if (isBound(m_game, key, {game::KMCE_Bomb}) && m_battle_started) {
        m_bombs->tryInvokeBomb();
    }
    if (isBound(m_game, key, {game::KMCE_SelectArtefact})) {
        selectNextArtifact();
    }
    if (isBound(m_game, key, {game::KMCE_ApplyArtefact})) {
        tryUseArtifact();
    }
    if (isBound(m_game, key, {game::KMCE_Pause})) {
        togglePause();
    }
}

void GameplayProcess::keyReleased(const lyr::input::KeyReleaseEvent& event)
{
    if (m_act_complete) {
        m_act_complete_screen->keyReleaseEvent(event);
        return;
    }
    if (m_game->isPaused() || !m_running) {
        return;
    }
    // Releasing "up" is not passed on.
    const int key = event.key();
    if (key == TabKey || isBound(m_game, key, {game::KMCE_Left, game::KMCE_Right})) {
        m_game->player()->keyReleased(event);
    }
}

void GameplayProcess::mouseButtonPressed(const lyr::input::MousePressEvent& event)
{
    if (m_act_complete) {
        m_act_complete_screen->mouseButtonPressed(event);
    }
}

void GameplayProcess::mouseReleasePressed(const lyr::input::MouseReleaseEvent& event)
{
    if (m_act_complete) {
        m_act_complete_screen->mouseReleasePressed(event);
    }
}

void GameplayProcess::togglePause()
{
    if (!m_running || !m_battle_started) {
        return;
    }
    // The menu's opening pauses the level; the end of its closing resumes it.
    lyr::Scene* scene = topmostScene(m_game);
    if (m_game->isPaused()) {
        m_pause_menu->tryStartClosing(scene);
    } else {
        m_pause_menu->tryStartOpening(scene);
    }
}

void GameplayProcess::forcePause()
{
    // Before the battle only the continue menu pauses: a hit with no life left freezes the level whatever its state.
    if (!m_running || !(m_battle_started || m_continue_menu_shown)) {
        return;
    }
    m_paused_before_battle = !m_battle_started;
    m_game->playSound("sounds/pause", false, false);
    m_game->pause();
    m_artifact_manager->pause();
    m_bombs->pause();
    m_bonuses->pause();
    m_cards->pause();
    m_ball.pause();
    m_bullet_registry->pause();
    m_snow->pause();
    m_pads->pause();
    m_portals->pause();
    m_turrets->pause();
    m_game->player()->pause();
    m_boss_list->pause();
    m_artifact_rockets->pause();
    m_task_list->pause();
    if (m_vesk2_node != nullptr) {
        m_vesk2_node->pause();
    }
}

void GameplayProcess::forceUnpause()
{
    if (!m_running || !(m_battle_started || m_paused_before_battle)) {
        return;
    }
    m_game->playSound("sounds/unpause", false, false);
    resumeEverything(true);
}

void GameplayProcess::resumeEverything(bool endReleasedWalk)
{
    m_paused_before_battle = false;
    m_game->unpause();
    m_artifact_manager->resume();
    m_bombs->resume();
    m_bonuses->resume();
    m_cards->resume();
    m_ball.resume();
    m_bullet_registry->resume();
    m_snow->resume();
    m_pads->resume();
    m_portals->resume();
    m_turrets->resume();
    game::player::Player* player = m_game->player();
    player->resume();
    // A walk whose key was let go while paused ends now.
    if (endReleasedWalk && !player->isSlideKicking() && player->isMovingOnlyHorizontally()) {
        player->stop(false);
    }
    m_boss_list->resume();
    m_artifact_rockets->resume();
    m_task_list->resume();
    if (m_vesk2_node != nullptr) {
        m_vesk2_node->resume();
    }
}

void GameplayProcess::leavePlayUnpaused()
{
    // The popups close at once without resuming on their own (no sound): everything resumes below. An animated
    // closing would end, if ever, after the level has gone.
    game::menu::ButtonPopupMenu* const popups[] = {m_pause_menu, m_continue_menu};
    for (game::menu::ButtonPopupMenu* popup : popups) {
        popup->forceClose();
    }
    m_continue_menu_shown = false;
    resumeEverything(false);
    // The tasks end with the level: a lightning strike's flight loop must not play on over the next screen. A save
    // that keeps them has been written before this.
    m_task_list->reset();
}

void GameplayProcess::forceStartLevelBattle()
{
    m_ball.start();
    m_snow->start();
    m_bullet_registry->start();
    m_turrets->start();
    m_boss_list->start();
    m_artifact_rockets->start();
    m_task_list->start();
    m_battle_started = true;
}
