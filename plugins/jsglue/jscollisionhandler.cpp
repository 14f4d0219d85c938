#include "plugins/jsglue/jscollisionhandler.h"

#include "plugins/jsglue/context.h"
#include "plugins/jsglue/enginevalues.h"

namespace lyr::jsglue
{

// Log readers match collision errors by this position; it is kept as it always was, backslashes included.
const char* const JSCollisionHandler::Origin = "plugins\\jsglue\\jscollisionhandler";
const int JSCollisionHandler::OriginLine = 15;

JSCollisionHandler::JSCollisionHandler(Context* context, const ::jsglue::CompiledFunction& function)
    : m_context(context), m_function(function)
{
    if (m_context) {
        m_context->addRef();
    }
}

JSCollisionHandler::~JSCollisionHandler()
{
    if (m_context) {
        m_context->delRef();
    }
}

void JSCollisionHandler::invoke(const lyr::p2d::BasicCollisionEvent& event)
{
    if (!m_context) {
        return;
    }
    ::jsglue::CallbackCall call(m_context);
    ::jsglue::PushValue<lyr::p2d::BasicCollisionEvent>::perform(m_context, event);
    call.call(m_function, Origin, OriginLine);
}

} // namespace lyr::jsglue
