#pragma once

#include "core/lyrstring.h"
#include "jsglue/compiledfunction.h"

namespace jsglue
{
class Context;
}

namespace lyr::animations
{
class Animation;
}

namespace game::bonus
{

/// One kind of bonus: the score a catch gives, whether it counts in the combo, its sprite options, the animation it
/// plays while it falls and the script function run when a caught bonus has finished dying.
class BonusDefinition
{
public:
    /// Takes a reference on the animation (null allowed) and keeps its own copy of the function's bytecode.
    BonusDefinition(unsigned int scorePrize, bool useCombo, const lyr::String& options,
                    lyr::animations::Animation* animation, const jsglue::CompiledFunction& onDeath);
    BonusDefinition(const BonusDefinition&) = delete;
    BonusDefinition& operator=(const BonusDefinition&) = delete;
    ~BonusDefinition();

    unsigned int scorePrize() const { return m_score_prize; }
    bool useCombo() const { return m_use_combo; }
    /// The name of the sprite options that give the bonus its look and size.
    const lyr::String& options() const { return m_options; }
    lyr::animations::Animation* animation() const { return m_animation; }
    const jsglue::CompiledFunction& onDeath() const { return m_on_death; }

    /// Runs the script function with the values on the context's stack as its arguments, then pops back to the
    /// stack's top as found. A thrown or returned error is logged at CRITICAL, never passed on.
    void fireOnDeath(jsglue::Context& context) const;

private:
    unsigned int m_score_prize;
    bool m_use_combo;
    lyr::String m_options;
    lyr::animations::Animation* m_animation;
    jsglue::CompiledFunction m_on_death;
};

} // namespace game::bonus
