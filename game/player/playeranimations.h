#pragma once

#include "core/lyrstring.h"

#include <array>
#include <memory>

namespace lyr
{
class RefCountable;
class Renderer;
class Sprite2D;
namespace animations
{
class Instance;
class OptionList;
class Sequential;
} // namespace animations
} // namespace lyr

namespace game::player
{

/// The animation instances that move the player's sprite, made once and bound to each new sprite, and the look of
/// the ball-repel field (a sprite of its own with a looped frame animation). The animations come from the
/// renderer's default tree by name.
class PlayerAnimations
{
public:
    /// Releases one reference with the object it owns.
    struct Release
    {
        void operator()(lyr::RefCountable* object) const;
    };

    PlayerAnimations();
    PlayerAnimations(const PlayerAnimations&) = delete;
    PlayerAnimations& operator=(const PlayerAnimations&) = delete;
    /// Releases every instance, the composite and the field's sprite, frames and instance.
    ~PlayerAnimations();

    /// Builds the looped slide-kick composite ("tavri_main/slide_kick_jump" then "tavri_main/slide_kick_kick") the
    /// first time; a missing part is logged and left out.
    void init(lyr::Renderer* renderer);
    /// Forgets the current, secondary and chosen hurt animations; makes the move instances the first time (the
    /// standing one named by the look: "tavri_main/idle" on story screens, "tavri_main/idle_back" in levels) and
    /// binds them all to the sprite (unbound for null).
    void reset(lyr::Renderer* renderer, lyr::Sprite2D* sprite, bool storyLook);
    /// Pauses and resumes the current and the secondary animation when there are any.
    void pause();
    void resume();

    // Each holds one reference; null until the first reset.
    lyr::animations::Instance* punch = nullptr;
    lyr::animations::Instance* walk = nullptr;
    lyr::animations::Instance* standing = nullptr;
    /// What the moves treat as playing (no reference).
    lyr::animations::Instance* current = nullptr;
    /// The blinking after damage while it plays (no reference).
    lyr::animations::Instance* secondary = nullptr;
    lyr::animations::Instance* hurt_up_left = nullptr;
    lyr::animations::Instance* hurt_up_right = nullptr;
    lyr::animations::Instance* hurt_down_left = nullptr;
    lyr::animations::Instance* hurt_down_right = nullptr;
    lyr::animations::Instance* blinking = nullptr;
    lyr::animations::Instance* flip_kick = nullptr;
    lyr::animations::Instance* slide_kick = nullptr;
    lyr::animations::Instance* front_kick = nullptr;
    lyr::animations::Instance* fly_up = nullptr;
    /// One reference; made by the first init.
    lyr::animations::Sequential* slide_kick_composite = nullptr;
    /// One of the four hurt instances, chosen when damage is taken (no reference).
    lyr::animations::Instance* chosen_hurt = nullptr;
    std::unique_ptr<lyr::Sprite2D, Release> field_sprite;
    std::unique_ptr<lyr::animations::OptionList, Release> field_frames;
    std::unique_ptr<lyr::animations::Instance, Release> field_instance;

private:
    /// The twelve move instances: the eleven named ones in the order reset names them, then the slide kick.
    std::array<lyr::animations::Instance**, 12> moves();
};

} // namespace game::player
