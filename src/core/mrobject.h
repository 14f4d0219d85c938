#pragma once

#include "core/hash.h"
#include "core/vector.h"

#include <cstdint>

namespace lyr
{

/// An object that counts the holders that keep it as a child (its parents), so that a holder can
/// ask whether taking an object would make it its own ancestor. Copies start without parents.
class MRObject
{
public:
    MRObject() = default;
    MRObject(const MRObject&) {}
    MRObject& operator=(const MRObject&) { return *this; }
    ~MRObject() = default;

    /// Counts one more hold by the parent.
    void addParent(MRObject* parent);
    /// Counts one hold less; the parent is forgotten at zero. An absent parent changes nothing.
    void removeParent(MRObject* parent);
    /// Whether object is this one or, transitively, one of its parents. visited lists the objects
    /// already asked (callers pass an empty list); cycles end there.
    bool isParent(const MRObject* object, const lyr::Vector<const MRObject*>& visited) const;
    bool isParent(const MRObject* object) const { return isParent(object, {}); }

    /// How often the parent holds this object; 0 when it does not.
    uint32_t parentCount(const MRObject* parent) const;
    bool hasParents() const { return m_parents.size() != 0; }

private:
    lyr::Hash<MRObject*, uint32_t> m_parents;
};

} // namespace lyr
