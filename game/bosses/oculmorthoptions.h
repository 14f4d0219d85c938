#pragma once

// The second boss's looks and the option records its attacks read: plain values, copied with their strings and lists.

#include "core/color.h"
#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "scene/sprite2d.h"

#include <utility>

namespace lyr
{
class Texture;
} // namespace lyr

/// One frame of a look: the texture and the sprite options naming it, both in a resource tree of the renderer.
struct TextureOptions
{
    lyr::Texture* texture = nullptr;
    lyr::Sprite2D::Options* options = nullptr;
};

namespace game::bosses
{

/// The look of one eye state: its angle, the time of its appear and disappear frames and the four frame lists.
struct EyeStateOptions
{
    double angle = 0.0;
    double time = 0.0;
    lyr::Vector<TextureOptions> eyeAppearTextures;
    lyr::Vector<TextureOptions> underlayAppearTextures;
    lyr::Vector<TextureOptions> eyeDisappearTextures;
    lyr::Vector<TextureOptions> underlayDisappearTextures;
};

/// A fan of bullets fired from a point at a target.
struct BulletAttackOptions
{
    double spreadAngle = 0.0;
    lyr::String bulletType;
    double speed = 10.0;
    unsigned int count = 1;
};

/// Timing and bullets of one barrage, stored by index.
struct TrackingSpreadBarrageAttackOptions
{
    double waveInterval = 0.0;
    unsigned int waveCount = 0;
    BulletAttackOptions bullets;
    BulletAttackOptions lastWaveBullets;
    lyr::Vector<unsigned int> emittingEyes;
    unsigned int damageThreshold = 0;
    double cycleDelay = 0.0;
};

/// One lightning-star attack, stored by index.
struct OculMorthStarAttackOptions
{
    double growTime = 0.0;
    double radius = 0.0;
    double spinTime = 0.0;
    unsigned int turnCount = 0;
    double bulletInterval = 0.0;
    lyr::Point2D velocity = lyr::Point2D(0, 0);
    lyr::String bulletType;
    double bulletSpeed = 0.0;
};

/// The laser of every eye at once.
struct AllEyesLaserAttackOptions
{
    double bulletDelay = 0.0;
    double beamPeriod = 0.0;
    unsigned int beamPeriodCount = 0;
    double bulletSpreadAngle = 0.0;
    lyr::String bulletType;
    double bulletSpeed = 10.0;
    unsigned int bulletCount = 1;
};

/// The trap barrage's sweep.
struct TrapBarrageOptions
{
    double startDelay = 0.0;
    double movementLength = 0.0;
    double movementTime = 0.0;
};

/// Angle ranges (start, end) of the angular barrage's two eyes and their bullets.
struct AngularBarrageOptions
{
    using Range = std::pair<double, double>;
    Range firstEyeAngles = {0.0, 0.0};
    Range secondEyeAngles = {0.0, 0.0};
    Range firstBulletAngles = {0.0, 0.0};
    Range secondBulletAngles = {0.0, 0.0};
};

/// The sweep of one eye's laser.
struct SingleEyeLaserOptions
{
    double duration = 0.0;
    double horizontalMargin = 0.0;
};

/// Looks of the trap barrage's magic circles when their charge starts and when it ends.
struct EyeBarrageProperties
{
    double startAngle = 0.0;
    double endAngle = 0.0;
    lyr::AColor startColor = lyr::AColor(0, 0, 0, 0);
    lyr::AColor endColor = lyr::AColor(0, 0, 0, 0);
    lyr::String startOptions;
    lyr::String endOptions;
};

} // namespace game::bosses
