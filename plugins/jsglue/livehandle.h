#pragma once

#include <memory>

namespace lyr::jsglue
{

/// What a script holds for an engine object that may be destroyed while the script keeps it: the object and a
/// record that expires with it, so that a handle to a destroyed object is refused even when a new object takes
/// the same address.
template <typename T>
struct LiveHandle
{
    T* object = nullptr;
    std::weak_ptr<const void> alive;

    /// The object while it lives, else null.
    T* live() const { return alive.expired() ? nullptr : object; }
};

} // namespace lyr::jsglue
