#pragma once

#include "jsglue/compiledfunction.h"

#include "core/pointercallback.h"

namespace lyr::irrklang
{
class Sound;
}

namespace lyr::jsglue
{
class Context;
}

namespace lyr::jsglueirrklang
{

/// A stop callback of a sound that runs a stored script function with the sound. Holds a reference on its
/// context while it lives. Sounds tell their callbacks from the device's per-frame poll, on the main thread.
class JSStopCallback : public lyr::util::PointerCallback<lyr::irrklang::Sound>
{
public:
    JSStopCallback(lyr::jsglue::Context* context, ::jsglue::CompiledFunction function);
    ~JSStopCallback() override;
    JSStopCallback(const JSStopCallback&) = delete;
    JSStopCallback& operator=(const JSStopCallback&) = delete;

    /// Runs the function with the sound as its argument; script errors are logged, never passed on.
    void call(lyr::irrklang::Sound* sound) override;
    /// The same context (one more reference) and a copy of the bytecode.
    lyr::util::PointerCallback<lyr::irrklang::Sound>* copy() const override;

    lyr::jsglue::Context* context() const { return m_context; }

private:
    lyr::jsglue::Context* m_context;
    ::jsglue::CompiledFunction m_function;
};

} // namespace lyr::jsglueirrklang
