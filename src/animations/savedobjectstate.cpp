/*
 * Remembers what an animation is about to change in an object and puts it back when the last
 * instance sharing that state ends. A state reads its values when constructed; saveState files it
 * in the cache under object and name with one use, later starts add uses, and restore takes one
 * away, writing the values back at zero. State memory comes from a process-wide pool, and the
 * cache keeps emptied table entries for the next saves. Clearing or destroying a cache deletes its
 * states without writing anything back.
 */
#include "animations/savedobjectstate.h"

#include "animations/bodyaccess.h"
#include "animations/textlimit.h"
#include "db/schema.h"
#include "gl/camera.h"
#include "gl/scenebase.h"
#include "scene/label.h"
#include "scene/sprite2d.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include <atomic>
#include <mutex>
#include <new>

namespace lyr::animations
{

namespace
{

lyr::Point2D centerOf(const lyr::Rect2D& rect)
{
    return lyr::Point2D((rect.p0().x() + rect.p2().x()) * 0.5, (rect.p0().y() + rect.p2().y()) * 0.5);
}

/// The object's area: a sprite's or a label's read directly, without a variant on the heap (every start and end of
/// a move or resize reads it); anything else through its "area" property.
lyr::Rect2D areaOf(lyr::db::Object* object)
{
    if (auto* sprite = dynamic_cast<lyr::Sprite2D*>(object)) {
        return sprite->area();
    }
    if (auto* label = dynamic_cast<lyr::Label*>(object)) {
        return label->area();
    }
    return object ? object->getProperty<lyr::Rect2D>("area").value() : lyr::Rect2D();
}

/// Sets the area as areaOf reads it.
void setAreaOf(lyr::db::Object* object, const lyr::Rect2D& area)
{
    if (auto* sprite = dynamic_cast<lyr::Sprite2D*>(object)) {
        sprite->setArea(area);
    } else if (auto* label = dynamic_cast<lyr::Label*>(object)) {
        label->setArea(area);
    } else if (object) {
        object->setProperty<lyr::Rect2D>("area", area);
    }
}

lyr::Camera* cameraOf(lyr::db::Object* object)
{
    auto* scene = dynamic_cast<lyr::SceneBase*>(object);
    return scene ? scene->camera() : nullptr;
}

} // namespace

namespace
{

/// Freed blocks of saved states by size (in steps of 16 bytes up to 256), a bounded number of each. Shared by every
/// thread under one lock; never destroyed, so a state deleted during exit still finds it. The kept blocks are listed
/// here, not through their own bytes, so that they can stay unreadable to the address sanitizer (a state used after
/// its deletion is still reported) and its leak check still sees them.
class StateBlocks
{
public:
    static constexpr std::size_t Step = 16;
    static constexpr std::size_t Classes = 16;
    static constexpr std::size_t MostKept = 256;

    static StateBlocks& instance()
    {
        static StateBlocks* const blocks = new StateBlocks();
        return *blocks;
    }

    // Class c serves blocks of (c + 1) * 16 bytes: sizes 1 to 16 give 0, 17 gives 1 and 256 gives
    // 15, while 257 gives 16, which is outside the pool. Size 0 is caught first because size - 1
    // would wrap around.
    static std::size_t sizeClass(std::size_t size) { return size == 0 ? 0 : (size - 1) / Step; }

    void* take(std::size_t size)
    {
        const std::size_t c = sizeClass(size);
        if (c < Classes) {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_count[c] > 0) {
                void* block = m_kept[c][--m_count[c]];
                unpoison(block, (c + 1) * Step);
                return block;
            }
        }
        // Rounds up to the full class size, so that the block, once kept, fits every size of its
        // class: a request for 40 bytes allocates 48.
        return ::operator new(c < Classes ? (c + 1) * Step : size);
    }

