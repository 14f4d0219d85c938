#include "plugins/jsglue/jshfsmhandler.h"

#include "plugins/jsglue/context.h"

namespace lyr::jsglue
{

JSHFSMHandler::JSHFSMHandler(Context* context, ::jsglue::CompiledFunction function)
    : m_context(context), m_function(std::move(function)), m_alive(std::make_shared<int>(0))
{
    if (m_context) {
        m_context->addRef();
    }
}

JSHFSMHandler::~JSHFSMHandler()
{
    m_alive.reset();
    if (m_context) {
        m_context->delRef();
    }
}

void JSHFSMHandler::invoke()
{
    if (!m_context) {
        return;
    }
    ::jsglue::CallbackCall call(m_context);
    call.call(m_function, __FILE__, __LINE__);
}

} // namespace lyr::jsglue
