/*
 * Keeps one set of reference-counted animation instances alive for the player's whole life and
 * rebinds them to whichever sprite is in use. The constructor builds the repel field's trio at
 * once, while the composite and the move instances wait for init and the first reset. Call init
 * before that first reset: the slide-kick instance takes the composite only when it is made, and
 * later resets reuse it as it is. A table of pointers to the move members lets reset and the
 * destructor treat them alike. The current, secondary and chosen hurt pointers only borrow from
 * that set, so they are never released.
 */
#include "game/player/playeranimations.h"

#include "animations/animationsanimation.h"
#include "animations/animationscomposite.h"
#include "animations/animationsinstance.h"
#include "animations/animationstexture.h"
#include "log/log.h"
#include "render/renderer.h"
#include "resource/tree.h"
#include "scene/sprite2d.h"

namespace game::player
{

namespace
{

const char* const SlideKickParts[] = {"tavri_main/slide_kick_jump", "tavri_main/slide_kick_kick"};

// Takes the one reference that the destructor or Release gives back later; returning the pointer
// lets it wrap a new expression directly.
template <typename T>
T* held(T* object)
{
    object->addRef();
    return object;
}

} // namespace

void PlayerAnimations::Release::operator()(lyr::RefCountable* object) const
{
    if (object) {
        object->delRef();
    }
}

PlayerAnimations::PlayerAnimations()
    : field_sprite(held(new lyr::Sprite2D())), field_frames(held(new lyr::animations::OptionList())),
      field_instance(held(new lyr::animations::Instance()))
{
    field_frames->setLooped(true);
    field_instance->setObject(field_sprite.get());
    field_instance->setAnimation(field_frames.get());
    field_instance->disableStateRestoringOnFinish();
}

PlayerAnimations::~PlayerAnimations()
{
    // The table holds addresses of the members, so each member itself is nulled once its reference
    // is gone.
    for (lyr::animations::Instance** move : moves()) {
        if (*move) {
            (*move)->delRef();
            *move = nullptr;
        }
    }
    if (slide_kick_composite) {
        slide_kick_composite->delRef();
    }
    // Unbound first: the field instance holds a reference on the field sprite.
    field_instance.reset();
    field_frames.reset();
    field_sprite.reset();
}

// The order is a contract with reset, which pairs slot i with name i: slot 0 is the walk, slot 10
// the fly up. The slide kick must stay last, because it plays the composite and has no name.
std::array<lyr::animations::Instance**, 12> PlayerAnimations::moves()
{
    return {&walk,      &standing,  &punch,      &hurt_up_left, &hurt_up_right, &hurt_down_left, &hurt_down_right,
            &blinking,  &flip_kick, &front_kick, &fly_up,       &slide_kick};
}

void PlayerAnimations::init(lyr::Renderer* renderer)
{
    if (slide_kick_composite) {
        return;
    }
    // A null renderer counts as both parts missing: two warnings, then an empty composite of time
    // 0 that later calls keep.
    lyr::resource::Tree* tree = renderer != nullptr ? renderer->tree("") : nullptr;
    auto* composite = new lyr::animations::Sequential();
    composite->setLooped(true);
    double time = 0.0;
    lyr::animations::Animation* parts[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i) {
        parts[i] = tree != nullptr ? tree->get<lyr::animations::Animation>(SlideKickParts[i]) : nullptr;
        if (parts[i]) {
            // Only parts that were found add to the length: times of 200 and 300 give 500, or 300
            // if the first is missing.
            time += parts[i]->time();
        } else {
            lyr::log::Log::ref()->warning(lyr::String("Slide kick animation ") + SlideKickParts[i] +
                                          " is missing; the slide kick plays without it");
        }
    }
    composite->setTime(time);
    for (lyr::animations::Animation* part : parts) {
        if (part) {
            composite->add(part);
        }
    }
    slide_kick_composite = held(composite);
}

void PlayerAnimations::reset(lyr::Renderer* renderer, lyr::Sprite2D* sprite, bool storyLook)
{
    current = nullptr;
    secondary = nullptr;
    chosen_hurt = nullptr;
    const char* const names[] = {"tavri_main/walk",
                                 storyLook ? "tavri_main/idle" : "tavri_main/idle_back",
                                 "tavri_main/punch",
                                 "tavri_main/hurt_up_left",
                                 "tavri_main/hurt_up_right",
                                 "tavri_main/hurt_down_left",
                                 "tavri_main/hurt_down_right",
                                 "tavri_main/hurt_blinking",
                                 "tavri_main/flip_kick",
                                 "tavri_main/front_kick",
                                 "tavri_main/fly_up"};
    const std::array<lyr::animations::Instance**, 12> slots = moves();
    // Stops at 11, the number of names; slot 11 is handled below.
    for (size_t i = 0; i < 11; ++i) {
        lyr::animations::Instance*& instance = *slots[i];
        if (instance) {
            // A reused instance is named again because the standing name depends on storyLook,
            // which can differ between bindings.
            instance->setAnimationName(names[i]);
            continue;
        }
        auto* made = new lyr::animations::Instance();
        made->setTreeName(renderer, "");
        made->setAnimationName(names[i]);
        if (slots[i] == &punch) {
            made->disableStateRestoringOnFinish();
        }
        instance = held(made);
    }
    if (!slide_kick) {
        auto* made = new lyr::animations::Instance();
        made->setTreeName(renderer, "");
        if (slide_kick_composite) {
            made->setAnimation(slide_kick_composite);
        }
        slide_kick = held(made);
    }
    // Every move leaves the old sprite before any is bound to the new one, so a null sprite leaves
    // them all unbound.
    for (lyr::animations::Instance** move : slots) {
        (*move)->setObject(nullptr);
    }
    if (sprite) {
        for (lyr::animations::Instance** move : slots) {
            (*move)->setObject(sprite);
        }
    }
}

void PlayerAnimations::pause()
{
    if (current) {
        current->pause();
    }
    if (secondary) {
        secondary->pause();
    }
}

void PlayerAnimations::resume()
{
    if (current) {
        current->resume();
    }
    if (secondary) {
        secondary->resume();
    }
}

} // namespace game::player
