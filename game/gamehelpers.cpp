/*
 * Seeds and scales the C runtime's random numbers, holds two process-wide resolutions, finds typed
 * objects in a renderer's database and reads script results as C++ values. The random part keeps
 * its state in function-local statics: the constructor seeds under a mutex, and each draw goes
 * through a replaceable source. Both public templates have their bodies here and not in the
 * header, so other files can use just the types instantiated explicitly below.
 */
#include "game/gamehelpers.h"

#include "utils/rand15.h"

#include "animations/animationsanimation.h"
#include "animations/animationstexture.h"
#include "db/classmetadata.h"
#include "db/dbdatabase.h"
#include "jsglue/values.h"
#include "log/log.h"
#include "plugins/jsglue/context.h"
#include "render/renderer.h"
#include "scene/label.h"
#include "scene/sprite2d.h"
#include "threads/mutex.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>

namespace
{

// Built on first use, so a random_device constructed during another file's static initialization
// still finds a working flag.
std::atomic<bool>& seededFlag()
{
    static std::atomic<bool> seeded{false};
    return seeded;
}

lyr::Mutex& seedMutex()
{
    static lyr::Mutex mutex;
    return mutex;
}

void seedWithTime()
{
    std::srand(static_cast<unsigned int>(std::time(nullptr)));
}

std::atomic<random_device::Source>& source()
{
    static std::atomic<random_device::Source> source{&utils::rand15};
    return source;
}

std::atomic<void (*)()>& seeder()
{
    static std::atomic<void (*)()> seeder{&seedWithTime};
    return seeder;
}

} // namespace

random_device::random_device()
{
    // The acquire pairs with the release store below: a thread that reads true here also sees the
    // finished seeding, without taking the mutex.
    if (seededFlag().load(std::memory_order_acquire)) {
        return;
    }
    lyr::ScopedLock lock(&seedMutex());
    // Two threads may both pass the first check; the one that gets the lock second finds the flag
    // set and does not seed again. The mutex already orders this read, so relaxed is enough.
    if (!seededFlag().load(std::memory_order_relaxed)) {
        seeder().load()();
        // Set after the seeder has returned; set earlier, it would let another thread draw from a
        // generator not yet seeded.
        seededFlag().store(true, std::memory_order_release);
    }
}

random_device::result_type random_device::operator()()
{
    // A source other than rand15 may give more than 15 bits: the scaling is only defined on 0..32767.
    const int drawn = std::clamp(source().load()(), 0, 32767);
    // A draw of 1 gives 131076 and 2 gives 262152: results lie about 131076 apart, and at most
    // 32768 different ones can come out.
    return static_cast<result_type>(static_cast<double>(drawn) / 32767.0 * 4294967295.0);
}

bool random_device::seeded()
{
    return seededFlag().load();
}

void random_device::setSource(Source replacement)
{
    source().store(replacement ? replacement : &utils::rand15);
}

void random_device::setSeeder(void (*replacement)())
{
    seeder().store(replacement ? replacement : &seedWithTime);
}

void random_device::resetSeededFlag()
{
    // Without the lock, the clearing could fall between a constructor's seeding and its store of
    // true, and be lost.
    lyr::ScopedLock lock(&seedMutex());
    seededFlag().store(false);
}

lyr::Pair<double, double> ScreenResolution::m_default_resolution{0.0, 0.0};
lyr::Pair<double, double> ScreenResolution::m_actual_resolution{0.0, 0.0};

void ScreenResolution::setDefaultResolution(double width, double height)
{
    m_default_resolution = {width, height};
}

void ScreenResolution::setActualResolution(double width, double height)
{
    m_actual_resolution = {width, height};
}

// Refers to the static itself, so a reference kept by the caller shows later changes too.
const lyr::Pair<double, double>& ScreenResolution::defaultResolution()
{
    return m_default_resolution;
}

const lyr::Pair<double, double>& ScreenResolution::actualResolution()
{
    return m_actual_resolution;
}

