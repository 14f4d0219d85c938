#pragma once

#include "game/menu/buttonpopupmenu.h"

#include <string>

namespace lyr::jsglue
{
class Context;
}

namespace game::menu
{

/// Asks whether the new resolution is kept (the game restarts) or not; its closing resumes nothing.
class ChangeResolutionConfirmMenu : public ButtonPopupMenu
{
public:
    ChangeResolutionConfirmMenu();
    ~ChangeResolutionConfirmMenu() override;

    LYR_CLASS_METADATA("game::menu::ChangeResolutionConfirmMenu", game::menu::ButtonPopupMenu)

    /// The natives "_change_resolution_confirm_menu_..." and game.ChangeResolutionConfirmMenu (game must exist);
    /// false with the script's error text.
    bool tryInitContext(lyr::jsglue::Context& context, std::string& error);
};

} // namespace game::menu

LYR_DB_TYPENAME("game::menu::ChangeResolutionConfirmMenu", true, game::menu::ChangeResolutionConfirmMenu);
