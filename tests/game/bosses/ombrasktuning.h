/*
 * Builds the script text that a fixture runs to give the boss its tuning. The caller may pass its
 * own sprite names and bullet type; these are pasted between single quotes, so they must not
 * contain one. Running the text again replaces the whole tuning object, which resets values
 * changed by earlier scripts.
 */
#pragma once

// The first boss's tuning object as its scripts define it, for fixtures that make an Ombrask: every key the boss
// reads, with the given looks (each with its "_underlay") and bullet type.

#include <string>

namespace gametesting
{

// The defaults name the looks that the boss fixture adds to the resource tree.
struct OmbraskLooks
{
    // Each look also needs a resource with "_underlay" appended, so "test/ball" calls for
    // "test/ball_underlay" too.
    std::string ball = "test/ball";
    std::string female = "test/female";
    std::string male = "test/male";
    std::string bulletType = "orb";
};

/// The script that sets game.OmbraskBossFight and a game.OmbraskBossFightManager counting its clear() calls.
inline std::string ombraskTuningScript(const OmbraskLooks& looks = {})
{
    // Built once because all six attacks share the same bullet type.
    const std::string type = "type: '" + looks.bulletType + "'";
    // An existing game object is kept, so its other members survive; only the two members assigned
    // here are replaced, and the manager's count returns to 0. The script context must already
    // provide lyr.Point2D and lyr.Rect2D.
    return "this.game = this.game || {}; game.OmbraskBossFight = {bossExecutionDelay: 900,"
           " ballFormSprite: '" + looks.ball + "', femaleFormSprite: '" + looks.female + "',"
           " maleFormSprite: '" + looks.male + "',"
           " ballFormSpriteUnderlay: '" + looks.ball + "_underlay',"
           " femaleFormSpriteUnderlay: '" + looks.female + "_underlay',"
           " maleFormSpriteUnderlay: '" + looks.male + "_underlay',"
           " ballBodyOffset: new lyr.Point2D(0, 5), ballBodyRadius: 40,"
           " femaleBodyRect: new lyr.Rect2D(-36, -56, 36, 56), maleBodyRect: new lyr.Rect2D(-44, -60, 44, 60),"
           " invincibilityTime: 900, invincibilityTransitions: 6, playerDamageScoreBonus: 100,"
           " movementBounds: new lyr.Rect2D(60, 300, 740, 540), maxBossMovementSpeed: 260,"
           " minBossMovementRadius: 80, minBossAttackRadius: 60, playerTopOffset: 70,"
           " ballBulletAttack: {delay: 100, speed: 50, " + type + ", waveCount: 4, waveDelay: 200, radius: 45,"
           " angleOffset: Math.PI},"
           " femaleLaserAttack: {delay: 600, speed: 260, " + type + ", spreadAngle: 1.2, laserCount: 7,"
           " offset: new lyr.Point2D(0, -30)},"
           " femaleHomingAttack: {delay: 300, speed: new lyr.Point2D(40, 200), " + type + ", waveCount: 6,"
           " waveDelay: 250, spread: 40, offset: new lyr.Point2D(0, -30)},"
           " femaleCrossedAttack: {delay: 300, speed: 180, " + type + ", waveCount: 8, waveDelay: 200, spread: 120,"
           " offset: new lyr.Point2D(0, -20), hSpeedMultiplier: 1},"
           " maleFieldAttack: {delay: 400, speed: 170, " + type + ", waveCount: 4, waveDelay: 400, radius: 50,"
           " angleOffset: 0.2, bulletCount: 6, offset: new lyr.Point2D(0, -20), hasBulletSound: true},"
           " maleCircledAttack: {delay: 400, speed: 220, " + type + ", waveCount: 3, waveDelay: 600, radius: 24,"
           " bulletCount: 4, borders: new lyr.Rect2D(-120, -60, 120, 40), timeLimit: 900,"
           " hasBulletSound: true}};"
           "game.OmbraskBossFightManager = {cleared: 0, clear: function() { this.cleared++; }};";
}

} // namespace gametesting
