/*
 * Moves rockets between pools kept by class name and one live list. The init method fills the
 * pools through the registered factories; take moves a rocket to the live list, where spawn or
 * deserialize places it. A rocket goes back through removeArtifactRocket, which it calls from its
 * own process, or through reset, which returns the whole live list. The ball lightning's animation
 * and body rectangle are read when a rocket is constructed, so they have to be set before init
 * builds the pools.
 */
#include "game/artifacts/artifactrockets.h"

#include "game/artifacts/balllightning.h"
#include "game/findindefaulttree.h"
#include "game/game.h"
#include "game/gameplayprocess.h"

#include "animations/animationsanimation.h"
#include "log/log.h"
#include "scene/sprite2doptions.h"

namespace game::artifacts
{

namespace
{

constexpr const char* LogSource = "game\\artifacts\\artifactrockets";

} // namespace

ArtifactRockets::ArtifactRockets()
{
    // Only stores the factory. Rockets are made later, because construct reads the parent and the
    // ball lightning's settings, which are not set yet.
    registerRocketType<BallLightning>();
}

ArtifactRockets::~ArtifactRockets()
{
    // A rocket sits either in the live list or in a pool, so walking both deletes each one once.
    for (ArtifactRocket* rocket : m_live) {
        delete rocket;
    }
    m_live.clear();
    for (auto& [name, pool] : m_pools) {
        for (ArtifactRocket* rocket : pool) {
            delete rocket;
        }
    }
    m_pools.clear();
    if (m_ball_lightning_animation) {
        m_ball_lightning_animation->delRef();
        m_ball_lightning_animation = nullptr;
    }
}

void ArtifactRockets::init()
{
    // A second pass would construct another PoolSize rockets for each kind.
    if (!m_pools.empty()) {
        return;
    }
    lyr::Renderer* renderer = m_parent && m_parent->game() ? m_parent->game()->renderer() : nullptr;
    // A miss only logs: the pools are still built, and the ball lightning looks the options up
    // itself before it applies them.
    if (findInDefaultTree<lyr::Sprite2D::Options>(renderer, m_ball_lightning_options) == nullptr) {
        lyr::log::Log::ref()->warning(lyr::String("The ball lightning's sprite options \"") +
                                          m_ball_lightning_options +
                                          "\" are not in the resources: ball lightnings are not drawn",
                                      LogSource, __LINE__);
    }
    for (const auto& [name, factory] : m_factories) {
        lyr::Vector<ArtifactRocket*> pool;
        pool.reserve(PoolSize);
        for (unsigned int i = 0; i < PoolSize; ++i) {
            pool.push_back(factory());
        }
        m_pools.insert(name, std::move(pool));
    }
}

ArtifactRocket* ArtifactRockets::take(const lyr::String& className)
{
    const auto factory = m_factories.find(className);
    const auto pool = m_pools.find(className);
    // Before init the factories exist but the pools do not, so nothing can be taken yet.
    if (factory == m_factories.end() || pool == m_pools.end()) {
        return nullptr;
    }
    ArtifactRocket* rocket = nullptr;
    // PoolSize is a starting stock, not a limit. With 10 pooled and 10 already flying, the
    // eleventh is made by the factory; once all have returned, the pool holds 11.
    if (pool->second.empty()) {
        rocket = factory->second();
    } else {
        rocket = pool->second.back();
        pool->second.pop_back();
    }
    m_live.push_back(rocket);
    return rocket;
}

void ArtifactRockets::spawn(const lyr::String& className, const ArtifactRocketSettings& settings)
{
    if (ArtifactRocket* rocket = take(className)) {
        // Placement comes first: the ball lightning's start reaches the animations through the
        // scene that init gives its sprite.
        rocket->init(this, settings);
        rocket->start();
    }
}

void ArtifactRockets::removeArtifactRocket(ArtifactRocket* rocket)
{
    if (rocket == nullptr) {
        return;
    }
    m_live.removeAll(rocket);
    // The name of the rocket's actual class is the key its factory was registered under, so it
    // returns to the pool that take draws from.
    poolOf(rocket->metaData()->name()).push_back(rocket);
}

void ArtifactRockets::process()
{
    // By index: a rocket that leaves takes itself out of the list, and the one after it moves into its place.
    size_t i = 0;
    while (i < m_live.size()) {
        const size_t before = m_live.size();
        m_live[i]->process();
        // With A, B and C live, B leaving at index 1 shrinks the list from 3 to 2 and puts C at
        // index 1. The index stays, so C is still processed in this pass.
        if (m_live.size() == before) {
            ++i;
        }
    }
}

void ArtifactRockets::start()
{
    for (ArtifactRocket* rocket : m_live) {
        rocket->start();
    }
}

void ArtifactRockets::pause()
{
    m_paused = true;
    for (ArtifactRocket* rocket : m_live) {
        rocket->pause();
    }
}

void ArtifactRockets::resume()
{
    m_paused = false;
    for (ArtifactRocket* rocket : m_live) {
        rocket->resume();
    }
}

void ArtifactRockets::renderDebugShapes()
{
    for (ArtifactRocket* rocket : m_live) {
        rocket->renderDebugShape();
    }
}

void ArtifactRockets::onDealtDamageByBody(lyr::p2d::Body* body)
{
    for (ArtifactRocket* rocket : m_live) {
        if (rocket->body() == body) {
            rocket->onDamageDealt();
            return;
        }
    }
}

void ArtifactRockets::reset()
{
    // Swapped out first: a rocket's reset may not reach back into the list walked.
    lyr::Vector<ArtifactRocket*> live;
    live.swap(m_live);
    for (ArtifactRocket* rocket : live) {
        rocket->resetState();
        poolOf(rocket->metaData()->name()).push_back(rocket);
    }
}

picojson::value ArtifactRockets::serialize() const
{
    picojson::array records;
    records.reserve(m_live.size());
    for (ArtifactRocket* rocket : m_live) {
        picojson::value record = rocket->serialize();
        // The record must be an object to take the name; without a name, deserialize could not
        // tell which class to take.
        if (!record.is<picojson::object>()) {
            record = picojson::value(picojson::object());
        }
        // An existing "name" stays.
        record.get<picojson::object>().insert(
            {"name", picojson::value(static_cast<const std::string&>(rocket->metaData()->name()))});
        records.push_back(std::move(record));
    }
    return picojson::value(std::move(records));
}

void ArtifactRockets::deserialize(const picojson::value& value, const lyr::Size2D& savedScreenSize,
                                  const ArtifactRocketSettings& settings)
{
    if (!value.is<picojson::array>()) {
        return;
    }
    // Runs after the type check, so a value of the wrong type leaves the live rockets flying.
    reset();
    for (const picojson::value& element : value.get<picojson::array>()) {
        lyr::String name;
        if (element.is<picojson::object>()) {
            const picojson::object& object = element.get<picojson::object>();
            const auto found = object.find("name");
            if (found != object.end() && found->second.is<std::string>()) {
                name = found->second.get<std::string>();
            }
        }
        if (ArtifactRocket* rocket = take(name)) {
            rocket->deserialize(element, this, savedScreenSize, settings);
        }
    }
}

lyr::Vector<ArtifactRocket*>& ArtifactRockets::poolOf(const lyr::String& className)
{
    auto found = m_pools.find(className);
    if (found == m_pools.end()) {
        m_pools.insert(className, lyr::Vector<ArtifactRocket*>());
        // The earlier iterator still marks the end, so the new entry has to be looked up.
        found = m_pools.find(className);
    }
    return found->second;
}

const lyr::Vector<ArtifactRocket*>& ArtifactRockets::pool(const lyr::String& className) const
{
    // Gives the const lookup something to refer to without adding a pool for an unknown class.
    static const lyr::Vector<ArtifactRocket*> none;
    const auto found = m_pools.find(className);
    return found == m_pools.end() ? none : found->second;
}

void ArtifactRockets::setBallLightningProperties(lyr::animations::Animation* animation, const lyr::String& options,
                                                 const lyr::Rect2D& bodyRect, const lyr::Point2D& bodyOffset,
                                                 const lyr::String& sound, const lyr::Point2D& speed)
{
    // The new reference is taken before the old one is released: if the same animation is passed
    // again and this object holds the last reference, the other order would destroy it.
    if (animation) {
        animation->addRef();
    }
    if (m_ball_lightning_animation) {
        m_ball_lightning_animation->delRef();
    }
    m_ball_lightning_animation = animation;
    m_ball_lightning_options = options;
    m_ball_lightning_body_rect = bodyRect;
    m_ball_lightning_body_offset = bodyOffset;
    m_ball_lightning_sound = sound;
    m_ball_lightning_speed = speed;
}

} // namespace game::artifacts
