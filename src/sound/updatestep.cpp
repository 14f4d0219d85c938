/*
 * Adds a pipeline step that polls the process-wide sound device on each run, at most once per
 * pipeline.
 */
#include "sound/updatestep.h"

#include "pipeline/pipeline.h"
#include "sound/engine.h"

namespace lyr::irrklang
{

const char* const kUpdateStepMark = "lyr::irrklang::update";

void UpdateProcess::_process()
{
    Engine::update();
}

void installUpdateStep(lyr::pipeline::Pipeline* pipeline)
{
    if (!pipeline || pipeline->contains(kUpdateStepMark))
        return;
    auto* step = new UpdateProcess();
    // Lets the check above find this step on a second call.
    step->mark(kUpdateStepMark);
    step->setSource(lyr::pipeline::SS_System);
    pipeline->insertStep(lyr::pipeline::PIT_EndOfSystemStepsBeforeUser, step);
}

} // namespace lyr::irrklang
