#include "game/menu/pausemenu.h"

namespace game::menu
{

PauseMenu::PauseMenu()
    : ButtonPopupMenu({{"Resume", "Продолжить"},
                       {"Options", "Настройки"},
                       {"Save and return to title", "Сохранить и выйти в меню"}})
{
}

PauseMenu::~PauseMenu() = default;

bool PauseMenu::tryInitContext(lyr::jsglue::Context& context, std::string& error)
{
    return createScriptObject(context, "game.PauseMenu", error);
}

} // namespace game::menu
