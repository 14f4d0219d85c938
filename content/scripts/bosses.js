// The first boss's fight: its tuning (800 x 600, y up; each attack's keys in the order the boss hands them to the
// attack), the list of its level's sprites, and the level's own script object.

game.OmbraskBossFight = {
    bossExecutionDelay: 900,
    ballFormSprite: "ombrask/ball",
    femaleFormSprite: "ombrask/female",
    maleFormSprite: "ombrask/male",
    ballFormSpriteUnderlay: "ombrask/ball_underlay",
    femaleFormSpriteUnderlay: "ombrask/female_underlay",
    maleFormSpriteUnderlay: "ombrask/male_underlay",
    ballBodyOffset: new lyr.Point2D(0, 0),
    ballBodyRadius: 40,
    femaleBodyRect: new lyr.Rect2D(-36, -56, 36, 56),
    maleBodyRect: new lyr.Rect2D(-44, -60, 44, 60),
    invincibilityTime: 900,
    invincibilityTransitions: 6,
    playerDamageScoreBonus: 100,
    movementBounds: new lyr.Rect2D(60, 300, 740, 540),
    maxBossMovementSpeed: 260,
    minBossMovementRadius: 80,
    minBossAttackRadius: 60,
    playerTopOffset: 70,
    femaleLaserAttack: {delay: 600, speed: 260, type: "boss_needle", spreadAngle: 1.2, laserCount: 7,
                        offset: new lyr.Point2D(0, -30)},
    femaleHomingAttack: {delay: 300, speed: new lyr.Point2D(40, 200), type: "boss_orb", waveCount: 6, waveDelay: 250,
                         spread: 40, offset: new lyr.Point2D(0, -30)},
    femaleCrossedAttack: {delay: 300, speed: 180, type: "boss_needle", waveCount: 8, waveDelay: 200, spread: 120,
                          offset: new lyr.Point2D(0, -20), hSpeedMultiplier: 1},
    maleFieldAttack: {delay: 400, speed: 170, type: "boss_orb", waveCount: 4, waveDelay: 400, radius: 50,
                      angleOffset: 0.2, bulletCount: 6, offset: new lyr.Point2D(0, -20), hasBulletSound: true},
    ballBulletAttack: {delay: 300, speed: 200, type: "boss_orb", waveCount: 16, waveDelay: 120, radius: 45,
                       angleOffset: 0.3},
    maleCircledAttack: {delay: 400, speed: 220, type: "boss_orb", waveCount: 3, waveDelay: 600, radius: 24,
                        bulletCount: 4, borders: new lyr.Rect2D(-120, -60, 120, 40), timeLimit: 900,
                        hasBulletSound: true},
    // The level's sprites the boss is built from; set before the level is populated.
    ombraskSprites: []
};

game.OmbraskBossFightManager = {
    clear: function() {
        game.OmbraskBossFight.ombraskSprites = [];
    }
};

// The boss level's script hint: it replaces the chapter's, so it runs the chapter's own init and clear too.
game.OmbraskLevel = {
    // Runs before the level's sprites exist: nothing here may look them up.
    init: function() {
        game.Chapter1.init();
        game.BossLevel = game.OmbraskLevel;
    },
    // Before the level objects are placed: a restored boss finds its sprite here.
    beforePopulated: function() {
        game.OmbraskBossFight.ombraskSprites = [querySprite2D("../levels/1-3.json", "ombrask")];
    },
    // A continued level has its boss back from the saved game already.
    populated: function() {
        if (is_continuing_game()) {
            return;
        }
        start_filling_boss_list();
        spawn_boss("Ombrask");
        set_boss_max_life(0, 24);
        set_boss_life(0, 24);
        init_boss_from_sprites(0, game.OmbraskBossFight.ombraskSprites);
    },
    clear: function() {
        _reset_in_game_sprites(true);
        game.Chapter1.clear();
        game.BossLevel = null;
    }
};
