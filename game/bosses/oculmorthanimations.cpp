/*
 * Builds and holds the boss's animation bindings and look settings, which are read back through
 * the getters. The body's animations come in pairs that get new instances on each successful call,
 * while the magic circles keep one instance per circle and rebind it. The beam, star and rotation
 * setters look up every name into locals through tryGetTextureOptions and store only when all are
 * found, so a failed call keeps the previous settings. Pairs give back their references through
 * Ref, the circles' instances by hand.
 */
#include "game/bosses/oculmorthanimations.h"

#include "animations/animationsanimation.h"
#include "animations/animationsinstance.h"
#include "core/arcuptr.h"
#include "render/renderer.h"
#include "resource/tree.h"
#include "scene/sprite2d.h"
#include "texture/texture.h"

#include <algorithm>

namespace game::bosses
{

// The record exists from construction on, so setEyeBarrageProperties can write through the pointer
// without checking it.
OculMorthAnimations::OculMorthAnimations() : m_eye_barrage(std::make_unique<EyeBarrageProperties>()) {}

OculMorthAnimations::~OculMorthAnimations()
{
    // These lists hold raw pointers, each with a reference taken by addRef in
    // setMagicCircleRelatedAnimation. No Ref gives those back, so they would leak if not released
    // here.
    lyr::util::clear_referenced(m_charge.instances);
    lyr::util::clear_referenced(m_eye_barrage_charge.instances);
}

void OculMorthAnimations::setAppearAnimations(Animation* main, Animation* underlay, lyr::Sprite2D* mainSprite,
                                              lyr::Sprite2D* underlaySprite)
{
    setAnimationsFrom(main, underlay, mainSprite, underlaySprite, false, m_appear);
}

void OculMorthAnimations::setIdleAnimations(Animation* main, Animation* underlay, lyr::Sprite2D* mainSprite,
                                            lyr::Sprite2D* underlaySprite)
{
    setAnimationsFrom(main, underlay, mainSprite, underlaySprite, true, m_idle);
}

void OculMorthAnimations::setDisappearAnimations(Animation* main, Animation* underlay, lyr::Sprite2D* mainSprite,
                                                 lyr::Sprite2D* underlaySprite)
{
    setAnimationsFrom(main, underlay, mainSprite, underlaySprite, false, m_disappear);
}

void OculMorthAnimations::setBallAnimations(Animation* main, Animation* underlay, lyr::Sprite2D* mainSprite,
                                            lyr::Sprite2D* underlaySprite)
{
    setAnimationsFrom(main, underlay, mainSprite, underlaySprite, false, m_ball);
}

void OculMorthAnimations::setAnimationsFrom(Animation* main, Animation* underlay, lyr::Sprite2D* mainSprite,
                                            lyr::Sprite2D* underlaySprite, bool looped, Pair& pair)
{
    // All four pointers are checked before the pair is touched, so a call with a null leaves the
    // earlier binding whole.
    if (main == nullptr || underlay == nullptr || mainSprite == nullptr || underlaySprite == nullptr) {
        return;
    }
    pair.mainAnimation.reset(main);
    pair.underlayAnimation.reset(underlay);
    main->setLooped(looped);
    underlay->setLooped(looped);
    // Both end together; the animation objects change for every other user too.
    const double time = std::min(main->time(), underlay->time());
    // Lengths of 1200 and 1000 both become 1000, so the two halves of a looped pair wrap together
    // and stay in step.
    main->setTime(time);
    underlay->setTime(time);

    // The instances replaced live on while someone else (the animations process) holds them.
    lyr::Ref<Instance> mainInstance = lyr::makeRef<Instance>();
    mainInstance->setAnimation(main);
    mainInstance->setObject(mainSprite);
    mainInstance->disableStateRestoringOnFinish();
    lyr::Ref<Instance> underlayInstance = lyr::makeRef<Instance>();
    underlayInstance->setAnimation(underlay);
    underlayInstance->setObject(underlaySprite);
    underlayInstance->disableStateRestoringOnFinish();
    // Both instances are fully set up before they enter the pair; the assignment also drops the
    // pair's reference to the ones it held.
    pair.mainInstance = std::move(mainInstance);
    pair.underlayInstance = std::move(underlayInstance);
}

void OculMorthAnimations::setMagicCircleChargeAnimation(Animation* animation,
                                                        const lyr::Vector<lyr::Sprite2D*>& circles)
{
    setMagicCircleRelatedAnimation(animation, circles, m_charge);
}

void OculMorthAnimations::setMagicCircleChargeEyeBarrageAnimation(Animation* animation,
                                                                  const lyr::Vector<lyr::Sprite2D*>& circles)
{
    setMagicCircleRelatedAnimation(animation, circles, m_eye_barrage_charge);
}

void OculMorthAnimations::setMagicCircleRelatedAnimation(Animation* animation,
                                                         const lyr::Vector<lyr::Sprite2D*>& circles, Charge& charge)
{
    // A null animation keeps the current animation and instances rather than clearing them.
    // Passing an empty circle list with a real animation is what releases every instance.
    if (animation == nullptr) {
        return;
    }
    charge.animation.reset(animation);
    // Going from five circles to three releases the last two instances and keeps the first three
    // for rebinding. The reference must be given back before pop_back, which only forgets the raw
    // pointer.
    while (charge.instances.size() > circles.size()) {
        charge.instances.back()->delRef();
        charge.instances.pop_back();
    }
    while (charge.instances.size() < circles.size()) {
        auto* instance = new Instance();
        // This is the list's own reference, returned by delRef above when the list shrinks or by
        // the destructor.
        instance->addRef();
        instance->disableStateRestoringOnFinish();
        charge.instances.push_back(instance);
    }
    // Both lists are now equally long, so one index serves both and instance i belongs to circle
    // i. Kept instances are rebound too, since the animation or the sprites may have changed.
    for (size_t i = 0; i < circles.size(); ++i) {
        charge.instances[i]->setAnimation(animation);
        charge.instances[i]->setObject(circles[i]);
    }
}

// The method can be const because it changes only the record pointed to. The pointer stays the
// same, so one obtained earlier from eyeBarrageProperties() sees the new values.
void OculMorthAnimations::setEyeBarrageProperties(double startAngle, double endAngle, const lyr::AColor& startColor,
                                                  const lyr::AColor& endColor, const lyr::String& startOptions,
                                                  const lyr::String& endOptions) const
{
    m_eye_barrage->startAngle = startAngle;
    m_eye_barrage->endAngle = endAngle;
    m_eye_barrage->startColor = startColor;
    m_eye_barrage->endColor = endColor;
    m_eye_barrage->startOptions = startOptions;
    m_eye_barrage->endOptions = endOptions;
}

bool OculMorthAnimations::setBeamProperties(lyr::Renderer* renderer, const lyr::String& topName,
                                            const lyr::Vector<lyr::String>& bodyNames, double animationTime,
                                            double windupTime, double defaultWidth, double startWidth,
                                            double collisionWidth, double verticalEyeRadius,
                                            double horizontalEyeRadius)
{
    lyr::resource::Tree* tree = renderer != nullptr ? renderer->tree("") : nullptr;
    TextureOptions top;
    // A failed list lookup can leave some frames behind; collecting them in a local keeps them out
    // of m_beam_main. An empty bodyNames counts as success and leaves the beam without body
    // frames.
    lyr::Vector<TextureOptions> body;
    if (tree == nullptr || !tryGetTextureOptions(top, topName, tree) || !tryGetTextureOptions(body, bodyNames, tree)) {
        return false;
    }
    m_beam_top = top;
    m_beam_main = std::move(body);
    m_beam_animation_time = animationTime;
    m_beam_windup_time = windupTime;
    m_beam_default_width = defaultWidth;
    m_beam_start_width = startWidth;
    m_beam_collision_width = collisionWidth;
    m_beam_vertical_eye_radius = verticalEyeRadius;
    m_beam_horizontal_eye_radius = horizontalEyeRadius;
    return true;
}

bool OculMorthAnimations::setStarProperties(lyr::Renderer* renderer, const lyr::String& starEyeName,
                                            const lyr::String& defaultLightningName,
                                            const lyr::Vector<lyr::String>& lightningNames, double lightningTime)
{
    lyr::resource::Tree* tree = renderer != nullptr ? renderer->tree("") : nullptr;
    TextureOptions eye;
    TextureOptions lightning;
    lyr::Vector<TextureOptions> frames;
    // The eye, the default lightning and the frames must all resolve before any is stored, so the
    // star never mixes looks from two calls.
    if (tree == nullptr || !tryGetTextureOptions(eye, starEyeName, tree) ||
        !tryGetTextureOptions(lightning, defaultLightningName, tree) ||
        !tryGetTextureOptions(frames, lightningNames, tree)) {
        return false;
    }
    m_star_eye = eye;
    m_default_lightning = lightning;
    m_lightning = std::move(frames);
    m_lightning_time = lightningTime;
    return true;
}

bool OculMorthAnimations::setMagicCircleRotationProperties(lyr::Renderer* renderer,
                                                           const lyr::Vector<lyr::String>& names, double rotationSpeed,
                                                           double powerUpSpeed)
{
    lyr::resource::Tree* tree = renderer != nullptr ? renderer->tree("") : nullptr;
    // The list lookup appends, so filling m_rotation directly would add to the old frames on a
    // second call; moving a fresh list in replaces them.
    lyr::Vector<TextureOptions> frames;
    if (tree == nullptr || !tryGetTextureOptions(frames, names, tree)) {
        return false;
    }
    m_rotation = std::move(frames);
    m_rotation_speed = rotationSpeed;
    m_power_up_speed = powerUpSpeed;
    return true;
}

bool OculMorthAnimations::tryGetTextureOptions(TextureOptions& out, const lyr::String& name,
                                               lyr::resource::Tree* tree)
{
    if (tree == nullptr) {
        return false;
    }
    // The lookup takes two steps: the name finds the sprite options, and their Texture field then
    // names the texture in the same tree.
    auto* options = tree->get<lyr::Sprite2D::Options>(name);
    if (options == nullptr) {
        return false;
    }
    auto* texture = tree->get<lyr::Texture>(options->Texture);
    if (texture == nullptr) {
        return false;
    }
    // Written only once both lookups have succeeded, so on failure the caller's value stays as it
    // was.
    out.texture = texture;
    out.options = options;
    return true;
}

bool OculMorthAnimations::tryGetTextureOptions(lyr::Vector<TextureOptions>& out, const lyr::Vector<lyr::String>& names,
                                               lyr::resource::Tree* tree)
{
    bool all = true;
    // A missing name does not end the loop: for three names with the second missing, out gains the
    // first and third and the result is false. Positions in out therefore match those in names
    // only when out began empty and the result is true.
    for (const lyr::String& name : names) {
        TextureOptions frame;
        if (tryGetTextureOptions(frame, name, tree)) {
            out.push_back(frame);
        } else {
            all = false;
        }
    }
    return all;
}

} // namespace game::bosses
