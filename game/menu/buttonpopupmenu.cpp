#include "game/menu/buttonpopupmenu.h"

namespace game::menu
{

ButtonPopupMenu::ButtonPopupMenu(unsigned int itemCount)
{
    m_callbacks.resize(itemCount);
}

ButtonPopupMenu::~ButtonPopupMenu() = default;

void ButtonPopupMenu::render()
{
}

void ButtonPopupMenu::setCallbackForItem(unsigned int index, std::function<void()> callback)
{
    if (index < m_callbacks.size()) {
        m_callbacks[index] = std::move(callback);
    }
}

void ButtonPopupMenu::selectPreviousItem()
{
}

void ButtonPopupMenu::selectNextItem()
{
}

void ButtonPopupMenu::applySelectedItem()
{
}

void ButtonPopupMenu::tryStartOpening(lyr::Scene*)
{
}

void ButtonPopupMenu::tryStartClosing(lyr::Scene*)
{
}

void ButtonPopupMenu::updateLayout()
{
}

void ButtonPopupMenu::onLanguageChanged()
{
}

void ButtonPopupMenu::clearAppearance()
{
}

} // namespace game::menu
