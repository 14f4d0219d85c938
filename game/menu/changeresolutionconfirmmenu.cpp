#include "game/menu/changeresolutionconfirmmenu.h"

namespace game::menu
{

ChangeResolutionConfirmMenu::ChangeResolutionConfirmMenu()
{
    // The options menu stays open behind it: closing resumes nothing.
    setUnpauseOnClose(false);
}

ChangeResolutionConfirmMenu::~ChangeResolutionConfirmMenu() = default;

bool ChangeResolutionConfirmMenu::tryInitContext(lyr::jsglue::Context& context, std::string& error)
{
    return ButtonPopupMenu::tryInitContext(context, "game.ChangeResolutionConfirmMenu",
                                           "_change_resolution_confirm_menu", error);
}

} // namespace game::menu
