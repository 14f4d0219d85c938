#pragma once

#include "game/bosses/oculmorthoptions.h"

#include "core/refcountable.h"
#include "core/vector.h"

#include <memory>

namespace lyr
{
class Renderer;
namespace animations
{
class Animation;
class Instance;
} // namespace animations
namespace resource
{
class Tree;
} // namespace resource
} // namespace lyr

namespace game::bosses
{

/// The second boss's animation and look settings: the middle body's four animation pairs bound to its sprite and
/// underlay, the magic circles' charge animations with one instance per circle, the eye barrage looks, the laser
/// beam's and the lightning star's frames and measures and the rotating magic circles' frames and speeds. Held
/// animations and instances carry one reference each.
class OculMorthAnimations
{
public:
    using Animation = lyr::animations::Animation;
    using Instance = lyr::animations::Instance;

    OculMorthAnimations();
    OculMorthAnimations(const OculMorthAnimations&) = delete;
    OculMorthAnimations& operator=(const OculMorthAnimations&) = delete;
    ~OculMorthAnimations();

    Instance* appearMainInstance() const { return m_appear.mainInstance.get(); }
    Instance* appearUnderlayInstance() const { return m_appear.underlayInstance.get(); }
    Instance* mainIdleInstance() const { return m_idle.mainInstance.get(); }
    Instance* underlayIdleInstance() const { return m_idle.underlayInstance.get(); }
    Instance* disappearMainInstance() const { return m_disappear.mainInstance.get(); }
    Instance* disappearUnderlayInstance() const { return m_disappear.underlayInstance.get(); }
    Instance* mainBallInstance() const { return m_ball.mainInstance.get(); }
    Instance* underlayBallInstance() const { return m_ball.underlayInstance.get(); }
    Animation* appearMainAnimation() const { return m_appear.mainAnimation.get(); }
    Animation* appearUnderlayAnimation() const { return m_appear.underlayAnimation.get(); }
    Animation* idleMainAnimation() const { return m_idle.mainAnimation.get(); }
    Animation* idleUnderlayAnimation() const { return m_idle.underlayAnimation.get(); }
    Animation* disappearMainAnimation() const { return m_disappear.mainAnimation.get(); }
    Animation* disappearUnderlayAnimation() const { return m_disappear.underlayAnimation.get(); }
    Animation* ballMainAnimation() const { return m_ball.mainAnimation.get(); }
    Animation* ballUnderlayAnimation() const { return m_ball.underlayAnimation.get(); }

    Animation* magicCircleChargeAnimation() const { return m_charge.animation.get(); }
    const lyr::Vector<Instance*>& magicCircleChargeInstances() const { return m_charge.instances; }
    Animation* magicCircleChargeEyeBarrageAnimation() const { return m_eye_barrage_charge.animation.get(); }
    const lyr::Vector<Instance*>& magicCircleChargeEyeBarrageInstances() const
    {
        return m_eye_barrage_charge.instances;
    }

    const TextureOptions& beamTopOptions() const { return m_beam_top; }
    const lyr::Vector<TextureOptions>& beamMainOptionList() const { return m_beam_main; }
    double beamAnimationTime() const { return m_beam_animation_time; }
    double beamWindupTime() const { return m_beam_windup_time; }
    double beamDefaultWidth() const { return m_beam_default_width; }
    double beamStartWidth() const { return m_beam_start_width; }
    double beamCollisionWidth() const { return m_beam_collision_width; }
    double beamVerticalEyeRadius() const { return m_beam_vertical_eye_radius; }
    double beamHorizontalEyeRadius() const { return m_beam_horizontal_eye_radius; }

    EyeBarrageProperties* eyeBarrageProperties() const { return m_eye_barrage.get(); }

    const TextureOptions& starEye() const { return m_star_eye; }
    const TextureOptions& defaultLightning() const { return m_default_lightning; }
    const lyr::Vector<TextureOptions>& lightningOptions() const { return m_lightning; }
    double lightningTime() const { return m_lightning_time; }

    const lyr::Vector<TextureOptions>& magicCircleRotationProperties() const { return m_rotation; }
    double magicCircleRotationSpeed() const { return m_rotation_speed; }
    double magicCirclePowerUpSpeed() const { return m_power_up_speed; }

