#pragma once

#include "core/hash.h"
#include "core/vector.h"
#include "gl/geometries.h"
#include "gl/glhost.h"

namespace lyr::os
{

/// A pool of four-point geometries of one kind. Takes are last-in first-out; an empty pool makes a new
/// geometry. The pool owns every geometry it made or was given, taken or not.
template <typename T>
class GLSpriteGeometryStorage
{
public:
    GLSpriteGeometryStorage() = default;
    GLSpriteGeometryStorage(const GLSpriteGeometryStorage&) = delete;
    GLSpriteGeometryStorage& operator=(const GLSpriteGeometryStorage&) = delete;
    ~GLSpriteGeometryStorage() { clear(); }

    /// Uses the renderer for new geometries and makes `count` free ones (no GL call).
    void setRenderer(lyr::GLHost* renderer, unsigned int count)
    {
        m_renderer = renderer;
        for (unsigned int i = 0; i < count; ++i) {
            pushFree(new T(renderer, 4));
        }
    }
    lyr::GLHost* renderer() const { return m_renderer; }

    /// The most recently given-back geometry, or a new one.
    T* take()
    {
        T* geometry = nullptr;
        if (m_free.empty()) {
            geometry = new T(m_renderer, 4);
        } else {
            geometry = m_free.back();
            m_free.pop_back();
            m_free_set.erase(geometry);
        }
        m_taken.insert(geometry, geometry);
        return geometry;
    }

    /// Gives a geometry back. Null, or a geometry that is already free, is refused (logged) so that it
    /// is never handed to two holders. Returns whether it was stored.
    bool store(T* geometry)
    {
        if (!geometry) {
            return false;
        }
        if (m_free_set.contains(geometry)) {
            lyr::hostOrDefault(m_renderer)->logLine(lyr::GLHost::LogWarning,
                                                    "lyr::os::GLSpriteGeometryStorage::store: geometry given back twice",
                                                    __FILE__, __LINE__);
            return false;
        }
        m_taken.erase(geometry);
        pushFree(geometry);
        return true;
    }

    /// Calls f on every geometry, taken ones first.
    template <typename F>
    void forEach(F f) const
    {
        for (const auto& entry : m_taken) {
            f(entry.first);
        }
        for (T* geometry : m_free) {
            f(geometry);
        }
    }

    /// Deletes every geometry (GL objects are not released).
    void clear()
    {
        for (const auto& entry : m_taken) {
            delete entry.first;
        }
        m_taken.clear();
        for (T* geometry : m_free) {
            delete geometry;
        }
        m_free.clear();
        m_free_set.clear();
    }

    size_t takenCount() const { return m_taken.size(); }
    size_t freeCount() const { return m_free.size(); }

private:
    void pushFree(T* geometry)
    {
        m_free.push_back(geometry);
        m_free_set.insert(geometry, true);
    }

    lyr::Hash<T*, T*> m_taken;
    lyr::Vector<T*> m_free;
    lyr::Hash<T*, bool> m_free_set;  // membership of m_free, to refuse a second give-back
    lyr::GLHost* m_renderer = nullptr;
};

/// The four quad pools of a renderer's sprites.
class GLSpriteGeometryStorages
{
public:
    static constexpr unsigned int InitialCount = 100;

    ~GLSpriteGeometryStorages()
    {
        m_untextured3d.clear();
        m_untextured2d.clear();
        m_textured3d.clear();
        m_textured2d.clear();
    }

    /// Fills each pool with InitialCount geometries for the renderer.
    void setRenderer(lyr::GLHost* renderer, unsigned int count = InitialCount)
    {
        m_textured2d.setRenderer(renderer, count);
        m_textured3d.setRenderer(renderer, count);
        m_untextured2d.setRenderer(renderer, count);
        m_untextured3d.setRenderer(renderer, count);
    }

    GLSpriteGeometryStorage<GLTexturedGeometry2D> m_textured2d;
    GLSpriteGeometryStorage<GLTexturedGeometry3D> m_textured3d;
    GLSpriteGeometryStorage<GLUntexturedGeometry2D> m_untextured2d;
    GLSpriteGeometryStorage<GLUntexturedGeometry3D> m_untextured3d;
};

} // namespace lyr::os
