/*
 * Shows the game's fullscreen flag as text and flips it on a key press. keyPressed lets
 * readValueKey decide whether the key counts, changes the configuration and the renderer, then
 * calls update to rewrite the label.
 */
#include "game/menu/fullscreenswitch.h"

#include "game/game.h"
#include "game/menu/menu.h"
#include "game/menu/valueitem.h"

#include "input/events.h"
#include "render/renderer.h"

namespace game::menu
{

void FullscreenSwitch::setup()
{
    Item::setup();
    linkToNodes(m_status_label, *this);
}

void FullscreenSwitch::init()
{
    update();
}

void FullscreenSwitch::update()
{
    Game* game = m_menu ? m_menu->game() : nullptr;
    lyr::Label* status = m_status_label.value();
    if (!game || !status) {
        return;
    }
    const size_t flag = game->config().m_fullscreen ? 1 : 0;
    const unsigned int language = game->currentLanguage();
    // Both indexes are checked, since the table may have fewer flags or languages than the game.
    if (flag < m_values.size() && language < m_values[flag].size()) {
        status->setString(m_values[flag][language]);
    }
}

void FullscreenSwitch::updateUnderlay()
{
    fitUnderlayToLabel();
    update();
}

void FullscreenSwitch::keyPressed(const lyr::input::KeyPressEvent& event)
{
    Game* game = m_menu ? m_menu->game() : nullptr;
    const ValueKey key = readValueKey(game, event.key(), m_editing);
    if (!key.step) {
        return;
    }
    game->config().m_fullscreen = !game->config().m_fullscreen;
    // The renderer is told to toggle and is not given the flag, so both must start out in
    // agreement.
    if (game->renderer()) {
        game->renderer()->toggleFullscreen();
    }
    update();
}

} // namespace game::menu