template <typename T>
T* query(const lyr::String& databaseName, const lyr::String& objectName, lyr::Renderer* renderer)
{
    if (!renderer) {
        return nullptr;
    }
    lyr::db::Database* database = renderer->database(databaseName);
    if (!database) {
        return nullptr;
    }
    const lyr::String& className = T::globalMetaData()->name();
    for (lyr::db::Object* object : database->queryByName(objectName)) {
        // An object with the right name but another class is passed over, and the search goes on
        // to the next of that name.
        if (object && object->isInstanceOf(className)) {
            if (T* found = dynamic_cast<T*>(object)) {
                return found;
            }
        }
    }
    return nullptr;
}

template lyr::Label* query<lyr::Label>(const lyr::String&, const lyr::String&, lyr::Renderer*);
template lyr::Sprite2D* query<lyr::Sprite2D>(const lyr::String&, const lyr::String&, lyr::Renderer*);

namespace game
{

namespace
{

// The value on top of the stack as a T, copied: a value read by reference lives in a script object that may go
// once the stack is cut back.
template <typename T>
lyr::Maybe<T> readTop(lyr::jsglue::Context& context)
{
    lyr::Maybe<T> read = ::jsglue::GetValue<T>::perform(&context, -1);
    lyr::Maybe<T> copy;
    if (read.exists()) {
        copy.setValue(read.value());
    }
    return copy;
}

// Holds the context's lock for a scope, so it is released on every way out, an exception included.
// A copy would unlock a second time, hence the deleted copying.
class HeldLock
{
public:
    explicit HeldLock(lyr::jsglue::Context& context) : m_context(context) { m_context.lock(); }
    ~HeldLock() { m_context.unlock(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

private:
    lyr::jsglue::Context& m_context;
};

} // namespace

template <typename T>
lyr::Maybe<T> evalAndGet(lyr::jsglue::Context& context, const lyr::String& expression)
{
    // Covers the evaluation, the reading and the cut of the stack, which must act on the same
    // stack top.
    HeldLock held(context);
    // Called from inside a native, the stack below holds that native's frame: only what the evaluation left
    // above it goes.
    const int top = context.getTop();
    lyr::String error;
    lyr::Maybe<T> result;
    if (context.eval(expression, false, &error)) {
        result = readTop<T>(context);
    } else {
        lyr::log::Log::ref()->critical(lyr::String("Error in script ") + expression + ": " + error);
    }
    // With 3 values before and 4 after, the stack is cut back to 3. The check matters because
    // duk_set_top with a larger count would push undefined values.
    if (context.getTop() > top) {
        duk_set_top(context.handle(), top);
    }
    return result;
}

template lyr::Maybe<lyr::Rect2D> evalAndGet<lyr::Rect2D>(lyr::jsglue::Context&, const lyr::String&);
template lyr::Maybe<lyr::Point2D> evalAndGet<lyr::Point2D>(lyr::jsglue::Context&, const lyr::String&);
template lyr::Maybe<lyr::String> evalAndGet<lyr::String>(lyr::jsglue::Context&, const lyr::String&);
// For pointer types, readTop copies the pointer and not the object behind it.
template lyr::Maybe<lyr::animations::OptionList*>
evalAndGet<lyr::animations::OptionList*>(lyr::jsglue::Context&, const lyr::String&);
template lyr::Maybe<lyr::animations::Animation*>
evalAndGet<lyr::animations::Animation*>(lyr::jsglue::Context&, const lyr::String&);
template lyr::Maybe<lyr::Sprite2D*> evalAndGet<lyr::Sprite2D*>(lyr::jsglue::Context&, const lyr::String&);
template lyr::Maybe<bool> evalAndGet<bool>(lyr::jsglue::Context&, const lyr::String&);
template lyr::Maybe<double> evalAndGet<double>(lyr::jsglue::Context&, const lyr::String&);
template lyr::Maybe<int> evalAndGet<int>(lyr::jsglue::Context&, const lyr::String&);
template lyr::Maybe<unsigned int> evalAndGet<unsigned int>(lyr::jsglue::Context&, const lyr::String&);

} // namespace game
