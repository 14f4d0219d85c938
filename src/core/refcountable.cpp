#include "core/refcountable.h"

namespace lyr
{

void RefCountable::addRef()
{
    ++m_refs_count;
}

void RefCountable::delRef()
{
    // A release without a matching addRef takes the count below 0 and deletes nothing.
    if (--m_refs_count == 0) {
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
