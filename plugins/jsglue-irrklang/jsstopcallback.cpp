#include "plugins/jsglue-irrklang/jsstopcallback.h"

#include "jsglue/values.h"
#include "plugins/jsglue/context.h"

#include "sound/sound.h"

namespace lyr::jsglueirrklang
{

JSStopCallback::JSStopCallback(lyr::jsglue::Context* context, ::jsglue::CompiledFunction function)
    : m_context(context), m_function(std::move(function))
{
    if (m_context) {
        m_context->addRef();
    }
}

JSStopCallback::~JSStopCallback()
{
    if (m_context) {
        m_context->delRef();
    }
}

void JSStopCallback::call(lyr::irrklang::Sound* sound)
{
    if (!m_context) {
        return;
    }
    // The script may drop what else holds this callback's sound; the context stays until the call has ended.
    lyr::Ref<lyr::jsglue::Context> keep(m_context);
    ::jsglue::CallbackCall call(m_context);
    ::jsglue::PushValue<lyr::irrklang::Sound*>::perform(m_context, sound);
    call.call(m_function, __FILE__, __LINE__);
}

lyr::util::PointerCallback<lyr::irrklang::Sound>* JSStopCallback::copy() const
{
    return new JSStopCallback(m_context, m_function);
}

} // namespace lyr::jsglueirrklang
