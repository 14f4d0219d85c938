/*
 * Ties a stored script function to a counted reference on its context, with a fresh Core, hence
 * its own reference, for each adapter copy.
 */
#include "plugins/jsglue/jshandler.h"

#include "render/renderer.h"

namespace lyr::jsglue
{

JSHandler::Core::Core(Context* context, ::jsglue::CompiledFunction function)
    : context(context), function(std::move(function))
{
    if (context) {
        alive = context->liveness();
        context->addRef();
    }
}

JSHandler::Core::~Core()
{
    // After the context's destruction the pointer dangles, so nothing is released then.
    if (Context* c = live()) {
        c->delRef();
    }
}

JSHandler::JSHandler(Context* context, ::jsglue::CompiledFunction function)
    : m_core(std::make_shared<Core>(context, std::move(function)))
{
}

JSHandler::JSHandler(const JSHandler& other) : m_core(std::make_shared<Core>(other.context(), other.function()))
{
}

JSHandler& JSHandler::operator=(const JSHandler& other)
{
    if (this != &other) {
        m_core = std::make_shared<Core>(other.context(), other.function());
    }
    return *this;
}

JSHandler::~JSHandler() = default;

bool JSHandler::onRendererThread() const
{
    // live() must not be null here; run() checks that before it calls this or post().
    return m_core->live()->renderer()->isOwnThread();
}

void JSHandler::post(std::function<void()> call) const
{
    m_core->live()->renderer()->pushDispatch(call);
}

} // namespace lyr::jsglue
