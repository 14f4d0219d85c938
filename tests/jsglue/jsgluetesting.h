#pragma once

#include "jsglue/callable.h"
#include "jsglue/context.h"

#include "log/log.h"
#include "log/target.h"
#include "os/clock.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace jsgluetesting
{

struct Logged
{
    lyr::log::Priority priority;
    std::string text;
    std::string file;
    int line;
};

// A clock that moves 10 ms every time it is read: the time limit is reached after a fixed amount of work.
class SteppingClock : public lyr::os::Clock
{
public:
    int64_t frequency() const override { return 1000; }
    int64_t counter() const override { return m_now += 10; }

private:
    mutable int64_t m_now = 0;
};

// Receives the process log while it lives.
class LogCapture : public lyr::log::Target
{
public:
    LogCapture() { lyr::log::Log::ref()->addTarget(this); }
    ~LogCapture() override = default;
    void detach() { lyr::log::Log::ref()->removeTarget(this); }
    void receive(const lyr::log::Message& m) override
    {
        lines.push_back({m.priority(), m.message(), m.file() ? m.file() : "", m.line()});
    }
    bool contains(const std::string& text) const
    {
        for (const Logged& line : lines) {
            if (line.text == text) {
                return true;
            }
        }
        return false;
    }
    std::vector<Logged> lines;
};

// A capture whose lifetime the log's reference count governs.
struct ScopedLogCapture
{
    ScopedLogCapture() : capture(new LogCapture()) { capture->addRef(); }
    ~ScopedLogCapture()
    {
        capture->detach();
        capture->delRef();
    }
    LogCapture* operator->() { return capture; }
    LogCapture* capture;
};

// A hand-written callable: argument kinds 'n' (number) or 's' (string, named "lyr::String"); runs work with the
// numbers read and pushes what it returns (nothing for an empty function).
class TestCallable : public jsglue::FunctionCallable
{
public:
    using Work = std::function<int(jsglue::Context*, const std::vector<double>&)>;
    TestCallable(std::string kinds, Work work, bool constructor = false)
        : m_kinds(std::move(kinds)), m_work(std::move(work)), m_constructor(constructor)
    {
    }
    bool canBeCalledAsConstructor() override { return m_constructor; }
    bool canBeCalledAsFunction() override { return !m_constructor; }
    int requiredArguments() override { return static_cast<int>(m_kinds.size()); }
    jsglue::Callable* clone() override { return new TestCallable(m_kinds, m_work, m_constructor); }
    std::pair<int, bool> canBeCalled(jsglue::Context* context) override
    {
        if (context->getTop() != requiredArguments())
            return {-1, false};
        int readable = 0;
        for (size_t i = 0; i < m_kinds.size(); ++i)
            readable += fits(context, static_cast<int>(i)) ? 1 : 0;
        return {readable, readable == requiredArguments()};
    }
    int _call(jsglue::Context* context) override
    {
        std::vector<double> values;
        for (size_t i = 0; i < m_kinds.size(); ++i) {
            const int index = static_cast<int>(i);
            if (!fits(context, index)) {
                context->throwInvalidTypeError(index + 1, m_kinds[i] == 'n' ? "double" : "lyr::String");
                throw jsglue::ArgumentException();
            }
            values.push_back(m_kinds[i] == 'n' ? duk_get_number(context->context(), index) : 0.0);
        }
        return m_work ? m_work(context, values) : 0;
    }

private:
    bool fits(jsglue::Context* context, int index) const
    {
        duk_context* c = context->context();
        return m_kinds[index] == 'n' ? duk_is_number(c, index) : duk_is_string(c, index);
    }
    std::string m_kinds;
    Work m_work;
    bool m_constructor;
};

// Pushes value and returns 1.
inline int pushNumber(jsglue::Context* context, double value)
{
    duk_push_number(context->context(), value);
    return 1;
}

// Evaluates code and returns its result as text ("" when it fails; the error text goes to error).
inline std::string evalText(jsglue::Context& context, const std::string& code, lyr::String* error = nullptr)
{
    lyr::String ignored;
    if (!context.eval(code, false, error ? error : &ignored))
        return "";
    std::string text = duk_safe_to_string(context.context(), -1);
    duk_pop(context.context());
    return text;
}

// The first line of a stack text.
inline std::string firstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

// Evaluates code: its result as text, or "error: " and the first line of the error.
inline std::string evalOrError(jsglue::Context& context, const std::string& code)
{
    lyr::String error;
    std::string text = evalText(context, code, &error);
    if (!error.empty())
        return "error: " + firstLine(error.c_str());
    return text;
}

} // namespace jsgluetesting
