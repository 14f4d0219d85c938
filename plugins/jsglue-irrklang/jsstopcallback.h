#pragma once

#include "plugins/jsglue/jshandler.h"

#include "core/pointercallback.h"

namespace lyr::irrklang
{
class Sound;
}

namespace lyr::jsglueirrklang
{

/// A stop callback of a sound that runs a stored script function with the sound. Holds a reference on its
/// context while it lives. Sounds tell their callbacks from the device's per-frame poll on the main thread; a
/// call from another thread would be queued to the context's renderer.
class JSStopCallback : public lyr::util::PointerCallback<lyr::irrklang::Sound>, public lyr::jsglue::JSHandler
{
public:
    JSStopCallback(lyr::jsglue::Context* context, ::jsglue::CompiledFunction function);

    /// Runs the function with the sound as its argument; script errors are logged, never passed on.
    void call(lyr::irrklang::Sound* sound) override;
    /// The same context (one more reference) and a copy of the bytecode.
    lyr::util::PointerCallback<lyr::irrklang::Sound>* copy() const override;
};

} // namespace lyr::jsglueirrklang
