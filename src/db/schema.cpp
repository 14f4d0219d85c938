/*
 * Describes the properties of a class and uses that description to look up, check, load and save
 * objects through JSON. Each schema keeps its properties in a hash and repeats them in m_order,
 * which fixes the order of visits. A load runs the parents first, pairs the own properties with
 * JSON members in one walk by name, then sets them in the order they were added. A process-wide
 * counter, raised when a schema changes, tells each schema that its cached name order is out of
 * date. makeClassSchema assembles a schema and registers it once it is filled.
 */
#include "db/schema.h"

#include "db/classmetadata.h"
#include "db/jsonreaders.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <numeric>

namespace lyr::db::schema
{

namespace
{
// Grows whenever a schema of the process gains, loses or is given properties, so that every load
// plan built before is built again.
std::atomic<uint64_t> schemaGeneration{1};

void schemasChanged()
{
    schemaGeneration.fetch_add(1, std::memory_order_acq_rel);
}

// The order of std::string::compare, with the first character tried inline.
int compareKeys(const std::string& a, const std::string& b)
{
    // The casts match std::string, which compares characters as unsigned: byte 0xC3 sorts after
    // 'z' even where char is signed. The order must agree with that of the JSON object's members,
    // or the walk in load would miss some.
    if (!a.empty() && !b.empty() && a[0] != b[0]) {
        return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]) ? -1 : 1;
    }
    return a.compare(b);
}
} // namespace

Schema::Schema(Schema* parent)
{
    if (parent) {
        addParent(parent);
    }
}

Schema::~Schema()
{
    schemasChanged();
}

void Schema::addParent(Schema* parent)
{
    lyr::ScopedLock guard(&m_lock);
    m_parents.push_back(parent);
    schemasChanged();
}

bool Schema::add(const lyr::String& name, Property* property)
{
    // The mutex is re-entrant, so the lookup below takes it again without a special case.
    lyr::ScopedLock guard(&m_lock);
    if (!property || getProperty(name)) {
        return false;
    }
    m_own_properties.insert(name, property);
    // The hash owns the property and this list only points to it, so both must change together.
    m_order.push_back({name, property});
    schemasChanged();
    return true;
}

void Schema::remove(const lyr::String& name)
{
    // The list entry goes first, since its pointer is dead once the hash erases the property.
    auto entry = std::find_if(m_order.begin(), m_order.end(), [&](const auto& e) { return e.first == name; });
    if (entry != m_order.end()) {
        m_order.erase(entry);
    }
    m_own_properties.erase(name);
    schemasChanged();
}

Property* Schema::getProperty(const lyr::String& name) const
{
    lyr::ScopedLock guard(&m_lock);
    for (Schema* parent : m_parents) {
        if (Property* found = parent->getProperty(name)) {
            return found;
        }
    }
    return m_own_properties[name];
}

void Schema::getPropertyNames(lyr::Vector<lyr::String>& names) const
{
    for (const auto& [name, property] : m_order) {
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
        }
    }
    for (Schema* parent : m_parents) {
        parent->getPropertyNames(names);
    }
}

bool Schema::check(const picojson::value& json) const
{
    lyr::ScopedLock guard(&m_lock);
    for (Schema* parent : m_parents) {
        if (!parent->check(json)) {
            return false;
        }
    }
    for (const auto& [name, property] : m_order) {
        if (!property->check(name, json)) {
            return false;
        }
    }
    return true;
}

const Schema::LoadPlan& Schema::loadPlan() const
{
    // Read before the sort: if a schema changes meanwhile, the stored number is already old and
    // the next call builds again.
    const uint64_t generation = schemaGeneration.load(std::memory_order_acquire);
    if (m_plan.built && m_plan.generation == generation) {
        return m_plan;
    }
    // byName holds positions in m_order. Properties added as width, color, name give 1, 2, 0.
    m_plan.byName.resize(m_order.size());
    std::iota(m_plan.byName.begin(), m_plan.byName.end(), size_t{0});
    std::stable_sort(m_plan.byName.begin(), m_plan.byName.end(),
                     [this](size_t a, size_t b) { return compareKeys(m_order[a].first, m_order[b].first) < 0; });
    m_plan.generation = generation;
    m_plan.built = true;
    return m_plan;
}

