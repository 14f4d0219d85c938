/*
 * Gives scripts the custom object class and access to its schema properties by name.
 * Context::exposeCustomObject() collects the constructor, the methods, the scene node parent and
 * the schema accessors in one binding, and hands that binding to the context as its last step.
 * Four local helpers read, write and list properties through the object's schema; they are
 * registered as plain callables that take the object as first argument. They report an unknown
 * name through their result, an empty value or false.
 */
#include "plugins/jsglue/context.h"

#include "jsglue/callables.h"
#include "jsglue/schemabinding.h"
#include "jsglue/values.h"
#include "plugins/jsglue/nodebindings.h"

#include "custom/customobject.h"
#include "db/dbvariant.h"

#include <memory>

// A nullable argument: null reads as an empty value.
LYR_DB_TYPENAME("lyr::db::custom::Object*", false, lyr::Maybe<lyr::db::custom::Object*>);

// Custom objects for scripts.
namespace lyr::jsglue
{

namespace
{

using lyr::String;
using lyr::db::custom::Object;
using nodebindings::member;

/// A clone copies what every scene node has; the custom fields stay with the source.
struct SceneNodeSchema
{
    static lyr::db::schema::Schema* get() { return lyr::SceneNode::basicSchema(); }
};

// Looks the property up by name and copies its current value into a variant. An unknown name
// leaves the result empty, so a caller can tell "no such property" from a property that holds some
// value.
lyr::Maybe<lyr::db::Variant> __get_custom_object_property(Object* object, String name)
{
    lyr::Maybe<lyr::db::Variant> result;
    if (lyr::db::Property* property = object->getObjectProperty(name)) {
        lyr::db::Variant value;
        property->get(object, value);
        result.setValue(value);
    }
    return result;
}

// Returns true only when three steps succeed in turn: the name is known, the property accepts the
// value's type, and the write itself reports success. The && chain stops at the first failure, so
// a null property is never dereferenced and a value of an unsuitable type never reaches set().
bool __set_custom_object_property(Object* object, String name, lyr::db::Variant value)
{
    lyr::db::Property* property = object->getObjectProperty(name);
    return property && property->couldBeSetFrom(value) && property->set(object, value);
}

// Takes the keys of schemaProperties() alone; __custom_object_property_names asks the whole schema
// instead, which lists the default properties too.
lyr::Vector<String> __custom_object_own_property_names(Object* object)
{
    lyr::Vector<String> names;
    for (const auto& entry : object->schemaProperties()) {
        names.push_back(entry.first);
    }
    return names;
}

lyr::Vector<String> __custom_object_property_names(Object* object)
{
    lyr::Vector<String> names;
    object->schema()->getPropertyNames(names);
    return names;
}

} // namespace

void Context::exposeCustomObject()
{
    using O = Object;
    auto* binding = new ClassBinding();
    binding->addConstructor("LyrDbCustomObject", new ::jsglue::PtrConstructor<O>());
    binding->addMethod("clone", new Cloner<O, SceneNodeSchema>());
    binding->addMethod("innerTypeIs", member<O>(&O::innerTypeIs));
    binding->addMethod("renderableArea", member<O>(&O::renderableArea));

    // These go to the context and not into the binding, so a script passes the object explicitly.
    // Their prefix is spelled LyrDB while the constructor's is LyrDb, and script names are case
    // sensitive.
    registerCallable("LyrDBCustomObjectGetProperty",
                     new ::jsglue::RetFunction<lyr::Maybe<lyr::db::Variant>, O*, String>(&__get_custom_object_property),
                     true);
    registerCallable("LyrDBCustomObjectSetProperty",
                     new ::jsglue::RetFunction<bool, O*, String, lyr::db::Variant>(&__set_custom_object_property), true);
    registerCallable("LyrDBCustomObjectOwnPropertyNames",
                     new ::jsglue::RetFunction<lyr::Vector<String>, O*>(&__custom_object_own_property_names), true);
    registerCallable("LyrDBCustomObjectPropertyNames",
                     new ::jsglue::RetFunction<lyr::Vector<String>, O*>(&__custom_object_property_names), true);

    // Each entry pairs a script name with the member it calls, and the two may differ. The
    // overflow, break and ellipsis settings go through the index variants of their members, and
    // the script name drops that suffix: "overflowStrategy" calls overflowStrategyAsIndex.
    nodebindings::addMethods(binding, {
        {"setSchemaName", member<O>(&O::setSchemaName)},
        {"schemaName", member<O>(&O::schemaName)},
        {"setFontSize", member<O>(&O::setFontSize)},
        {"fontSize", member<O>(&O::fontSize)},
        {"setFontName", member<O>(&O::setFontName)},
        {"fontName", member<O>(&O::fontName)},
        {"setLineSpacingRatio", member<O>(&O::setLineSpacingRatio)},
        {"lineSpacingRatio", member<O>(&O::lineSpacingRatio)},
        {"setMaximalLineWidth", member<O>(&O::setMaximalLineWidth)},
        {"maximalLineWidth", member<O>(&O::maximalLineWidth)},
        {"setTextureName", member<O>(&O::setTextureName)},
        {"textureName", member<O>(&O::textureName)},
        {"setAngle", member<O>(&O::setAngle)},
        {"setArea", member<O>(&O::setArea)},
        {"string", member<O>(&O::string)},
        {"setString", member<O>(&O::setString)},
        {"setColor", member<O>(&O::setColor)},
        {"flipX", member<O>(&O::flipX)},
        {"setFlipX", member<O>(&O::setFlipX)},
        {"flipY", member<O>(&O::flipY)},
        {"setFlipY", member<O>(&O::setFlipY)},
        {"canBeRendered", member<O>(&O::canBeRendered)},
        {"setOptions", member<O>(&O::setOptions)},
        {"setTextureCoordinates", member<O>(&O::setTextureCoordinates)},
        {"textureCoordinates", member<O>(&O::textureCoordinates)},
        {"setOverflowStrategy", member<O>(&O::setOverflowStrategyFromIndex)},
        {"overflowStrategy", member<O>(&O::overflowStrategyAsIndex)},
        {"setBreakText", member<O>(&O::setBreakTextFromIndex)},
        {"breakText", member<O>(&O::breakTextAsIndex)},
        {"setTextEllipsisPosition", member<O>(&O::setTextEllipsisPositionAsIndex)},
        {"textEllipsis", member<O>(&O::textEllipsisAsIndex)},
        {"setMaximalLinesCount", member<O>(&O::setMaximalLinesCount)},
        {"maximalLinesCount", member<O>(&O::maximalLinesCount)},
        {"setOverflowStrategyForLines", member<O>(&O::setOverflowStrategyForLinesFromIndex)},
        {"overflowStrategyForLines", member<O>(&O::overflowStrategyForLinesAsIndex)},
        {"setTextEllipsisPositionForLines", member<O>(&O::setTextEllipsisPositionForLinesAsIndex)},
        {"textEllipsisForLines", member<O>(&O::textEllipsisForLinesAsIndex)},
        {"setHasFormatting", member<O>(&O::setHasFormatting)},
        {"hasFormatting", member<O>(&O::hasFormatting)},
        {"makeFormatted", member<O>(&O::makeFormatted)},
        {"disableFormatting", member<O>(&O::disableFormatting)},
        {"copyCustomPropertyValuesFrom",
         new ::jsglue::ThisRetLambda<bool, O, lyr::Maybe<O*>>([](O* self, const lyr::Maybe<O*>& other) {
             // A script's null arrives as an empty Maybe, so value() is read only after exists().
             // For copyCustomPropertyValuesFrom(null) the member receives nullptr, and its bool
             // answer goes back to the script.
             return self->copyCustomPropertyValuesFrom(other.exists() ? other.value() : nullptr);
         })},
        {"makeSpanBetweenPoints", member<O>(&O::makeSpanBetweenPoints)},
        {"moveBy", member<O>(&O::moveBy)},
        {"renderedStringLength", member<O>(&O::renderedStringLength)},
        {"setRenderingStringLimit", member<O>(&O::setRenderingStringLimit)},
        {"clearRenderingStringLimit", member<O>(&O::clearRenderingStringLimit)},
        {"setRenderingStringLimitAsRatioToLength", member<O>(&O::setRenderingStringLimitAsRatioToLength)},
    });
    nodebindings::addSceneNodeParent(this, binding);
    // The accessors work by name: any object's schema lists the default properties.
    auto sample = std::make_unique<O>();
    // The sample serves only to supply a schema and is destroyed when this method returns, so
    // nothing registered here may keep a pointer to it.
    nodebindings::registerSchemaBesideMethods(binding, sample->schema());
    // This is the dotted script path, not the constructor name LyrDbCustomObject given above.
    binding->setPrototypeFunction("lyr.db.custom.Object");
    // Comes last because the context also stores a copy under "lyr::db::custom::Object *": a
    // method added to the binding afterwards could be missing from that copy.
    addClassBinding("lyr::db::custom::Object", binding);
}

} // namespace lyr::jsglue
