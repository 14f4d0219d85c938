#pragma once

// Pieces the HUD's rows share: their per-language texts, numbers, icon sizes and limits, and their children.

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"

#include <cstdint>

namespace lyr
{
class Label;
class Renderer;
class Sprite2D;
namespace animations
{
class Animation;
}
} // namespace lyr

namespace widgets
{

struct HUDLayoutSettings;

/// A per-language text list as the rows keep it: entry 1 converted to code page 1251 when there are two or more.
lyr::Vector<lyr::String> hudTextList(const lyr::Vector<lyr::String>& texts);

/// The text of that language; entry 0 when the list has none for it, the empty text for an empty list.
const lyr::String& hudText(const lyr::Vector<lyr::String>& texts, unsigned int language);

/// How many icons of that pitch fit the space, floored; a negative or undefined result (a row narrower than one
/// icon, a pitch of 0) is 0, a huge one the largest 32-bit count.
uint32_t hudIconLimit(double space, double pitch);

/// The number in decimal, unsigned as it is.
lyr::String hudDecimal(uint64_t value);
/// The number in decimal with its sign.
lyr::String hudDecimal(int64_t value);

/// The size of the named sprite options' rectangle in the renderer's default tree; 0 x 0 when they are not found.
lyr::Size2D hudIconSize(lyr::Renderer* renderer, const lyr::String& options);

/// A label without markup, with one reference for its maker.
lyr::Label* makeHUDLabel();
/// Gives the label the HUD's font, font size and text colour.
void styleHUDLabel(lyr::Label* label, const HUDLayoutSettings& settings);
/// What a counter row's run and language change share: the caption of the language at (caption x, top), and the
/// icon's size and limit for the width (the gap taken off the width first when asked).
struct HUDRowLayout
{
    lyr::Size2D icon;
    uint32_t limit = 0;
};
HUDRowLayout layOutHUDRow(lyr::Renderer* renderer, const HUDLayoutSettings& settings, lyr::Label* caption,
                          const lyr::String& text, const lyr::String& iconOptions, double top, double width,
                          bool gapOffWidth);
/// A counter row's count text: the prefix and the count, one gap right of the icon on the caption's line, shown
/// while the icons do not fit.
void showHUDCount(lyr::Label* label, const HUDLayoutSettings& settings, uint32_t count, uint32_t limit,
                  double iconRight, double captionY);
/// An inactive sprite, with one reference for its maker.
lyr::Sprite2D* makeHUDSprite();

/// Plays the animation once on the sprite from time 0, its state kept at the end, in the renderer's animations
/// process (which owns the instance); nothing without an animation or a renderer.
void playHUDAnimation(lyr::Renderer* renderer, lyr::animations::Animation* animation, lyr::Sprite2D* sprite);

/// Replaces a held animation, taking the new reference before dropping the old (the same may come again).
void replaceHUDAnimation(lyr::animations::Animation*& held, lyr::animations::Animation* animation);

} // namespace widgets
