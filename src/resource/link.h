#pragma once

#include "core/liveness.h"
#include "core/lyrstring.h"
#include "core/pointercallback.h"
#include "core/vector.h"
#include "resource/resource.h"

#include <algorithm>

namespace lyr
{
class Renderer;
}

namespace lyr::resource
{

class Tree;

/// A lazy reference by path to a resource of an expected class, found either in a tree set
/// directly or in the tree a renderer registers under a name. Holds no reference on the resource, nor on the
/// renderer, which it forgets once destroyed.
class AbstractLink
{
public:
    explicit AbstractLink(const lyr::String& resourceType);
    AbstractLink(const AbstractLink& other);
    AbstractLink& operator=(const AbstractLink&) = delete;
    /// Leaves the resource's link list when the resource recorded the link.
    virtual ~AbstractLink();

    /// Binds the link to a resource, or to none.
    virtual void attach(Resource* resource);
    /// Forgets the resource without touching any link list (the resource is going away).
    void detach();
    /// The resource, looked up on first use; null when it cannot be found (tried again next time).
    Resource* resource() const;

    void setPath(const lyr::String& path);
    const lyr::String& path() const { return m_path; }
    const lyr::String& resourceType() const { return m_resource_type; }
    /// Resolves in this tree from now on.
    void setTree(Tree* tree);
    /// Resolves in the renderer's tree of that name from now on.
    void setTree(lyr::Renderer* renderer, const lyr::String& treeName);
    void setRenderer(lyr::Renderer* renderer);
    /// The tree the link resolves in, found on demand.
    Tree* tree() const;
    lyr::Renderer* renderer() const;
    const lyr::String& treeName() const { return m_tree_name; }
    bool byTreeName() const { return m_by_tree_name; }

protected:
    void letGo();

    bool m_resource_stores_links = false;
    lyr::String m_path;
    lyr::String m_resource_type;
    mutable Resource* m_resource = nullptr;
    mutable Tree* m_tree = nullptr;
    WatchedPtr<lyr::Renderer> m_renderer;
    lyr::String m_tree_name;
    bool m_by_tree_name = false;
};

/// A link to a resource of class T with callbacks run after every attach to a resource.
template <typename T>
class Link : public AbstractLink
{
public:
    Link() : AbstractLink(T::globalMetaData()->name()) {}
    Link(const Link& other) : AbstractLink(other)
    {
        for (lyr::util::PointerCallback<T>* callback : other.m_callbacks)
            m_callbacks.push_back(callback->copy());
    }
    ~Link() override = default;

    void attach(Resource* resource) override
    {
        AbstractLink::attach(resource);
        if (resource)
            callCallbacks(static_cast<T*>(resource));
    }

    /// Appends a callback unless the list holds it already; the link owns it.
    void addCallback(lyr::util::PointerCallback<T>* callback)
    {
        if (callback && std::find(m_callbacks.begin(), m_callbacks.end(), callback) == m_callbacks.end())
            m_callbacks.push_back(callback);
    }
    void callCallbacks(T* resource)
    {
        for (lyr::util::PointerCallback<T>* callback : m_callbacks)
            callback->call(resource);
    }
    /// The resource as a T, or null.
    T* get() const { return static_cast<T*>(resource()); }

private:
    lyr::PtrVector<lyr::util::PointerCallback<T>> m_callbacks;
};

/// A link that also keeps one reference on the resource it holds. Its holder sets a new path
/// with setPath and reads the held resource with get, which resolves it again after a change.
template <typename T>
class StrongLink
{
public:
    StrongLink() = default;
    StrongLink(const StrongLink&) = delete;
    StrongLink& operator=(const StrongLink&) = delete;
    virtual ~StrongLink()
    {
        if (m_held)
            m_held->delRef();
        m_held = nullptr;
    }

    /// Holds a resource (or none), releasing the one held before.
    virtual void attach(T* resource)
    {
        // Take the new reference first: the old resource may be the new one.
        if (resource)
            resource->addRef();
        if (m_held)
            m_held->delRef();
        m_dirty = false;
        m_held = resource;
        m_link.AbstractLink::attach(resource);
        if (resource)
            m_link.callCallbacks(resource);
    }

    void setPath(const lyr::String& path)
    {
        m_link.setPath(path);
        m_dirty = true;
    }
    /// The held resource; after a path change the link is resolved again first.
    T* get()
    {
        if (m_dirty)
        {
            Resource* found = m_link.resource();
            if (found && found->isInstanceOf(T::globalMetaData()->name()))
            {
                attach(static_cast<T*>(found));
            }
            else
            {
                if (m_held)
                    m_held->delRef();
                m_held = nullptr;
            }
        }
        return m_held;
    }
    T* held() const { return m_held; }
    bool dirty() const { return m_dirty; }
    void setDirty(bool dirty) { m_dirty = dirty; }
    Link<T>& link() { return m_link; }

private:
    T* m_held = nullptr;
    bool m_dirty = false;
    Link<T> m_link;
};

} // namespace lyr::resource
