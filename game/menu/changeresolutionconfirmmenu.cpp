#include "game/menu/changeresolutionconfirmmenu.h"

namespace game::menu
{

ChangeResolutionConfirmMenu::ChangeResolutionConfirmMenu()
    : ButtonPopupMenu({{"Keep and restart", "Сохранить и перезапустить"}, {"Revert", "Отменить"}})
{
    // The options menu stays open behind it: closing resumes nothing.
    setUnpauseOnClose(false);
}

ChangeResolutionConfirmMenu::~ChangeResolutionConfirmMenu() = default;

bool ChangeResolutionConfirmMenu::tryInitContext(lyr::jsglue::Context& context, std::string& error)
{
    return createScriptObject(context, "game.ChangeResolutionConfirmMenu", error);
}

} // namespace game::menu
