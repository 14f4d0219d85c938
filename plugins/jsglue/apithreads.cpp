#include "plugins/jsglue/api.h"

#include "jsglue/callables.h"
#include "jsglue/classbinding.h"
#include "jsglue/values.h"
#include "plugins/jsglue/context.h"
#include "plugins/jsglue/threads.h"

// Script threads, mutexes and semaphores.
namespace lyr::jsglue
{

namespace
{

using ::jsglue::ClassBinding;
using ::jsglue::ThisRetLambda;
using ::jsglue::ThisVoidLambda;

// Runs a blocking call with the context's heap and lock given up, so that the threads it waits for can run.
template <typename F>
auto whileUnlocked(Context* context, F&& call)
{
    ::jsglue::AbstractContext::Unlocked unlocked(context);
    return call();
}

void addBinding(Context* context, const char* name, ClassBinding* binding, const char* constructor)
{
    binding->setPrototypeFunction(constructor);
    if (!context->addClassBinding(name, binding)) {
        delete binding;
    }
}

} // namespace

void exposeThread(Context* context)
{
    auto* b = new ClassBinding();
    b->addConstructor("LyrThread", new ::jsglue::PtrConstructor<Thread, Context*, ::jsglue::CompiledFunction>());
    b->addMethod("run", new ThisRetLambda<bool, Thread>([](Thread* self) { return self->run(); }));
    b->addMethod("stop", new ThisVoidLambda<Thread>([](Thread* self) { self->stop(); }));
    b->addMethod("exitCode", new ThisRetLambda<int, Thread>([context](Thread* self) {
                     return whileUnlocked(context, [self] { return self->exitCode(); });
                 }));
    auto join = [context](Thread* self) { whileUnlocked(context, [self] { self->join(); }); };
    auto wait_for = [context](Thread* self, int ms) { whileUnlocked(context, [self, ms] { self->waitFor(ms); }); };
    b->addMethod("wait", new ThisVoidLambda<Thread>(join));
    b->addMethod("wait", new ThisVoidLambda<Thread, int>(wait_for));
    b->addMethod("join", new ThisVoidLambda<Thread>(join));
    b->addMethod("waitFor", new ThisVoidLambda<Thread, int>(wait_for));
    b->addMethod("running", new ThisRetLambda<bool, Thread>([](Thread* self) { return self->running(); }));
    addBinding(context, "lyr::jsglue::Thread", b, "LyrThread");
}

void exposeMutex(Context* context)
{
    auto* b = new ClassBinding();
    b->addConstructor("LyrMutex", new ::jsglue::PtrConstructor<Mutex>());
    b->addMethod("lock", new ThisVoidLambda<Mutex>([context](Mutex* self) {
                     whileUnlocked(context, [self] { self->lock(); });
                 }));
    b->addMethod("unlock", new ThisVoidLambda<Mutex>([](Mutex* self) { self->unlock(); }));
    addBinding(context, "lyr::jsglue::Mutex", b, "LyrMutex");
}

void exposeSemaphore(Context* context)
{
    auto* b = new ClassBinding();
    b->addConstructor("LyrSemaphore", new ::jsglue::PtrConstructor<Semaphore>());
    b->addConstructor("LyrSemaphore", new ::jsglue::PtrConstructor<Semaphore, unsigned int>());
    b->addConstructor("LyrSemaphore", new ::jsglue::PtrConstructor<Semaphore, unsigned int, unsigned int>());
    b->addMethod("consume", new ThisVoidLambda<Semaphore, unsigned int>([context](Semaphore* self, unsigned int n) {
                     whileUnlocked(context, [self, n] { self->consume(n); });
                 }));
    b->addMethod("release", new ThisVoidLambda<Semaphore, unsigned int>(
                                [](Semaphore* self, unsigned int n) { self->release(n); }));
    b->addMethod("value", new ThisRetLambda<int, Semaphore>([](Semaphore* self) { return self->value(); }));
    addBinding(context, "lyr::jsglue::Semaphore", b, "LyrSemaphore");
}

} // namespace lyr::jsglue
