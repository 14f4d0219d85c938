/*
 * Connects a sound's stop notification to a stored script function: call hands the sound to run of
 * JSHandler, and copy duplicates both through the copy constructor.
 */
#include "plugins/jsglue-irrklang/jsstopcallback.h"

#include "sound/sound.h"

namespace lyr::jsglueirrklang
{

JSStopCallback::JSStopCallback(lyr::jsglue::Context* context, ::jsglue::CompiledFunction function)
    : JSHandler(context, std::move(function))
{
}

void JSStopCallback::call(lyr::irrklang::Sound* sound)
{
    run(__FILE__, __LINE__, sound);
}

lyr::util::PointerCallback<lyr::irrklang::Sound>* JSStopCallback::copy() const
{
    return new JSStopCallback(*this);
}

} // namespace lyr::jsglueirrklang
