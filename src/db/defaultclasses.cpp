/*
 * Keeps the fixed list of default class names and a process-wide registry of the creators and
 * schema functions provided for them. Areas fill the registry through provideDefaultClass, and
 * addDefaultClasses later copies what is there into an object factory. One mutex guards the
 * registry, while the name list is constant and is read without it.
 */
#include "db/defaultclasses.h"

#include "core/hash.h"
#include "core/tuples.h"
#include "db/dbobjectfactory.h"

#include <algorithm>
#include <iterator>
#include <mutex>

namespace lyr::db
{

namespace
{

// In a stored entry create is never null, because provideDefaultClass refuses a null one, but
// schema may be.
struct Provided
{
    schema::Schema* (*schema)() = nullptr;
    lyr::db::Object* (*create)() = nullptr;
};

// The schema each entry uses, as its area provides it:
//   lyr::animations::Parallel and ::Sequential: lyr::animations::Composite::basicSchema()
//   lyr::animations::Typing: lyr::animations::Animation::basicSchema()
//   lyr::db::custom::Object: none (its schema is named in its own JSON)
//   every other class: its own basicSchema()
const char* const kDefaultClassNames[] = {
    "lyr::Label",
    "lyr::Scene",
    "lyr::Sprite2D",
    "lyr::Sprite3D",
    "lyr::db::custom::Object",
    "lyr::Way",
    "lyr::dialogue::Dialogue",
    "lyr::animations::Instance",
    "lyr::animations::WayInstance",
    "lyr::animations::Group",
    "lyr::animations::Blinking",
    "lyr::animations::CameraRotation",
    "lyr::animations::CameraShaking",
    "lyr::animations::Color",
    "lyr::animations::FontList",
    "lyr::animations::FontSize",
    "lyr::animations::OptionList",
    "lyr::animations::Parallel",
    "lyr::animations::Resize",
    "lyr::animations::Rotate",
    "lyr::animations::SimpleMovement",
    "lyr::animations::Sequential",
    "lyr::animations::TextureCoordinatesContinuous",
    "lyr::animations::TextureCoordinatesList",
    "lyr::animations::Typing",
    "lyr::animations::WayMoving",
    "lyr::layouts::Grid",
};

struct Registry
{
    std::mutex lock;
    lyr::Hash<lyr::String, Provided> provided; // guarded by lock
};

// Built on first use, so a class can be provided from another unit's static initialiser.
Registry& registry()
{
    static Registry instance;
    return instance;
}

} // namespace

const lyr::Vector<lyr::String>& defaultClassNames()
{
    static const lyr::Vector<lyr::String> names(std::begin(kDefaultClassNames), std::end(kDefaultClassNames));
    return names;
}

bool provideDefaultClass(const lyr::String& className, schema::Schema* (*schema)(), lyr::db::Object* (*create)())
{
    const lyr::Vector<lyr::String>& names = defaultClassNames();
    // Checked before locking, as neither the arguments nor the list depend on the registry.
    if (!create || std::find(names.begin(), names.end(), className) == names.end()) {
        return false;
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    // The first provider wins: a second call for the same name returns false and leaves the stored
    // functions as they were.
    if (r.provided.contains(className)) {
        return false;
    }
    r.provided.insert(className, Provided{schema, create});
    return true;
}

bool isDefaultClassProvided(const lyr::String& className)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.provided.contains(className);
}

namespace internal
{

void addDefaultClasses(ObjectFactory& factory)
{
    lyr::Vector<lyr::Pair<lyr::String, Provided>> classes;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> guard(r.lock);
        // Walks the list rather than the hash, so the order is the same whatever order the areas
        // started in. Names not yet provided are skipped: with only "lyr::Way" and "lyr::Label"
        // provided, in that order, the factory gets "lyr::Label" first.
        for (const lyr::String& name : defaultClassNames()) {
            auto it = r.provided.find(name);
            if (it != r.provided.end()) {
                classes.push_back(lyr::Pair<lyr::String, Provided>{name, it->second});
            }
        }
    }
    // Schemas are built outside the registry lock: building one may take other locks.
    for (const auto& entry : classes) {
        const Provided& p = entry.second;
        // The schema function runs here, once for each factory filled, and a null one passes a
        // null schema on. The creator is only wrapped, not called.
        factory.add(entry.first, p.schema ? p.schema() : nullptr, false,
                    new ObjectFactory::FunctionDelegate(p.create));
    }
}

void forgetDefaultClasses()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    // Once cleared, the same names can be provided again.
    r.provided.clear();
}

} // namespace internal

} // namespace lyr::db
