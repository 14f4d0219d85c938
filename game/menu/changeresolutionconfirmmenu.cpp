#include "game/menu/changeresolutionconfirmmenu.h"

namespace game::menu
{

ChangeResolutionConfirmMenu::ChangeResolutionConfirmMenu() : ButtonPopupMenu(2)
{
}

ChangeResolutionConfirmMenu::~ChangeResolutionConfirmMenu() = default;

bool ChangeResolutionConfirmMenu::tryInitContext(lyr::jsglue::Context&, std::string&)
{
    return true;
}

} // namespace game::menu
