// The bosses' levels are laid out at 800 x 600: their places and bounds are carried to the window.
game.BossScreen = {
    // The factors that carry a point laid out at 800 x 600 to the window, per axis.
    screenScale: function() {
        var settings = get_renderer().settings();
        return {x: settings.width / 800, y: settings.height / 600};
    },

    // Each level sprite's middle as the level file lays it out at 800 x 600, kept by name the first time it is seen:
    // a level built again from the same loaded file finds its sprites where the last fight left them.
    layout: {},

    // Stands the level's sprites where the window has their 800 x 600 places.
    placeOnScreen: function(sprites) {
        var self = game.BossScreen;
        var scale = self.screenScale();
        for (var i = 0; i < sprites.length; ++i) {
            var sprite = sprites[i];
            if (!sprite) {
                continue;
            }
            var name = sprite.objectName();
            if (!self.layout.hasOwnProperty(name)) {
                var middle = sprite.middle();
                self.layout[name] = {x: middle.x, y: middle.y};
            }
            var place = self.layout[name];
            sprite.setMiddle(new lyr.Point2D(place.x * scale.x, place.y * scale.y));
        }
    },

    // The window's rectangle of one laid out at 800 x 600.
    rectOnScreen: function(rect) {
        var scale = game.BossScreen.screenScale();
        var from = rect.p0(), to = rect.p2();
        return new lyr.Rect2D(from.x * scale.x, from.y * scale.y, to.x * scale.x, to.y * scale.y);
    }
};

// The first boss's fight: its tuning (800 x 600, y up; each attack's keys in the order the boss hands them to the
// attack), the list of its level's sprites, and the level's own script object.

