#pragma once

#include "plugins/jsglue/jshandler.h"

#include "p2d/forces.h"

namespace lyr::jsglue
{

/// Hands each displacement of a body's movement (a point or an angle) to one stored script function. Holds one
/// reference on its context and its own copy of the function.
template <typename T>
class JSMovementListener : public lyr::p2d::AbstractMovementDeltaListener<T>, public JSHandler
{
public:
    JSMovementListener(Context* context, const ::jsglue::CompiledFunction& function) : JSHandler(context, function) {}
    JSMovementListener(const JSMovementListener&) = delete;
    JSMovementListener& operator=(const JSMovementListener&) = delete;

    void notify(const T& delta) override { run("include/jsglue/jsmovementlistener", 77, delta); }
};

} // namespace lyr::jsglue
