/*
 * Shows the key bound to one action and rebinds it in two presses: the first has to be a toggle
 * key and sets m_editing, the second is stored in the key mapping and clears it.
 */
#include "game/menu/selectkeyboardbutton.h"

#include "game/game.h"
#include "game/menu/menu.h"
#include "game/menu/valueitem.h"

#include "input/events.h"

namespace game::menu
{

void SelectKeyboardButton::setup()
{
    Item::setup();
    linkToNodes(m_status_label, *this);
}

void SelectKeyboardButton::init()
{
    update();
}

void SelectKeyboardButton::update()
{
    Game* game = m_menu ? m_menu->game() : nullptr;
    lyr::Label* status = m_status_label.value();
    if (game && status) {
        status->setString(game->keyToString(game->config().m_key_mapping.value(m_entry)));
    }
}

void SelectKeyboardButton::updateUnderlay()
{
    fitUnderlayToLabel();
    update();
}

void SelectKeyboardButton::keyPressed(const lyr::input::KeyPressEvent& event)
{
    Game* game = m_menu ? m_menu->game() : nullptr;
    if (!game) {
        return;
    }
    // readValueKey does not fit here: it takes a toggle key pressed while editing as the end of
    // editing, so such a key could not be bound.
    if (!m_editing) {
        if (isToggleKey(game, event.key())) {
            playMenuSound(game, "sounds/click");
            m_editing = true;
        }
        return;
    }
    playMenuSound(game, "sounds/click");
    game->config().m_key_mapping.setValue(m_entry, static_cast<lyr::KeyboardKey>(event.key()));
    // Comes after the mapping is written, so the label shows the new key.
    update();
    m_editing = false;
}

} // namespace game::menu