game.OmbraskBossFight = {
    bossExecutionDelay: 2000,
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
    maxLife: 24,
    invincibilityTime: 900,
    invincibilityTransitions: 6,
    playerDamageScoreBonus: 100,
    // Low enough that a punched ball reaches every form's body wherever the boss moves; the level carries it to the
    // window.
    movementBounds: new lyr.Rect2D(60, 280, 740, 460),
    maxBossMovementSpeed: 260,
    minBossMovementRadius: 80,
    minBossAttackRadius: 60,
    // Every form's body hurts: the swoop passes the tallest (the male's) over Tavri's head.
    playerTopOffset: 90,
    femaleLaserAttack: {delay: 600, speed: 260, type: "boss_needle", spreadAngle: 1.2, laserCount: 5,
                        offset: new lyr.Point2D(0, -30)},
    femaleHomingAttack: {delay: 300, speed: new lyr.Point2D(40, 200), type: "boss_orb", waveCount: 4, waveDelay: 250,
                         spread: 40, offset: new lyr.Point2D(0, -30)},
    femaleCrossedAttack: {delay: 300, speed: 180, type: "boss_needle", waveCount: 6, waveDelay: 200, spread: 120,
                          offset: new lyr.Point2D(0, -20), hSpeedMultiplier: 1},
    maleFieldAttack: {delay: 400, speed: 170, type: "boss_orb", waveCount: 3, waveDelay: 400, radius: 50,
                      angleOffset: 0.2, bulletCount: 6, offset: new lyr.Point2D(0, -20), hasBulletSound: true},
    ballBulletAttack: {delay: 300, speed: 170, type: "boss_orb", waveCount: 10, waveDelay: 180, radius: 45,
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
    // Before the level objects are placed: a restored boss finds its sprite here, and its bounds in the window.
    // The bounds as laid out at 800 x 600 are kept the first time, so a level built again scales them once.
    beforePopulated: function() {
        var fight = game.OmbraskBossFight;
        var sprite = querySprite2D("../levels/1-3.json", "ombrask");
        game.BossScreen.placeOnScreen([sprite]);
        if (!fight.hasOwnProperty("layoutMovementBounds")) {
            fight.layoutMovementBounds = fight.movementBounds;
        }
        fight.movementBounds = game.BossScreen.rectOnScreen(fight.layoutMovementBounds);
        fight.ombraskSprites = [sprite];
    },
    // A continued level has its boss back from the saved game already.
    populated: function() {
        if (is_continuing_game()) {
            return;
        }
        start_filling_boss_list();
        spawn_boss("Ombrask");
        set_boss_max_life(0, game.OmbraskBossFight.maxLife);
        set_boss_life(0, game.OmbraskBossFight.maxLife);
        init_boss_from_sprites(0, game.OmbraskBossFight.ombraskSprites);
    },
    clear: function() {
        _reset_in_game_sprites(true);
        game.Chapter1.clear();
        game.BossLevel = null;
    }
};

// The second boss's fight: its tuning and the six colour states its transitions switch the background to. Each
// state is one colour change, so calling it again (a battle start or a restore evaluates it once more) only starts
// the same change again.
game.OculMorthBossFight = {
    maxLife: 16,
    invincibilityTime: 800,
    invincibilityTransitions: 8,
    playerDamageScoreBonus: 120,
    toggleYellowState: function() {
        _vesk2_boss_bk_transition_to_color(new lyr.AColor(255, 214, 110, 0));
    },
    togglePurpleState: function() {
        _vesk2_boss_bk_transition_to_color(new lyr.AColor(176, 110, 236, 0));
    },
    toggleLightBlueState: function() {
        _vesk2_boss_bk_transition_to_color(new lyr.AColor(150, 216, 255, 0));
    },
    toggleBlueState: function() {
        _vesk2_boss_bk_transition_to_color(new lyr.AColor(72, 110, 232, 0));
    },
    toggleGreenState: function() {
        _vesk2_boss_bk_transition_to_color(new lyr.AColor(110, 214, 140, 0));
    },
    toggleRedState: function() {
        _vesk2_boss_bk_transition_to_color(new lyr.AColor(236, 84, 84, 0));
    },
    // The level's pieces the eye sync moves, kept from the configuration to the populated hook.
    pieces: null
};

game.OculMorthBossFightManager = {
    clear: function() {
        game.OculMorthBossFight.pieces = null;
    }
};

// The second boss's level: its sprites become the boss (the middle eye, five eyes on bobbing anchors, their glows
// and magic circles); the whole configuration runs before the level is populated, so that a restored boss finds it.
game.OculMorthLevel = {
    level: "../levels/2-2.json",
    eyeCount: 5,
    eyeStateTime: 300,

    init: function() {
        game.Chapter2.init();
        game.BossLevel = game.OculMorthLevel;
    },

    sprites: function(prefix) {
        var list = [];
        for (var i = 0; i < game.OculMorthLevel.eyeCount; ++i) {
            list.push(querySprite2D(game.OculMorthLevel.level, prefix + i));
        }
        return list;
    },

    frames: function(prefix, count) {
        var list = [];
        for (var k = 1; k <= count; ++k) {
            list.push(prefix + k);
        }
        return list;
    },

    // The four frame lists of an eye state: the eye and its glow opening, then both closing.
    eyeStateFrames: function(state) {
        var frames = game.OculMorthLevel.frames;
        return [frames("oculmorth/eye_" + state + "_appear_", 4),
                frames("oculmorth/eye_" + state + "_underlay_appear_", 4),
                frames("oculmorth/eye_" + state + "_disappear_", 4),
                frames("oculmorth/eye_" + state + "_underlay_disappear_", 4)];
    },

    // The file's bob is drawn about (0, 0): the anchor gets its own copy of it about its middle. Without the bob
    // (or the anchor) the eye stays still.
    anchorBob: function(anchor) {
        var template = query_tree_animation("oculmorth/anchor_bob");
        if (!template || !anchor || typeof template.size !== "function") {
            return null;
        }
        var bob = new lyr.animations.Sequential();
        var middle = anchor.middle();
        for (var i = 0; i < template.size(); ++i) {
            var part = template.animation(i);
            var move = new lyr.animations.SimpleMovement();
            var from = part.startingPoint(), to = part.endingPoint();
            move.setStartingPoint(new lyr.Point2D(middle.x + from.x, middle.y + from.y));
            move.setEndingPoint(new lyr.Point2D(middle.x + to.x, middle.y + to.y));
            move.setTime(part.time());
            move.setLooped(false);
            bob.add(move);
        }
        bob.setLooped(true);
        bob.setTime(template.time());
        var instance = new lyr.animations.Instance();
        instance.setAnimation(bob);
        instance.setObject(anchor);
        get_renderer().animations().add(instance);
        return instance;
    },

    // The stage's backdrop in the background scene, laid out at 800 x 600 and scaled to the window: the lavender
    // sky drifting right, the symbols drifting up and left, the five hidden bolts, then the pyramid and the ground
    // over them. The node holds the sky, its circulation and the symbols, and tints all but the bolts.
    buildBackdrop: function(scene) {
        var settings = get_renderer().settings();
        var width = settings.width, height = settings.height;
        var scale = game.BossScreen.screenScale();
        var sx = scale.x, sy = scale.y;
        var sky = make_and_return_spanning_sprite(scene, "oculmorth_bk/sky", new lyr.Rect2D(0, 120 * sy, width, height),
                                                  1, 0, {x: 0, y: 0});
        var circulation = new SFXCirculateSpanningSprite();
        circulation.setRenderer(get_renderer());
        circulation.setSprite(sky);
        circulation.setMaxTime(30000);
        circulation.setMoveVector({x: 1, y: 0});
        get_renderer().animations().add(circulation);
        var glyphs = game.Backgrounds.makeHieroglyphs(scene, 12, 45000, 16000);
        glyphs.node.setMoveVector({x: -1, y: 1});

        var bolts = _vesk2_boss_bk_get_lightning_sprites();
        var middles = [160, 280, 400, 520, 640];
        for (var i = 0; i < bolts.length && i < middles.length; ++i) {
            var bolt = bolts[i];
            bolt.setTreeName(get_renderer(), "");
            bolt.set("oculmorth_bk/lightning");
            bolt.setArea(new lyr.Rect2D((middles[i] - 20) * sx, 260 * sy, (middles[i] + 20) * sx, 600 * sy));
            bolt.setVisible(false);
            game.addNodeToLastScene(bolt);
        }
        var pyramid = _vesk2_boss_bk_node_pyramid();
        pyramid.setTreeName(get_renderer(), "");
        pyramid.set("oculmorth_bk/pyramid");
        pyramid.setArea(new lyr.Rect2D(220 * sx, 100 * sy, 580 * sx, 340 * sy));
        game.addNodeToLastScene(pyramid);
        var ground = _vesk2_boss_bk_node_ground();
        ground.setTreeName(get_renderer(), "");
        ground.set("oculmorth_bk/ground");
        ground.setArea(new lyr.Rect2D(0, 0, width, 120 * sy));
        game.addNodeToLastScene(ground);

        _vesk2_boss_bk_set_sky_node(sky);
        _vesk2_boss_bk_set_sky_circulation(circulation);
        _vesk2_boss_bk_set_moving_hieroglyphs(glyphs.node);
        // A new node would start its first fade from opaque black.
        _vesk2_boss_bk_set_color_immediately(new lyr.AColor(255, 255, 255, 0));
    },

    // The level's background scene, the one drawn scene while the level is built.
    drawnScene: function() {
        var renderer = get_renderer();
        if (!renderer) {
            return null;
        }
        var scenes = renderer.scenes();
        for (var i = 0; i < scenes.length; ++i) {
            if (scenes[i].objectName() === "Background") {
                return scenes[i];
            }
        }
        return scenes.length > 0 ? scenes[0] : null;
    },

    // The level's sprites are drawn by no scene of their own: they join the background scene over the stage
    // background, in the file's order (anchors, the middle's glow and body, then per eye circle, glow and eye), so
    // that a restored attack finds its scene.
    beforePopulated: function() {
        var self = game.OculMorthLevel;
        self.buildBackdrop(game.Backgrounds.lastScene());
        var body = querySprite2D(self.level, "om_body");
        var underlay = querySprite2D(self.level, "om_body_underlay");
        var anchors = self.sprites("om_anchor_");
        var eyes = self.sprites("om_eye_");
        var eyeUnderlays = self.sprites("om_eye_underlay_");
        var circles = self.sprites("om_magic_circle_");
        var scene = self.drawnScene();
        _add_vesk2_boss_bk_node_to_scene(scene);
        _vesk2_boss_bk_set_transition_time(600);
        var drawn = anchors.concat([underlay, body], circles, eyeUnderlays, eyes);
        // Before the bobs, which move each anchor about its middle.
        game.BossScreen.placeOnScreen(drawn);
        for (var d = 0; d < drawn.length; ++d) {
            if (scene && drawn[d] && !drawn[d].scene()) {
                scene.addNode(drawn[d]);
            }
        }
        var bodies = [];
        var bobs = [];
        // The eyes' bodies are as wide as their magic circles and reach below the drawn eye: a ball sent up at an
        // angle, or a little short, still meets it.
        for (var i = 0; i < self.eyeCount; ++i) {
            bodies.push(make_rect_body(80, 64));
            bobs.push(self.anchorBob(anchors[i]));
        }
        game.OculMorthBossFight.pieces = {anchors: anchors, eyes: eyes, eyeUnderlays: eyeUnderlays,
                                          circles: circles, bodies: bodies};

        ocul_morth_statics_set_main_properties(body, underlay, new lyr.Rect2D(-50, -50, 50, 50));
        ocul_morth_statics_set_eye_sprites(eyes);
        ocul_morth_statics_set_eye_underlay_sprites(eyeUnderlays);
        ocul_morth_statics_set_magic_circles(circles);
        ocul_morth_statics_set_eye_bodies(bodies);
        ocul_morth_statics_set_eye_instances(bobs);
        ocul_morth_statics_set_execution_delay(1000);

        var middle = self.eyeStateFrames("mid");
        ocul_morth_statics_set_middle_eye_state_options(self.eyeStateTime, middle[0], middle[1], middle[2],
                                                        middle[3]);
        // The pupil turned by k eighths of a half turn from looking down; the other side is drawn mirrored.
        for (var k = 0; k < 7; ++k) {
            var turned = self.eyeStateFrames("a" + k);
            ocul_morth_statics_add_eye_state_options(k * Math.PI / 8, self.eyeStateTime, turned[0], turned[1],
                                                     turned[2], turned[3]);
        }
        var scale = game.BossScreen.screenScale();
        ocul_morth_statics_set_middle_sprite_position(new lyr.Point2D(400 * scale.x, 420 * scale.y));
        ocul_morth_statics_set_main_body_offset(new lyr.Point2D(0, 0));

        ocul_morth_statics_set_appear_animations(query_tree_animation("oculmorth/appear"),
                                                 query_tree_animation("oculmorth/appear_underlay"), body, underlay);
        ocul_morth_statics_set_idle_animations(query_tree_animation("oculmorth/idle"),
                                               query_tree_animation("oculmorth/idle_underlay"), body, underlay);
        ocul_morth_statics_set_disappear_animations(query_tree_animation("oculmorth/disappear"),
                                                    query_tree_animation("oculmorth/disappear_underlay"), body,
                                                    underlay);
        ocul_morth_statics_set_ball_animations(query_tree_animation("oculmorth/ball"),
                                               query_tree_animation("oculmorth/ball_underlay"), body, underlay);
        ocul_morth_statics_set_magic_circle_charge_animation(query_tree_animation("oculmorth/circle_charge"),
                                                             circles);
        ocul_morth_statics_set_beam_properties("oculmorth/beam_head", self.frames("oculmorth/beam_body_", 4), 240,
                                               800, 24, 4, 14, 18, 14);
        ocul_morth_statics_set_magic_circle_eye_barrage_charge_animation(
            query_tree_animation("oculmorth/circle_charge_barrage"), circles, 0, Math.PI / 3,
            new lyr.AColor(255, 190, 120, 0), new lyr.AColor(255, 255, 255, 0), "oculmorth/circle_barrage_start",
            "oculmorth/circle_barrage_end");
        ocul_morth_statics_set_star_properties("oculmorth/star_ball", "oculmorth/lightning_default",
                                               self.frames("oculmorth/lightning_", 4), 200);
        ocul_morth_statics_set_all_eyes_beam_attack_bullet_properties(500, 0.8, "om_orb", 180, 5);
        ocul_morth_statics_set_all_eyes_beam_attack_period_properties(2000, 2);
        // Barrages: 0 a tracking spread, 1 the trap, 2 the angular sweep. Their orbs fly slower than Tavri walks and
        // stay long on the screen: single orbs between the fuller last waves leave ways between them to walk.
        ocul_morth_statics_add_tracking_spread_barrage_attack_options(0, 400, 3, 2400, [0.5, "om_orb", 170, 1],
                                                                      [0.9, "om_orb", 190, 2], [1, 3], 3);
        ocul_morth_statics_add_tracking_spread_barrage_attack_options(1, 200, 5, 1200, [0.3, "om_orb", 200, 1],
                                                                      [0.6, "om_orb", 220, 2], [], 3);
        ocul_morth_statics_set_trap_barrage_options(400, 120, 1200);
        ocul_morth_statics_add_tracking_spread_barrage_attack_options(2, 240, 3, 2400, [0.2, "om_orb", 200, 1],
                                                                      [0.4, "om_orb", 200, 2], [1, 3], 3);
        ocul_morth_statics_set_angular_barrage_options([-0.6, 0.6], [0.6, -0.6], [-2.2, -0.9], [-0.9, -2.2]);
        ocul_morth_statics_add_star_attack_options(0, 800, 70, 3000, 2, 400, new lyr.Point2D(30, 90), "om_ring", 160);
        ocul_morth_statics_add_star_attack_options(1, 600, 80, 3600, 3, 300, new lyr.Point2D(40, 110), "om_ring",
                                                   180);
        ocul_morth_statics_set_single_eye_laser_options(1200, 240);
        ocul_morth_statics_set_magic_circle_rotation_properties(self.frames("oculmorth/circle_", 8), 60, 300);
    },

    // The eye sync goes in after the level build has dropped an earlier one; a continued level has its boss back
    // from the saved game already.
    populated: function() {
        var pieces = game.OculMorthBossFight.pieces;
        if (pieces) {
            add_ocul_morth_sync_eyes(pieces.anchors, pieces.eyes, pieces.eyeUnderlays, pieces.circles, pieces.bodies,
                                     0, 0);
        }
        if (is_continuing_game()) {
            return;
        }
        start_filling_boss_list();
        spawn_boss("OculMorth");
        set_boss_max_life(0, game.OculMorthBossFight.maxLife);
        set_boss_life(0, game.OculMorthBossFight.maxLife);
        init_boss_from_sprites(0, []);
    },

    clear: function() {
        _reset_in_game_sprites(true);
        game.Chapter2.clear();
        game.BossLevel = null;
    }
};
