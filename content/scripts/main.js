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
    defaultPlayerSprite: "tavri_main/tavri_back_1",
    defaultHorizontalSpeed: 320,

    maxInvincibilityTimeAfterDamage: 2000,
    maxDamageFrameTime: 250,
    minTimeBetweenPunches: 150,
    deflectBallRotationFriction: 0.1,
    deflectBallRestitutionCoefficient: 1.0,
    defaultPunchVerticalForcePower: 300,
    defaultBallSpeedFixY: 560,
    scheduleMultiplyDistance: 1.0,
    slideKickHorizontalSpeed: 560,
    slideKickDuration: 400,
    slideKickRestitutionCoefficient: 0.9,
    flipKickDuration: 600,
    flipKickRestitutionCoefficient: 1.0,
    flipKickVerticalForcePower: 550,
    shootOmamoriSpeed: 640,
    shootOmamoriCooldown: 300,
    shootOmamoriScatter: 8,
    shootOmamoriOffsetIdleX: 28,
    shootOmamoriOffsetIdleY: 88,
    shootOmamoriOffsetMoveX: 36,
    shootOmamoriOffsetMoveY: 84,
    shootOmamoriForcePower: 90,

    padRestitutionCoefficient: 1,
    // A struck round pad bumps once along the ball's line and back.
    padAmplitude: 6,
    padVibrationTime: 240,
    padVibrationCount: 2,
    padCenterOffset: {x: 0, y: 0},
    padRadius: 16,

    timeBonusDefaultMultiplier: 10,
    lifeMultiplier: 1000,
    bombsMultiplier: 500,
    maxArtifactsForSelection: 3,

    grazeDefaultSprite: "effects/graze_1",
    grazeSound: "sounds/graze",
    grazeMaxRadius: 28,
    grazeMaxSounds: 2,
    grazeInterval: 300,
    // Read as the time a graze sound counts as playing.
    grazeScoreBonus: 150,
    // Read as both the most grazes of one bullet and the score of each.
    grazeMaxCount: 5
};

// The spark shown where a bullet grazes Tavri: four frames over 240 ms, once.
game.GameplayProcess.grazeAnimation = (function() {
    var spark = new lyr.animations.OptionList();
    spark.setList(["effects/graze_1", "effects/graze_2", "effects/graze_3", "effects/graze_4"]);
    spark.setTime(240);
    spark.setLooped(false);
    return spark;
})();

// A level's round pad of no other kind: two frames, 600 ms, looped.
game.GameplayProcess.padIdleAnimation = (function() {
    var idle = new lyr.animations.OptionList();
    idle.setList(["pads/idle_1", "pads/idle_2"]);
    idle.setTime(600);
    idle.setLooped(true);
    return idle;
})();

set_fps_widget_properties("DejaVu Sans Mono", {x: 10, y: 56}, 20, 4, {r: 255, g: 255, b: 0, a: 0});
set_main_theme_decay_time(1500);
set_ball_parameters(24, 24, "textures/ball", "ball/overlay");

enqueueJSFiles(["hooks.js", "backgrounds.js", "act.js", "chapters.js", "gameplay_looks.js", "bosses.js", "keyboard.js",
               "menus.js", "screens.js", "story.js", "artifacts.js", "intro.js"]);
