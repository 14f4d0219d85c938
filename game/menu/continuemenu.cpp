#include "game/menu/continuemenu.h"

namespace game::menu
{

ContinueMenu::ContinueMenu() : ButtonPopupMenu(2)
{
}

ContinueMenu::~ContinueMenu() = default;

bool ContinueMenu::tryInitContext(lyr::jsglue::Context&, std::string&)
{
    return true;
}

void ContinueMenu::setContinues(unsigned int continues)
{
    m_continues = continues;
}

} // namespace game::menu
