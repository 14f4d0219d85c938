/*
 * Forwards each lock call to an os::MutexImpl that every Mutex allocates for itself and deletes in
 * its destructor; ScopedLock ties one acquisition to a block.
 */
#include "threads/mutex.h"

#include "os/muteximpl.h"

#include <cassert>

namespace lyr
{

Mutex::Mutex() : m_impl(new os::MutexImpl())
{
}

Mutex::Mutex(const Mutex&) : m_impl(new os::MutexImpl())
{
}

// Keeps its own m_impl, since sharing the other's pointer would make two destructors delete it.
Mutex& Mutex::operator=(const Mutex&)
{
    return *this;
}

Mutex::~Mutex()
{
    delete m_impl;
}

void Mutex::lock()
{
    m_impl->lock();
}

void Mutex::unlock()
{
    m_impl->unlock();
}

bool Mutex::tryLock()
{
    return m_impl->tryLock();
}

bool Mutex::tryLockFor(unsigned int milliseconds)
{
    return m_impl->tryLockFor(milliseconds);
}

bool Mutex::heldByCurrentThread() const
{
    return m_impl->heldByCurrentThread();
}

ScopedLock::ScopedLock(Mutex* m) : m_mutex(m)
{
    assert(m_mutex != nullptr);
    m_mutex->lock();
}

ScopedLock::~ScopedLock()
{
    m_mutex->unlock();
}

}
