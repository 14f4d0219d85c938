/*
 * Supplies the steps HUD rows have in common: choosing captions, working out how many icons fit,
 * making and styling labels and sprites, and starting an icon's animation. layOutHUDRow places the
 * caption and returns a limit, which showHUDCount later takes to decide whether the number is
 * shown. Nothing is remembered between calls, so the rows keep the results themselves.
 */
#include "widgets/hudrowparts.h"

#include "widgets/hudlayoutsettings.h"

#include "game/natives/treelookup.h"
#include "utils/cp1251.h"

#include "animations/animationsanimation.h"
#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "core/refcountable.h"
#include "render/renderer.h"
#include "scene/label.h"
#include "scene/sprite2d.h"

#include <cmath>
#include <string>

namespace widgets
{

lyr::Vector<lyr::String> hudTextList(const lyr::Vector<lyr::String>& texts)
{
    // Converts a copy, so the caller's list stays as it was. The result should not be passed in
    // again, or entry 1 would be converted twice.
    lyr::Vector<lyr::String> result = texts;
    if (result.size() > 1) {
        result[1] = utf8_to_cp1251(result[1]);
    }
    return result;
}

const lyr::String& hudText(const lyr::Vector<lyr::String>& texts, unsigned int language)
{
    // Static, since callers get a reference; otherwise the reference points into the list and
    // lasts only as long as that entry.
    static const lyr::String empty;
    if (texts.empty()) {
        return empty;
    }
    return language < texts.size() ? texts[language] : texts[0];
}

uint32_t hudIconLimit(double space, double pitch)
{
    const double limit = std::floor(space / pitch);
    // A pitch of 0 gives infinity or NaN, and both end here as 0.
    if (!std::isfinite(limit) || limit < 0.0) {
        return 0;
    }
    // Capped before the cast, because converting a double beyond the 32-bit range is undefined.
    return limit >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(limit);
}

lyr::String hudDecimal(uint64_t value)
{
    return lyr::String(std::to_string(value));
}

lyr::String hudDecimal(int64_t value)
{
    return lyr::String(std::to_string(value));
}

lyr::Size2D hudIconSize(lyr::Renderer* renderer, const lyr::String& options)
{
    const lyr::Sprite2D::Options* found = game::natives::findResource<lyr::Sprite2D::Options>(renderer, options);
    return found ? lyr::Size2D(found->Rectangle.width(), found->Rectangle.height()) : lyr::Size2D();
}

lyr::Label* makeHUDLabel()
{
    auto* label = new lyr::Label();
    label->addRef();
    label->setHasFormatting(false);
    return label;
}

void styleHUDLabel(lyr::Label* label, const HUDLayoutSettings& settings)
{
    label->setFont(settings.font);
    label->setSize(settings.font_size);
    label->setColor(settings.text_color);
}

HUDRowLayout layOutHUDRow(lyr::Renderer* renderer, const HUDLayoutSettings& settings, lyr::Label* caption,
                          const lyr::String& text, const lyr::String& iconOptions, double top, double width,
                          bool gapOffWidth)
{
    caption->setString(text);
    caption->setPoint(settings.caption_x, top);
    HUDRowLayout layout;
    layout.icon = hudIconSize(renderer, iconOptions);
    // With width 200, value x 80 right of the caption, gap 4 and icon width 16, the space is 116
    // with the gap taken off and 120 without; at a pitch of 20 that makes 5 or 6 icons.
    const double space = width - (settings.value_x - settings.caption_x) - (gapOffWidth ? settings.gap : 0.0);
    layout.limit = hudIconLimit(space, layout.icon.width + settings.gap);
    return layout;
}

void showHUDCount(lyr::Label* label, const HUDLayoutSettings& settings, uint32_t count, uint32_t limit,
                  double iconRight, double captionY)
{
    label->setString(settings.count_prefix + hudDecimal(static_cast<uint64_t>(count)));
    label->setPoint(iconRight + settings.gap, captionY);
    // Strictly less: with a limit of 5, a count of 5 hides the text and 6 shows it.
    label->setActive(limit < count);
}

lyr::Sprite2D* makeHUDSprite()
{
    auto* sprite = new lyr::Sprite2D();
    sprite->addRef();
    sprite->setActive(false);
    return sprite;
}

void playHUDAnimation(lyr::Renderer* renderer, lyr::animations::Animation* animation, lyr::Sprite2D* sprite)
{
    if (!animation || !renderer || !renderer->animations()) {
        return;
    }
    lyr::Ref<lyr::animations::Instance> instance = lyr::makeRef<lyr::animations::Instance>();
    instance->setAnimation(animation);
    instance->setObject(sprite);
    instance->setStartTime(0.0);
    // Without this the sprite would go back to its earlier state when the animation ends.
    instance->disableStateRestoringOnFinish();
    renderer->animations()->add(instance.get());
}

void replaceHUDAnimation(lyr::animations::Animation*& held, lyr::animations::Animation* animation)
{
    // If the same animation comes in and the row holds its last reference, dropping first would
    // destroy it. A null animation just clears the held one.
    if (animation) {
        animation->addRef();
    }
    lyr::RefCountable::delRefInstance(held);
    held = animation;
}

} // namespace widgets
