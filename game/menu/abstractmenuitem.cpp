#include "game/menu/abstractmenuitem.h"

#include "animations/animationsinstance.h"

namespace game::menu
{

void AbstractMenuItem::reset()
{
    m_can_be_hidden = true;
    m_opening = false;
    m_closing = false;
}

AbstractMenuItem::~AbstractMenuItem()
{
    // The animations process may still hold a running instance: its callbacks must not reach this item.
    for (lyr::animations::Instance* instance : {m_opening_instance, m_closing_instance}) {
        if (instance) {
            instance->clearCallbacks();
            instance->delRef();
        }
    }
}

} // namespace game::menu
