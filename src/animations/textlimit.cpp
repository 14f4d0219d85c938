#include "animations/textlimit.h"

#include "core/vector.h"
#include "db/dbobject.h"
#include "threads/mutex.h"

namespace lyr::animations::textlimit
{

namespace
{

struct Entry
{
    lyr::String name;
    SetRatio setRatio = nullptr;
    Clear clear = nullptr;
};

struct Registry
{
    lyr::Mutex lock;
    lyr::Vector<Entry> entries;
};

Registry& registry()
{
    static Registry made;
    return made;
}

// A copy, so that a registration on another thread cannot move it while it is used.
Entry find(lyr::db::Object* object)
{
    if (!object) {
        return Entry{};
    }
    Registry& r = registry();
    lyr::ScopedLock guard(&r.lock);
    for (const Entry& entry : r.entries) {
        if (object->isInstanceOf(entry.name)) {
            return entry;
        }
    }
    return Entry{};
}

} // namespace

void registerClass(const lyr::String& className, SetRatio setRatio, Clear clear)
{
    Registry& r = registry();
    lyr::ScopedLock guard(&r.lock);
    for (Entry& entry : r.entries) {
        if (entry.name == className) {
            entry.setRatio = setRatio;
            entry.clear = clear;
            return;
        }
    }
    r.entries.push_back(Entry{className, setRatio, clear});
}

bool supports(lyr::db::Object* object)
{
    const Entry entry = find(object);
    return entry.setRatio != nullptr || entry.clear != nullptr;
}

void setRatio(lyr::db::Object* object, double ratio)
{
    if (const Entry entry = find(object); entry.setRatio) {
        entry.setRatio(object, ratio);
    }
}

void clear(lyr::db::Object* object)
{
    if (const Entry entry = find(object); entry.clear) {
        entry.clear(object);
    }
}

} // namespace lyr::animations::textlimit
