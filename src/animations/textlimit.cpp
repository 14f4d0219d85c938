/*
 * Keeps one shared table of text classes and the two functions that set or remove their character
 * limit. Registration and lookup take the same lock; a lookup copies the function pointers out,
 * and they are called after the lock is released. An object is supported only once a class it is
 * an instance of has been registered.
 */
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

struct Operations
{
    SetRatio setRatio = nullptr;
    Clear clear = nullptr;
};

// The operations only (no name copied), so that a registration on another thread cannot move them while
// they are used.
Operations find(lyr::db::Object* object)
{
    if (!object) {
        return Operations{};
    }
    Registry& r = registry();
    lyr::ScopedLock guard(&r.lock);
    // Registration order decides: with a base class registered before its derived class, derived
    // objects get the base's operations.
    for (const Entry& entry : r.entries) {
        if (object->isInstanceOf(entry.name)) {
            return Operations{entry.setRatio, entry.clear};
        }
    }
    return Operations{};
}

} // namespace

void registerClass(const lyr::String& className, SetRatio setRatio, Clear clear)
{
    Registry& r = registry();
    lyr::ScopedLock guard(&r.lock);
    for (Entry& entry : r.entries) {
        if (entry.name == className) {
            // Replacing in place keeps the entry's position, and so its precedence.
            entry.setRatio = setRatio;
            entry.clear = clear;
            return;
        }
    }
    r.entries.push_back(Entry{className, setRatio, clear});
}

bool supports(lyr::db::Object* object)
{
    const Operations found = find(object);
    // A class registered with two null operations counts as unsupported.
    return found.setRatio != nullptr || found.clear != nullptr;
}

SetRatio setterFor(lyr::db::Object* object)
{
    return find(object).setRatio;
}

Clear clearerFor(lyr::db::Object* object)
{
    return find(object).clear;
}

void setRatio(lyr::db::Object* object, double ratio)
{
    if (const SetRatio set = setterFor(object)) {
        set(object, ratio);
    }
}

void clear(lyr::db::Object* object)
{
    if (const Clear clearer = clearerFor(object)) {
        clearer(object);
    }
}

} // namespace lyr::animations::textlimit