    // The size must fall in the class the block was taken from, as it alone picks the list and the
    // length to poison. Larger blocks, and those beyond 256 in a class, go back to the global
    // heap.
    void give(void* block, std::size_t size) noexcept
    {
        const std::size_t c = sizeClass(size);
        if (c < Classes) {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_count[c] < MostKept) {
                poison(block, (c + 1) * Step);
                m_kept[c][m_count[c]++] = block;
                return;
            }
        }
        ::operator delete(block);
    }

private:
#if defined(__SANITIZE_ADDRESS__)
    static void poison(void* block, std::size_t size) { ASAN_POISON_MEMORY_REGION(block, size); }
    static void unpoison(void* block, std::size_t size) { ASAN_UNPOISON_MEMORY_REGION(block, size); }
#else
    static void poison(void*, std::size_t) {}
    static void unpoison(void*, std::size_t) {}
#endif

    std::mutex m_lock;
    void* m_kept[Classes][MostKept] = {};
    std::size_t m_count[Classes] = {};
};

} // namespace

SavedObjectState::~SavedObjectState() = default;

void* SavedObjectState::operator new(std::size_t size)
{
    return StateBlocks::instance().take(size);
}

// The virtual destructor makes the language pass the size of the most derived class, even for a
// delete through SavedObjectState, so the block returns to the class it was taken from.
void SavedObjectState::operator delete(void* block, std::size_t size) noexcept
{
    if (block) {
        StateBlocks::instance().give(block, size);
    }
}

void SavedObjectState::storeBodyState(p2d::AbstractBody*)
{
}

SavedObjectPosition::SavedObjectPosition(lyr::db::Object* object)
    : SavedObjectState(object), m_center(centerOf(areaOf(object)))
{
}

SavedObjectPosition::~SavedObjectPosition()
{
    bodyaccess::release(m_body);
}

void SavedObjectPosition::restore()
{
    if (m_object) {
        // Shifts the present area by the distance between the centres, so a size changed meanwhile
        // stays. With a saved centre of (10, 10) and a present one of (25, 10) the area moves by
        // (-15, 0).
        lyr::Rect2D area = areaOf(m_object);
        const lyr::Point2D now = centerOf(area);
        lyr::moveBy(lyr::Point2D(m_center.x() - now.x(), m_center.y() - now.y()), area);
        setAreaOf(m_object, area);
    }
    if (m_body) {
        bodyaccess::schedulePosition(m_body, m_body_position);
    }
}

void SavedObjectPosition::storeBodyState(p2d::AbstractBody* body)
{
    // Retains the new body before releasing the old one: when both are the same, releasing first
    // could drop its last reference.
    bodyaccess::retain(body);
    bodyaccess::release(m_body);
    m_body = body;
    if (body) {
        m_body_position = bodyaccess::position(body);
    }
}

// m_center is computed from m_area, which works because the class declares m_area first and
// members are initialised in that order.
SavedObjectSize::SavedObjectSize(lyr::db::Object* object)
    : SavedObjectState(object), m_area(areaOf(object)), m_center(centerOf(m_area))
{
}

SavedObjectSize::~SavedObjectSize()
{
    bodyaccess::destroy(m_shape);
    bodyaccess::release(m_body);
}

void SavedObjectSize::restore()
{
    if (m_object) {
        const lyr::Point2D now = centerOf(areaOf(m_object));
        // The saved area goes to where the object is now, so that undoing a resize does not undo a
        // move. Saved corners (0, 0) and (4, 2) have their centre at (2, 1); with the present
        // centre at (12, 1) they become (10, 0) and (14, 2).
        lyr::Rect2D area = m_area;
        lyr::moveBy(lyr::Point2D(now.x() - m_center.x(), now.y() - m_center.y()), area);
        setAreaOf(m_object, area);
    }
    if (m_body && m_shape) {
        // The body gets a copy because the state keeps m_shape and destroys it in its own
        // destructor.
        bodyaccess::setShape(m_body, bodyaccess::copy(m_shape));
    }
}

