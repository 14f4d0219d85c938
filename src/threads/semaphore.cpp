/*
 * Forwards counting and waiting to an os::SemaphoreImpl that each Semaphore allocates and deletes;
 * the count, the maximum and the refused state live there.
 */
#include "threads/semaphore.h"

#include "os/semaphoreimpl.h"

namespace lyr
{

Semaphore::Semaphore(unsigned int initial, unsigned int maximum) : m_impl(new os::SemaphoreImpl(initial, maximum))
{
}

Semaphore::Semaphore(const Semaphore&) : m_impl(new os::SemaphoreImpl(0, 32767))
{
}

// Keeps m_impl, so threads blocked in this semaphore are not left waiting on a deleted object.
Semaphore& Semaphore::operator=(const Semaphore&)
{
    return *this;
}

Semaphore::~Semaphore()
{
    delete m_impl;
}

void Semaphore::consume(unsigned int n)
{
    m_impl->consume(n);
}

bool Semaphore::tryConsume(unsigned int milliseconds)
{
    return m_impl->tryConsume(milliseconds);
}

void Semaphore::release(unsigned int n)
{
    m_impl->release(n);
}

int Semaphore::value() const
{
    return m_impl->value();
}

int Semaphore::waiters() const
{
    return m_impl->waiters();
}

bool Semaphore::refused() const
{
    return m_impl->refused();
}

}
