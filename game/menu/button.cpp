/*
 * Makes a menu row that runs a list of callbacks when the key mapped to "shoot" arrives. The row
 * owns its callbacks: addCallback() takes them over, keyPressed() calls them in the order they
 * were added, and cleanup(), which the destructor also uses, deletes them.
 */
#include "game/menu/button.h"

#include "game/game.h"
#include "game/keymapping.h"
#include "game/menu/menu.h"
#include "game/menu/valueitem.h"

#include "input/events.h"

namespace game::menu
{

Button::~Button()
{
    cleanup();
}

Button* Button::makeButton(const lyr::String& label, const lyr::String& underlay, const lyr::String& opening,
                           const lyr::String& closing)
{
    auto* button = new Button();
    button->setNamesForLabelAndUnderlay(label, underlay);
    // Only the opening name decides; a closing name given without one is ignored.
    if (!opening.empty()) {
        button->setNamesForOpeningAndClosingAnimations(opening, closing);
    } else {
        button->forceCreatingAnimations();
    }
    return button;
}

void Button::updateUnderlay()
{
    fitUnderlayToLabel();
}

void Button::keyPressed(const lyr::input::KeyPressEvent& event)
{
    Game* game = m_menu ? m_menu->game() : nullptr;
    if (!game || event.key() != game->config().m_key_mapping.value(KMCE_Shoot)) {
        return;
    }
    playMenuSound(game, "sounds/click");
    // By index: a callback that empties the list ends the walk instead of leaving it on freed callbacks.
    for (size_t i = 0; i < m_callbacks.size(); ++i) {
        m_callbacks[i]->call(game);
    }
}

void Button::addCallback(lyr::util::PointerCallback<Game>* callback)
{
    // Null is dropped here, so keyPressed() can call each entry without testing it.
    if (callback) {
        m_callbacks.push_back(callback);
    }
}

void Button::cleanup()
{
    for (lyr::util::PointerCallback<Game>* callback : m_callbacks) {
        delete callback;
    }
    // The list must end up empty, because the destructor runs cleanup() again and would delete the
    // same pointers twice.
    m_callbacks.clear();
}

} // namespace game::menu
