#pragma once

#include "core/lyrstring.h"
#include "input/conditions.h"

namespace lyr::hfsm
{

class Machine;

/// An input handler condition: holds while the machine's current path is exactly the stored name
/// (a child state does not count). Does not own the machine.
class CurrentStateCheck : public input::AbstractHandlerCondition
{
public:
    CurrentStateCheck(Machine* machine, const String& name) : m_machine(machine), m_name(name) {}

    /// The event is not looked at.
    bool check(const input::AbstractEvent& event) override;
    input::AbstractHandlerCondition* clone() override { return new CurrentStateCheck(m_machine, m_name); }

    Machine* machine() const { return m_machine; }
    const String& name() const { return m_name; }

private:
    Machine* m_machine;
    String m_name;
};

/// A new check for the machine and state name (the caller owns it): `machine * "playing"`.
CurrentStateCheck* operator*(Machine* machine, const String& name);

} // namespace lyr::hfsm
