// Stand-in until subsystem 13: the card options scripts set (kinds, frames, rotation, hit and death spins) and the bullet-burst templates, kept and given back; it leaves out their use on cards.
#pragma once

#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/vector.h"

namespace lyr
{
class Renderer;
}

namespace game::cards
{

/// One burst of a bullet-burst template.
struct BulletBurstEntry
{
    /// Before the burst, ms.
    double interval = 0.0;
    unsigned int count = 0;
    double initial_angle = 0.0;
    double speed = 0.0;
    lyr::String bullet_type;
    lyr::String sound;
};

/// The settings shared by every card of every level.
class CardGlobalOptions
{
public:
    CardGlobalOptions();
    CardGlobalOptions(const CardGlobalOptions&) = delete;
    CardGlobalOptions& operator=(const CardGlobalOptions&) = delete;
    ~CardGlobalOptions();

    void setRenderer(lyr::Renderer* renderer) { m_renderer = renderer; }
    lyr::Renderer* renderer() const { return m_renderer; }
    /// The frame time of every card kind's animation.
    void setTime(double time) { m_time = time; }
    /// One more card kind, named by sprite options names, with its frame lists; appended to those of earlier calls.
    void setCardProperties(const lyr::Vector<lyr::Vector<lyr::String>>& frameLists,
                           const lyr::Vector<lyr::String>& kinds);
    /// Period and amplitudes of the idle floating rotation, in this order.
    void setRotationProperties(double value1, double value2, double value3, double value4);
    void setHitProperties(double time, double amplitude);
    void setDeathAnimationProperties(double time, double amplitude, unsigned int turns);
    /// Adds a burst to the named template.
    void addBulletBurst(const lyr::String& templateName, double interval, unsigned int count, double initialAngle,
                        double speed, const lyr::String& bulletType, const lyr::String& sound);
    /// The named template; empty for an unknown name.
    lyr::Vector<BulletBurstEntry> getBulletBurstTemplate(const lyr::String& name) const;

    double time() const { return m_time; }
    const lyr::Vector<lyr::Vector<lyr::String>>& frameLists() const { return m_frame_lists; }
    const lyr::Vector<lyr::String>& kinds() const { return m_kinds; }
    const lyr::Vector<double>& rotationProperties() const { return m_rotation; }
    const lyr::Vector<double>& hitProperties() const { return m_hit; }
    const lyr::Vector<double>& deathAnimationProperties() const { return m_death; }
    unsigned int deathTurns() const { return m_death_turns; }

private:
    lyr::Renderer* m_renderer = nullptr;
    double m_time = 0.0;
    lyr::Vector<lyr::Vector<lyr::String>> m_frame_lists;
    lyr::Vector<lyr::String> m_kinds;
    lyr::Vector<double> m_rotation;
    lyr::Vector<double> m_hit;
    lyr::Vector<double> m_death;
    unsigned int m_death_turns = 0;
    lyr::Hash<lyr::String, lyr::Vector<BulletBurstEntry>> m_templates;
};

} // namespace game::cards
