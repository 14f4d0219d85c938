#pragma once

#include "core/lyrstring.h"
#include "pipeline/step.h"

namespace lyr::hfsm
{

class Machine;

/// A one-shot pipeline task that makes a machine enter a state when the pipeline runs it.
/// Does not own the machine.
class MachineStateChangeTask : public pipeline::AbstractTask
{
public:
    MachineStateChangeTask(Machine* machine, const String& path);

    void _process() override;

    Machine* machine() const { return m_machine; }
    const String& path() const { return m_path; }

private:
    Machine* m_machine;
    String m_path;
};

} // namespace lyr::hfsm
