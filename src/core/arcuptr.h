#pragma once

#include "core/refcountable.h"
#include "core/vector.h"

#include <memory>

namespace lyr {

/// Deleter that releases one reference instead of deleting.
struct RefCountableDeleter {
    void operator()(RefCountable* object) const { RefCountable::delRefInstance(object); }
};

/// Owning pointer to a reference-counted object: holds one reference, released on destruction.
template <typename T>
class ARCUPtr : public std::unique_ptr<T, RefCountableDeleter> {
public:
    using Base = std::unique_ptr<T, RefCountableDeleter>;

    /// Creates a new default-constructed object and holds a reference on it.
    ARCUPtr() : Base(new T()) { this->get()->addRef(); }
    /// Holds a new reference on object (nothing for null).
    explicit ARCUPtr(T* object) : Base(object) {
        if (object) object->addRef();
    }
};

namespace util {

/// Releases one reference on every element, then empties the vector.
template <typename T>
void clear_referenced(Vector<T*>& elements) {
    for (T* element : elements)
        if (element) element->delRef();
    elements.clear();
}

}  // namespace util

}  // namespace lyr
