#include "plugins/jsglue/jscollisionhandler.h"

#include "plugins/jsglue/enginevalues.h"

namespace lyr::jsglue
{

// Log readers match collision errors by this position; it is kept as it always was, backslashes included.
const char* const JSCollisionHandler::Origin = "plugins\\jsglue\\jscollisionhandler";
const int JSCollisionHandler::OriginLine = 15;

JSCollisionHandler::JSCollisionHandler(Context* context, const ::jsglue::CompiledFunction& function)
    : JSHandler(context, function)
{
}

void JSCollisionHandler::invoke(const lyr::p2d::BasicCollisionEvent& event)
{
    run(Origin, OriginLine, HeldCollisionEvent{lyr::Ref<lyr::p2d::Body>(event.m_object_1),
                                               lyr::Ref<lyr::p2d::Body>(event.m_object_2), event.m_time});
}

} // namespace lyr::jsglue