void SavedObjectSize::storeBodyState(p2d::AbstractBody* body)
{
    bodyaccess::retain(body);
    bodyaccess::release(m_body);
    bodyaccess::destroy(m_shape);
    // Without a new body nothing is assigned below, and the destructor would destroy the stale
    // pointer a second time.
    m_shape = nullptr;
    m_body = body;
    if (body) {
        m_shape = bodyaccess::centredShapeOf(body);
    }
}

SavedCameraRotation::SavedCameraRotation(lyr::db::Object* object) : SavedObjectState(object)
{
    if (lyr::Camera* camera = cameraOf(object)) {
        m_angle = camera->angle();
        m_offset = camera->temporaryRotationOffset();
        m_direction = camera->rotationVectorDirection();
    }
}

void SavedCameraRotation::restore()
{
    if (lyr::Camera* camera = cameraOf(m_object)) {
        camera->setAngle(m_angle);
        camera->setTemporaryRotationOffset(m_offset);
        camera->setRotationVectorDirection(m_direction);
    }
}

SavedCameraTranslation::SavedCameraTranslation(lyr::db::Object* object) : SavedObjectState(object)
{
    if (lyr::Camera* camera = cameraOf(object)) {
        m_offset = camera->translationOffset();
    }
}

void SavedCameraTranslation::restore()
{
    if (lyr::Camera* camera = cameraOf(m_object)) {
        camera->setTranslationOffset(m_offset);
    }
}

SavedRenderingStringLimit::SavedRenderingStringLimit(lyr::db::Object* object)
    : SavedObjectState(object), m_is_label(object && object->isInstanceOf("lyr::Label"))
{
}

void SavedRenderingStringLimit::restore()
{
    textlimit::clear(m_object);
}

// The base starts empty: a copied base would share the creator pointers, and both lists would
// delete them.
SavedObjectStateCreators::SavedObjectStateCreators(const SavedObjectStateCreators& other)
    : lyr::Vector<AbstractSavedObjectStateCreator*>()
{
    appendClones(other);
}

SavedObjectStateCreators& SavedObjectStateCreators::operator=(const SavedObjectStateCreators& other)
{
    if (this != &other) {
        clearAndDelete();
        appendClones(other);
    }
    return *this;
}

SavedObjectStateCreators::~SavedObjectStateCreators()
{
    clearAndDelete();
}

void SavedObjectStateCreators::clearAndDelete()
{
    for (AbstractSavedObjectStateCreator* creator : *this) {
        delete creator;
    }
    clear();
}

void SavedObjectStateCreators::appendClones(const SavedObjectStateCreators& other)
{
    for (const AbstractSavedObjectStateCreator* creator : other) {
        push_back(creator->clone());
    }
}

namespace
{
// One atomic counter for the whole process, starting at 1, because caches call this without a
// common lock and their epochs must differ.
uint64_t nextEpoch()
{
    static std::atomic<uint64_t> last{0};
    return ++last;
}
} // namespace

namespace
{
// Room for the spare entries of this many states made at once, so that the first ends do not grow the lists.
constexpr std::size_t ReservedSpares = 16;
} // namespace

SavedObjectStateCache::SavedObjectStateCache() : m_epoch(nextEpoch())
{
    m_spare_objects.reserve(ReservedSpares);
    m_spare_names.reserve(ReservedSpares);
}

SavedObjectStateCache::SavedObjectStateCache(const SavedObjectStateCache&) : SavedObjectStateCache() {}

SavedObjectStateCache& SavedObjectStateCache::operator=(const SavedObjectStateCache& other)
{
    if (this != &other) {
        clear();
    }
    return *this;
}

SavedObjectStateCache::~SavedObjectStateCache()
{
    clear();
}

// Takes m_lock although increment and saveState call it with the lock held, so the mutex has to
// let its owner lock it again. The returned pointer is valid only until the pair's last restore or
// a clear.
SavedObjectState* SavedObjectStateCache::state(lyr::db::Object* object, const lyr::String& name) const
{
    lyr::ScopedLock guard(&m_lock);
    const auto entry = m_states.find(object);
    if (entry == m_states.end()) {
        return nullptr;
    }
    const auto found = entry->second.find(name);
    return found == entry->second.end() ? nullptr : found->second;
}

