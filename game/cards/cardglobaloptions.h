#pragma once

#include "core/geometry2d.h"
#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/vector.h"

namespace lyr
{
class Renderer;
}

namespace game::cards
{

class CardSpriteOptions;

/// One entry of a bullet-burst template: what a dying card hands to one bullet burst.
struct BulletBurstSettings
{
    /// The spawned task's interval, ms.
    double interval = 0.0;
    unsigned int bulletCount = 0;
    double initialAngle = 0.0;
    double speed = 0.0;
    lyr::String bulletType;
    lyr::String sound;
};

/// What the scripts tune once for every card: the kinds under their names, the idle float, the hit spin, the death,
/// the mapping from the default resolution to the window, and the bullet-burst templates.
class CardGlobalOptions
{
public:
    CardGlobalOptions() = default;
    CardGlobalOptions(const CardGlobalOptions&) = delete;
    CardGlobalOptions& operator=(const CardGlobalOptions&) = delete;
    /// Deletes every kind ever made.
    ~CardGlobalOptions();

    /// The renderer whose settings give the window's size.
    void setRenderer(lyr::Renderer* renderer) { m_renderer = renderer; }
    lyr::Renderer* renderer() const { return m_renderer; }

    /// The time of one cycle of a face's frames, ms; reaches the existing kinds at once.
    void setTime(double time);
    double time() const { return m_time; }
    void setRotationProperties(double fullPeriod, double innerPeriod, double horizontalAmplitude,
                               double verticalAmplitude);
    double fullRotationPeriodTime() const { return m_full_period; }
    double innerRotationPeriodTime() const { return m_inner_period; }
    /// Mapped to the window at every read.
    double horizontalRotationAmplitude() const { return mapXToScreenSize(m_horizontal_amplitude); }
    double verticalRotationAmplitude() const { return mapYToScreenSize(m_vertical_amplitude); }
    void setHitProperties(double time, double verticalAmplitude);
    double hitRotationTime() const { return m_hit_time; }
    /// Not mapped.
    double hitRotationVerticalAmplitude() const { return m_hit_amplitude; }
    void setDeathAnimationProperties(double time, double amplitude, unsigned int count);
    double dieRotationTime() const { return m_die_time; }
    double dieRotationAmplitude() const { return m_die_amplitude; }
    unsigned int dieRotationCount() const { return m_die_count; }

    /// x · window width / default width (unchanged without a renderer or a usable default width).
    double mapXToScreenSize(double x) const;
    double mapYToScreenSize(double y) const;
    lyr::Point2D mapToScreenSize(const lyr::Point2D& point) const;

    /// Makes a kind from the frame lists and registers it under every frame of the first two lists, then under
    /// the extra names, each replacing an earlier registration. Kinds are kept until the options go.
    void setCardProperties(const lyr::Vector<lyr::Vector<lyr::String>>& frameLists,
                           const lyr::Vector<lyr::String>& names);
    CardSpriteOptions* spriteOptionsForCard(const lyr::String& name) const { return m_kinds_by_name[name]; }
    bool containsCardInfo(const lyr::String& name) const { return m_kinds_by_name.contains(name); }
    /// Every kind ever made, in order.
    const lyr::Vector<CardSpriteOptions*>& kinds() const { return m_kinds; }

    /// The named template's entries in the order added; the empty template for an unknown name.
    const lyr::Vector<BulletBurstSettings>& getBulletBurstTemplate(const lyr::String& name) const;
    /// Appends an entry to the template, made when missing.
    void addBulletBurst(const lyr::String& name, double interval, unsigned int count, double angle, double speed,
                        const lyr::String& bulletType, const lyr::String& sound);

private:
    double m_time = 0.0;
    double m_full_period = 0.0;
    double m_inner_period = 0.0;
    double m_hit_time = 0.0;
    double m_hit_amplitude = 0.0;
    double m_horizontal_amplitude = 0.0;
    double m_vertical_amplitude = 0.0;
    lyr::Vector<CardSpriteOptions*> m_kinds;
    lyr::Hash<lyr::String, CardSpriteOptions*> m_kinds_by_name;
    double m_die_time = 0.0;
    double m_die_amplitude = 0.0;
    unsigned int m_die_count = 0;
    lyr::Renderer* m_renderer = nullptr;
    lyr::Hash<lyr::String, lyr::Vector<BulletBurstSettings>> m_templates;
    lyr::Vector<BulletBurstSettings> m_empty_template;
};

} // namespace game::cards
