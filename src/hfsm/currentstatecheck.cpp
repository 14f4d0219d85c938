/*
 * Builds and answers an input condition that compares a machine's current path with a stored name;
 * a null machine never matches.
 */
#include "hfsm/currentstatecheck.h"

#include "hfsm/machine.h"

namespace lyr::hfsm
{

bool CurrentStateCheck::check(const input::AbstractEvent&)
{
    return m_machine && m_machine->currentState() == m_name;
}

CurrentStateCheck* operator*(Machine* machine, const String& name)
{
    return new CurrentStateCheck(machine, name);
}

} // namespace lyr::hfsm
