#pragma once

#include "game/artifacts/abstractartifact.h"

#include "jsglue/compiledfunction.h"

namespace game::artifacts
{

/// An artifact whose effect is a script function: run once on acquisition when passive, at every use when active.
class ScriptedArtifact : public AbstractArtifact
{
public:
    ScriptedArtifact(const lyr::Vector<lyr::String>& pictures, const lyr::Vector<lyr::String>& icons,
                     const lyr::Vector<lyr::String>& names, const lyr::Vector<lyr::String>& descriptions,
                     double coolDown, bool passive, unsigned int minimumChapter,
                     const jsglue::CompiledFunction& effect);
    ~ScriptedArtifact() override;

    void applyOnAcquisition(Game* game) const override;
    void apply(Game* game) const override;

    const jsglue::CompiledFunction& effect() const { return m_effect; }

private:
    /// Runs the effect on the game's context with the values on its stack as arguments; an error it throws or
    /// returns is logged at CRITICAL; the stack is left as found.
    void invoke(Game* game) const;

    jsglue::CompiledFunction m_effect;
};

} // namespace game::artifacts
