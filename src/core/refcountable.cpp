#include "core/refcountable.h"

namespace lyr
{

void RefCountable::addRef()
{
    m_refs_count.fetch_add(1, std::memory_order_relaxed);
}

void RefCountable::delRef()
{
    // A release without a matching addRef takes the count below 0 and deletes nothing.
    if (m_refs_count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete this;
    }
}

RefCountable::~RefCountable() = default;

void RefCountable::delRefInstance(RefCountable* object)
{
    if (object) {
        object->delRef();
    }
}

} // namespace lyr
