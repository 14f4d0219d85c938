#pragma once

#include "jsglue/compiledfunction.h"

#include "p2d/collisionevent.h"

namespace lyr::jsglue
{

class Context;

/// Runs a stored script function for every collision of the group pair it is registered for, with the event
/// array [first body, second body, time] as its one argument. Holds a reference on its context while it lives.
class JSCollisionHandler : public lyr::p2d::BasicCollisionHandler
{
public:
    JSCollisionHandler(Context* context, const ::jsglue::CompiledFunction& function);
    ~JSCollisionHandler() override;
    JSCollisionHandler(const JSCollisionHandler&) = delete;
    JSCollisionHandler& operator=(const JSCollisionHandler&) = delete;

    /// Errors of the function are logged at CRITICAL and go no further.
    void invoke(const lyr::p2d::BasicCollisionEvent& event) override;

    /// The source position its errors are logged with.
    static const char* const Origin;
    static const int OriginLine;

private:
    Context* m_context;
    ::jsglue::CompiledFunction m_function;
};

} // namespace lyr::jsglue
