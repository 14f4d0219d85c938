/*
 * Keeps one record per class name, with the class's ancestors and cast functions, and answers
 * run-time cast questions from it. A class's metadata function obtains its record through
 * buildClassMetaData, while a lookup by name may create that record earlier, still without
 * ancestors. Cast checks climb from a record to its ancestors until a name matches. The registry
 * owns the records and the class schemas, is created on first use and is deleted at exit, so
 * record pointers are valid only until then. The classes mutex covers the records, and a separate
 * lock covers the lifetime of the registry itself.
 */
#include "db/classmetadata.h"

#include "db/schema.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace lyr
{

namespace
{
// Guards the creation and destruction of the registry.
lyr::Mutex& registryLock()
{
    // ref() locks this before it registers destroyInstance with atexit, so the mutex is
    // constructed first and destroyed last, and the exit handler can still lock it.
    static lyr::Mutex lock;
    return lock;
}
} // namespace

std::atomic<ClassMetaDataContainer*> ClassMetaDataContainer::m_instance{nullptr};

ClassMetaData::~ClassMetaData()
{
    // Cast functions belong to the record; the ancestors are records of the registry, which
    // deletes them itself.
    for (auto& entry : m_cast_functions) {
        delete entry.second;
    }
}

bool ClassMetaData::canBeCastedTo(const lyr::String& className) const
{
    // A record made by a lookup may get its ancestor later, when its class first builds its
    // metadata on another thread; the classes mutex orders the two.
    lyr::ScopedLock guard(&ClassMetaDataContainer::ref()->classesMutex());
    if (className == db::Object::dbObjectClassName() || className == m_name || m_cast_functions.contains(className)) {
        return true;
    }
    // Each step up takes the classes mutex again on the same thread, so that mutex has to be
    // re-entrant.
    for (const ClassMetaData* ancestor : m_ancestors) {
        if (ancestor->canBeCastedTo(className)) {
            return true;
        }
    }
    return false;
}

bool ClassMetaData::canBeCastedFrom(const lyr::String& className) const
{
    bool created = false;
    return ClassMetaDataContainer::ref()->get(className, created)->canBeCastedTo(m_name);
}

lyr::Object* ClassMetaData::castTo(lyr::Object* object, const lyr::String& className) const
{
    if (className == m_name) {
        return object;
    }
    // A registered function goes before the plain ancestor answer, because it may return another
    // pointer than the one passed in.
    if (const AbstractClassMetaDataCastFunction* function = castFunction(className)) {
        return function->cast(object);
    }
    return canBeCastedTo(className) ? object : nullptr;
}

const AbstractClassMetaDataCastFunction* ClassMetaData::castFunction(const lyr::String& className) const
{
    return m_cast_functions[className];
}

void ClassMetaData::setCastFunction(const lyr::String& className, AbstractClassMetaDataCastFunction* function)
{
    auto existing = m_cast_functions.find(className);
    if (existing != m_cast_functions.end()) {
        // Registering the same pointer again must not delete it, as the entry would then keep a
        // dangling function.
        if (existing->second != function) {
            delete existing->second;
        }
        existing->second = function;
    } else {
        m_cast_functions.insert(className, function);
    }
}

void ClassMetaData::addAncestor(ClassMetaData* ancestor)
{
    if (!ancestor) {
        return;
    }
    m_ancestors.push_back(ancestor);
    // Each record deletes its own functions, hence the clones. Only functions the ancestor has by
    // now are copied, and a clone replaces one already held for the same name, so the ancestor
    // added last wins.
    for (const auto& entry : ancestor->m_cast_functions) {
        setCastFunction(entry.first, entry.second->clone());
    }
}

void ClassMetaData::addAncestor(const lyr::String& className)
{
    bool created = false;
    addAncestor(ClassMetaDataContainer::ref()->get(className, created));
}

ClassMetaDataContainer* ClassMetaDataContainer::ref()
{
    ClassMetaDataContainer* registry = m_instance.load(std::memory_order_acquire);
    if (registry) {
        return registry;
    }
    lyr::ScopedLock guard(&registryLock());
    // Read again under the lock, since another thread may have created the registry after the
    // first load. Relaxed is enough here because the mutex already orders the threads.
    registry = m_instance.load(std::memory_order_relaxed);
    if (!registry) {
        registry = new ClassMetaDataContainer();
        m_instance.store(registry, std::memory_order_release);
        std::atexit(&ClassMetaDataContainer::destroyInstance);
    }
    return registry;
}

void ClassMetaDataContainer::destroyInstance()
{
    lyr::ScopedLock guard(&registryLock());
    // The exchange leaves null behind, so a second call deletes nothing and a later ref() builds a
    // new, empty registry.
    delete m_instance.exchange(nullptr, std::memory_order_acq_rel);
}

ClassMetaDataContainer::ClassMetaDataContainer(const ClassMetaDataContainer&)
{
    // A member-wise copy would give the same records and schemas two owners, each deleting them.
    throw std::runtime_error("Not implemented!");
}

ClassMetaDataContainer& ClassMetaDataContainer::operator=(const ClassMetaDataContainer&)
{
    throw std::runtime_error("Not implemented!");
}

ClassMetaDataContainer::~ClassMetaDataContainer()
{
    for (db::schema::Schema* schema : m_global_schemas) {
        delete schema;
    }
    for (auto& entry : m_classes) {
        delete entry.second;
    }
}

// Pass lock as false only while already holding the classes mutex, as buildClassMetaData does.
ClassMetaData* ClassMetaDataContainer::get(const lyr::String& className, bool& created, bool lock)
{
    if (lock) {
        m_classes_mutex.lock();
    }
    ClassMetaData* record = m_classes[className];
    created = record == nullptr;
    if (created) {
        record = new ClassMetaData();
        record->setName(className);
        m_classes.insert(className, record);
    }
    if (lock) {
        m_classes_mutex.unlock();
    }
    return record;
}

bool ClassMetaDataContainer::contains(const lyr::String& className)
{
    // Locked, unlike a plain read, because another thread may be adding a record meanwhile.
    lyr::ScopedLock guard(&m_classes_mutex);
    return m_classes.contains(className);
}

void ClassMetaDataContainer::pushGlobalSchema(db::schema::Schema* schema)
{
    // The destructor deletes every entry, so a schema may be pushed only once.
    lyr::ScopedLock guard(&m_schemas_mutex);
    m_global_schemas.push_back(schema);
}

InvalidCastException::InvalidCastException(const lyr::String& fromName, const lyr::String& toName)
    : m_from_name(fromName), m_to_name(toName)
{
    m_message = lyr::String("Can't cast type \"") + fromName + "\" to type\"" + toName;
}

namespace internal
{
ClassMetaData* buildClassMetaData(const lyr::String& className, ClassMetaData* base)
{
    ClassMetaDataContainer* registry = ClassMetaDataContainer::ref();
    lyr::ScopedLock guard(&registry->classesMutex());
    bool created = false;
    ClassMetaData* record = registry->get(className, created, false);
    // A record made earlier by a lookup of the name gets its ancestor here, once.
    if (base && std::find(record->ancestors().begin(), record->ancestors().end(), base) == record->ancestors().end()) {
        record->addAncestor(base);
    }
    return record;
}
} // namespace internal

Object::~Object() = default;

const lyr::String& Object::serializableName() const
{
    return metaData()->name();
}

bool Object::isInstanceOf(const lyr::String& className)
{
    return metaData()->canBeCastedTo(className);
}

ClassMetaData* Object::metaData() const
{
    return globalMetaData();
}

const lyr::String& Object::className() const
{
    return metaData()->name();
}

ClassMetaData* Object::globalMetaData()
{
    // The null base ends the climb: a name not found by this record is refused.
    static ClassMetaData* const record = internal::buildClassMetaData(lyr::String("lyr::Object"), nullptr);
    return record;
}

} // namespace lyr
