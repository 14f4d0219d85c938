// Stand-in until subsystem 12: an artifact's icons, texts, cool-down, passive flag and minimum level, with effects that do nothing; it leaves out every real artifact.
#pragma once

#include "core/lyrstring.h"
#include "core/vector.h"

class Game;

namespace game::artifacts
{

/// An artifact the player owns: used with the apply key (active) or always on (passive).
class AbstractArtifact
{
public:
    /// Icon option names per language (two lists), the two per-language texts (the first holds the name), the
    /// cool-down (ms), the passive flag and the minimum level.
    AbstractArtifact(const lyr::Vector<lyr::String>& icons, const lyr::Vector<lyr::String>& pressedIcons,
                     const lyr::Vector<lyr::String>& firstTexts, const lyr::Vector<lyr::String>& secondTexts,
                     double coolDown, bool passive, unsigned int minimumLevel);
    AbstractArtifact(const AbstractArtifact&) = delete;
    AbstractArtifact& operator=(const AbstractArtifact&) = delete;
    virtual ~AbstractArtifact();

    /// Applied once, when the player acquires it.
    virtual void applyOnAcquisition(Game* game);
    /// Applied when the player uses it.
    virtual void apply(Game* game);

    const lyr::Vector<lyr::String>& icons() const { return m_icons; }
    const lyr::Vector<lyr::String>& pressedIcons() const { return m_pressed_icons; }
    const lyr::Vector<lyr::String>& firstTexts() const { return m_first_texts; }
    const lyr::Vector<lyr::String>& secondTexts() const { return m_second_texts; }
    double coolDown() const { return m_cool_down; }
    bool isPassive() const { return m_passive; }
    unsigned int minimumLevel() const { return m_minimum_level; }

private:
    lyr::Vector<lyr::String> m_icons;
    lyr::Vector<lyr::String> m_pressed_icons;
    lyr::Vector<lyr::String> m_first_texts;
    lyr::Vector<lyr::String> m_second_texts;
    double m_cool_down;
    bool m_passive;
    unsigned int m_minimum_level;
};

} // namespace game::artifacts
