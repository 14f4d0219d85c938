/*
 * Runs a stored script function for a state machine and lets handles notice when the handler dies.
 */
#include "plugins/jsglue/jshfsmhandler.h"

namespace lyr::jsglue
{

JSHFSMHandler::JSHFSMHandler(Context* context, ::jsglue::CompiledFunction function)
    : JSHandler(context, std::move(function)), m_alive(std::make_shared<int>(0))
{
}

JSHFSMHandler::~JSHFSMHandler()
{
    m_alive.reset();
}

void JSHFSMHandler::invoke()
{
    run(__FILE__, __LINE__);
}

} // namespace lyr::jsglue
