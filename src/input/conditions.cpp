#include "input/conditions.h"

namespace lyr::input
{

HandlerTypeAndConditions operator&(const HandlerTypeAndConditions& registration, AbstractHandlerCondition* condition)
{
    HandlerTypeAndConditions extended = registration;
    extended.conditions().push_back(condition);
    return extended;
}

HandlerTypeAndConditions operator&(EventType type, AbstractHandlerCondition* condition)
{
    return HandlerTypeAndConditions(type) & condition;
}

} // namespace lyr::input

namespace lyr
{

// The conditions are meant for key and mouse button registrations; for any other event the type is
// checked first so that nothing is read outside the event.

bool KeyHoldCondition::check(const input::AbstractEvent& event)
{
    const auto* key = dynamic_cast<const input::KeyEvent*>(&event);
    return key && key->Key == m_key;
}

bool SpecialKeyHoldCondition::check(const input::AbstractEvent& event)
{
    const auto* key = dynamic_cast<const input::KeyEvent*>(&event);
    if (!key) {
        return false;
    }
    switch (m_key) {
    case HoldsControl:
        return key->ctrlHeld;
    case HoldsAlt:
        return key->altHeld;
    case HoldsShift:
        return key->shiftHeld;
    }
    return false;
}

bool MouseButtonHoldCondition::check(const input::AbstractEvent& event)
{
    const auto* mouse = dynamic_cast<const input::MouseEvent*>(&event);
    return mouse && mouse->Button == m_button;
}

} // namespace lyr
