#include "hfsm/machinestatechangetask.h"

#include "hfsm/machine.h"
#include "pipeline/pipeline.h"

namespace lyr::hfsm
{

MachineStateChangeTask::MachineStateChangeTask(Machine* machine, const String& path) : m_machine(machine), m_path(path)
{
}

void MachineStateChangeTask::_process()
{
    if (m_machine) {
        m_machine->enterState(m_path);
    }
}

} // namespace lyr::hfsm

namespace lyr::pipeline
{

// Declared with the pipeline, defined here with the task it builds: lyr_pipeline does not depend on lyr_hfsm.
Step* Pipeline::appendStateTransition(hfsm::Machine* machine, const String& state)
{
    return append(new hfsm::MachineStateChangeTask(machine, state));
}

} // namespace lyr::pipeline
