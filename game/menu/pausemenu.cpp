/*
 * Makes the pause popup available to scripts by passing its fixed script names to
 * ButtonPopupMenu's own tryInitContext.
 */
#include "game/menu/pausemenu.h"

namespace game::menu
{

PauseMenu::PauseMenu() = default;

PauseMenu::~PauseMenu() = default;

bool PauseMenu::tryInitContext(lyr::jsglue::Context& context, std::string& error)
{
    return ButtonPopupMenu::tryInitContext(context, "game.PauseMenu", "_pause_menu", error);
}

} // namespace game::menu
