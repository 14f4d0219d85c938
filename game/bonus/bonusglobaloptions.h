#pragma once

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/tuples.h"
#include "core/vector.h"

#include <memory>
#include <random>

namespace jsglue
{
class CompiledFunction;
}

namespace lyr
{
class Label;
class Renderer;
class Scene;
namespace animations
{
class Animation;
class Instance;
} // namespace animations
} // namespace lyr

namespace game::bonus
{

class BonusDefinition;

/// The bonus kinds by name and the tuning every bonus shares: the destruction animation, bouncing, the combo rules
/// and the floating score label. Made once for the game; the scripts fill it. Main thread only.
class BonusGlobalOptions
{
public:
    /// A kind is shared by the options and by every live bonus of it, so that a kind replaced while bonuses of it
    /// fall or die lives until the last of them goes.
    using Definition = std::shared_ptr<BonusDefinition>;
    using ScoreLabel = lyr::Pair<lyr::Label*, lyr::animations::Instance*>;

    /// Every number 0, no kinds, the generator seeded once from random_device.
    BonusGlobalOptions();
    BonusGlobalOptions(const BonusGlobalOptions&) = delete;
    BonusGlobalOptions& operator=(const BonusGlobalOptions&) = delete;
    /// Releases the destruction animation and lets go of every kind.
    ~BonusGlobalOptions();

    /// The animation of a caught bonus (null allowed); the old one released, the new one held.
    void setDestructionAnimation(lyr::animations::Animation* animation);
    lyr::animations::Animation* destructionAnimation() const { return m_destruction_animation; }
    /// The speed with which a bonus leaves a wall.
    void setBonusBouncingSpeed(double speed) { m_bouncing_speed = speed; }
    double bonusBouncingSpeed() const { return m_bouncing_speed; }
    /// The bounces a bonus makes before it sinks through the wall.
    void setBonusBouncingCount(unsigned int count) { m_bouncing_count = count; }
    unsigned int bonusBouncingCount() const { return m_bouncing_count; }
    /// The combo catches in a row that give a life.
    void setLifeComboCount(unsigned int count) { m_life_combo_count = count; }
    unsigned int lifeComboCount() const { return m_life_combo_count; }
    /// The base of the combo addition.
    void setBonusComboMultiplier(unsigned int multiplier) { m_combo_multiplier = multiplier; }
    unsigned int bonusComboMultiplier() const { return m_combo_multiplier; }
    /// The score label's time (ms), starting offset, font, font size, ending offset and colour, in this order.
    void setScoreFontLabelProperties(double time, const lyr::Point2D& startingOffset, const lyr::String& font,
                                     unsigned int fontSize, const lyr::Point2D& endingOffset,
                                     const lyr::AColor& color);
    double scoreLabelTime() const { return m_score_label_time; }
    const lyr::Point2D& scoreLabelStartingOffset() const { return m_score_label_start; }
    const lyr::String& scoreLabelFont() const { return m_score_label_font; }
    unsigned int scoreLabelFontSize() const { return m_score_label_font_size; }
    const lyr::Point2D& scoreLabelEndingOffset() const { return m_score_label_end; }
    const lyr::AColor& scoreLabelColor() const { return m_score_label_color; }

    /// Registers a kind; one of that name is replaced.
    void addDefinition(const lyr::String& name, unsigned int scorePrize, bool useCombo, const lyr::String& options,
                       lyr::animations::Animation* animation, const jsglue::CompiledFunction& onDeath);
    /// The kind of exactly that name, or null.
    Definition definition(const lyr::String& name) const;
    /// A kind drawn uniformly among all, its name written into name; null (name unchanged) without kinds.
    Definition randomDefinition(lyr::String& name);
    /// "life" or "bomb" drawn with equal chances, the name written; null when that kind is not registered. Without
    /// any kind: null and name unchanged.
    Definition randomLifeOrBomb(lyr::String& name);
    /// The kinds' names, in registration order (a replaced kind keeps its place).
    lyr::Vector<lyr::String> definitionNames() const;

    /// A label showing the value at point, in the scene, drifting from the starting to the ending offset while it
    /// fades out; its instance runs in the renderer's animations and pauses at its start when paused is set. Both
    /// null when the font is not in the renderer's default tree. The caller removes the label when the instance
    /// ends.
    ScoreLabel makeScoreLabel(lyr::Renderer* renderer, lyr::Scene* scene, const lyr::Point2D& point, int value,
                              bool paused);

    /// The generator of the random draws.
    std::mt19937& generator() { return m_generator; }

private:
    lyr::animations::Animation* m_destruction_animation = nullptr;
    double m_score_label_time = 0.0;
    lyr::Point2D m_score_label_start{0.0, 0.0};
    lyr::String m_score_label_font;
    unsigned int m_score_label_font_size = 0;
    lyr::Point2D m_score_label_end{0.0, 0.0};
    lyr::AColor m_score_label_color{0, 0, 0, 0};
    double m_bouncing_speed = 0.0;
    unsigned int m_bouncing_count = 0;
    unsigned int m_life_combo_count = 0;
    unsigned int m_combo_multiplier = 0;
    lyr::Vector<lyr::Pair<lyr::String, Definition>> m_definitions;
    std::mt19937 m_generator;
};

} // namespace game::bonus
