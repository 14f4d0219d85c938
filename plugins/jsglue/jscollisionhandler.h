#pragma once

#include "plugins/jsglue/enginevalues.h"
#include "plugins/jsglue/jshandler.h"

#include "core/refcountable.h"
#include "p2d/body.h"
#include "p2d/collisionevent.h"

namespace lyr::jsglue
{

/// A collision event that holds a reference on its two bodies, so that a call queued to the renderer's thread
/// still finds them. It reaches scripts as the event array [first body, second body, time].
struct HeldCollisionEvent
{
    lyr::Ref<lyr::p2d::Body> first;
    lyr::Ref<lyr::p2d::Body> second;
    double time = 0.0;
};

/// Runs a stored script function for every collision of the group pair it is registered for, with the event
/// array as its one argument. Errors are logged at CRITICAL and go no further.
class JSCollisionHandler : public lyr::p2d::BasicCollisionHandler, public JSHandler
{
public:
    JSCollisionHandler(Context* context, const ::jsglue::CompiledFunction& function);
    JSCollisionHandler(const JSCollisionHandler&) = delete;
    JSCollisionHandler& operator=(const JSCollisionHandler&) = delete;

    void invoke(const lyr::p2d::BasicCollisionEvent& event) override;

    /// The source position its errors are logged with.
    static const char* const Origin;
    static const int OriginLine;
};

} // namespace lyr::jsglue

namespace jsglue
{

template <>
struct PushValue<lyr::jsglue::HeldCollisionEvent>
{
    static void perform(Context* context, const lyr::jsglue::HeldCollisionEvent& event)
    {
        PushValue<lyr::p2d::BasicCollisionEvent>::perform(
            context, lyr::p2d::BasicCollisionEvent(event.first.get(), event.second.get(), event.time));
    }
};

} // namespace jsglue
