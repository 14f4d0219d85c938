#pragma once

#include "core/lyrstring.h"
#include "core/vector.h"

class Game;

namespace game::artifacts
{

/// A power the player owns for the rest of a game: used with the apply key and then cooling down (active), or
/// working from the moment it is acquired (passive). Its pictures, names and descriptions are per interface
/// language (English, then Russian); its icons are the HUD slot's.
class AbstractArtifact
{
public:
    /// The Russian (second) name and description are converted to code page 1251, which the fonts draw.
    AbstractArtifact(const lyr::Vector<lyr::String>& pictures, const lyr::Vector<lyr::String>& icons,
                     const lyr::Vector<lyr::String>& names, const lyr::Vector<lyr::String>& descriptions,
                     double coolDown, bool passive, unsigned int minimumChapter);
    AbstractArtifact(const AbstractArtifact&) = delete;
    AbstractArtifact& operator=(const AbstractArtifact&) = delete;
    virtual ~AbstractArtifact();

    /// Once, when the player acquires it; nothing here.
    virtual void applyOnAcquisition(Game* game) const;
    /// When the player uses it; nothing here.
    virtual void apply(Game* game) const;

    const lyr::Vector<lyr::String>& pictures() const { return m_pictures; }
    const lyr::Vector<lyr::String>& icons() const { return m_icons; }
    const lyr::Vector<lyr::String>& names() const { return m_names; }
    /// Lines separated by "\n".
    const lyr::Vector<lyr::String>& descriptions() const { return m_descriptions; }
    /// Milliseconds; 0 for a passive artifact.
    double coolDown() const { return m_cool_down; }
    bool isPassive() const { return m_passive; }
    /// Offered at random only from this chapter on, counted from 1.
    unsigned int minimumChapter() const { return m_minimum_chapter; }

private:
    lyr::Vector<lyr::String> m_pictures;
    lyr::Vector<lyr::String> m_icons;
    lyr::Vector<lyr::String> m_names;
    lyr::Vector<lyr::String> m_descriptions;
    double m_cool_down;
    bool m_passive;
    unsigned int m_minimum_chapter;
};

} // namespace game::artifacts
