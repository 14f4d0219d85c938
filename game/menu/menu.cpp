/*
 * Gives screen menus a default key handler that ignores the press.
 */
#include "game/menu/menu.h"

namespace game::menu
{

Menu::~Menu() = default;

void Menu::keyPressed(const lyr::input::KeyPressEvent&)
{
}

} // namespace game::menu