bool Schema::load(lyr::db::Object* object, const picojson::value& json) const
{
    lyr::ScopedLock guard(&m_lock);
    if (!object || !json.is<picojson::object>()) {
        return false;
    }
    for (Schema* parent : m_parents) {
        if (!parent->load(object, json)) {
            return false;
        }
    }
    // The own properties as they are now: a parent's setter may have given this schema more.
    const LoadPlan& plan = loadPlan();
    // Count and steps are fixed here, so properties added by a setter in the last loop do not take
    // part in this load.
    const size_t count = plan.byName.size();

    // Each property beside its member, found in one walk over the object's members (sorted by name). Kept
    // apart from the schema, which a setter may change.
    struct Step
    {
        Property* property;
        const picojson::value* member;
    };
    // Up to 32 properties need no heap memory for their steps. A larger array belongs to spilled,
    // which frees it on every return and on exceptions.
    constexpr size_t InlineCount = 32;
    Step inlineSteps[InlineCount];
    std::unique_ptr<Step[]> spilled;
    Step* steps = inlineSteps;
    if (count > InlineCount) {
        spilled.reset(new Step[count]);
        steps = spilled.get();
    }
    const picojson::object& members = json.get<picojson::object>();
    auto member = members.begin();
    for (size_t index : plan.byName) {
        const lyr::String& name = m_order[index].first;
        int order = -1;
        // Both sides ascend, so member never moves back. With members color, name, size and
        // properties color, size, width, color matches at once, size skips color and name, and
        // width runs to the end and gets null.
        while (member != members.end() && (order = compareKeys(member->first, name)) < 0) {
            ++member;
        }
        // Stored at the position in m_order, which turns the walk by name back into adding order.
        steps[index] = {m_order[index].second, member != members.end() && order == 0 ? &member->second : nullptr};
    }

    // In the order the properties were added.
    for (size_t i = 0; i < count; ++i) {
        Property* property = steps[i].property;
        if (steps[i].member) {
            if (!property->loadMember(object, *steps[i].member)) {
                return false;
            }
        } else if (Variant* fallback = property->defaultValue()) {
            property->set(object, *fallback);
        } else {
            return false;
        }
    }
    return true;
}

void Schema::save(lyr::db::Object* object, picojson::value& json) const
{
    lyr::ScopedLock guard(&m_lock);
    if (!object) {
        return;
    }
    if (json.is<picojson::object>()) {
        picojson::insert(json, "type", picojson::value(static_cast<const std::string&>(object->serializableName())));
    } else {
        json = picojson::value(picojson::object());
    }
    // Parents write first, so when a name occurs in both, the parent's value stands and the own
    // one is skipped below.
    for (Schema* parent : m_parents) {
        parent->save(object, json);
    }
    picojson::object& members = json.get<picojson::object>();
    for (const auto& [name, property] : m_order) {
        if (members.count(name)) {
            continue;
        }
        Variant value;
        property->get(object, value);
        members.emplace(name, value.save());
    }
}

Schema* makeClassSchema(Schema* parent, std::initializer_list<lyr::Pair<const char*, Property*>> properties)
{
    Schema* schema = new Schema(nullptr);
    // The parent must be in place before the properties, because add looks through it to refuse
    // names already taken.
    if (parent) {
        schema->addParent(parent);
    }
    for (const lyr::Pair<const char*, Property*>& entry : properties) {
        if (!schema->add(lyr::String(entry.first), entry.second)) {
            // A name the chain already uses: the class cannot have it.
            delete entry.second;
        }
    }
    lyr::ClassMetaDataContainer::ref()->pushGlobalSchema(schema);
    return schema;
}

} // namespace lyr::db::schema

namespace lyr::db
{

// Emits both accessors for one value type here. The variadic parameter lets a type with commas in
// its template arguments pass as one type.
#define LYR_DB_OBJECT_PROPERTY_INSTANTIATE(...)                                                    \
    template bool Object::setProperty<__VA_ARGS__>(const lyr::String&, const __VA_ARGS__&);        \
    template lyr::Maybe<__VA_ARGS__> Object::getProperty<__VA_ARGS__>(const lyr::String&) const

LYR_DB_OBJECT_PROPERTY_INSTANTIATE(lyr::Rect<lyr::Point2<double>>);
LYR_DB_OBJECT_PROPERTY_INSTANTIATE(lyr::AColor);
LYR_DB_OBJECT_PROPERTY_INSTANTIATE(lyr::String);
LYR_DB_OBJECT_PROPERTY_INSTANTIATE(bool);
LYR_DB_OBJECT_PROPERTY_INSTANTIATE(double);
LYR_DB_OBJECT_PROPERTY_INSTANTIATE(unsigned int);

} // namespace lyr::db
