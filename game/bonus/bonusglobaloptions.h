// Stand-in until subsystem 13: the bonus options and kinds scripts set, kept as given (a kind's animation with a reference); it leaves out their use on bonuses.
#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/refcountable.h"
#include "core/vector.h"

namespace jsglue
{
class CompiledFunction;
}

namespace lyr::animations
{
class Animation;
}

namespace game::bonus
{

/// The settings shared by every bonus.
class BonusGlobalOptions
{
public:
    /// One kind of bonus.
    struct Definition
    {
        lyr::String name;
        unsigned int score = 0;
        bool combo = false;
        lyr::String sprite_options;
        /// Held while the kind exists; may be null.
        lyr::Ref<lyr::animations::Animation> animation;
    };

    BonusGlobalOptions();
    BonusGlobalOptions(const BonusGlobalOptions&) = delete;
    BonusGlobalOptions& operator=(const BonusGlobalOptions&) = delete;
    /// Releases the destruction animation.
    ~BonusGlobalOptions();

    /// The animation of a dying bonus (the old one released, the new one kept).
    void setDestructionAnimation(lyr::animations::Animation* animation);
    void setBonusBouncingSpeed(double speed) { m_bouncing_speed = speed; }
    /// The wall bounces a bonus survives.
    void setBonusBouncingCount(unsigned int count) { m_bouncing_count = count; }
    /// The combo count that gives an extra life.
    void setLifeComboCount(unsigned int count) { m_life_combo_count = count; }
    void setBonusComboMultiplier(unsigned int multiplier) { m_combo_multiplier = multiplier; }
    /// Movement, start point, font, size, end point and colour of the floating score label, in this order.
    void setScoreFontLabelProperties(double value, const lyr::Point2D& point, const lyr::String& font,
                                     unsigned int size, const lyr::Point2D& point2, const lyr::AColor& color);
    /// Adds a kind: its score, combo flag, sprite options and animation, and the script function run when a bonus
    /// of that kind dies.
    void addDefinition(const lyr::String& name, unsigned int score, bool combo, const lyr::String& spriteOptions,
                       lyr::animations::Animation* animation, const jsglue::CompiledFunction& onDeath);

    lyr::animations::Animation* destructionAnimation() const { return m_destruction_animation; }
    double bouncingSpeed() const { return m_bouncing_speed; }
    unsigned int bouncingCount() const { return m_bouncing_count; }
    unsigned int lifeComboCount() const { return m_life_combo_count; }
    unsigned int comboMultiplier() const { return m_combo_multiplier; }
    double scoreLabelValue() const { return m_score_label_value; }
    const lyr::Point2D& scoreLabelPoint() const { return m_score_label_point; }
    const lyr::String& scoreFont() const { return m_score_font; }
    unsigned int scoreFontSize() const { return m_score_font_size; }
    const lyr::Point2D& scoreLabelPoint2() const { return m_score_label_point2; }
    const lyr::AColor& scoreLabelColor() const { return m_score_label_color; }
    const lyr::Vector<Definition>& definitions() const { return m_definitions; }

private:
    lyr::animations::Animation* m_destruction_animation = nullptr;
    double m_bouncing_speed = 0.0;
    unsigned int m_bouncing_count = 0;
    unsigned int m_life_combo_count = 0;
    unsigned int m_combo_multiplier = 0;
    double m_score_label_value = 0.0;
    lyr::Point2D m_score_label_point;
    lyr::String m_score_font;
    unsigned int m_score_font_size = 0;
    lyr::Point2D m_score_label_point2;
    lyr::AColor m_score_label_color;
    lyr::Vector<Definition> m_definitions;
};

} // namespace game::bonus
