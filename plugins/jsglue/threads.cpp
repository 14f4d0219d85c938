#include "plugins/jsglue/threads.h"

#include "plugins/jsglue/context.h"

namespace lyr::jsglue
{

Thread::CompiledFunctionExecutor::CompiledFunctionExecutor(Context* context, ::jsglue::CompiledFunction function)
    : m_context(context), m_function(std::move(function))
{
    if (context) {
        context->addRef();
    }
}

Thread::CompiledFunctionExecutor::~CompiledFunctionExecutor()
{
    if (Context* context = takeContext()) {
        context->delRef();
    }
}

int Thread::CompiledFunctionExecutor::execute()
{
    Context* context = m_context.load();
    if (!context || m_function.empty()) {
        return 0;
    }
    ::jsglue::AbstractContext::ThreadEntry entry(context);
    if (!entry.entered()) {
        return lyr::Thread::Cancelled;
    }
    const int result = m_function.call(context, duk_get_top(entry.handle()), false);
    // Ended by a stop or by the context's closing, whatever the function did last.
    if (context->interruptRequested()) {
        return lyr::Thread::Cancelled;
    }
    switch (result) {
    case 0:
        return 0;
    case 1:
        return 1;
    default:
        return -6;
    }
}

lyr::AbstractThreadExecutableFunction* Thread::CompiledFunctionExecutor::clone() const
{
    return new CompiledFunctionExecutor(m_context.load(), m_function);
}

Thread::Thread(Context* context, ::jsglue::CompiledFunction function)
    : m_executor(new CompiledFunctionExecutor(context, std::move(function)))
{
    initialize(m_executor);
}

Thread::~Thread()
{
    Context* context = m_executor->context();
    if (running()) {
        stop();
        if (context && context->holdsLock()) {
            // The run may need the lock to end. A copy shares the run; the job waits for its end once the lock
            // is given up, and only then gives back the reference the run relies on.
            auto* run = new lyr::Thread(static_cast<const lyr::Thread&>(*this));
            Context* reference = m_executor->takeContext();
            context->runWhenUnlocked([run, reference] {
                run->wait();
                delete run;
                if (reference) {
                    reference->delRef();
                }
            });
            return;
        }
        lyr::Thread::wait();
    }
    // The run has ended: the executor no longer reaches the context, whichever thread deletes it last.
    if (Context* reference = m_executor->takeContext()) {
        reference->delRef();
    }
}

void Thread::join()
{
    lyr::Thread::wait();
}

void Thread::waitFor(int ms)
{
    lyr::Thread::wait(ms);
}

} // namespace lyr::jsglue
