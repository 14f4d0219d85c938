// Dialogues and phrases as scripts see them.

#include "jsgluetesting.h"
#include "plugins/jsglue/context.h"
#include "plugins/jsglue/dialoguebindings.h"

#include <gtest/gtest.h>

using namespace jsgluetesting;

namespace
{

// Gives each test a bare context with nothing but the dialogue bindings, so that failures cannot
// come from the engine's script library.
class JsglueDialogue : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The bare context has no lyr object, and the bindings are reached under lyr.dialogue, so
        // the object must exist before they are registered.
        ASSERT_TRUE(context.eval("var lyr = {};", true, nullptr));
        lyr::jsglue::registerDialogueBindings(&context);
    }
    std::string run(const std::string& code) { return evalOrError(context, code); }
    lyr::jsglue::Context context{true};
};

TEST_F(JsglueDialogue, PhrasesCopyByValue)
{
    struct Case
    {
        const char* code;
        const char* result;
    };
    // The rows share one context and build on each other through the globals p, d and e, so their
    // order matters. For example, p says 'Hello' when it is added to d and changes afterwards, and
    // the stored copy must still say 'Hello' three rows later.
    const Case cases[] = {
        {"var p = new lyr.dialogue.Phrase(); [p.actorName(), p.actorPortrait(), p.phrase(), p.viewHint(), "
         "p.duration()].join('|')",
         "||||0"},
        {"p.setActorName('Zelt'); p.setActorPortrait('zelt_sad'); p.setPhrase('Hello'); p.setViewHint('top');"
         "p.setDuration(2.5); [p.actorName(), p.actorPortrait(), p.phrase(), p.viewHint(), p.duration()].join('|')",
         "Zelt|zelt_sad|Hello|top|2.5"},
        {"var d = new lyr.dialogue.Dialogue(); d.addPhrase(p); p.setPhrase('Changed'); d.getPhrase(0).phrase()",
         "Hello"},
        {"var g = d.getPhrase(0); g.setPhrase('Mine'); d.getPhrase(0).phrase()", "Hello"},
        {"var a = d.phrases(), b = d.copyPhrases(); a[0].setPhrase('A');"
         "[a.length, b.length, b[0].phrase(), d.getPhrase(0).phrase()].join()",
         "1,1,Hello,Hello"},
        {"d.setPhrases([p, p]); p.setPhrase('Later'); [d.phraseCount(), d.getPhrase(1).phrase()].join()",
         "2,Changed"},
        {"d.setPhrase(1, p); d.getPhrase(1).phrase()", "Later"},
        {"d.setPhrase(7, p); d.removePhrase(7); d.phraseCount()", "2"},
        {"d.getPhrase(9).phrase() === '' && d.getPhrase(9).duration()", "0"},
        {"d.removePhrase(0); [d.phraseCount(), d.getPhrase(0).phrase()].join()", "1,Later"},
        {"var e = new lyr.dialogue.Dialogue(); e.removePhrase(0); e.phraseCount()", "0"},
        {"e.serializableName()", "lyr::dialogue::Dialogue"},
        {"e.setObjectName('intro'); e.MajorId = 12; e.MinorId = 3; [e.objectName(), e.MajorId, e.MinorId].join()",
         "intro,12,3"},
        {"d.addPhrase({})", "error: TypeError: Invalid type passed for argument #1. Argument #1 must have type "
                            "lyr::dialogue::Phrase"},
        {"d.addPhrase.call(p, p)", "error: TypeError"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::string result = run(c.code);
        // Only as many characters as the row gives are compared, so "error: TypeError" accepts
        // whatever message follows it.
        EXPECT_EQ(result.substr(0, std::string(c.result).size()), c.result) << result;
    }
}

TEST(JsglueDialogueExposure, EngineContextHasDialogues)
{
    // This context is created without the bare flag, so lyr is already complete. It is reference
    // counted: addRef claims it and delRef gives it up, which is why there is no delete.
    auto* context = new lyr::jsglue::Context();
    context->addRef();
    EXPECT_EQ(evalText(*context, "new lyr.dialogue.Dialogue().serializableName()"), "lyr::dialogue::Dialogue");
    context->delRef();
}

} // namespace
