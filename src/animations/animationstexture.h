#pragma once

#include "animations/animationsanimation.h"
#include "core/geometry2d.h"
#include "core/hash.h"
#include "core/refcountable.h"
#include "core/vector.h"

namespace lyr::resource
{
class Folder;
class Tree;
} // namespace lyr::resource

namespace lyr::animations
{

/// Steps a sprite through sprite options resources by name.
class OptionList : public Animation
{
public:
    OptionList();
    LYR_CLASS_METADATA("lyr::animations::OptionList", lyr::animations::Animation)

    /// Base keys, then "list" (an array of strings; empty loads and makes the animation invalid).
    bool loadFromValue(const picojson::value& value) override;
    void setState(Instance* instance, double time) override;
    setstate::AbstractSetStateCommand* stateCommand(lyr::db::Object* object) override;
    bool applicableTo(lyr::db::Object* object) override;

    /// An empty list makes the animation invalid.
    void setList(const lyr::Vector<lyr::String>& list);
    const lyr::Vector<lyr::String>& list() const { return m_list; }

    static lyr::db::schema::Schema* basicSchema();
    lyr::db::schema::Schema* schema() const override;

private:
    lyr::Vector<lyr::String> m_list;
};

/// Steps the object's texture coordinates through the texture rectangles of sprite options named
/// by their paths from the root of the tree that holds the animation.
class TextureCoordinatesList : public Animation
{
public:
    TextureCoordinatesList();
    LYR_CLASS_METADATA("lyr::animations::TextureCoordinatesList", lyr::animations::Animation)

    bool loadFromValue(const picojson::value& value) override;
    void setState(Instance* instance, double time) override;
    setstate::AbstractSetStateCommand* stateCommand(lyr::db::Object* object) override;
    bool applicableTo(lyr::db::Object* object) override;
    /// Stores both for later look-ups; once a look-up has found the tree, it stays where names are found.
    void setTreeName(lyr::Renderer* renderer, const lyr::String& treeName) override;
    /// The same, and holds a reference on keeper (the counted owner of the renderer, such as a renderer scripts
    /// made) for as long as the renderer is stored.
    void setTreeName(lyr::Renderer* renderer, const lyr::String& treeName, lyr::RefCountable* keeper);

    /// An empty list makes the animation invalid; the cache stays.
    void setList(const lyr::Vector<lyr::String>& list);
    const lyr::Vector<lyr::String>& list() const { return m_list; }
    /// The texture rectangle of the sprite options at the path, or null (a miss is not cached). The
    /// result points into the cache until the animation's folder changes.
    const lyr::Rect2D* coordinates(const lyr::String& name);

    static lyr::db::schema::Schema* basicSchema();
    lyr::db::schema::Schema* schema() const override;

private:
    lyr::Hash<lyr::String, lyr::Rect2D> m_cache;
    lyr::resource::Folder* m_root = nullptr;
    lyr::resource::Folder* m_cached_folder = nullptr;
    lyr::Vector<lyr::String> m_list;
    lyr::Renderer* m_renderer = nullptr;
    lyr::Ref<lyr::RefCountable> m_renderer_keeper;
    lyr::Ref<lyr::RefCountable> m_tree_in_use;  // holds m_tree
    lyr::resource::Tree* m_tree = nullptr;       // found at the first look-up, then kept
    lyr::String m_tree_name;
};

/// Blends the object's texture coordinates corner by corner from a start to an end rectangle.
class TextureCoordinatesContinuous : public Animation
{
public:
    TextureCoordinatesContinuous();
    LYR_CLASS_METADATA("lyr::animations::TextureCoordinatesContinuous", lyr::animations::Animation)

    /// Base keys, then "start_rect" and "end_rect" (both or neither stored).
    bool loadFromValue(const picojson::value& value) override;
    void setState(Instance* instance, double time) override;
    setstate::AbstractSetStateCommand* stateCommand(lyr::db::Object* object) override;
    bool applicableTo(lyr::db::Object* object) override;

    void setStartRect(const lyr::Rect2D& rect) { m_start = rect; }
    const lyr::Rect2D& startRect() const { return m_start; }
    void setEndRect(const lyr::Rect2D& rect) { m_end = rect; }
    const lyr::Rect2D& endRect() const { return m_end; }
    lyr::Rect2D rectAt(double progress) const;

    static lyr::db::schema::Schema* basicSchema();
    lyr::db::schema::Schema* schema() const override;

private:
    lyr::Rect2D m_start;
    lyr::Rect2D m_end;
};

} // namespace lyr::animations

LYR_DB_TYPENAME("lyr::animations::OptionList", true, lyr::animations::OptionList);
LYR_DB_TYPENAME("lyr::animations::TextureCoordinatesList", true, lyr::animations::TextureCoordinatesList);
LYR_DB_TYPENAME("lyr::animations::TextureCoordinatesContinuous", true, lyr::animations::TextureCoordinatesContinuous);
