#include "animations/savedobjectstate.h"

#include "animations/bodyaccess.h"
#include "animations/textlimit.h"
#include "db/schema.h"
#include "gl/camera.h"
#include "gl/scenebase.h"

#include <atomic>

namespace lyr::animations
{

namespace
{

lyr::Point2D centerOf(const lyr::Rect2D& rect)
{
    return lyr::Point2D((rect.p0().x() + rect.p2().x()) * 0.5, (rect.p0().y() + rect.p2().y()) * 0.5);
}

lyr::Rect2D areaOf(lyr::db::Object* object)
{
    return object ? object->getProperty<lyr::Rect2D>("area").value() : lyr::Rect2D();
}

lyr::Camera* cameraOf(lyr::db::Object* object)
{
    auto* scene = dynamic_cast<lyr::SceneBase*>(object);
    return scene ? scene->camera() : nullptr;
}

} // namespace

SavedObjectState::~SavedObjectState() = default;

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
        lyr::Rect2D area = areaOf(m_object);
        const lyr::Point2D now = centerOf(area);
        lyr::moveBy(lyr::Point2D(m_center.x() - now.x(), m_center.y() - now.y()), area);
        m_object->setProperty<lyr::Rect2D>("area", area);
    }
    if (m_body) {
        bodyaccess::schedulePosition(m_body, m_body_position);
    }
}

void SavedObjectPosition::storeBodyState(p2d::AbstractBody* body)
{
    bodyaccess::retain(body);
    bodyaccess::release(m_body);
    m_body = body;
    if (body) {
        m_body_position = bodyaccess::position(body);
    }
}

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
        lyr::Rect2D area = m_area;
        lyr::moveBy(lyr::Point2D(now.x() - m_center.x(), now.y() - m_center.y()), area);
        m_object->setProperty<lyr::Rect2D>("area", area);
    }
    if (m_body && m_shape) {
        bodyaccess::setShape(m_body, bodyaccess::copy(m_shape));
    }
}

void SavedObjectSize::storeBodyState(p2d::AbstractBody* body)
{
    bodyaccess::retain(body);
    bodyaccess::release(m_body);
    bodyaccess::destroy(m_shape);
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
uint64_t nextEpoch()
{
    static std::atomic<uint64_t> last{0};
    return ++last;
}
} // namespace

SavedObjectStateCache::SavedObjectStateCache() : m_epoch(nextEpoch()) {}

SavedObjectStateCache::SavedObjectStateCache(const SavedObjectStateCache&) : m_epoch(nextEpoch()) {}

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

SavedObjectState* SavedObjectStateCache::state(lyr::db::Object* object, const lyr::String& name) const
{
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

void SavedObjectStateCache::increment(lyr::db::Object* object, const lyr::String& name) const
{
    if (SavedObjectState* saved = state(object, name)) {
        saved->increment();
    }
}

bool SavedObjectStateCache::saveState(lyr::db::Object* object, const lyr::String& name, SavedObjectState* state)
{
    if (!state) {
        return false;
    }
    if (SavedObjectState* saved = this->state(object, name)) {
        saved->increment();
        return false;
    }
    auto entry = m_states.find(object);
    if (entry == m_states.end()) {
        if (object) {
            object->addRef();
        }
        entry = m_states.insert(object, States()).find(object);
    }
    entry->second.insert(name, state);
    return true;
}

void SavedObjectStateCache::restore(lyr::db::Object* object, const lyr::String& name)
{
    auto entry = m_states.find(object);
    if (entry == m_states.end()) {
        return;
    }
    auto found = entry->second.find(name);
    if (found == entry->second.end()) {
        return;
    }
    SavedObjectState* saved = found->second;
    if (saved->decrement() > 0) {
        return;
    }
    // Out of the cache before restoring: restoring may run code that asks the cache again.
    entry->second.erase(found);
    const bool last = entry->second.empty();
    if (last) {
        m_states.erase(entry);
    }
    saved->restore();
    delete saved;
    if (last && object) {
        object->delRef();
    }
}

void SavedObjectStateCache::clear()
{
    m_epoch = nextEpoch();
    lyr::Hash<lyr::db::Object*, States> states;
    std::swap(states, m_states);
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
