#pragma once

#include "core/vector.h"
#include "db/dbobject.h"
#include "db/dbtypename.h"
// The phrase list's Load and Save are specialised there: every user of the "phrases" property must see them.
#include "db/valueencodings.h"
#include "dialogue/phrase.h"

namespace lyr
{
namespace db::schema
{
class Schema;
}
}

namespace lyr::dialogue
{

/// A scripted conversation: phrases in order, each an actor's line with a portrait, a duration and a
/// view hint. The dialogue owns its phrases.
class Dialogue : public lyr::db::Object
{
public:
    Dialogue();
    /// Deep copies.
    Dialogue(const Dialogue& other);
    Dialogue& operator=(const Dialogue& other);
    ~Dialogue() override;

    static lyr::db::schema::Schema* basicSchema();
    lyr::db::schema::Schema* schema() const override;
    const lyr::String& serializableName() const override;

    /// Deletes the phrases, then appends a copy of each of the other's (copying itself keeps them).
    void copy(const Dialogue& other);

    lyr::Vector<Phrase*>& phrases() { return m_phrases; }
    const lyr::Vector<Phrase*>& phrases() const { return m_phrases; }
    unsigned int phraseCount() const { return static_cast<unsigned int>(m_phrases.size()); }
    /// A copy of the phrase, or a default phrase for an index past the end.
    Phrase getPhrase(unsigned int index) const;
    /// Nothing for an index past the end.
    void setPhrase(unsigned int index, const Phrase& phrase);
    void addPhrase(const Phrase& phrase);
    /// Nothing for an index past the end.
    void removePhrase(unsigned int index);
    void clear();

    lyr::Vector<Phrase> copyPhrases() const;
    void setPhrases(const lyr::Vector<Phrase>& phrases);
    /// The dialogue takes the given phrase objects (owning them from then on) and deletes the ones it
    /// held that are not among them. A pointer listed twice is kept once.
    void setPhrases(const lyr::Vector<Phrase*>& phrases);

private:
    lyr::PtrVector<Phrase> m_phrases;
};

} // namespace lyr::dialogue
