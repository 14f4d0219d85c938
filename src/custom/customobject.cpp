/*
 * Implements a scene object that owns both a sprite and a label and shows at most one of them,
 * chosen by the resource that its schema names. Setting a schema name, or a callback from the
 * schema link, leads to updateConfiguration, which picks the view and merges the schema's custom
 * fields into the object's own instance schema. Shared state such as area, angle and colour is
 * written to both views, so switching the view keeps it, while text settings go to the label and
 * texture settings to the sprite. The current view pointer is just an alias for one of the two and
 * owns nothing.
 */
#include "custom/customobject.h"

#include "core/pointercallback.h"
#include "db/dbproperty.h"
#include "db/dbvariant.h"
#include "render/renderer.h"
#include "resource/tree.h"
#include "texture/texture.h"

#include <memory>

namespace lyr::db::custom
{

namespace
{

// T must be named by the caller because it can't be deduced from the accessors; it is the value
// type under which the property is read and written.
template <typename T, typename Getter, typename Setter>
lyr::db::Property* method(Getter getter, Setter setter)
{
    return new lyr::db::MethodPair<Object, T>(getter, setter);
}

// The default's type follows the literal passed in: 0u makes an unsigned int variant and false a
// bool one, so the literal has to match the type given to method.
template <typename T>
lyr::db::Property* optional(lyr::db::Property* property, const T& value)
{
    property->makeNonRequiredWithDefaultValue(new lyr::db::Variant(value));
    return property;
}

const lyr::PtrHash<lyr::String, lyr::db::Property>& emptyProperties()
{
    // Static, because callers keep a reference to it after the function returns.
    static const lyr::PtrHash<lyr::String, lyr::db::Property> empty;
    return empty;
}

} // namespace

Object::Object()
    : m_sprite(new lyr::Sprite2D()), m_label(new lyr::Label()), m_my_schema(new lyr::db::schema::Schema()),
      m_default_schema(new lyr::db::schema::Schema())
{
    m_link.setTree(lyr::Renderer::ref(), "");
    // The callback holds a plain pointer to this object and does not own it, so the link must not
    // fire after the object is gone.
    m_link.addCallback(new lyr::util::MethodOneArgCallback<Schema, Object, Object>(this, &Object::updateConfiguration));
    initDefaultSchema();
}

Object::~Object()
{
    delete m_sprite;
    delete m_label;
    delete m_default_schema;
    delete m_my_schema;
}

// Builds a chain of three schemas: the scene node's basic one, the default one with the built-in
// fields, and the instance one on top. Custom fields go into the instance schema alone, which is
// why its own properties can be listed or emptied without touching the built-in ones.
void Object::initDefaultSchema()
{
    using lyr::String;
    using lyr::db::schema::Schema;
    m_default_schema->addParent(lyr::SceneNode::basicSchema());
    // Those wrapped in optional have a default, so saved data may leave them out; the others stay
    // required. Enumerated label settings use their index accessors and are therefore stored as
    // unsigned numbers.
    const lyr::Pair<const char*, lyr::db::Property*> properties[] = {
        {"schema", method<String>(&Object::schemaName, &Object::setSchemaName)},
        {"font", method<String>(&Object::fontName, &Object::setFontName)},
        {"fontsize", method<unsigned int>(&Object::fontSize, &Object::setFontSize)},
        {"options", method<String>(&Object::options, &Object::setOptions)},
        {"linespacing", method<float>(&Object::lineSpacingRatio, &Object::setLineSpacingRatio)},
        {"texturecoordinates", method<Rect2D>(&Object::textureCoordinates, &Object::setTextureCoordinates)},
        {"angle", method<double>(&Object::angle, &Object::setAngle)},
        {"area", method<Rect2D>(&Object::area, &Object::setArea)},
        {"text", method<String>(&Object::string, &Object::setString)},
        {"color", method<AColor>(&Object::color, &Object::setColor)},
        {"flipx", method<bool>(&Object::flipX, &Object::setFlipX)},
        {"flipy", method<bool>(&Object::flipY, &Object::setFlipY)},
        {"maximallinewidth",
         optional(method<unsigned int>(&Object::maximalLineWidth, &Object::setMaximalLineWidth), 0u)},
        {"overflowstrategy",
         optional(method<unsigned int>(&Object::overflowStrategyAsIndex, &Object::setOverflowStrategyFromIndex), 0u)},
        {"breaktext", optional(method<unsigned int>(&Object::breakTextAsIndex, &Object::setBreakTextFromIndex), 0u)},
        {"textellipsisposition",
         optional(method<unsigned int>(&Object::textEllipsisAsIndex, &Object::setTextEllipsisPositionAsIndex), 0u)},
        {"maximallinescount",
         optional(method<unsigned int>(&Object::maximalLinesCount, &Object::setMaximalLinesCount), 0u)},
        {"overflowstrategyforlines",
         optional(method<unsigned int>(&Object::overflowStrategyForLinesAsIndex,
                                       &Object::setOverflowStrategyForLinesFromIndex),
                  0u)},
        {"textellipsispositionforlines",
         optional(method<unsigned int>(&Object::textEllipsisForLinesAsIndex,
                                       &Object::setTextEllipsisPositionForLinesAsIndex),
                  0u)},
        {"hasformatting", optional(method<bool>(&Object::hasFormatting, &Object::setHasFormatting), false)},
    };
    for (const auto& [name, property] : properties)
        m_default_schema->add(name, property);
    // Linked last, when the default schema is already filled.
    m_my_schema->addParent(m_default_schema);
}

lyr::db::schema::Schema* Object::schema() const
{
    return m_my_schema;
}

bool Object::load(const picojson::value& json)
{
    // The result is held back until the mode is switched off again, so a load that returns false
    // also leaves the sprite out of loading mode.
    m_sprite->toggleLoadingMode(true);
    const bool result = lyr::SceneNode::load(json);
    m_sprite->toggleLoadingMode(false);
    return result;
}

// The link, the sprite and the label must look names up in the same tree, so all three change
// together.
void Object::setTreeName(lyr::Renderer* renderer, const lyr::String& treeName)
{
    m_link.setTree(renderer, treeName);
    m_sprite->setTreeName(renderer, treeName);
    m_label->setTreeName(renderer, treeName);
}

const lyr::String& Object::schemaName() const
{
    return m_link.path();
}

void Object::setSchemaName(const lyr::String& name)
{
    m_link.setPath(name);
    // Looked up again also under the same name: the tree may hold another schema by now.
    m_link.lyr::resource::AbstractLink::attach(nullptr);
    // Called directly with whatever the link finds; a name that leads to no schema gives null here
    // and takes the custom fields and the view away.
    updateConfiguration(m_link.get());
}

// Handles three cases. A null schema drops the custom fields and the view. A schema whose item has
// no resource in the tree drops the view but keeps the fields. Otherwise the view is chosen first
// and the fields are merged afterwards, and the merge also happens when the resource is neither a
// font nor sprite options.
void Object::updateConfiguration(Schema* schema)
{
    if (!schema)
    {
        // The instance schema stays: this may run while it is loading this very object.
        lyr::Vector<lyr::String> names;
        // The names are copied first because removing a property changes the hash being walked.
        for (const auto& [name, property] : m_my_schema->ownProperties())
            names.push_back(name);
        for (const lyr::String& name : names)
            m_my_schema->remove(name);
        m_current_view = nullptr;
        return;
    }

    lyr::resource::Tree* tree = m_link.tree();
    // The schema's own item name is the key, so the schema and the font or sprite options it goes
    // with share one name in the tree.
    lyr::resource::Resource* resource = tree ? tree->resource(schema->treeItemName()) : nullptr;
    if (!resource)
    {
        m_current_view = nullptr;
        return;
    }
    // Cleared before the type checks, so a resource of another kind leaves the object without a
    // view rather than with the previous one.
    m_current_view = nullptr;
    lyr::Renderer* renderer = m_link.renderer() ? m_link.renderer() : lyr::Renderer::ref();
    if (resource->metaData()->canBeCastedTo("lyr::Font"))
    {
        // The tree comes before the font name, since the name is to be found in that tree.
        m_label->setTreeName(renderer, m_link.treeName());
        m_label->setFontName(schema->treeItemName());
        m_current_view = m_label;
        // Brings the hidden sprite in line with the label, whose area is the one reported while
        // the label is the view.
        m_sprite->setArea(m_label->area());
    }
    // Needs the exact type name, unlike the font test above, which also accepts types that can be
    // cast to a font.
    if (resource->metaData()->name() == "lyr::Sprite2D::Options")
    {
        m_sprite->setTreeName(renderer, m_link.treeName());
        m_current_view = m_sprite;
        m_sprite->set(schema->treeItemName());
    }

    // Starts with the names of all present fields and loses those the schema still has; the rest
    // are removed at the end. With present fields a and b and a schema of b and c, b is struck off
    // the list, c is added and a is removed.
    lyr::Hash<lyr::String, bool> oldNames;
    for (const auto& [name, property] : m_my_schema->ownProperties())
        oldNames.insert(name, true);

    lyr::Hash<lyr::String, lyr::db::Property*> clones;
    schema->getCustomProperties(clones);
    for (auto& [name, clone] : clones)
    {
        // Owns the clone for this pass: it is deleted when the field is skipped or already present
        // with the same type, and release hands it over when it goes into the instance schema.
        std::unique_ptr<lyr::db::Property> fresh(clone);
        // Keys of the object's own saved form (a schema built in code may hold one) are never fields.
        if (m_default_schema->getProperty(name) || is_object_key(name))
            continue;
        lyr::db::Property* existing = m_my_schema->ownProperties()[name];
        if (!existing)
        {
            m_my_schema->add(name, fresh.release());
            continue;
        }
        oldNames.erase(name);
        // A field of another type is replaced outright. One of the same type keeps its existing
        // property object, and just its default or required state is brought in line with the
        // schema.
        if (!existing->hasEqualTypeAs(fresh.get()))
        {
            m_my_schema->remove(name);
            m_my_schema->add(name, fresh.release());
        }
        else if (fresh->hasDefaultValue())
        {
            // The default is copied because fresh and what it owns go away at the end of this
            // pass.
            existing->makeNonRequiredWithDefaultValue(new lyr::db::Variant(*fresh->defaultValue()));
        }
        else if (existing->hasDefaultValue())
        {
            existing->makeRequired();
        }
    }
    for (const auto& [name, unused] : oldNames)
        m_my_schema->remove(name);
}

const lyr::PtrHash<lyr::String, lyr::db::Property>& Object::schemaProperties() const
{
    return m_my_schema ? m_my_schema->ownProperties() : emptyProperties();
}

// Copies all values or none. The first loop checks that both objects have each field and that this
// one could take the value; the second loop writes once all checks have passed. If one of three
// fields doesn't fit, the other two stay unchanged as well. Objects with different schema names
// are refused, and a matching pair without custom fields gives true.
bool Object::copyCustomPropertyValuesFrom(Object* other)
{
    if (!other || other->schemaName() != schemaName())
        return false;
    lyr::Vector<lyr::String> names;
    for (const auto& [name, property] : other->schemaProperties())
        names.push_back(name);
    bool ok = true;
    for (const lyr::String& name : names)
    {
        lyr::db::Property* mine = getObjectProperty(name);
        lyr::db::Property* theirs = other->getObjectProperty(name);
        if (!mine || !theirs)
        {
            // Recorded rather than returned at once; nothing has been written by this point.
            ok = false;
            continue;
        }
        lyr::db::Variant value;
        theirs->get(other, value);
        if (!mine->couldBeSetFrom(value))
            ok = false;
    }
    if (!ok)
        return false;
    for (const lyr::String& name : names)
    {
        lyr::db::Variant value;
        other->getObjectProperty(name)->get(other, value);
        getObjectProperty(name)->set(this, value);
    }
    return true;
}

bool Object::innerTypeIs(const lyr::String& name) const
{
    return m_current_view && m_current_view->metaData()->canBeCastedTo(name);
}

void Object::render()
{
    if (!m_current_view)
        return;
    // Passed on again before each draw, so the view just chosen by a schema change draws in this
    // object's current scene.
    m_current_view->setScene(scene());
    m_current_view->render();
}

// The label answers with its region, not the area that area() returns. Without a view the result
// is a rectangle with all four corners at (0, 0).
lyr::Rect2D Object::renderableArea() const
{
    if (m_current_view == m_sprite)
        return m_sprite->renderableArea();
    if (m_current_view == m_label)
        return m_label->region();
    return lyr::Rect2D(lyr::Point2D(0, 0), lyr::Point2D(0, 0), lyr::Point2D(0, 0), lyr::Point2D(0, 0));
}

void Object::regions(lyr::Vector<lyr::Rect2D>& out)
{
    // Appends one rectangle even without a view, in which case it is the zero-sized one.
    out.push_back(renderableArea());
}

void Object::rotate(double delta)
{
    // The new angle is worked out once from the label and set on both, instead of adding delta to
    // each, so the two can't drift apart. With the label at 1.0 and a delta of 0.5, both end at
    // 1.5.
    const double angle = m_label->angle() + delta;
    m_label->setAngle(angle);
    m_sprite->setAngle(angle);
}

void Object::setScene(lyr::Scene* scene)
{
    lyr::SceneNode::setScene(scene);
    m_label->setScene(scene);
    m_sprite->setScene(scene);
}

// Reaches both views and the base class, so the function stays in force when the schema switches
// the view.
void Object::setShaderFunction(lyr::ShaderFunction* function)
{
    m_sprite->setShaderFunction(function);
    m_label->setShaderFunction(function);
    lyr::SceneNode::setShaderFunction(function);
}

// The hidden view is told as well, because a later schema change may show it without another
// notice; the two scene notices below follow the same rule.
void Object::rendererChanged()
{
    m_sprite->rendererChanged();
    m_label->rendererChanged();
}

void Object::onAddedToScene()
{
    m_sprite->onAddedToScene();
    m_label->onAddedToScene();
}

void Object::onRemovedFromScene()
{
    m_sprite->onRemovedFromScene();
    m_label->onRemovedFromScene();
}

void Object::moveBy(const lyr::Point2D& delta)
{
    m_label->moveBy(delta);
    m_sprite->moveBy(delta);
}

lyr::Rect2D Object::area() const
{
    // Without a view the sprite answers, so an area set before a schema is known can still be read
    // back.
    return m_current_view == m_label ? m_label->area() : m_sprite->area();
}

void Object::setArea(const lyr::Rect2D& area)
{
    // Both views take the area, whichever is shown; a new setter for shared state has to do the
    // same or the value is lost on a switch.
    m_label->setArea(area);
    m_sprite->setArea(area);
}

double Object::angle() const
{
    // Reading the label alone is enough, since setAngle and rotate write the same angle to both
    // views; color() relies on setColor in the same way.
    return m_label->angle();
}

void Object::setAngle(double angle)
{
    m_label->setAngle(angle);
    m_sprite->setAngle(angle);
}

lyr::AColor Object::color() const
{
    return m_label->color();
}

void Object::setColor(const lyr::AColor& color)
{
    m_label->setColor(color);
    m_sprite->setColor(color);
}

void Object::makeSpanBetweenPoints(const lyr::Point2D& p1, const lyr::Point2D& p2)
{
    m_label->makeSpanBetweenPoints(p1, p2);
    m_sprite->makeSpanBetweenPoints(p1, p2);
}

// The label's settings.
unsigned int Object::fontSize() const { return m_label->size(); }
// This and the setters below write to the label even while the sprite or nothing is shown, so text
// settings can be made before the schema is known.
void Object::setFontSize(unsigned int size) { m_label->setSize(size); }
lyr::String Object::fontName() const { return m_label->fontName(); }
// Holds until updateConfiguration next finds a font, which puts the schema's item name in its
// place.
void Object::setFontName(const lyr::String& name) { m_label->setFontName(name); }
float Object::lineSpacingRatio() const { return m_label->lineSpacingRatio(); }
void Object::setLineSpacingRatio(float ratio) { m_label->setLineSpacingRatio(ratio); }
const lyr::String& Object::string() const { return m_label->string(); }
void Object::setString(const lyr::String& text) { m_label->setString(text); }
unsigned int Object::maximalLineWidth() const { return m_label->maximalLineWidth(); }
void Object::setMaximalLineWidth(unsigned int width) { m_label->setMaximalLineWidth(width); }
unsigned int Object::maximalLinesCount() const { return m_label->maximalLinesCount(); }
void Object::setMaximalLinesCount(unsigned int count) { m_label->setMaximalLinesCount(count); }
lyr::Label::OverflowStrategy Object::overflowStrategy() const { return m_label->overflowStrategy(); }
void Object::setOverflowStrategy(lyr::Label::OverflowStrategy strategy) { m_label->setOverflowStrategy(strategy); }
unsigned int Object::overflowStrategyAsIndex() const { return m_label->overflowStrategyAsIndex(); }
// The index forms exist beside the enumerated ones because the default schema stores these
// settings as unsigned int.
void Object::setOverflowStrategyFromIndex(unsigned int index) { m_label->setOverflowStrategyFromIndex(index); }
lyr::Label::BreakText Object::breakText() const { return m_label->breakText(); }
void Object::setBreakText(lyr::Label::BreakText value) { m_label->setBreakText(value); }
unsigned int Object::breakTextAsIndex() const { return m_label->breakTextAsIndex(); }
void Object::setBreakTextFromIndex(unsigned int index) { m_label->setBreakTextFromIndex(index); }
lyr::Label::TextEllipsisPosition Object::textEllipsis() const { return m_label->textEllipsis(); }
void Object::setTextEllipsisPosition(lyr::Label::TextEllipsisPosition position)
{
    m_label->setTextEllipsisPosition(position);
}
unsigned int Object::textEllipsisAsIndex() const { return m_label->textEllipsisAsIndex(); }
void Object::setTextEllipsisPositionAsIndex(unsigned int index) { m_label->setTextEllipsisPositionAsIndex(index); }
lyr::Label::OverflowStrategy Object::overflowStrategyForLines() const { return m_label->overflowStrategyForLines(); }
void Object::setOverflowStrategyForLines(lyr::Label::OverflowStrategy strategy)
{
    m_label->setOverflowStrategyForLines(strategy);
}
unsigned int Object::overflowStrategyForLinesAsIndex() const { return m_label->overflowStrategyForLinesAsIndex(); }
void Object::setOverflowStrategyForLinesFromIndex(unsigned int index)
{
    m_label->setOverflowStrategyForLinesFromIndex(index);
}
lyr::Label::TextEllipsisPosition Object::textEllipsisForLines() const { return m_label->textEllipsisForLines(); }
void Object::setTextEllipsisPositionForLines(lyr::Label::TextEllipsisPosition position)
{
    m_label->setTextEllipsisPositionForLines(position);
}
unsigned int Object::textEllipsisForLinesAsIndex() const { return m_label->textEllipsisForLinesAsIndex(); }
void Object::setTextEllipsisPositionForLinesAsIndex(unsigned int index)
{
    m_label->setTextEllipsisPositionForLinesAsIndex(index);
}
bool Object::hasFormatting() const { return m_label->hasFormatting(); }
void Object::setHasFormatting(bool formatting) { m_label->setHasFormatting(formatting); }
unsigned int Object::renderedStringLength() const { return m_label->renderedStringLength(); }
void Object::setRenderingStringLimit(unsigned int limit) { m_label->setRenderingStringLimit(limit); }
void Object::clearRenderingStringLimit() { m_label->clearRenderingStringLimit(); }
lyr::Maybe<unsigned int> Object::renderingStringLimit() const { return m_label->renderingStringLimit(); }
void Object::setRenderingStringLimitAsRatioToLength(double ratio)
{
    m_label->setRenderingStringLimitAsRatioToLength(ratio);
}

// The sprite's settings.
const lyr::String& Object::options() const { return m_sprite->optionsName(); }
// As with the font name, updateConfiguration overwrites this with the schema's item name when that
// item is sprite options.
void Object::setOptions(const lyr::String& name) { m_sprite->set(name); }
lyr::Rect2D Object::textureCoordinates() const { return m_sprite->textureCoordinates(); }
void Object::setTextureCoordinates(const lyr::Rect2D& coordinates) { m_sprite->setTextureCoordinates(coordinates); }
bool Object::flipX() const { return m_sprite->flipX(); }
void Object::setFlipX(bool flip) { m_sprite->setFlipX(flip); }
bool Object::flipY() const { return m_sprite->flipY(); }
void Object::setFlipY(bool flip) { m_sprite->setFlipY(flip); }
lyr::Texture* Object::texture() const { return m_sprite ? m_sprite->texture() : nullptr; }
void Object::setTexture(lyr::Texture* texture)
{
    if (m_sprite)
        m_sprite->setTexture(texture);
}
lyr::String Object::textureName() const { return m_sprite ? m_sprite->textureName() : lyr::String(); }
void Object::setTextureName(const lyr::String& name)
{
    if (m_sprite)
        m_sprite->setTexureName(name);
}

} // namespace lyr::db::custom
