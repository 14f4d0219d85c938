#pragma once

#include "plugins/jsglue/jshandler.h"

#include "animations/callback.h"

namespace lyr::jsglue
{

/// An animation start or end callback that runs a stored script function with no arguments. Made without a
/// context it does nothing.
class JSAnimationCallback : public lyr::animations::Callback, public JSHandler
{
public:
    JSAnimationCallback() : JSHandler(nullptr, ::jsglue::CompiledFunction()) {}
    /// Takes a reference on the context when it is not null.
    JSAnimationCallback(Context* context, ::jsglue::CompiledFunction function)
        : JSHandler(context, std::move(function))
    {
    }
    JSAnimationCallback(const JSAnimationCallback& other) = default;
    JSAnimationCallback& operator=(const JSAnimationCallback& other) = default;
    ~JSAnimationCallback() override = default;

    void invoke() override { run(__FILE__, __LINE__); }
    /// The same context (one more reference) and a copy of the bytecode.
    lyr::animations::Callback* clone() const override { return new JSAnimationCallback(*this); }
};

} // namespace lyr::jsglue
