/*
 * Stores the tuning shared by cards and looks up kinds and burst templates by name.
 * setCardProperties() makes a kind with the current cycle time and enters it under several names;
 * setTime() later reaches the kinds already made. Burst entries gather under their template's name
 * in the order added.
 */
#include "game/cards/cardglobaloptions.h"

#include "game/cards/cardspriteoptions.h"
#include "game/screenscale.h"

namespace game::cards
{

// Deletes through the list and not the name table, where one kind can stand under several names
// and would be deleted more than once.
CardGlobalOptions::~CardGlobalOptions()
{
    for (CardSpriteOptions* kind : m_kinds) {
        delete kind;
    }
}

void CardGlobalOptions::setTime(double time)
{
    m_time = time;
    for (CardSpriteOptions* kind : m_kinds) {
        kind->setTime(time);
    }
}

void CardGlobalOptions::setRotationProperties(double fullPeriod, double innerPeriod, double horizontalAmplitude,
                                              double verticalAmplitude)
{
    // A card floats only when both periods are non-zero. The amplitudes are stored unmapped, so a
    // changed window size takes effect at the next read.
    m_full_period = fullPeriod;
    m_inner_period = innerPeriod;
    m_horizontal_amplitude = horizontalAmplitude;
    m_vertical_amplitude = verticalAmplitude;
}

void CardGlobalOptions::setHitProperties(double time, double verticalAmplitude)
{
    m_hit_time = time;
    m_hit_amplitude = verticalAmplitude;
}

void CardGlobalOptions::setDeathAnimationProperties(double time, double amplitude, unsigned int count)
{
    m_die_time = time;
    m_die_amplitude = amplitude;
    m_die_count = count;
}

double CardGlobalOptions::mapXToScreenSize(double x) const
{
    return scaleXToScreen(m_renderer, x);
}

double CardGlobalOptions::mapYToScreenSize(double y) const
{
    return scaleYToScreen(m_renderer, y);
}

lyr::Point2D CardGlobalOptions::mapToScreenSize(const lyr::Point2D& point) const
{
    return scaleToScreen(m_renderer, point);
}

void CardGlobalOptions::setCardProperties(const lyr::Vector<lyr::Vector<lyr::String>>& frameLists,
                                          const lyr::Vector<lyr::String>& names)
{
    auto* kind = new CardSpriteOptions();
    kind->init(frameLists, m_time);
    m_kinds.push_back(kind);
    // With three lists only the frames of the first two become names; with one list, only that one
    // is read.
    const size_t named = frameLists.size() < 2 ? frameLists.size() : 2;
    for (size_t i = 0; i < named; ++i) {
        for (const lyr::String& frame : frameLists[i]) {
            m_kinds_by_name.insert(frame, kind);
        }
    }
    // Entered last, so an extra name wins over an equal frame name.
    for (const lyr::String& name : names) {
        m_kinds_by_name.insert(name, kind);
    }
}

const lyr::Vector<BulletBurstSettings>& CardGlobalOptions::getBulletBurstTemplate(const lyr::String& name) const
{
    const auto found = m_templates.find(name);
    // The shared empty list is a member, so the returned reference does not point to a temporary.
    return found == m_templates.end() ? m_empty_template : found->second;
}

void CardGlobalOptions::addBulletBurst(const lyr::String& name, double interval, unsigned int count, double angle,
                                       double speed, const lyr::String& bulletType, const lyr::String& sound)
{
    auto found = m_templates.find(name);
    if (found == m_templates.end()) {
        m_templates.insert(name, lyr::Vector<BulletBurstSettings>());
        found = m_templates.find(name);
    }
    // The values are matched by position, so reordering the struct's fields means reordering them
    // here.
    found->second.push_back(BulletBurstSettings{interval, count, angle, speed, bulletType, sound});
}

} // namespace game::cards
