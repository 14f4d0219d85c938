#include "os/muteximpl.h"

namespace lyr::os
{

void MutexImpl::lock()
{
    m_mutex.lock();
}

void MutexImpl::unlock()
{
    m_mutex.unlock();
}

bool MutexImpl::tryLock()
{
    return m_mutex.try_lock();
}

}
