#pragma once

#include "core/vector.h"
#include "input/events.h"

namespace lyr::input
{

/// A test that must hold for a handler to be called.
class AbstractHandlerCondition
{
public:
    virtual bool check(const AbstractEvent& event) = 0;
    /// A new condition of the same class and values; the caller owns it.
    virtual AbstractHandlerCondition* clone() = 0;
    virtual ~AbstractHandlerCondition() = default;
};

/// An event type and the ordered conditions of one registration. Copies share the condition pointers.
class HandlerTypeAndConditions
{
public:
    HandlerTypeAndConditions(EventType type = ET_Quit) : m_type(type) {}

    EventType type() const { return m_type; }
    const Vector<AbstractHandlerCondition*>& conditions() const { return m_conditions; }
    Vector<AbstractHandlerCondition*>& conditions() { return m_conditions; }

private:
    EventType m_type;
    Vector<AbstractHandlerCondition*> m_conditions;
};

/// A copy with the condition appended: `ET_KeyPress & new KeyHoldCondition(Z) & ...`.
HandlerTypeAndConditions operator&(const HandlerTypeAndConditions& registration, AbstractHandlerCondition* condition);
HandlerTypeAndConditions operator&(EventType type, AbstractHandlerCondition* condition);

} // namespace lyr::input

namespace lyr
{

/// Holds when the delivered key event's key is the stored key; false for any other event.
class KeyHoldCondition : public input::AbstractHandlerCondition
{
public:
    explicit KeyHoldCondition(KeyboardKey key) : m_key(key) {}

    bool check(const input::AbstractEvent& event) override;
    input::AbstractHandlerCondition* clone() override { return new KeyHoldCondition(m_key); }

    KeyboardKey key() const { return m_key; }
    void setKey(KeyboardKey key) { m_key = key; }

private:
    KeyboardKey m_key;
};

/// Holds when the key event's flag for the stored modifier is set; false for other values and other events.
class SpecialKeyHoldCondition : public input::AbstractHandlerCondition
{
public:
    explicit SpecialKeyHoldCondition(SpecialKey key) : m_key(key) {}

    bool check(const input::AbstractEvent& event) override;
    input::AbstractHandlerCondition* clone() override { return new SpecialKeyHoldCondition(m_key); }

    SpecialKey key() const { return m_key; }
    void setKey(SpecialKey key) { m_key = key; }

private:
    SpecialKey m_key;
};

/// Holds when the delivered mouse button event's button is the stored one; false for any other event.
class MouseButtonHoldCondition : public input::AbstractHandlerCondition
{
public:
    explicit MouseButtonHoldCondition(MouseButton button) : m_button(button) {}

    bool check(const input::AbstractEvent& event) override;
    input::AbstractHandlerCondition* clone() override { return new MouseButtonHoldCondition(m_button); }

    MouseButton button() const { return m_button; }
    void setButton(MouseButton button) { m_button = button; }

private:
    MouseButton m_button;
};

} // namespace lyr
