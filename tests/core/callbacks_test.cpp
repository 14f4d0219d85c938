/*
 * Checks three kinds of stored callables: pointer callbacks, getter and setter proxies, and
 * animation callbacks. The tests build concrete wrappers, mostly hold them through a base pointer,
 * invoke them and repeat some calls on a copy or clone. Results show up as side effects in a
 * counter, a log string or a member, so a call that never arrives leaves the value short. Copies
 * come back as raw pointers that the caller owns, hence the unique_ptr around them.
 */
#include "animations/callback.h"
#include "core/accessorproxies.h"
#include "core/pointercallback.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{

// Shared by the whole process, so a test that reads it has to reset it first.
int g_free_calls = 0;
void freeFunction()
{
    ++g_free_calls;
}

struct Base
{
    virtual ~Base() = default;
    virtual void ping() { log += "base;"; }
    // Dereferences p, so this one needs a real pointer, while the callbacks without an argument
    // are also called with nullptr.
    void take(int* p) { log += "take" + std::to_string(*p) + ";"; }
    std::string log;
};

struct Derived : Base
{
    void ping() override { log += "derived;"; }
};

TEST(PointerCallback, CallsAndCopies)
{
    g_free_calls = 0;
    int value = 5;
    Derived object;

    std::unique_ptr<lyr::util::PointerCallback<int>> free(new lyr::util::FreeZeroArgCallback<int>(&freeFunction));
    std::unique_ptr<lyr::util::PointerCallback<int>> one(
        new lyr::util::MethodOneArgCallback<int, Derived, Base>(&object, &Base::take));
    // The member pointer names Base::ping, but ping is virtual, so the call lands in
    // Derived::ping. The pointer stays raw because it is deleted by hand before the copy runs.
    auto* zero = new lyr::util::MethodZeroArgCallback<int, Derived, Base>(&object, &Base::ping);

    free->call(&value);
    one->call(&value);
    std::unique_ptr<lyr::util::PointerCallback<int>> copy(zero->copy());
    // The copy keeps working after the original is gone, and still reaches the override.
    delete zero;
    copy->call(nullptr);
    std::unique_ptr<lyr::util::PointerCallback<int>> freeCopy(free->copy());
    freeCopy->call(nullptr);

    EXPECT_EQ(g_free_calls, 2);
    EXPECT_EQ(object.log, "take5;derived;");
}

// The suffixes "!", "?" and "v" show which by-value member ran; the three reference getters return
// the bare text.
class Holder
{
public:
    const std::string& constRef() const { return m_text; }
    std::string byValue() const { return m_text + "!"; }
    const std::string& ncConstRef() { return m_text; }
    std::string& modifiableRef() { return m_text; }
    std::string ncByValue() { return m_text + "?"; }
    void setByRef(const std::string& text) { m_text = text; }
    void setByValue(std::string text) { m_text = text + "v"; }

private:
    std::string m_text = "abc";
};

TEST(AccessorProxies, GettersReturnCopies)
{
    using namespace lyr::util::getter;
    struct Row
    {
        const char* name;
        std::shared_ptr<Proxy<Holder, std::string>> proxy;
        std::string expected;
    };
    const Row rows[] = {
        {"CCR", std::make_shared<ProxyCCR<Holder, std::string>>(&Holder::constRef), "abc"},
        {"CNR", std::make_shared<ProxyCNR<Holder, std::string>>(&Holder::byValue), "abc!"},
        {"NCCR", std::make_shared<ProxyNCCR<Holder, std::string>>(&Holder::ncConstRef), "abc"},
        {"NCMR", std::make_shared<ProxyNCMR<Holder, std::string>>(&Holder::modifiableRef), "abc"},
        {"NCNR", std::make_shared<ProxyNCNR<Holder, std::string>>(&Holder::ncByValue), "abc?"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Holder holder;
        std::string got = row.proxy->get(&holder);
        EXPECT_EQ(got, row.expected);
        got += "changed";
        EXPECT_EQ(holder.constRef(), "abc") << "changing the returned value must not change the object";
        // The object is passed at call time, so a clone can work on the same holder.
        std::unique_ptr<Proxy<Holder, std::string>> clone(row.proxy->clone());
        EXPECT_EQ(clone->get(&holder), row.expected);
    }
}

TEST(AccessorProxies, SettersCallTheMember)
{
    using namespace lyr::util::setter;
    Holder holder;
    std::unique_ptr<Proxy<Holder, std::string>> byRef(new ProxyNCCR<Holder, std::string>(&Holder::setByRef));
    std::unique_ptr<Proxy<Holder, std::string>> byValue(new ProxyNCNR<Holder, std::string>(&Holder::setByValue));
    byRef->set(&holder, "x");
    EXPECT_EQ(holder.constRef(), "x");
    std::unique_ptr<Proxy<Holder, std::string>> clone(byValue->clone());
    clone->set(&holder, "y");
    // "v" is appended to "y", which replaces the earlier "x" entirely.
    EXPECT_EQ(holder.constRef(), "yv");
}

struct Receiver
{
    void hit() { ++hits; }
    void add(int n) { total += n; }
    int hits = 0;
    int total = 0;
};

TEST(AnimationCallback, MethodCallsAndFunctionCalls)
{
    Receiver receiver;
    int argument = 3;
    std::unique_ptr<lyr::animations::Callback> zero(lyr::animations::makeMethodCall(&receiver, &Receiver::hit));
    std::unique_ptr<lyr::animations::Callback> one(lyr::animations::makeMethodCall(&receiver, &Receiver::add, argument));
    // The stored argument is the value at creation, not the caller's variable later on.
    argument = 100;
    zero->invoke();
    one->invoke();
    std::unique_ptr<lyr::animations::Callback> oneCopy(one->clone());
    one.reset();
    oneCopy->invoke();
    EXPECT_EQ(receiver.hits, 1);
    // Two calls add 3 each, the second through a clone that outlived its original. Reading the
    // caller's variable late would have added 100 each time.
    EXPECT_EQ(receiver.total, 6);

    int calls = 0;
    // The lambda captures by reference, so the original and its clone raise the same counter.
    std::unique_ptr<lyr::animations::Callback> lambda(lyr::animations::makeFunctionCall([&calls] { ++calls; }));
    std::unique_ptr<lyr::animations::Callback> lambdaCopy(lambda->clone());
    lambda->invoke();
    lambdaCopy->invoke();
    EXPECT_EQ(calls, 2);

    // An empty std::function is accepted on construction; the exception appears on invoke and must
    // pass through to the caller.
    lyr::animations::FunctionCall<std::function<void()>> empty{std::function<void()>()};
    EXPECT_THROW(empty.invoke(), std::bad_function_call);
}

} // namespace
