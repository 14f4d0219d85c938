#include "game/menu/continuemenu.h"

#include <string>

namespace game::menu
{

namespace
{

const char* const ContinueTemplate[2] = {"Continue ({0})", "Продолжить ({0})"};

lyr::String withCount(const lyr::String& text, unsigned int count)
{
    lyr::String result = text;
    result.replaceOccurrence("{0}", lyr::String(std::to_string(count)), 0);
    return result;
}

} // namespace

ContinueMenu::ContinueMenu() : ButtonPopupMenu({{ContinueTemplate[0], ContinueTemplate[1]}, {"Give up", "Сдаться"}})
{
    setContinues(0);
}

ContinueMenu::~ContinueMenu() = default;

bool ContinueMenu::tryInitContext(lyr::jsglue::Context& context, std::string& error)
{
    return createScriptObject(context, "game.ContinueMenu", error);
}

void ContinueMenu::setContinues(unsigned int continues)
{
    m_continues = continues;
    setItemText(0, withCount(ContinueTemplate[0], continues), withCount(ContinueTemplate[1], continues));
    if (isShown()) {
        updateLayout();
    }
}

} // namespace game::menu
