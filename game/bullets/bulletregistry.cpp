#include "game/bullets/bulletregistry.h"

#include <stdexcept>
#include <string>

namespace game::bullets
{

BulletRegistry::BulletRegistry() = default;

BulletRegistry::~BulletRegistry()
{
    for (BulletTypeSettings* settings : m_types) {
        delete settings;
    }
}

void BulletRegistry::process()
{
}

void BulletRegistry::start()
{
}

void BulletRegistry::pause()
{
    m_paused = true;
}

void BulletRegistry::resume()
{
    m_paused = false;
}

void BulletRegistry::reset()
{
    m_spawn_disabled = false;
}

void BulletRegistry::renderDebugShapes()
{
}

unsigned int BulletRegistry::addBulletType(const lyr::String& name, BulletTypeSettings* settings)
{
    if (typeNumber(name) >= 0) {
        delete settings;
        throw std::logic_error(std::string(name) + " is already registered");
    }
    m_type_names.push_back(name);
    m_types.push_back(settings);
    return m_types.size() - 1;
}

int BulletRegistry::typeNumber(const lyr::String& name) const
{
    for (size_t i = 0; i < m_type_names.size(); ++i) {
        if (m_type_names[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

Bullet* BulletRegistry::takeBullet(int)
{
    return nullptr;
}

Bullet* BulletRegistry::bulletByBody(lyr::p2d::Body*) const
{
    return nullptr;
}

void BulletRegistry::killByBody(lyr::p2d::Body*)
{
}

void BulletRegistry::killAllBullets()
{
}

} // namespace game::bullets
