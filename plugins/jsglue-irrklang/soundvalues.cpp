/*
 * Pushes sound instances and sources to scripts, pairing the reference grabbed for an instance
 * with a finalizer that drops it, and giving a source a liveness token in place of a reference.
 */
#include "plugins/jsglue-irrklang/soundvalues.h"

#include "jsglue/compiledfunction.h"
#include "jsglue/context.h"

#include "core/liveness.h"
#include "db/dbvariant.h"

namespace jsglue
{

namespace
{

duk_ret_t dropAndFinalize(duk_context* handle)
{
    lyr::db::Variant* variant = Finalizer::getVariantToFinalize(handle);
    auto* context = dynamic_cast<jsglue::Context*>(AbstractContext::getContext(handle));
    // Nothing is dropped unless the context still counts the variant as live, since the single
    // grab allows only one drop.
    if (!variant || !context || !context->isLiveVariant(variant)) {
        return 0;
    }
    lyr::Maybe<::irrklang::ISound*> sound = variant->get<::irrklang::ISound*>(false, nullptr);
    if (sound.exists() && sound.value()) {
        sound.value()->drop();
    }
    Finalizer::release(handle, variant);
    return 0;
}

} // namespace

void PushValue<::irrklang::ISound*>::perform(jsglue::Context* context, ::irrklang::ISound* value)
{
    if (!value) {
        duk_push_null(context->handle());
        return;
    }
    // Matched by the drop in dropAndFinalize.
    value->grab();
    context->pushVariant<::irrklang::ISound*>(new lyr::db::Variant(value), dropAndFinalize);
}

void PushValue<::irrklang::ISoundSource*>::perform(jsglue::Context* context, ::irrklang::ISoundSource* value)
{
    if (!value) {
        duk_push_null(context->handle());
        return;
    }
    lyr::jsglueirrklang::SourceHandle handle;
    handle.object = value;
    // Ties the address to its registered liveness, which later checks of the handle rely on.
    lyr::RegisteredLiveness::find(value, handle.alive);
    context->pushUntypedVariant("::irrklang::ISoundSource", new lyr::db::Variant(handle), Finalizer::finalize);
}

} // namespace jsglue
