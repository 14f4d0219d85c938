#pragma once

#include "plugins/jsglue/context.h"

#include "jsglue/compiledfunction.h"
#include "jsglue/values.h"

#include <functional>
#include <memory>

namespace lyr::jsglue
{

/// The base of the script callback adapters: a script context (one reference held while the adapter lives;
/// may be null) and the adapter's own copy of a stored script function. Every call goes through the callback
/// protocol: errors are logged at CRITICAL and never reach the engine.
class JSHandler
{
public:
    JSHandler(Context* context, ::jsglue::CompiledFunction function);
    /// The same context (one more reference) and a copy of the bytecode.
    JSHandler(const JSHandler& other);
    /// Holds exactly one reference on the other's context afterwards and none on the previous one.
    JSHandler& operator=(const JSHandler& other);
    virtual ~JSHandler();

    /// Null once the context is destroyed.
    Context* context() const { return m_core->live(); }
    const ::jsglue::CompiledFunction& function() const { return m_core->function; }

    /// Runs the function with the argument pushed as a script value.
    template <typename A>
    void invoke(const A& argument) const
    {
        run("include/jsglue/jshandler", 38, argument);
    }

protected:
    /// Runs the function with the arguments, by the callback protocol, logging failures with file and line.
    /// Nothing happens without a (living) context or bytecode. Called off the thread of the context's renderer,
    /// the call is queued to that thread with copies of the arguments.
    template <typename... A>
    void run(const char* file, int line, const A&... arguments) const
    {
        if (!m_core->live() || m_core->function.empty()) {
            return;
        }
        if (!onRendererThread()) {
            post([core = m_core, file, line, arguments...] { call(*core, file, line, arguments...); });
            return;
        }
        call(*m_core, file, line, arguments...);
    }

private:
    /// Shared with calls queued to the renderer's thread, so that such a call outlives the adapter safely.
    struct Core
    {
        Core(Context* context, ::jsglue::CompiledFunction function);
        ~Core();
        Core(const Core&) = delete;
        Core& operator=(const Core&) = delete;

        /// The context while it exists, else null.
        Context* live() const { return context && !alive.expired() ? context : nullptr; }

        Context* context;
        std::weak_ptr<const void> alive;
        ::jsglue::CompiledFunction function;
    };

    template <typename... A>
    static void call(const Core& core, const char* file, int line, const A&... arguments)
    {
        // A queued call may come after the context's destruction.
        if (!core.live()) {
            return;
        }
        ::jsglue::CallbackCall protocol(core.context);
        // Pushing runs what scripts may have replaced (prototype values, setters): nothing they did ends here.
        const bool pushed = protocol.pushArguments(
            static_cast<int>(sizeof...(A)),
            [&] { (::jsglue::PushValue<A>::perform(core.context, arguments), ...); }, file, line);
        if (pushed) {
            protocol.call(core.function, file, line);
        }
    }

    bool onRendererThread() const;
    void post(std::function<void()> call) const;

    std::shared_ptr<Core> m_core;
};

} // namespace lyr::jsglue
