/*
 * A plain value holding the text, speaker details, view hint and duration of one dialogue line,
 * with setters that store whatever they are given.
 */
#pragma once

#include "core/lyrstring.h"

namespace lyr::dialogue
{

/// One line of a dialogue. No checks.
class Phrase
{
public:
    Phrase() = default;
    // Declaring the copy operations suppresses the implicit moves, so moving a Phrase copies its
    // strings.
    Phrase(const Phrase&) = default;
    Phrase& operator=(const Phrase&) = default;
    // Virtual, so a derived phrase can be deleted through a Phrase pointer.
    virtual ~Phrase() = default;

    // The reference lasts only as long as this phrase and shows later setter calls.
    const lyr::String& actorName() const { return m_actor_name; }
    const lyr::String& actorPortrait() const { return m_actor_portrait; }
    const lyr::String& phrase() const { return m_phrase; }
    const lyr::String& viewHint() const { return m_view_hint; }
    double duration() const { return m_duration; }

    void setActorName(const lyr::String& value) { m_actor_name = value; }
    void setActorPortrait(const lyr::String& value) { m_actor_portrait = value; }
    void setPhrase(const lyr::String& value) { m_phrase = value; }
    void setViewHint(const lyr::String& value) { m_view_hint = value; }
    void setDuration(double value) { m_duration = value; }

private:
    lyr::String m_actor_name;
    lyr::String m_actor_portrait;
    lyr::String m_phrase;
    lyr::String m_view_hint;
    double m_duration = 0.0;
};

} // namespace lyr::dialogue
