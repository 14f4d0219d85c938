/*
 * Runs a script function as an artifact's effect. Both entry points lead to one invocation, and
 * the passive flag decides which of them acts, so for a given artifact the other does nothing. The
 * invocation holds the context's lock from before the first stack access until the stack is
 * restored.
 */
#include "game/artifacts/scriptedartifact.h"

#include "game/game.h"

#include "jsglue/context.h"
#include "log/log.h"

#include "duktape.h"

namespace game::artifacts
{

namespace
{

constexpr const char* LogSource = "game\\artifacts\\scriptedartifact";
constexpr int LogLine = 43;

} // namespace

ScriptedArtifact::ScriptedArtifact(const lyr::Vector<lyr::String>& pictures, const lyr::Vector<lyr::String>& icons,
                                   const lyr::Vector<lyr::String>& names,
                                   const lyr::Vector<lyr::String>& descriptions, double coolDown, bool passive,
                                   unsigned int minimumChapter, const jsglue::CompiledFunction& effect)
    : AbstractArtifact(pictures, icons, names, descriptions, coolDown, passive, minimumChapter), m_effect(effect)
{
}

ScriptedArtifact::~ScriptedArtifact() = default;

void ScriptedArtifact::applyOnAcquisition(Game* game) const
{
    if (isPassive()) {
        invoke(game);
    }
}

void ScriptedArtifact::apply(Game* game) const
{
    if (!isPassive()) {
        invoke(game);
    }
}

void ScriptedArtifact::invoke(Game* game) const
{
    lyr::jsglue::Context* context = game ? game->context() : nullptr;
    if (context == nullptr || m_effect.empty()) {
        return;
    }
    context->lock();
    duk_context* c = context->context();
    // Remembered both as the argument count and as the height to return to. With two values
    // present, they are copied to indices 2 and 3 and passed as two arguments, while the originals
    // stay at 0 and 1 for the caller.
    const duk_idx_t top = duk_get_top(c);
    // The values already on the stack (a native's own arguments when reached from one) are the arguments.
    for (duk_idx_t i = 0; i < top; ++i) {
        duk_dup(c, i);
    }
    const int result = m_effect.call(context, top);
    if (result == DUK_RET_TYPE_ERROR && duk_get_top(c) > top) {
        lyr::Maybe<lyr::String> text = context->errorOnStack(-1);
        if (!text.exists()) {
            // duk_safe_to_string replaces the value it converts, so it works on a duplicate and
            // the error itself stays unchanged.
            duk_dup_top(c);
            text.setValue(lyr::String(duk_safe_to_string(c, -1)));
            duk_pop(c);
        }
        lyr::log::Log::ref()->critical(text.value().c_str(), LogSource, LogLine);
    }
    // Back to the top found: a native that reached here keeps its frame.
    if (duk_get_top(c) > top) {
        duk_set_top(c, top);
    }
    context->unlock();
}

} // namespace game::artifacts
