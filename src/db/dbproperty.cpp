/*
 * Holds the type-independent part of a property: its default value, its type comparison and a
 * general way to load it from JSON. Each property owns its default, so clones receive a separate
 * copy.
 */
#include "db/dbproperty.h"

namespace lyr::db
{

Property::~Property()
{
    delete m_default_value;
}

bool Property::loadMember(lyr::db::Object* object, const picojson::value& member)
{
    Variant value;
    get(object, value);
    // A failed load skips set, leaving the object's value as it was.
    return value.load(member) && set(object, value);
}

bool Property::check(const lyr::String&, const picojson::value&)
{
    return true;
}

bool Property::hasEqualTypeAs(const Property* other) const
{
    return other && baseType() == other->baseType() && typeIsKindOfLyrObject() == other->typeIsKindOfLyrObject() &&
           pointerStarsCount() == other->pointerStarsCount();
}

lyr::String Property::serializableType() const
{
    lyr::String result(baseType());
    const int stars = pointerStarsCount();
    if (stars > 0) {
        result += " ";
        result.append(static_cast<size_t>(stars), '*');
    }
    return result;
}

bool Property::makeNonRequiredWithDefaultValue(Variant* value)
{
    if (!value || !couldBeSetFrom(*value)) {
        return false;
    }
    // Passing the current default again must not delete it, or the property would keep a dangling
    // pointer. A refused value returns earlier, so the old default survives.
    if (value != m_default_value) {
        delete m_default_value;
        m_default_value = value;
    }
    return true;
}

bool Property::makeRequired()
{
    delete m_default_value;
    m_default_value = nullptr;
    return true;
}

void Property::copyDefaultTo(Property* clone) const
{
    if (m_default_value) {
        delete clone->m_default_value;
        clone->m_default_value = new Variant(*m_default_value);
    }
}

} // namespace lyr::db