    /// Each binds a fresh pair of instances (main animation on the main sprite, underlay on the underlay); both
    /// animations take the shorter duration. Nothing changes when an animation or a sprite is null.
    void setAppearAnimations(Animation* main, Animation* underlay, lyr::Sprite2D* mainSprite,
                             lyr::Sprite2D* underlaySprite);
    /// The idle pair is looped.
    void setIdleAnimations(Animation* main, Animation* underlay, lyr::Sprite2D* mainSprite,
                           lyr::Sprite2D* underlaySprite);
    void setDisappearAnimations(Animation* main, Animation* underlay, lyr::Sprite2D* mainSprite,
                                lyr::Sprite2D* underlaySprite);
    void setBallAnimations(Animation* main, Animation* underlay, lyr::Sprite2D* mainSprite,
                           lyr::Sprite2D* underlaySprite);

    /// One instance of the animation per circle: surplus instances are released, missing ones made.
    void setMagicCircleChargeAnimation(Animation* animation, const lyr::Vector<lyr::Sprite2D*>& circles);
    void setMagicCircleChargeEyeBarrageAnimation(Animation* animation, const lyr::Vector<lyr::Sprite2D*>& circles);

    /// Writes the eye barrage looks through the owned record.
    void setEyeBarrageProperties(double startAngle, double endAngle, const lyr::AColor& startColor,
                                 const lyr::AColor& endColor, const lyr::String& startOptions,
                                 const lyr::String& endOptions) const;

    /// The setters below resolve names in the renderer's default tree and change nothing unless all resolve.
    bool setBeamProperties(lyr::Renderer* renderer, const lyr::String& topName,
                           const lyr::Vector<lyr::String>& bodyNames, double animationTime, double windupTime,
                           double defaultWidth, double startWidth, double collisionWidth, double verticalEyeRadius,
                           double horizontalEyeRadius);
    bool setStarProperties(lyr::Renderer* renderer, const lyr::String& starEyeName,
                           const lyr::String& defaultLightningName, const lyr::Vector<lyr::String>& lightningNames,
                           double lightningTime);
    bool setMagicCircleRotationProperties(lyr::Renderer* renderer, const lyr::Vector<lyr::String>& names,
                                          double rotationSpeed, double powerUpSpeed);

    /// The sprite options of the name and the texture they name, each from the tree's root folder or else its
    /// subtrees in order; false when either is missing.
    static bool tryGetTextureOptions(TextureOptions& out, const lyr::String& name, lyr::resource::Tree* tree);
    /// Appends the frame of every name that resolves; true only when all do (an empty list too).
    static bool tryGetTextureOptions(lyr::Vector<TextureOptions>& out, const lyr::Vector<lyr::String>& names,
                                     lyr::resource::Tree* tree);

private:
    struct Pair
    {
        lyr::Ref<Animation> mainAnimation;
        lyr::Ref<Animation> underlayAnimation;
        lyr::Ref<Instance> mainInstance;
        lyr::Ref<Instance> underlayInstance;
    };
    struct Charge
    {
        lyr::Ref<Animation> animation;
        lyr::Vector<Instance*> instances;
    };

    static void setAnimationsFrom(Animation* main, Animation* underlay, lyr::Sprite2D* mainSprite,
                                  lyr::Sprite2D* underlaySprite, bool looped, Pair& pair);
    static void setMagicCircleRelatedAnimation(Animation* animation, const lyr::Vector<lyr::Sprite2D*>& circles,
                                               Charge& charge);

    Pair m_appear;
    Pair m_idle;
    Pair m_disappear;
    Pair m_ball;
    Charge m_charge;
    Charge m_eye_barrage_charge;
    TextureOptions m_beam_top;
    lyr::Vector<TextureOptions> m_beam_main;
    double m_beam_animation_time = 0.0;
    double m_beam_windup_time = 0.0;
    double m_beam_default_width = 0.0;
    double m_beam_start_width = 0.0;
    double m_beam_collision_width = 0.0;
    double m_beam_vertical_eye_radius = 0.0;
    double m_beam_horizontal_eye_radius = 0.0;
    std::unique_ptr<EyeBarrageProperties> m_eye_barrage;
    TextureOptions m_star_eye;
    TextureOptions m_default_lightning;
    lyr::Vector<TextureOptions> m_lightning;
    double m_lightning_time = 0.0;
    lyr::Vector<TextureOptions> m_rotation;
    double m_rotation_speed = 0.0;
    double m_power_up_speed = 0.0;
};

} // namespace game::bosses
