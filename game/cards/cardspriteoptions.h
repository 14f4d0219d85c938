#pragma once

#include "core/lyrstring.h"
#include "core/vector.h"

namespace lyr::animations
{
class OptionList;
}

namespace game::cards
{

/// A card kind: one face per damage stage, each with a looping frame animation held with one reference. Stage i
/// shows face i reduced by the face count; the back of a face is the next face, the back of the last the first.
class CardSpriteOptions
{
public:
    CardSpriteOptions() = default;
    /// The same faces, each with an animation of its own over the same frames, time and looping.
    CardSpriteOptions(const CardSpriteOptions& other);
    CardSpriteOptions& operator=(const CardSpriteOptions& other);
    /// Takes both lists; the source is left empty.
    CardSpriteOptions(CardSpriteOptions&& other) noexcept;
    /// Swaps the lists: the source is left with this object's former ones.
    CardSpriteOptions& operator=(CardSpriteOptions&& other) noexcept;
    ~CardSpriteOptions();

    /// No faces; every animation released.
    void clear();
    /// One face per non-empty frame list, named by its first frame, animated through the whole list once per time
    /// (ms), looped.
    void init(const lyr::Vector<lyr::Vector<lyr::String>>& frameLists, double time);
    /// The time of every face's animation.
    void setTime(double time);

    /// The number of faces.
    unsigned int maxLife() const { return static_cast<unsigned int>(m_faces.size()); }
    /// The face index of a stage; 0 without faces.
    unsigned int escapeIndex(unsigned int stage) const;
    /// The face of a stage; empty without faces.
    const lyr::String& front(unsigned int stage) const;
    /// The face behind the stage's face; empty without faces.
    const lyr::String& back(unsigned int stage) const;
    /// Null without faces.
    lyr::animations::OptionList* frontAnimation(unsigned int stage) const;
    lyr::animations::OptionList* backAnimation(unsigned int stage) const;

    const lyr::Vector<lyr::String>& faces() const { return m_faces; }
    const lyr::Vector<lyr::animations::OptionList*>& animations() const { return m_animations; }

private:
    unsigned int backIndex(unsigned int stage) const;
    void copyFrom(const CardSpriteOptions& other);

    lyr::Vector<lyr::String> m_faces;
    lyr::Vector<lyr::animations::OptionList*> m_animations;
};

} // namespace game::cards
