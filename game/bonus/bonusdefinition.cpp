/*
 * Keeps a bonus kind's values and runs its script function on the shared script context. Callers
 * push the arguments first, and fireOnDeath then calls, logs a failure and trims the stack under
 * one lock. The animation is held by a counted reference from constructor to destructor.
 */
#include "game/bonus/bonusdefinition.h"

#include "animations/animationsanimation.h"
#include "jsglue/context.h"
#include "log/log.h"

#include "duktape.h"

namespace game::bonus
{

namespace
{

// Where a failing kind function is reported from, whatever the call site.
constexpr const char* ScriptSource = "game\\bonus\\bonusdefinition";
constexpr int ScriptLine = 45;

} // namespace

BonusDefinition::BonusDefinition(unsigned int scorePrize, bool useCombo, const lyr::String& options,
                                 lyr::animations::Animation* animation, const jsglue::CompiledFunction& onDeath)
    : m_score_prize(scorePrize), m_use_combo(useCombo), m_options(options), m_animation(animation),
      m_on_death(onDeath)
{
    if (m_animation) {
        m_animation->addRef();
    }
}

BonusDefinition::~BonusDefinition()
{
    if (m_animation) {
        m_animation->delRef();
    }
}

void BonusDefinition::fireOnDeath(jsglue::Context& context) const
{
    if (m_on_death.empty()) {
        return;
    }
    context.lock();
    duk_context* c = context.context();
    const int top = duk_get_top(c);
    // Every value already on the stack is an argument.
    const int result = m_on_death.call(&context, 0, true);
    // When the error yields no text, a copy of the value is converted instead, because
    // duk_safe_to_string replaces its stack slot with the string.
    if (result == DUK_RET_TYPE_ERROR) {
        lyr::Maybe<lyr::String> text = context.errorOnStack(-1);
        if (!text.exists()) {
            duk_dup_top(c);
            text.setValue(lyr::String(duk_safe_to_string(c, -1)));
            duk_pop(c);
        }
        lyr::log::Log::ref()->critical(text.value().c_str(), ScriptSource, ScriptLine);
    }
    // Only ever shortens the stack: duk_set_top on a lower stack would push undefined values to
    // reach the old top.
    if (duk_get_top(c) > top) {
        duk_set_top(c, top);
    }
    context.unlock();
}

} // namespace game::bonus
