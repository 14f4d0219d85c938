#include "game/menu/pausemenu.h"

namespace game::menu
{

PauseMenu::PauseMenu() : ButtonPopupMenu(3)
{
}

PauseMenu::~PauseMenu() = default;

bool PauseMenu::tryInitContext(lyr::jsglue::Context&, std::string&)
{
    return true;
}

} // namespace game::menu
