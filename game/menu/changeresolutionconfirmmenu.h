// Stand-in until subsystem 17: the resolution-change confirmation popup of two items ("Keep and restart", "Revert", in both languages) whose closing resumes nothing, and the script object game.ChangeResolutionConfirmMenu as an empty object; it leaves out the real popup's looks, animations and natives.
#pragma once

#include "game/menu/buttonpopupmenu.h"

#include <string>

namespace lyr::jsglue
{
class Context;
}

namespace game::menu
{

/// Asks whether the new resolution is kept (the game restarts) or not.
class ChangeResolutionConfirmMenu : public ButtonPopupMenu
{
public:
    ChangeResolutionConfirmMenu();
    ~ChangeResolutionConfirmMenu() override;

    LYR_CLASS_METADATA("game::menu::ChangeResolutionConfirmMenu", game::menu::ButtonPopupMenu)

    /// Creates the script object game.ChangeResolutionConfirmMenu (game must exist); false with a text in error on
    /// failure.
    bool tryInitContext(lyr::jsglue::Context& context, std::string& error);
};

} // namespace game::menu

LYR_DB_TYPENAME("game::menu::ChangeResolutionConfirmMenu", true, game::menu::ChangeResolutionConfirmMenu);
