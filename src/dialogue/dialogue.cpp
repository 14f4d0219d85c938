/*
 * Keeps a conversation as a list of heap-allocated phrases that the dialogue owns. Calls that take
 * or return phrases by value copy them, while the pointer overload of setPhrases takes over the
 * objects themselves. The schema's phrases property is bound to that overload, so a list set
 * through it hands its objects to the dialogue.
 */
#include "dialogue/dialogue.h"

#include "db/dbproperty.h"
#include "db/schema.h"
#include "db/valueencodings.h"

#include <algorithm>

namespace lyr::dialogue
{

Dialogue::Dialogue() = default;

// Only the phrases are copied; the Object base starts default-constructed.
Dialogue::Dialogue(const Dialogue& other) : lyr::db::Object()
{
    copy(other);
}

Dialogue& Dialogue::operator=(const Dialogue& other)
{
    copy(other);
    return *this;
}

Dialogue::~Dialogue() = default;

lyr::db::schema::Schema* Dialogue::basicSchema()
{
    using Getter = const lyr::Vector<Phrase*>& (Dialogue::*)() const;
    using Setter = void (Dialogue::*)(const lyr::Vector<Phrase*>&);
    // Built once, on the first call, and shared by every dialogue. Each cast picks one overload:
    // the const phrases() and the setPhrases that takes pointers.
    static lyr::db::schema::Schema* const schema = lyr::db::schema::makeClassSchema(
        lyr::db::Object::basicSchema(),
        {{"phrases", new lyr::db::MethodPair<Dialogue, lyr::Vector<Phrase*>>(static_cast<Getter>(&Dialogue::phrases),
                                                                             static_cast<Setter>(&Dialogue::setPhrases))}});
    return schema;
}

lyr::db::schema::Schema* Dialogue::schema() const
{
    return basicSchema();
}

const lyr::String& Dialogue::serializableName() const
{
    static const lyr::String name("lyr::dialogue::Dialogue");
    return name;
}

void Dialogue::copy(const Dialogue& other)
{
    // Without this check clear() would delete the very phrases about to be copied.
    if (&other == this) {
        return;
    }
    clear();
    for (const Phrase* phrase : other.m_phrases) {
        m_phrases.push_back(new Phrase(*phrase));
    }
}

Phrase Dialogue::getPhrase(unsigned int index) const
{
    return index < m_phrases.size() ? *m_phrases[index] : Phrase();
}

void Dialogue::setPhrase(unsigned int index, const Phrase& phrase)
{
    if (index < m_phrases.size()) {
        *m_phrases[index] = phrase;
    }
}

void Dialogue::addPhrase(const Phrase& phrase)
{
    m_phrases.push_back(new Phrase(phrase));
}

void Dialogue::removePhrase(unsigned int index)
{
    if (index < m_phrases.size()) {
        // The object must go first, while the list still holds its address; later phrases then
        // move down one index.
        delete m_phrases[index];
        m_phrases.removeAt(index);
    }
}

void Dialogue::clear()
{
    for (Phrase* phrase : m_phrases) {
        delete phrase;
    }
    m_phrases.clear();
}

lyr::Vector<Phrase> Dialogue::copyPhrases() const
{
    lyr::Vector<Phrase> copies;
    for (const Phrase* phrase : m_phrases) {
        copies.push_back(*phrase);
    }
    return copies;
}

void Dialogue::setPhrases(const lyr::Vector<Phrase>& phrases)
{
    clear();
    for (const Phrase& phrase : phrases) {
        m_phrases.push_back(new Phrase(phrase));
    }
}

void Dialogue::setPhrases(const lyr::Vector<Phrase*>& phrases)
{
    // The list may be this dialogue's own: read it before anything changes.
    lyr::Vector<Phrase*> kept;
    for (Phrase* phrase : phrases) {
        // Nulls are skipped and repeats dropped, so no object is listed, and later deleted, twice:
        // {a, null, b, a} becomes {a, b}.
        if (phrase && std::find(kept.begin(), kept.end(), phrase) == kept.end()) {
            kept.push_back(phrase);
        }
    }
    for (Phrase* phrase : m_phrases) {
        // Phrases present in both lists survive: holding {a, b} and given {b, c}, only a is
        // deleted.
        if (std::find(kept.begin(), kept.end(), phrase) == kept.end()) {
            delete phrase;
        }
    }
    m_phrases.clear();
    for (Phrase* phrase : kept) {
        m_phrases.push_back(phrase);
    }
}

} // namespace lyr::dialogue
