#pragma once

#include "core/lyrstring.h"
#include "pipeline/step.h"

namespace lyr::pipeline
{
class Pipeline;
}

namespace lyr::irrklang
{

/// Polls the process-wide sound device once a frame (Engine::update), so that natural ends reach the
/// sounds' callbacks on the thread that runs the pipeline.
class UpdateProcess : public lyr::pipeline::AbstractProcess
{
public:
    void _process() override;
};

/// The mark of the step installUpdateStep adds.
extern const char* const kUpdateStepMark;

/// Adds an UpdateProcess at the end of the system steps that run before the user steps, unless a step with
/// its mark is there already. Call it from the pipeline's thread (the game's start-up on the main thread).
void installUpdateStep(lyr::pipeline::Pipeline* pipeline);

} // namespace lyr::irrklang
