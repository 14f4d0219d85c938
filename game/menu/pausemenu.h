// Stand-in until subsystem 17: the pause popup of three items (resume, options, save and return to the title) and the script object game.PauseMenu; it leaves out the looks of the real popup.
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

    /// Creates the script object game.PauseMenu (game must exist); false with a text in error on failure.
    bool tryInitContext(lyr::jsglue::Context& context, std::string& error);
};

} // namespace game::menu

LYR_DB_TYPENAME("game::menu::PauseMenu", true, game::menu::PauseMenu);
