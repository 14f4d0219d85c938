/*
 * Tests how Controls orders, filters, defers and frees event handlers, and how the handler and
 * condition classes answer events. The usual pattern is to register handlers that append their
 * names to a Log, post events, and compare the joined log with the expected order. FixedCondition
 * logs each time it is asked, so the log also shows where checking stopped, while destruction
 * counters show who owns what. The Log is declared before the Controls, so it outlives the
 * handlers and conditions that refer to it.
 */
#include "input/conditions.h"
#include "input/controls.h"
#include "input/handlers.h"
#include "tests/support/eventlog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace lyr::input;

namespace
{

using lyrtest::Log;
using lyrtest::joined;

// A condition with a fixed answer that records being asked; counts its own destruction.
class FixedCondition : public AbstractHandlerCondition
{
public:
    // The counter may be null, in which case destruction goes uncounted; the log is held by
    // reference and must outlive the condition.
    FixedCondition(bool answer, Log& log, std::string name, int* destroyed = nullptr)
        : m_answer(answer), m_log(log), m_name(std::move(name)), m_destroyed(destroyed)
    {
    }
    ~FixedCondition() override
    {
        if (m_destroyed) {
            ++*m_destroyed;
        }
    }
    bool check(const AbstractEvent&) override
    {
        m_log.push_back("?" + m_name);
        return m_answer;
    }
    // The clone gets no counter, so deleting a clone cannot disturb the count kept for the
    // original.
    AbstractHandlerCondition* clone() override { return new FixedCondition(m_answer, m_log, m_name); }

private:
    bool m_answer;
    Log& m_log;
    std::string m_name;
    int* m_destroyed;
};

// Runs a given body when invoked and adds one to a counter when destroyed. The counter is
// required, since the destructor does not test it for null, and it must outlive the handler.
class CountedHandler : public AbstractHandler
{
public:
    CountedHandler(std::function<void()> body, int* destroyed) : m_body(std::move(body)), m_destroyed(destroyed) {}
    ~CountedHandler() override { ++*m_destroyed; }
    void invoke(const AbstractEvent&) override { m_body(); }

private:
    std::function<void()> m_body;
    int* m_destroyed;
};

// Captures the log by reference and the name by value, so a temporary name is fine but the log
// must outlive the handler. The caller passes the raw pointer on to Controls::add, which takes
// ownership.
AbstractHandler* logging(Log& log, const std::string& name)
{
    return new VoidStdFunctionHandler([&log, name] { log.push_back(name); });
}

KeyPressEvent keyPress(lyr::KeyboardKey key)
{
    KeyPressEvent event;
    event.Key = key;
    return event;
}

TEST(Controls, FreshControls)
{
    Controls controls;
    EXPECT_EQ(controls.wheelTickSensitivity(), 1.0);
    EXPECT_EQ(controls.doubleClickSensitivity(), 500.0);
    controls.setWheelTickSensitivity(2.5);
    controls.setDoubleClickSensitivity(250);
    EXPECT_EQ(controls.wheelTickSensitivity(), 2.5);
    EXPECT_EQ(controls.doubleClickSensitivity(), 250.0);
    for (int type = 0; type < EventTypeCount; ++type) {
        EXPECT_TRUE(controls.handlers(static_cast<EventType>(type)).empty());
    }
}

TEST(Controls, DeliveryInRegistrationOrderByType)
{
    Log log;
    Controls controls;
    // The release handler is registered between the two press handlers to show that it neither
    // runs on a key press nor disturbs their order.
    controls.add(ET_KeyPress, logging(log, "first"));
    controls.add(ET_KeyRelease, logging(log, "release"));
    controls.add(ET_KeyPress, logging(log, "second"));
    controls.postEvent(ET_KeyPress, keyPress(lyr::A));
    controls.postEvent(ET_KeyPress, keyPress(lyr::B));
    EXPECT_EQ(joined(log), "first second first second");
    log.clear();
    controls.postEvent(ET_Quit, QuitEvent());
    // Neither a type without handlers nor the value 99 forced into the enum may run anything or
    // fail.
    controls.postEvent(static_cast<EventType>(99), QuitEvent());
    EXPECT_TRUE(log.empty());
}

TEST(Controls, ConditionsShortCircuit)
{
    const struct
    {
        const char* name;
        std::vector<bool> answers;
        std::string expected;
    } rows[] = {
        {"no conditions", {}, "handler"},
        {"all hold", {true, true}, "?0 ?1 handler"},
        {"second fails, third never asked", {true, false, true}, "?0 ?1"},
        {"first fails", {false, true}, "?0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Log log;
        Controls controls;
        HandlerTypeAndConditions registration(ET_KeyPress);
        for (size_t i = 0; i < row.answers.size(); ++i) {
            // The & operator returns a new registration with the condition appended, so conditions
            // are asked in index order. For {true, false, true} the log is "?0 ?1": condition 1
            // refuses, and neither condition 2 nor the handler is reached.
            registration = registration & new FixedCondition(row.answers[i], log, std::to_string(i));
        }
        // The Controls now owns the conditions along with the handler, so the test deletes
        // neither.
        controls.add(registration, logging(log, "handler"));
        controls.postEvent(ET_KeyPress, keyPress(lyr::A));
        EXPECT_EQ(joined(log), row.expected);
    }
}

TEST(Controls, ChangesDuringADelivery)
{
    struct Row
    {
        const char* name;
        // Run by the middle handler "b" during the first delivery only.
        std::function<void(Controls&, Log&, AbstractHandler* self)> change;
        // Log of the delivery in which the change is made; the next field is the log of the
        // delivery after it. Changes made during a walk are queued until it ends, so they show
        // only in the second log.
        std::string first;
        std::string second;
    };
    const Row rows[] = {
        {"added handler first hears the next event",
         [](Controls& c, Log& l, AbstractHandler*) { c.add(ET_KeyPress, logging(l, "new")); }, "a b c", "a b c new"},
        {"self-removal finishes and the rest still run", [](Controls& c, Log&, AbstractHandler* self) { c.remove(self); },
         "a b c", "a c"},
        {"clear lets the current walk finish", [](Controls& c, Log&, AbstractHandler*) { c.clear(); }, "a b c", ""},
        {"clear then add keeps the add",
         [](Controls& c, Log& l, AbstractHandler*) {
             // Queued commands are applied in the order they were given. If the add went first,
             // the clear would remove "new" as well and the second log would be empty.
             c.clear();
             c.add(ET_KeyPress, logging(l, "new"));
         },
         "a b c", "new"},
    };
    // Also after the public start and finish of a delivery were called once: they must leave no delivery open.
    for (const bool publicCallsFirst : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            SCOPED_TRACE(publicCallsFirst ? "after the public start and finish" : "fresh controls");
            Log log;
            Controls controls;
            if (publicCallsFirst) {
                // With no command queued, this pair must balance out. A delivery left open would
                // keep the later add calls queued and changesLocked() true.
                controls.startReceivingEvents();
                controls.finishReceivingEvents();
            }
            bool done = false;
            AbstractHandler* b = nullptr;
            controls.add(ET_KeyPress, logging(log, "a"));
            // The body captures b by reference, and b is assigned before any event is posted. In
            // the self-removal row the handler is removed while its own body runs, so deleting it
            // must wait for the end of the walk or the captures would vanish under it.
            b = controls.add(ET_KeyPress, new VoidStdFunctionHandler([&] {
                                 log.push_back("b");
                                 if (!done) {
                                     done = true;
                                     row.change(controls, log, b);
                                 }
                             }));
            controls.add(ET_KeyPress, logging(log, "c"));
            controls.postEvent(ET_KeyPress, keyPress(lyr::A));
            EXPECT_EQ(joined(log), row.first);
            // The finished delivery must have released the lock, so the second post starts with
            // the queued changes already applied.
            EXPECT_FALSE(controls.changesLocked());
            log.clear();
            controls.postEvent(ET_KeyPress, keyPress(lyr::A));
            EXPECT_EQ(joined(log), row.second);
        }
    }
}

TEST(Controls, OwnershipAndRemoval)
{
    int handlersDestroyed = 0;
    int conditionsDestroyed = 0;
    Log log;
    {
        Controls controls;
        auto* twice = new CountedHandler([&] { log.push_back("twice"); }, &handlersDestroyed);
        // The same object registered twice (and under two types) is still deleted only once.
        controls.add(ET_KeyPress & new FixedCondition(true, log, "x", &conditionsDestroyed), twice);
        controls.add(ET_KeyRelease, twice);
        auto* once = new CountedHandler([] {}, &handlersDestroyed);
        controls.add(ET_KeyPress & new FixedCondition(true, log, "y", &conditionsDestroyed), once);

        // Null is ignored, and so is a handler that was never registered. The stranger lives on
        // the stack, so deleting it here would be an error.
        controls.removeNow(nullptr);
        int unregisteredDestroyed = 0;
        CountedHandler stranger([] {}, &unregisteredDestroyed);
        controls.removeNow(&stranger);
        EXPECT_EQ(unregisteredDestroyed, 0);
        EXPECT_EQ(controls.handlers(ET_KeyPress).size(), 2u);

        // No delivery is open, so the removal takes effect at once. It drops both registrations,
        // deletes the handler a single time and frees condition "x", leaving only the other
        // handler under ET_KeyPress.
        controls.remove(twice);
        EXPECT_EQ(handlersDestroyed, 1);
        EXPECT_EQ(conditionsDestroyed, 1);
        EXPECT_EQ(controls.handlers(ET_KeyPress).size(), 1u);
        EXPECT_TRUE(controls.handlers(ET_KeyRelease).empty());

        auto* shared = new CountedHandler([] {}, &handlersDestroyed);
        controls.add(ET_Quit, shared);
        controls.add(ET_Resize, shared);
        // Commands queued at destruction are applied before everything is freed.
        controls.startReceivingEvents();
        // The start call above has no matching finish, so this add is still in the queue when the
        // Controls is destroyed at the end of the block.
        controls.add(ET_Activate, new CountedHandler([] {}, &handlersDestroyed));
    }
    // The four are twice, once, shared and the handler whose add was still queued; the two
    // conditions are "x" and "y".
    EXPECT_EQ(handlersDestroyed, 4);
    EXPECT_EQ(conditionsDestroyed, 2);
}

TEST(Controls, ExceptionLeavesCommandsForTheNextDelivery)
{
    Log log;
    Controls controls;
    controls.add(ET_KeyPress, new VoidStdFunctionHandler([&] { controls.add(ET_KeyPress, logging(log, "late")); }));
    // Calling an empty std::function throws, which breaks off the delivery after the first handler
    // has queued its add.
    controls.add(ET_KeyPress, new VoidStdFunctionHandler(std::function<void()>()));
    EXPECT_THROW(controls.postEvent(ET_KeyPress, keyPress(lyr::A)), std::bad_function_call);
    // The exception skipped the finish, so changes stay locked and "late" is still waiting; only
    // the two original handlers are registered.
    EXPECT_TRUE(controls.changesLocked());
    EXPECT_EQ(controls.handlers(ET_KeyPress).size(), 2u);
    // Also queued, because the lock is still held. The post below logs "release", so the start of
    // the next delivery applies what was left over before it walks the handlers.
    controls.add(ET_KeyRelease, logging(log, "release"));
    controls.postEvent(ET_KeyRelease, KeyReleaseEvent());
    EXPECT_EQ(joined(log), "release");
    EXPECT_FALSE(controls.changesLocked());
    // The two original handlers plus "late", which was added by the broken delivery and never ran.
    EXPECT_EQ(controls.handlers(ET_KeyPress).size(), 3u);
}

TEST(Controls, NestedDeliveryDoesNotApplyCommandsMidWalk)
{
    Log log;
    Controls controls;
    AbstractHandler* first = nullptr;
    first = controls.add(ET_KeyPress, new VoidStdFunctionHandler([&] {
                             log.push_back("outer");
                             // The removal is queued, then the nested post opens and closes a
                             // delivery of its own. Closing the inner one must not apply the
                             // queue, since the outer walk is still going through the list and
                             // this body is still running. The handler disappears only after
                             // "after" has run, leaving one registration.
                             controls.remove(first);
                             controls.postEvent(ET_KeyRelease, KeyReleaseEvent());
                         }));
    controls.add(ET_KeyPress, logging(log, "after"));
    controls.add(ET_KeyRelease, logging(log, "inner"));
    controls.postEvent(ET_KeyPress, keyPress(lyr::A));
    EXPECT_EQ(joined(log), "outer inner after");
    EXPECT_EQ(controls.handlers(ET_KeyPress).size(), 1u);
}

struct Screen
{
    virtual ~Screen() = default;
    virtual void onKey(const KeyPressEvent& event) { log.push_back("base" + std::to_string(event.key())); }
    void onQuit() { log.push_back("quit"); }
    Log log;
};

struct Menu : Screen
{
    void onKey(const KeyPressEvent& event) override { log.push_back("menu" + std::to_string(event.key())); }
};

TEST(Handlers, Kinds)
{
    Menu menu;
    Controls controls;
    // The pointer names Screen::onKey, but the call is virtual and lands in Menu's override. The
    // key Z has code 90, hence "menu90" in the log.
    controls.add(ET_KeyPress, makeMethodHandler<KeyPressEvent>(&menu, &Screen::onKey));
    controls.add(ET_Quit, makeVoidMethodHandler(&menu, &Screen::onQuit));
    // A typed handler registered under the wrong type is not handed an event of another class.
    controls.add(ET_MouseMove, makeMethodHandler<KeyPressEvent>(&menu, &Screen::onKey));
    // A lambda converts to a plain function pointer only if it captures nothing, so the counter
    // has to be static. The reset below matters when the test is repeated in one process.
    static int freeCalls = 0;
    freeCalls = 0;
    controls.add(ET_Quit, new VoidFreeFunctionHandler([] { ++freeCalls; }));

    controls.postEvent(ET_KeyPress, keyPress(lyr::Z));
    controls.postEvent(ET_Quit, QuitEvent());
    controls.postEvent(ET_MouseMove, MouseMoveEvent());
    EXPECT_EQ(joined(menu.log), "menu90 quit");
    EXPECT_EQ(freeCalls, 1);

    // The braces are needed: with parentheses this would be parsed as the declaration of a
    // function.
    VoidStdFunctionHandler empty{std::function<void()>()};
    EXPECT_THROW(empty.invoke(QuitEvent()), std::bad_function_call);
}

TEST(Conditions, KeyModifierAndButton)
{
    KeyPressEvent z = keyPress(lyr::Z);
    KeyPressEvent x = keyPress(lyr::X);
    KeyPressEvent shifted = keyPress(lyr::Numeric1);
    shifted.shiftHeld = true;
    KeyPressEvent controlAlt = keyPress(lyr::Q);
    controlAlt.ctrlHeld = true;
    controlAlt.altHeld = true;
    MousePressEvent left;
    left.Button = lyr::MouseLeft;
    MouseMoveEvent move;
    ResizeEvent resize;

    lyr::KeyHoldCondition keyZ(lyr::Z);
    lyr::SpecialKeyHoldCondition shift(lyr::HoldsShift);
    lyr::SpecialKeyHoldCondition control(lyr::HoldsControl);
    lyr::SpecialKeyHoldCondition alt(lyr::HoldsAlt);
    // A value other than the three modifiers must never hold, not even for an event with Shift
    // down.
    lyr::SpecialKeyHoldCondition outside(static_cast<lyr::SpecialKey>(5));
    lyr::MouseButtonHoldCondition leftButton(lyr::MouseLeft);
    lyr::MouseButtonHoldCondition rightButton(lyr::MouseRight);

    // A condition can be handed an event of any class and must answer false when that class lacks
    // the key, modifier or button it looks for. The rows therefore pair each kind of condition
    // with foreign events too.
    const struct
    {
        const char* name;
        AbstractHandlerCondition* condition;
        const AbstractEvent* event;
        bool holds;
    } rows[] = {
        {"key Z on Z", &keyZ, &z, true},
        {"key Z on X", &keyZ, &x, false},
        {"key on a mouse event", &keyZ, &left, false},
        {"key on a resize event", &keyZ, &resize, false},
        {"shift held", &shift, &shifted, true},
        {"shift not held", &shift, &z, false},
        {"control", &control, &controlAlt, true},
        {"alt", &alt, &controlAlt, true},
        {"control not held", &control, &shifted, false},
        {"modifier outside the three", &outside, &shifted, false},
        {"modifier on a mouse event", &shift, &move, false},
        {"left button", &leftButton, &left, true},
        {"right button on left", &rightButton, &left, false},
        {"button on a key event", &leftButton, &z, false},
        {"button on a cursor event", &leftButton, &move, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.condition->check(*row.event), row.holds);
    }

    std::unique_ptr<AbstractHandlerCondition> clone(keyZ.clone());
    // A clone has the same class as its source, which makes this cast valid. After the change the
    // clone answers to X while keyZ still answers to Z, so the two share no state.
    static_cast<lyr::KeyHoldCondition*>(clone.get())->setKey(lyr::X);
    EXPECT_TRUE(keyZ.check(z));
    EXPECT_TRUE(clone->check(x));
    EXPECT_FALSE(clone->check(z));
    keyZ.setKey(lyr::X);
    EXPECT_TRUE(keyZ.check(x));

    std::unique_ptr<AbstractHandlerCondition> shiftClone(shift.clone());
    static_cast<lyr::SpecialKeyHoldCondition*>(shiftClone.get())->setKey(lyr::HoldsControl);
    EXPECT_TRUE(shift.check(shifted));
    // controlAlt has Control down but not Shift, so this passes only if the clone really switched.
    EXPECT_TRUE(shiftClone->check(controlAlt));
    std::unique_ptr<AbstractHandlerCondition> buttonClone(leftButton.clone());
    static_cast<lyr::MouseButtonHoldCondition*>(buttonClone.get())->setButton(lyr::MouseRight);
    EXPECT_TRUE(leftButton.check(left));
    EXPECT_FALSE(buttonClone->check(left));
}

TEST(Conditions, RegistrationCopiesShareConditionPointers)
{
    Log log;
    auto* c1 = new FixedCondition(true, log, "1");
    auto* c2 = new FixedCondition(true, log, "2");
    HandlerTypeAndConditions base(ET_MousePress);
    // The & operator leaves its left operand as it was and copies pointers, not conditions: base
    // keeps none, one holds c1, and two holds c1 and c2.
    HandlerTypeAndConditions one = base & c1;
    HandlerTypeAndConditions two = one & c2;
    EXPECT_TRUE(base.conditions().empty());
    EXPECT_EQ(one.conditions().size(), 1u);
    ASSERT_EQ(two.conditions().size(), 2u);
    EXPECT_EQ(two.conditions()[0], c1);
    EXPECT_EQ(two.conditions()[1], c2);
    EXPECT_EQ(two.type(), ET_MousePress);
    // The registrations were never given to a Controls and do not own their conditions, so each is
    // deleted here by hand, c1 once although two registrations hold it.
    delete c1;
    delete c2;
}

} // namespace
