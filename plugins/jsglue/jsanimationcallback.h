#pragma once

#include "plugins/jsglue/jshandler.h"
#include "plugins/jsglue/livehandle.h"

#include "animations/callback.h"
#include "db/dbtypename.h"

#include <memory>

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
    /// The same context and bytecode; the copy has its own liveness record.
    JSAnimationCallback(const JSAnimationCallback& other) : lyr::animations::Callback(other), JSHandler(other) {}
    /// Adopts the other's context and bytecode and keeps its own liveness record.
    JSAnimationCallback& operator=(const JSAnimationCallback& other)
    {
        JSHandler::operator=(other);
        return *this;
    }
    ~JSAnimationCallback() override = default;

    void invoke() override { run(__FILE__, __LINE__); }
    /// The same context (one more reference) and a copy of the bytecode.
    lyr::animations::Callback* clone() const override { return new JSAnimationCallback(*this); }

    /// Expires when the callback is destroyed.
    std::weak_ptr<const void> liveness() const { return m_alive; }

private:
    std::shared_ptr<const void> m_alive = std::make_shared<int>(0);
};

/// What a script holds for a callback it added to an instance or group.
using AnimationCallbackHandle = LiveHandle<lyr::animations::Callback>;

} // namespace lyr::jsglue

LYR_DB_TYPENAME("lyr::jsglue::AnimationCallbackHandle", false, lyr::jsglue::AnimationCallbackHandle);
