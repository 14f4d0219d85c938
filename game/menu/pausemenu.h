// Stand-in until subsystem 17: the pause popup of three items ("Resume", "Options", "Save and return to title", in both languages) and the script object game.PauseMenu as an empty object; it leaves out the real popup's looks, animations and natives.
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

    /// Creates the script object game.PauseMenu as an empty object (game must exist); false with the script's error
    /// text in error on failure.
    bool tryInitContext(lyr::jsglue::Context& context, std::string& error);
};

} // namespace game::menu

LYR_DB_TYPENAME("game::menu::PauseMenu", true, game::menu::PauseMenu);
