#include "game/cards/cardglobaloptions.h"

namespace game::cards
{

CardGlobalOptions::CardGlobalOptions() = default;

CardGlobalOptions::~CardGlobalOptions() = default;

void CardGlobalOptions::setCardProperties(const lyr::Vector<lyr::Vector<lyr::String>>& frameLists,
                                          const lyr::Vector<lyr::String>& kinds)
{
    // Each call registers one more kind; the lists of every call are kept in order.
    for (const lyr::Vector<lyr::String>& frames : frameLists) {
        m_frame_lists.push_back(frames);
    }
    for (const lyr::String& name : kinds) {
        m_kinds.push_back(name);
    }
}

void CardGlobalOptions::setRotationProperties(double value1, double value2, double value3, double value4)
{
    m_rotation = lyr::Vector<double>{value1, value2, value3, value4};
}

void CardGlobalOptions::setHitProperties(double time, double amplitude)
{
    m_hit = lyr::Vector<double>{time, amplitude};
}

void CardGlobalOptions::setDeathAnimationProperties(double time, double amplitude, unsigned int turns)
{
    m_death = lyr::Vector<double>{time, amplitude};
    m_death_turns = turns;
}

void CardGlobalOptions::addBulletBurst(const lyr::String& templateName, double interval, unsigned int count,
                                       double initialAngle, double speed, const lyr::String& bulletType,
                                       const lyr::String& sound)
{
    lyr::Vector<BulletBurstEntry> entries = m_templates[templateName];
    entries.push_back(BulletBurstEntry{interval, count, initialAngle, speed, bulletType, sound});
    m_templates.insert(templateName, entries);
}

lyr::Vector<BulletBurstEntry> CardGlobalOptions::getBulletBurstTemplate(const lyr::String& name) const
{
    return m_templates[name];
}

} // namespace game::cards
