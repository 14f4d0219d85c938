/*
 * Maps type names to delegates that each build a property of one type. The constructor registers
 * the default types, and later add calls extend or replace them; create looks the name up and
 * leaves the building to the delegate.
 */
#include "db/storedpropertyfactory.h"

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/vector.h"

#include <string>

namespace lyr::db
{

StoredPropertyFactory::StoredPropertyFactory()
{
    add<bool>();
    add<char>();
    add<unsigned char>();
    add<signed char>();
    add<short>();
    add<unsigned short>();
    add<int>();
    add<unsigned int>();
    add<long>();
    add<unsigned long>();
    add<long long>();
    add<unsigned long long>();
    add<float>();
    add<double>();
    add<lyr::String>();
    add<std::string>();
    add<lyr::Color>();
    add<lyr::AColor>();
    add<lyr::Point2<double>>();
    add<lyr::Point2<int>>();
    add<lyr::Point3<double>>();
    add<lyr::Point3<int>>();
    add<lyr::Rect<lyr::Point2<double>>>();
    add<lyr::Rect<lyr::Point2<int>>>();
    add<lyr::Size2<double>>();
    add<lyr::Size2<unsigned int>>();
    add<lyr::Vector<lyr::Vector<lyr::AColor>>>();
}

StoredPropertyFactory::~StoredPropertyFactory() = default;

void StoredPropertyFactory::add(const lyr::String& typeName, AbstractDelegate* delegate)
{
    // A null delegate is ignored, and one registered earlier under the name stays.
    if (!delegate) {
        return;
    }
    // PtrHash deletes the delegate it replaces.
    m_delegates.insert(typeName, delegate);
}

bool StoredPropertyFactory::canCreate(const lyr::String& typeName) const
{
    return m_delegates.contains(typeName);
}

lyr::db::Property* StoredPropertyFactory::create(const lyr::String& typeName) const
{
    AbstractDelegate* delegate = m_delegates[typeName];
    return delegate ? delegate->create() : nullptr;
}

StoredPropertyFactory* StoredPropertyFactory::clone() const
{
    StoredPropertyFactory* copy = new StoredPropertyFactory();
    for (const auto& [name, delegate] : m_delegates) {
        // The constructor has already registered the defaults in the copy, so only further names
        // are cloned. A default name whose delegate was replaced here has the standard one in the
        // copy.
        if (!copy->canCreate(name)) {
            copy->add(name, delegate->clone());
        }
    }
    return copy;
}

} // namespace lyr::db
