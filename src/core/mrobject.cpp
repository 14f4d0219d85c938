/*
 * Keeps a hold count for each parent in a hash and answers ancestry questions by walking from
 * child to parents, depth first.
 */
#include "core/mrobject.h"

#include <algorithm>

namespace lyr
{

void MRObject::addParent(MRObject* parent)
{
    const auto it = m_parents.find(parent);
    if (it == m_parents.end()) {
        m_parents.insert(parent, 1u);
    } else {
        ++it->second;
    }
}

void MRObject::removeParent(MRObject* parent)
{
    const auto it = m_parents.find(parent);
    if (it == m_parents.end()) {
        return;
    }
    if (it->second > 1) {
        --it->second;
    } else {
        m_parents.erase(it);
    }
}

bool MRObject::isParent(const MRObject* object, const lyr::Vector<const MRObject*>& visited) const
{
    // Tested before the visited list, so an object counts as its own ancestor.
    if (object == this) {
        return true;
    }
    if (std::find(visited.begin(), visited.end(), this) != visited.end()) {
        return false;
    }
    // Each level passes on its own copy of the path. If A and B are parents of each other, asking
    // A about X goes A, B, A and ends there with false.
    lyr::Vector<const MRObject*> next(visited);
    next.push_back(this);
    for (const auto& [parent, count] : m_parents) {
        (void)count;
        if (parent->isParent(object, next)) {
            return true;
        }
    }
    return false;
}

uint32_t MRObject::parentCount(const MRObject* parent) const
{
    const auto it = m_parents.find(const_cast<MRObject*>(parent));
    return it == m_parents.end() ? 0u : it->second;
}

} // namespace lyr
