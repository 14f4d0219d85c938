// Tuning values of the gameplay, read by name whenever a level is built (lengths at the 600-pixel-high default
// screen, times in milliseconds, speeds in units per second).
game.GameplayProcess = {
    defaultScreenHeight: 600,
    topWallOffset: 40,
    maxBallSpeed: 700,
    ballDefaultGravity: {x: 0, y: -400},
    ballRadius: 12,
    wallRotationFriction: 0,
    wallRestitutionCoefficient: 1,
    bossRotationFriction: 0,
    bossRestitutionCoefficient: 1,
    defaultPlayerSprite: "player/idle",
    defaultHorizontalSpeed: 320,

    maxInvincibilityTimeAfterDamage: 1500,
    maxDamageFrameTime: 250,
    minTimeBetweenPunches: 150,
    deflectBallRotationFriction: 0,
    deflectBallRestitutionCoefficient: 1,
    defaultPunchVerticalForcePower: 250,
    defaultBallSpeedFixY: 560,
    scheduleMultiplyDistance: 1,
    slideKickHorizontalSpeed: 480,
    slideKickDuration: 400,
    slideKickRestitutionCoefficient: 1,
    flipKickDuration: 450,
    flipKickRestitutionCoefficient: 1,
    flipKickVerticalForcePower: 350,
    shootOmamoriSpeed: 600,
    shootOmamoriCooldown: 300,
    shootOmamoriScatter: 6,
    shootOmamoriOffsetIdleX: 32,
    shootOmamoriOffsetIdleY: 96,
    shootOmamoriOffsetMoveX: 32,
    shootOmamoriOffsetMoveY: 90,
    shootOmamoriForcePower: 120,

    padRestitutionCoefficient: 1,
    padAmplitude: 4,
    padVibrationTime: 300,
    padVibrationCount: 3,
    padCenterOffset: {x: 0, y: 0},
    padRadius: 24,

    timeBonusDefaultMultiplier: 10,
    lifeMultiplier: 1000,
    bombsMultiplier: 500,
    maxArtifactsForSelection: 3,

    grazeDefaultSprite: "white",
    grazeSound: "sounds/graze",
    grazeMaxRadius: 40,
    grazeMaxSounds: 2,
    grazeInterval: 200,
    // Read as the time a graze sound counts as playing.
    grazeScoreBonus: 150,
    // Read as both the most grazes of one bullet and the score of each.
    grazeMaxCount: 5
};

set_fps_widget_properties("DejaVu Sans Mono", {x: 10, y: 56}, 20, 4, {r: 255, g: 255, b: 0, a: 0});
set_main_theme_decay_time(1500);
set_ball_parameters(24, 24, "textures/ball", "ball/overlay");

enqueueJSFiles(["hooks.js", "backgrounds.js", "act.js", "chapters.js", "gameplay_looks.js"]);
