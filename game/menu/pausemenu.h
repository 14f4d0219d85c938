#pragma once

#include "game/menu/buttonpopupmenu.h"

#include <string>

namespace lyr::jsglue
{
class Context;
}

namespace game::menu
{

/// The pause popup: resume, options, save and return to the title.
class PauseMenu : public ButtonPopupMenu
{
public:
    PauseMenu();
    ~PauseMenu() override;

    LYR_CLASS_METADATA("game::menu::PauseMenu", game::menu::ButtonPopupMenu)

    /// The natives "_pause_menu_..." and game.PauseMenu (game must exist); false with the script's error text.
    bool tryInitContext(lyr::jsglue::Context& context, std::string& error);
};

} // namespace game::menu

LYR_DB_TYPENAME("game::menu::PauseMenu", true, game::menu::PauseMenu);
