/*
 * Wraps whatever a constructor is given in a function object and hands it to an os::ThreadImpl,
 * which starts, stops and waits for the system thread. Constructors go through initialize(),
 * except the copy constructor, which copies the other's ThreadImpl.
 */
#include "threads/thread.h"

#include "os/threadimpl.h"

namespace lyr
{

const int Thread::Cancelled = os::ThreadImpl::Cancelled;

Thread::Thread()
{
    initialize(new util::EmptyThreadExecutableFunction());
}

Thread::Thread(void (*f)())
{
    initialize(new util::FreeZeroArgVoidExecutableFunction(f));
}

Thread::Thread(int (*f)())
{
    initialize(new util::FreeZeroArgIntExecutableFunction(f));
}

Thread::Thread(std::function<int()> f)
{
    initialize(new util::FreeZeroArgStdIntExecutableFunction(std::move(f)));
}

Thread::Thread(const Thread& other) : m_impl(new os::ThreadImpl(*other.m_impl))
{
}

Thread& Thread::operator=(const Thread& other)
{
    if (this == &other)
        return *this;
    // stop() only asks and nothing waits here, so the old function may still be running when its
    // ThreadImpl is deleted.
    if (running())
        stop();
    // Copied before the delete, so m_impl stays valid if the allocation throws.
    os::ThreadImpl* copy = new os::ThreadImpl(*other.m_impl);
    delete m_impl;
    m_impl = copy;
    return *this;
}

Thread::~Thread()
{
    delete m_impl;
}

void Thread::initialize(AbstractThreadExecutableFunction* f)
{
    delete m_impl;
    m_impl = new os::ThreadImpl(f);
}

bool Thread::run()
{
    return m_impl->run();
}

void Thread::stop()
{
    m_impl->stop();
}

void Thread::wait()
{
    m_impl->wait();
}

void Thread::wait(int milliseconds)
{
    m_impl->wait(static_cast<unsigned int>(milliseconds));
}

int Thread::exitCode() const
{
    return m_impl->exitCode();
}

bool Thread::running() const
{
    return m_impl->running();
}

bool Thread::currentStopRequested()
{
    return os::ThreadImpl::currentStopRequested();
}

}
