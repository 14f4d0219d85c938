/*
 * Makes dialogues and their phrases usable from scripts. registerDialogueBindings() creates the
 * lyr.dialogue namespace object, then exposes the phrase and dialogue classes in turn. For each
 * class a binding is filled and added to the context, and a short snippet then publishes the
 * global constructor under lyr.dialogue. Phrases cross between script and engine by value, so a
 * script edits a copy and has to store it back.
 */
#include "plugins/jsglue/dialoguebindings.h"

#include "jsglue/callables.h"
#include "jsglue/classbinding.h"
#include "jsglue/values.h"
#include "plugins/jsglue/context.h"

#include "dialogue/dialogue.h"
#include "log/log.h"

namespace lyr::jsglue
{

namespace
{

using PlainBinding = ::jsglue::ClassBinding;
using ::jsglue::ThisRetLambda;
using ::jsglue::ThisVoidLambda;
using lyr::String;
using lyr::dialogue::Dialogue;
using lyr::dialogue::Phrase;

// The result of evalSnippet is dropped: a failing snippet is logged as critical and the
// registration carries on with the next step.
void evaluate(Context* context, const std::string& code)
{
    lyr::jsglue::evalSnippet(context, code, "Dialogue bindings", true);
}

// Binds a setter and getter pair for a text field. The member pointers are captured by value,
// since the lambdas outlive this call. The getter lambda's return type is deduced as a plain
// String, so the reference returned by the member is copied before it leaves.
template <typename T>
void addStringMember(PlainBinding* b, const char* setter, const char* getter, void (T::*set)(const String&),
                     const String& (T::*get)() const)
{
    b->addMethod(setter, new ThisVoidLambda<T, String>([set](T* self, const String& value) { (self->*set)(value); }));
    b->addMethod(getter, new ThisRetLambda<String, T>([get](T* self) { return (self->*get)(); }));
}

void exposeDialoguePhrase(Context* context)
{
    auto* b = new PlainBinding();
    b->addConstructor("LyrDialoguePhrase", new ::jsglue::Constructor<Phrase>());
    addStringMember<Phrase>(b, "setActorName", "actorName", &Phrase::setActorName, &Phrase::actorName);
    addStringMember<Phrase>(b, "setActorPortrait", "actorPortrait", &Phrase::setActorPortrait, &Phrase::actorPortrait);
    addStringMember<Phrase>(b, "setPhrase", "phrase", &Phrase::setPhrase, &Phrase::phrase);
    b->addMethod("setDuration",
                 new ThisVoidLambda<Phrase, double>([](Phrase* self, double value) { self->setDuration(value); }));
    b->addMethod("duration", new ThisRetLambda<double, Phrase>([](Phrase* self) { return self->duration(); }));
    addStringMember<Phrase>(b, "setViewHint", "viewHint", &Phrase::setViewHint, &Phrase::viewHint);
    // Uses the global constructor name, which does not depend on the lyr.dialogue.Phrase alias
    // assigned further down.
    b->setPrototypeFunction("LyrDialoguePhrase");
    context->addClassBinding("lyr::dialogue::Phrase", b);
    // Reads the global LyrDialoguePhrase, so it runs after the binding has been added. Both names
    // then refer to the same constructor.
    evaluate(context, "lyr.dialogue.Phrase = LyrDialoguePhrase;");
}

void exposeDialogueDialogue(Context* context)
{
    using Ids = unsigned long long;
    auto* b = new PlainBinding();
    b->addConstructor("LyrDialogueDialogue", new ::jsglue::PtrConstructor<Dialogue>());
    b->addMethod("setObjectName", new ThisVoidLambda<Dialogue, String>(
                                      [](Dialogue* self, const String& name) { self->setObjectName(name); }));
    b->addMethod("objectName", new ThisRetLambda<String, Dialogue>([](Dialogue* self) { return self->objectName(); }));
    // An accessor and not a method: scripts use it as a property, so d.MajorId = 5 ends in
    // setMajorId(5) and reading d.MajorId calls majorId().
    b->addAccessor("MajorId", new ThisRetLambda<Ids, Dialogue>([](Dialogue* self) { return self->majorId(); }),
                   new ThisVoidLambda<Dialogue, Ids>([](Dialogue* self, Ids id) { self->setMajorId(id); }));
    b->addAccessor("MinorId", new ThisRetLambda<Ids, Dialogue>([](Dialogue* self) { return self->minorId(); }),
                   new ThisVoidLambda<Dialogue, Ids>([](Dialogue* self, Ids id) { self->setMinorId(id); }));
    b->addMethod("setPhrases",
                 new ThisVoidLambda<Dialogue, lyr::Vector<Phrase>>(
                     [](Dialogue* self, const lyr::Vector<Phrase>& phrases) { self->setPhrases(phrases); }));
    // Both read copies: a script never holds a phrase the dialogue owns.
    for (const char* name : {"phrases", "copyPhrases"}) {
        b->addMethod(name, new ThisRetLambda<lyr::Vector<Phrase>, Dialogue>(
                               [](Dialogue* self) { return self->copyPhrases(); }));
    }
    b->addMethod("addPhrase", new ThisVoidLambda<Dialogue, Phrase>(
                                  [](Dialogue* self, const Phrase& phrase) { self->addPhrase(phrase); }));
    b->addMethod("removePhrase", new ThisVoidLambda<Dialogue, unsigned int>(
                                     [](Dialogue* self, unsigned int index) { self->removePhrase(index); }));
    // Hands out a copy, as the lambda returns Phrase by value. After var p = d.getPhrase(0);
    // p.setPhrase("Hi"); the dialogue still holds the old text until d.setPhrase(0, p) is called.
    b->addMethod("getPhrase", new ThisRetLambda<Phrase, Dialogue, unsigned int>(
                                  [](Dialogue* self, unsigned int index) { return self->getPhrase(index); }));
    // Replaces the whole phrase at an index, unlike the method of the same name on a phrase, which
    // takes one string and changes its text.
    b->addMethod("setPhrase", new ThisVoidLambda<Dialogue, unsigned int, Phrase>(
                                  [](Dialogue* self, unsigned int index, const Phrase& phrase) {
                                      self->setPhrase(index, phrase);
                                  }));
    b->addMethod("phraseCount",
                 new ThisRetLambda<unsigned int, Dialogue>([](Dialogue* self) { return self->phraseCount(); }));
    b->addMethod("serializableName",
                 new ThisRetLambda<String, Dialogue>([](Dialogue* self) { return self->serializableName(); }));
    b->setPrototypeFunction("LyrDialogueDialogue");
    context->addClassBinding("lyr::dialogue::Dialogue", b);
    evaluate(context, "lyr.dialogue.Dialogue = LyrDialogueDialogue;");
}

} // namespace

// The namespace object has to come first, because both expose functions assign a member of
// lyr.dialogue and that throws while it is undefined. The global lyr must exist already. Running
// this again on the same heap puts a new empty object in place, dropping anything else scripts had
// attached to the old one.
void registerDialogueBindings(Context* context)
{
    evaluate(context, "lyr.dialogue = {};");
    exposeDialoguePhrase(context);
    exposeDialogueDialogue(context);
}

} // namespace lyr::jsglue
