/*
 * Steps or blends what a sprite shows while an animation runs. Two of the animations pick a list
 * entry from eased progress: one writes the entry itself as the options name, the other first
 * turns it into a texture rectangle by looking it up in a resource tree. The third interpolates
 * between two fixed rectangles and needs no look-up. In all of them applicableTo decides whether
 * an object can be driven, stateCommand builds the command that writes the property, and setState
 * computes a value each step and applies it through the instance's command. Looked-up rectangles
 * are cached until the folder used for the look-up changes.
 */
#include "animations/animationstexture.h"

#include "animations/animationreaders.h"
#include "animations/animationsinstance.h"
#include "animations/animationslist.h"
#include "animations/setstate.h"
#include "db/dbdatabase.h"
#include "db/dbtable.h"
#include "db/schema.h"
#include "render/renderer.h"
#include "resource/folder.h"
#include "resource/tree.h"
#include "resource/tree.h"
#include "scene/sprite2doptions.h"

namespace lyr::animations
{

namespace
{

const char* const coordinatesProperty = "texturecoordinates";

// A missing "list" fails the load, while an empty one is still stored and leaves validity to the
// setter. The store parameter is a plain function pointer, so only lambdas without captures fit;
// each caller passes its own this, which makes their static_cast sound.
bool loadList(Animation* animation, const picojson::value& value,
              void (*store)(Animation*, const lyr::Vector<lyr::String>&))
{
    const lyr::Maybe<lyr::Vector<lyr::String>> list = read::strings(value, "list");
    if (!list.exists()) {
        return false;
    }
    store(animation, list.value());
    return true;
}

setstate::AbstractSetStateCommand* coordinatesCommand(Animation* animation, lyr::db::Object* object)
{
    // An object that cannot be driven gets a dummy command instead of null.
    if (!animation->applicableTo(object)) {
        return new setstate::DummyCommand<lyr::Rect2D>();
    }
    return setstate::commandFor<lyr::Rect2D>(object, coordinatesProperty, {"lyr::Sprite2D", "lyr::db::custom::Object"});
}

bool hasCoordinates(Animation* animation, lyr::db::Object* object)
{
    // The null test must come first, because getProperty is called on the object.
    return object && animation->valid() && object->getProperty<lyr::Rect2D>(coordinatesProperty).exists();
}

} // namespace

OptionList::OptionList()
{
    // Saves the coordinates as well as the options, although setState writes only the options.
    m_creators.push_back(new SavedObjectPropertyCreator<lyr::String>("options"));
    m_creators.push_back(new SavedObjectPropertyCreator<lyr::Rect2D>(coordinatesProperty));
}

void OptionList::setList(const lyr::Vector<lyr::String>& list)
{
    m_list = list;
    setParametersValid(!m_list.empty());
    updateValidFlag();
}

bool OptionList::loadFromValue(const picojson::value& value)
{
    return Animation::loadFromValue(value) &&
           loadList(this, value, [](Animation* a, const lyr::Vector<lyr::String>& l) {
               static_cast<OptionList*>(a)->setList(l);
           });
}

void OptionList::setState(Instance* instance, double time)
{
    const long index = listIndexAt(easing()->evalBounded(time, this->time()), m_list.size());
    // A negative index means there is nothing to show; cast to size_t it would become a huge
    // subscript.
    if (index >= 0) {
        setstate::apply(instance->stateCommand(), m_list[static_cast<size_t>(index)]);
    }
}

setstate::AbstractSetStateCommand* OptionList::stateCommand(lyr::db::Object* object)
{
    if (!applicableTo(object)) {
        return new setstate::DummyCommand<lyr::String>();
    }
    return setstate::commandFor<lyr::String>(object, "options", {"lyr::Sprite2D", "lyr::db::custom::Object"});
}

bool OptionList::applicableTo(lyr::db::Object* object)
{
    return object && valid() && object->getProperty<lyr::String>("options").exists();
}

lyr::db::schema::Schema* OptionList::basicSchema()
{
    // Built once, on the first call, on top of the base schema, then shared by every OptionList.
    static lyr::db::schema::Schema* const schema = lyr::db::schema::makeClassSchema(
        Animation::basicSchema(),
        {{"list", new lyr::db::MethodPair<OptionList, lyr::Vector<lyr::String>>(&OptionList::list, &OptionList::setList)}});
    return schema;
}

lyr::db::schema::Schema* OptionList::schema() const
{
    return basicSchema();
}

TextureCoordinatesList::TextureCoordinatesList()
{
    m_creators.push_back(new SavedObjectPropertyCreator<lyr::Rect2D>(coordinatesProperty));
}

void TextureCoordinatesList::setList(const lyr::Vector<lyr::String>& list)
{
    // The cache is keyed by name and not by position, so rectangles already found stay usable with
    // the new list.
    m_list = list;
    setParametersValid(!m_list.empty());
    updateValidFlag();
}

bool TextureCoordinatesList::loadFromValue(const picojson::value& value)
{
    return Animation::loadFromValue(value) &&
           loadList(this, value, [](Animation* a, const lyr::Vector<lyr::String>& l) {
               static_cast<TextureCoordinatesList*>(a)->setList(l);
           });
}

void TextureCoordinatesList::setTreeName(lyr::Renderer* renderer, const lyr::String& treeName)
{
    setTreeName(renderer, treeName, nullptr);
}

// Passing a null keeper, as the shorter overload does, replaces any keeper from an earlier call. A
// null renderer makes coordinates fall back to the database's renderer.
void TextureCoordinatesList::setTreeName(lyr::Renderer* renderer, const lyr::String& treeName,
                                         lyr::RefCountable* keeper)
{
    m_renderer = renderer;
    m_renderer_keeper = lyr::Ref<lyr::RefCountable>(keeper);
    m_tree_name = treeName;
}

// Works in three stages: choose a folder (the animation's own parent, else the root of the named
// tree), climb from it to the topmost folder, then look the name up from there. With an animation
// in folder b inside a, the climb goes from b through a to the root, so the name must be a path
// from the root, not from b.
const lyr::Rect2D* TextureCoordinatesList::coordinates(const lyr::String& name)
{
    lyr::resource::Folder* folder = parentFolder();
    if (!folder) {
        if (!m_renderer) {
            lyr::db::Database* database = table() ? table()->database() : nullptr;
            if (!database) {
                return nullptr;
            }
            // A null result is not remembered as an answer: the next call asks the database again.
            m_renderer = database->renderer();
        }
        // The tree found first stays where names are looked up (a later setTreeName changes nothing). It is
        // held, so a tree the renderer drops or replaces is never read freed.
        if (!m_tree) {
            lyr::resource::Tree* tree = m_renderer ? m_renderer->tree(m_tree_name) : nullptr;
            // A tree that is absent or has no root yet is not stored, so a later call can still
            // find it.
            if (!tree || !tree->root()) {
                return nullptr;
            }
            m_tree_in_use = lyr::Ref<lyr::RefCountable>(tree);
            m_tree = tree;
        }
        // Read again on each call, so if the tree gets another root the comparison below notices
        // it and empties the cache.
        folder = m_tree->root();
        if (!folder) {
            return nullptr;
        }
    }
    // Cached rectangles belong to one folder. Clearing here ends the life of every rectangle whose
    // address was returned before, so callers should use the result at once, as setState does.
    if (folder != m_cached_folder) {
        m_cache.clear();
        m_cached_folder = folder;
        m_root = folder;
        while (m_root->parent()) {
            m_root = m_root->parent();
        }
    }
    const auto cached = m_cache.find(name);
    if (cached != m_cache.end()) {
        return &cached->second;
    }
    lyr::resource::Resource* found = m_root->resource(name);
    // The resource must pass both the metadata check and the dynamic_cast before its rectangle is
    // read; another kind of resource under that name counts as a miss.
    if (!found || !found->metaData()->canBeCastedTo(lyr::Sprite2D::Options::globalMetaData()->name())) {
        return nullptr;
    }
    auto* options = dynamic_cast<lyr::Sprite2D::Options*>(found);
    if (!options) {
        return nullptr;
    }
    // Stores a copy, so a later change to the resource's rectangle is not seen until the cache is
    // cleared. The returned address is that of the cached copy, not of the resource's member.
    m_cache.insert(name, options->TextureRectangle);
    return &m_cache.find(name)->second;
}

void TextureCoordinatesList::setState(Instance* instance, double time)
{
    const long index = listIndexAt(easing()->evalBounded(time, this->time()), m_list.size());
    if (index < 0) {
        return;
    }
    // A name that finds nothing applies nothing, so the object keeps the rectangle of the previous
    // step and the animation goes on.
    if (const lyr::Rect2D* rect = coordinates(m_list[static_cast<size_t>(index)])) {
        setstate::apply(instance->stateCommand(), *rect);
    }
}

setstate::AbstractSetStateCommand* TextureCoordinatesList::stateCommand(lyr::db::Object* object)
{
    return coordinatesCommand(this, object);
}

bool TextureCoordinatesList::applicableTo(lyr::db::Object* object)
{
    return hasCoordinates(this, object);
}

lyr::db::schema::Schema* TextureCoordinatesList::basicSchema()
{
    static lyr::db::schema::Schema* const schema = lyr::db::schema::makeClassSchema(
        Animation::basicSchema(),
        {{"list", new lyr::db::MethodPair<TextureCoordinatesList, lyr::Vector<lyr::String>>(
                      &TextureCoordinatesList::list, &TextureCoordinatesList::setList)}});
    return schema;
}

lyr::db::schema::Schema* TextureCoordinatesList::schema() const
{
    return basicSchema();
}

TextureCoordinatesContinuous::TextureCoordinatesContinuous()
{
    m_creators.push_back(new SavedObjectPropertyCreator<lyr::Rect2D>(coordinatesProperty));
}

bool TextureCoordinatesContinuous::loadFromValue(const picojson::value& value)
{
    if (!Animation::loadFromValue(value)) {
        return false;
    }
    // Both rectangles are read before either is stored, so a failed load leaves the earlier pair
    // untouched. The base keys have been loaded by then.
    const lyr::Maybe<lyr::Rect2D> start = read::rect(value, "start_rect");
    const lyr::Maybe<lyr::Rect2D> end = read::rect(value, "end_rect");
    if (!start.exists() || !end.exists()) {
        return false;
    }
    m_start = start.value();
    m_end = end.value();
    return true;
}

// Blends each of the four corners on its own, so the rectangles may differ in size and
// orientation. A corner going from x 0.2 to x 0.6 is at 0.3 when p is 0.25. Progress is not
// clamped: p of 1.5 would put that corner at 0.8, beyond the end.
lyr::Rect2D TextureCoordinatesContinuous::rectAt(double p) const
{
    lyr::Rect2D result;
    for (int k = 0; k < 4; ++k) {
        result[k] = lyr::Point2D(m_start[k].x() + p * (m_end[k].x() - m_start[k].x()),
                                 m_start[k].y() + p * (m_end[k].y() - m_start[k].y()));
    }
    return result;
}

void TextureCoordinatesContinuous::setState(Instance* instance, double time)
{
    // The list animations need a bounded value to stay inside their list; here rectAt takes
    // progress outside 0 to 1 as well, so plain eval serves and an easing may overshoot.
    const double p = easing()->eval(time, this->time());
    if (usable(p)) {
        setstate::apply(instance->stateCommand(), rectAt(p));
    }
}

setstate::AbstractSetStateCommand* TextureCoordinatesContinuous::stateCommand(lyr::db::Object* object)
{
    return coordinatesCommand(this, object);
}

bool TextureCoordinatesContinuous::applicableTo(lyr::db::Object* object)
{
    return hasCoordinates(this, object);
}

lyr::db::schema::Schema* TextureCoordinatesContinuous::basicSchema()
{
    // The rectangles are exposed through the plain setters, which unlike setList do not touch the
    // valid flag.
    static lyr::db::schema::Schema* const schema = lyr::db::schema::makeClassSchema(
        Animation::basicSchema(),
        {{"start_rect", new lyr::db::MethodPair<TextureCoordinatesContinuous, lyr::Rect2D>(
                            &TextureCoordinatesContinuous::startRect, &TextureCoordinatesContinuous::setStartRect)},
         {"end_rect", new lyr::db::MethodPair<TextureCoordinatesContinuous, lyr::Rect2D>(
                          &TextureCoordinatesContinuous::endRect, &TextureCoordinatesContinuous::setEndRect)}});
    return schema;
}

lyr::db::schema::Schema* TextureCoordinatesContinuous::schema() const
{
    return basicSchema();
}

} // namespace lyr::animations
