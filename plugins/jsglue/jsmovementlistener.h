#pragma once

#include "plugins/jsglue/context.h"

#include "jsglue/compiledfunction.h"
#include "jsglue/values.h"

#include "p2d/forces.h"

namespace lyr::jsglue
{

/// Hands each displacement of a body's movement (a point or an angle) to one stored script function. Holds one
/// reference on its context and its own copy of the function.
template <typename T>
class JSMovementListener : public lyr::p2d::AbstractMovementDeltaListener<T>
{
public:
    JSMovementListener(Context* context, const ::jsglue::CompiledFunction& function)
        : m_context(context), m_function(function)
    {
        m_context->addRef();
    }
    ~JSMovementListener() override { m_context->delRef(); }
    JSMovementListener(const JSMovementListener&) = delete;
    JSMovementListener& operator=(const JSMovementListener&) = delete;

    void notify(const T& delta) override
    {
        ::jsglue::CallbackCall call(m_context);
        ::jsglue::PushValue<T>::perform(m_context, delta);
        call.call(m_function, "include/jsglue/jsmovementlistener", 77);
    }

    Context* context() const { return m_context; }
    const ::jsglue::CompiledFunction& function() const { return m_function; }

private:
    Context* m_context;
    ::jsglue::CompiledFunction m_function;
};

} // namespace lyr::jsglue
