/*
 * Checks Dialogue as the owner of an ordered list of Phrase objects. Phrases given by value are
 * copied in, while phrases given by pointer are taken over and deleted by the dialogue. The
 * helpers build phrases and reduce a dialogue to its texts, so order and content are compared in
 * one step. The last test saves a dialogue through its schema and loads it into one that already
 * has content.
 */
#include "dialogue/dialogue.h"

#include "db/schema.h"

#include <gtest/gtest.h>

#include <string>

using lyr::dialogue::Dialogue;
using lyr::dialogue::Phrase;

namespace
{

// The portrait is derived from the name, so "bob" gives "bob.png" and the later checks can tell
// which phrase they got.
Phrase phrase(const char* name, const char* text, double duration = 1.5)
{
    Phrase p;
    p.setActorName(name);
    p.setActorPortrait(std::string(name) + ".png");
    p.setPhrase(text);
    p.setDuration(duration);
    p.setViewHint("left");
    return p;
}

std::vector<std::string> texts(const Dialogue& d)
{
    std::vector<std::string> out;
    for (const Phrase* p : d.phrases()) {
        out.push_back(p->phrase());
    }
    return out;
}

} // namespace

TEST(Dialogue, PhrasesByIndex)
{
    Dialogue d;
    Phrase hello = phrase("ann", "hello");
    d.addPhrase(hello);
    hello.setPhrase("changed");  // the dialogue keeps its own copy
    d.addPhrase(phrase("bob", "hi"));
    EXPECT_EQ(texts(d), (std::vector<std::string>{"hello", "hi"}));
    EXPECT_EQ(d.phraseCount(), 2u);

    // The index equals the count, so it is one past the end. Reading there returns an empty phrase
    // with duration 0 instead of failing.
    const Phrase past = d.getPhrase(d.phraseCount());
    EXPECT_TRUE(past.actorName().empty() && past.phrase().empty() && past.viewHint().empty());
    EXPECT_EQ(past.duration(), 0.0);
    EXPECT_EQ(d.getPhrase(1).actorPortrait(), "bob.png");

    d.setPhrase(1, phrase("cid", "yo", 3));
    // Writing or removing at an index past the end is ignored; it neither grows the list nor
    // touches the phrases that exist.
    d.setPhrase(7, phrase("x", "ignored"));
    EXPECT_EQ(d.getPhrase(1).actorName(), "cid");
    EXPECT_EQ(d.getPhrase(1).duration(), 3.0);
    d.removePhrase(7);
    d.removePhrase(0);
    EXPECT_EQ(texts(d), (std::vector<std::string>{"yo"}));

    d.setPhrases(lyr::Vector<Phrase>{phrase("a", "1"), phrase("b", "2")});
    EXPECT_EQ(texts(d), (std::vector<std::string>{"1", "2"}));
    // These are phrases by value, not the pointers held by the dialogue, so they stay valid after
    // clear deletes the originals.
    const lyr::Vector<Phrase> copies = d.copyPhrases();
    d.clear();
    EXPECT_EQ(d.phraseCount(), 0u);
    EXPECT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[1].phrase(), "2");
}

TEST(Dialogue, CopiesAreDeepAndSelfAssignmentKeepsThePhrases)
{
    Dialogue source;
    source.addPhrase(phrase("ann", "one"));
    source.addPhrase(phrase("bob", "two"));
    Dialogue copy(source);
    ASSERT_EQ(copy.phraseCount(), 2u);
    // Different addresses show that the copy has phrase objects of its own; with shared ones both
    // dialogues would delete them.
    EXPECT_NE(copy.phrases()[0], source.phrases()[0]);
    copy.removePhrase(0);
    EXPECT_EQ(texts(source), (std::vector<std::string>{"one", "two"}));

    Dialogue assigned;
    assigned.addPhrase(phrase("x", "old"));
    assigned = source;
    EXPECT_EQ(texts(assigned), (std::vector<std::string>{"one", "two"}));

    // Source and destination are the same object here. Clearing the destination before copying
    // would lose both phrases, for assignment as well as for copy().
    Dialogue& self = source;
    source = self;
    source.copy(self);
    EXPECT_EQ(texts(source), (std::vector<std::string>{"one", "two"}));
}

TEST(Dialogue, SettingPhraseObjects)
{
    Dialogue d;
    d.addPhrase(phrase("ann", "one"));
    d.addPhrase(phrase("bob", "two"));
    Phrase* kept = d.phrases()[1];

    // Its own list written back: nothing changes, nothing is deleted.
    const lyr::Vector<Phrase*> own = d.phrases();
    d.setPhrases(own);
    EXPECT_EQ(d.phrases(), own);
    // The same write through the property system, which must treat held phrases like the direct
    // setter does.
    EXPECT_TRUE(d.setProperty("phrases", d.phrases()));
    EXPECT_EQ(d.phrases(), own);

    // A mix of a held phrase and new ones, one of them listed twice: the dropped phrase is deleted, the
    // repeated one is held (and later deleted) once. The sanitizer reports a double delete or a leak.
    auto* fresh = new Phrase(phrase("cid", "three"));
    // Worked through: fresh is added, kept stays, the second fresh and the null are skipped, and
    // "one", which isn't in the new list, is deleted. That leaves "three" and "two", in the order
    // given.
    d.setPhrases(lyr::Vector<Phrase*>{fresh, kept, fresh, nullptr});
    EXPECT_EQ(texts(d), (std::vector<std::string>{"three", "two"}));
}

TEST(Dialogue, SchemaRoundTrip)
{
    Dialogue d;
    d.addPhrase(phrase("ann", "one", 2));
    d.addPhrase(phrase("bob", "two", 0.5));
    picojson::value saved;
    d.save(saved);
    EXPECT_EQ(saved.get("type").get<std::string>(), "lyr::dialogue::Dialogue");
    const picojson::array& list = saved.get("phrases").get<picojson::array>();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].get("name").get<std::string>(), "ann");
    EXPECT_EQ(list[0].get("portrait").get<std::string>(), "ann.png");
    EXPECT_EQ(list[1].get("duration").get<double>(), 0.5);
    EXPECT_EQ(list[1].get("viewhint").get<std::string>(), "left");

    Dialogue loaded;
    // Loading must replace this phrase, not append to it; the comparison of texts would otherwise
    // find three entries.
    loaded.addPhrase(phrase("old", "replaced"));
    ASSERT_TRUE(loaded.load(saved));
    EXPECT_EQ(texts(loaded), texts(d));
    EXPECT_EQ(loaded.getPhrase(0).duration(), 2.0);

    // A separate copy of the saved value, damaged only in its second phrase. The first one is
    // still readable, so one bad element has to refuse the whole load.
    picojson::value broken = saved;
    broken.get<picojson::object>()["phrases"].get<picojson::array>()[1].get<picojson::object>().erase("viewhint");
    Dialogue refused;
    EXPECT_FALSE(refused.load(broken));
}
