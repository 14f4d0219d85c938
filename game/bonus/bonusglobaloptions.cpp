#include "game/bonus/bonusglobaloptions.h"

#include "animations/animationsanimation.h"

namespace game::bonus
{

BonusGlobalOptions::BonusGlobalOptions() = default;

BonusGlobalOptions::~BonusGlobalOptions()
{
    if (m_destruction_animation) {
        m_destruction_animation->delRef();
    }
}

void BonusGlobalOptions::setDestructionAnimation(lyr::animations::Animation* animation)
{
    if (animation) {
        animation->addRef();
    }
    if (m_destruction_animation) {
        m_destruction_animation->delRef();
    }
    m_destruction_animation = animation;
}

void BonusGlobalOptions::setScoreFontLabelProperties(double value, const lyr::Point2D& point, const lyr::String& font,
                                                     unsigned int size, const lyr::Point2D& point2,
                                                     const lyr::AColor& color)
{
    m_score_label_value = value;
    m_score_label_point = point;
    m_score_font = font;
    m_score_font_size = size;
    m_score_label_point2 = point2;
    m_score_label_color = color;
}

void BonusGlobalOptions::addDefinition(const lyr::String& name, unsigned int score, bool combo,
                                       const lyr::String& spriteOptions, lyr::animations::Animation* animation,
                                       const jsglue::CompiledFunction&)
{
    m_definitions.push_back(
        Definition{name, score, combo, spriteOptions, lyr::Ref<lyr::animations::Animation>(animation)});
}

} // namespace game::bonus