bool SavedObjectStateCache::lookup(lyr::db::Object* object, const lyr::String& name) const
{
    return state(object, name) != nullptr;
}

bool SavedObjectStateCache::increment(lyr::db::Object* object, const lyr::String& name) const
{
    lyr::ScopedLock guard(&m_lock);
    SavedObjectState* saved = state(object, name);
    if (saved) {
        saved->increment();
    }
    return saved != nullptr;
}

size_t SavedObjectStateCache::objectCount() const
{
    lyr::ScopedLock guard(&m_lock);
    return m_states.size();
}

uint64_t SavedObjectStateCache::epoch() const
{
    lyr::ScopedLock guard(&m_lock);
    return m_epoch;
}

bool SavedObjectStateCache::saveState(lyr::db::Object* object, const lyr::String& name, SavedObjectState* state)
{
    if (!state) {
        return false;
    }
    lyr::ScopedLock guard(&m_lock);
    if (SavedObjectState* saved = this->state(object, name)) {
        // The given state was read from an object that may already be animated, so the older one
        // is kept and only counted.
        saved->increment();
        return false;
    }
    auto entry = m_states.find(object);
    if (entry == m_states.end()) {
        if (object) {
            object->addRef();
        }
        if (m_spare_objects.empty()) {
            m_states.insert(object, States());
        } else {
            // The spare's inner table is empty, since restore extracts an object's entry only
            // after its last name went. Its old key may point to an object already gone and is
            // overwritten unread.
            Objects::node_type node = std::move(m_spare_objects.back());
            m_spare_objects.pop_back();
            node.key() = object;
            m_states.insert(std::move(node));
        }
        entry = m_states.find(object);
    }
    if (m_spare_names.empty()) {
        entry->second.insert(name, state);
    } else {
        States::node_type node = std::move(m_spare_names.back());
        m_spare_names.pop_back();
        node.key() = name;
        node.mapped() = state;
        entry->second.insert(std::move(node));
    }
    return true;
}

void SavedObjectStateCache::restore(lyr::db::Object* object, const lyr::String& name)
{
    SavedObjectState* saved = nullptr;
    bool last = false;
    {
        lyr::ScopedLock guard(&m_lock);
        auto entry = m_states.find(object);
        if (entry == m_states.end()) {
            return;
        }
        auto found = entry->second.find(name);
        if (found == entry->second.end()) {
            return;
        }
        saved = found->second;
        // Each start owes one restore. With two instances the count goes from 1 to 2; the first
        // end leaves 1 and returns here, the second reaches 0 and goes on.
        if (saved->decrement() > 0) {
            return;
        }
        // Out of the cache before restoring: restoring may run code that asks the cache again. The entries are
        // kept for later saves.
        m_spare_names.push_back(entry->second.extract(found));
        last = entry->second.empty();
        if (last) {
            m_spare_objects.push_back(m_states.extract(entry));
        }
    }
    // The state writes through a plain object pointer, so the cache's reference is dropped only
    // after the state has restored and is deleted. Dropping it earlier could destroy the object
    // first.
    saved->restore();
    delete saved;
    if (last && object) {
        object->delRef();
    }
}

void SavedObjectStateCache::clear()
{
    lyr::Hash<lyr::db::Object*, States> states;
    {
        lyr::ScopedLock guard(&m_lock);
        // The epoch changes under the same lock as the swap, so no thread sees the old epoch with
        // the table already emptied. The states are deleted from the local table once the lock is
        // released.
        m_epoch = nextEpoch();
        std::swap(states, m_states);
    }
    for (auto& [object, named] : states) {
        for (auto& [name, saved] : named) {
            (void)name;
            delete saved;
        }
        if (object) {
            object->delRef();
        }
    }
}

} // namespace lyr::animations
