#pragma once

#include "core/lyrstring.h"
#include "core/vector.h"
#include "db/dblink.h"
#include "db/dbtypename.h"

namespace lyr
{
class MRObject;
class Renderer;
namespace resource
{
template <typename T>
class Link;
}
} // namespace lyr

namespace lyr
{

/// A link from an owner (an object with parent counts, such as a composite animation) to a T
/// found either as a resource of a resource tree (tree mode) or as a database object (database
/// mode). On the first read it binds the target: it takes a reference on it and records the owner
/// as one of its parents, unless the target is the owner or one of the owner's ancestors, in which
/// case the cycle is refused and nothing is taken. Any change lets the bound target go first.
///
/// MR is the class with parent counts (isParent, addParent, removeParent) that T derives from;
/// RL is the resource link to T (get, setPath, setTree).
template <typename T, typename MR = lyr::MRObject, typename RL = lyr::resource::Link<T>>
class TreeDbLink
{
public:
    explicit TreeDbLink(MR* owner) : m_owner(owner) {}
    TreeDbLink(const TreeDbLink&) = delete;
    TreeDbLink& operator=(const TreeDbLink&) = delete;
    ~TreeDbLink() { detach(); }

    /// Database mode: the target is found in this database.
    void setDatabase(lyr::db::Database* database)
    {
        detach();
        m_db_link.setDatabase(database);
        m_tree_mode = false;
    }
    /// Database mode: the target is the object with this major id.
    void setMajorId(unsigned long long majorId)
    {
        detach();
        m_db_link.setMajorId(majorId);
        m_tree_mode = false;
    }
    /// Tree mode: the target is found in that renderer's tree of that name.
    void setTree(lyr::Renderer* renderer, const lyr::String& treeName)
    {
        detach();
        m_resource_link.setTree(renderer, treeName);
        m_tree_mode = true;
    }
    /// Tree mode: the target is the resource at that path.
    void setPath(const lyr::String& path)
    {
        detach();
        m_resource_link.setPath(path);
        m_tree_mode = true;
    }

    /// The target (null when there is none), bound on first use. When the link now resolves to
    /// another object than the bound one, the bound one is let go and the new one bound.
    T* value()
    {
        T* target = resolve();
        if (m_attached && target == m_bound) {
            return target;
        }
        detach();
        if (!target) {
            return nullptr;
        }
        if (m_owner && isAncestorOrSelf(static_cast<MR*>(target))) {
            m_refused = true;
        } else {
            target->addRef();
            if (m_owner) {
                target->addParent(m_owner);
            }
            m_refused = false;
        }
        m_bound = target;
        m_attached = true;
        return target;
    }

    bool treeMode() const { return m_tree_mode; }
    bool attached() const { return m_attached; }
    bool refused() const { return m_refused; }
    const lyr::db::Link& databaseLink() const { return m_db_link; }
    RL& resourceLink() { return m_resource_link; }

private:
    T* resolve()
    {
        if (m_tree_mode) {
            return m_resource_link.get();
        }
        lyr::db::Object* object = m_db_link.get();
        if (object && object->isInstanceOf(lyr::db::TypeName<T>::name())) {
            return dynamic_cast<T*>(object);
        }
        return nullptr;
    }

    bool isAncestorOrSelf(MR* target)
    {
        if constexpr (requires { m_owner->isParent(target); }) {
            return m_owner->isParent(target);
        } else {
            lyr::Vector<MR*> visited;
            return m_owner->isParent(target, visited);
        }
    }

    // Lets go of the object bound at attach time (not of whatever the link finds now, which may
    // be another object).
    void detach()
    {
        if (m_attached && !m_refused && m_bound) {
            T* bound = m_bound;
            m_bound = nullptr;
            if (m_owner) {
                bound->removeParent(m_owner);
            }
            bound->delRef();
        }
        m_bound = nullptr;
        m_attached = false;
        m_refused = false;
    }

    bool m_tree_mode = false;
    bool m_attached = false;
    bool m_refused = false;
    lyr::db::Link m_db_link;
    RL m_resource_link;
    MR* m_owner;
    T* m_bound = nullptr;
};

} // namespace lyr
