// Looks and tuning tables of the level's widgets and actors, set once at start-up: the HUD, the cards and their hit
// sounds, bonuses, pads, the level's time limit (snow), bombs, bullet types, turrets, the act-complete screen and the
// completion popup. Texts are [English, Russian] in UTF-8; the natives convert the Russian text for the fonts.

game.Looks = {
    font: "DejaVu Sans",
    white: {r: 255, g: 255, b: 255, a: 0},
    warning: {r: 255, g: 96, b: 64, a: 0},
    shade: {r: 0, g: 0, b: 0, a: 96}
};

// HUD: the portrait at the top-left corner in the band's niche, a thin column right of it, the counters right of the
// column, over a band along the top edge; each look has its own band, column and animated pieces.
redwood_style_set_background_properties("hud/redwood_left", "hud/redwood_right", "hud/redwood_middle");
redwood_style_set_column_properties("hud/redwood_column", {x: 52, y: 48});
redwood_style_set_blinking_properties("hud/redwood_gem_1", {x: 24, y: 22},
                                      ["hud/redwood_gem_1", "hud/redwood_gem_2", "hud/redwood_gem_3",
                                       "hud/redwood_gem_4"], 1200);
eyes_style_set_background_properties(["hud/eyes_left_1", "hud/eyes_left_2", "hud/eyes_left_3"], 1500,
                                     ["hud/eyes_right_1", "hud/eyes_right_2"], 900, "hud/eyes_middle");
eyes_style_set_column_properties("hud/eyes_column", {x: 52, y: 48});
eyes_style_set_portrait_overlay_properties(["hud/eyes_overlay_1", "hud/eyes_overlay_2", "hud/eyes_overlay_3",
                                            "hud/eyes_overlay_4"], 1600);
portal_style_set_background_properties("hud/portal_left", "hud/portal_right", "hud/portal_strip_1",
                                       "hud/portal_strip_low", 4000);
portal_style_set_column_properties("hud/portal_column", {x: 52, y: 48});
portal_style_set_options(["hud/portal_strip_1", "hud/portal_strip_2", "hud/portal_strip_3", "hud/portal_strip_4"],
                         2000);
vesk_style_set_background_properties("hud/vesk_left_1", "hud/vesk_right_1", "hud/vesk_inner", "hud/vesk_strip_top",
                                     "hud/vesk_strip_low");
vesk_style_set_column_properties({x: 4, y: 44}, {x: 100, y: 48});
vesk_style_set_animations(["hud/vesk_left_1", "hud/vesk_left_2", "hud/vesk_left_3"], 1200,
                          ["hud/vesk_right_1", "hud/vesk_right_2", "hud/vesk_right_3"], 900);
// The portrait's background per portrait (worried, calm, beaming), dark to light.
style_set_portrait_colors("redwood", [{r: 92, g: 40, b: 24, a: 0}, {r: 150, g: 84, b: 50, a: 0},
                                      {r: 214, g: 150, b: 96, a: 0}]);
style_set_portrait_colors("portal", [{r: 24, g: 34, b: 64, a: 0}, {r: 60, g: 90, b: 140, a: 0},
                                     {r: 130, g: 180, b: 230, a: 0}]);
style_set_portrait_colors("vesk", [{r: 14, g: 48, b: 36, a: 0}, {r: 40, g: 110, b: 84, a: 0},
                                   {r: 120, g: 210, b: 160, a: 0}]);
style_set_portrait_colors("eyes", [{r: 36, g: 20, b: 64, a: 0}, {r: 84, g: 56, b: 130, a: 0},
                                   {r: 170, g: 140, b: 230, a: 0}]);
game.HUD.setStyle("redwood");
// The rows: 9-unit text, 8-unit icons hanging 1 below their row's top, 3 apart, "x n" where they do not fit; the
// values start after the widest caption. The rows stand a quarter of the portrait's 38 apart (9), the first 3 below
// the top, so that all four fit between the band's 3-unit rims. Tavri's face worries below 2 lives and smiles from 4.
game.HUD.setFontProperties(game.Looks.font, 9, 1, 1);
game.HUD.setTextColorProperties(game.Looks.white, game.Looks.warning);
game.HUD.setFirstColumnProperties("x", 3);
game.HUD.setMetricsProperties(3, ["Lives", "Жизни"], ["Bombs ", "Бомбы "]);
game.HUD.setPortraitProperties({x: 7, y: 42}, [2, 4, 1000], ["hud/portrait_low", "hud/portrait_mid", "hud/portrait_high"]);
game.Looks.lifeFlash = new lyr.animations.Color();
game.Looks.lifeFlash.setMinColor(new lyr.AColor(255, 206, 72, 0));
game.Looks.lifeFlash.setMaxColor(new lyr.AColor(255, 255, 255, 0));
game.Looks.lifeFlash.setTime(900);
game.HUD.setLifeProperties(["Lives", "Жизни"], "hud/life_small", game.Looks.lifeFlash);
// The enemy-life row counts the cards left, or on a boss level the boss's life (hooks.js sets it per level).
game.Looks.enemyLifeCaptions = {cards: ["Cards", "Карты"], boss: ["Boss", "Босс"]};
game.HUD.setEnemyLifeProperties(game.Looks.enemyLifeCaptions.cards, "hud/card_small", null);
game.HUD.setBombProperties(["Bombs", "Бомбы"], "hud/bomb_small", "hud/bomb_mark", null,
                           [{r: 255, g: 120, b: 96, a: 0}, {r: 120, g: 200, b: 255, a: 0}]);
game.HUD.setScoreProperties(["Score", "Очки"]);
game.HUD.setTimeProperties(0.2, ["Time", "Время"]);
// The artifact slots beside the time: two rows of 20-unit icons from the time's top (3 below the band's top) down,
// inside the band's 44.
game.HUD.setArtifactProperties("hud/artifact_frame", {x: 2, y: 2}, {x: 4, y: 0}, {r: 0, g: 0, b: 0, a: 128},
                               {r: 255, g: 200, b: 64, a: 96});

// Speech boxes: the plain default look, then "portal" with gold corner ornaments and "eyes" without them.
dialogue_style_registry_init_default_appearance();
["portal", "eyes"].forEach(function(style) {
    dialogue_style_registry_set_common_style_decoration_properties(style, {x: 14, y: 12}, "dialogue/corner_ul",
                                                                   "dialogue/corner_ur", "dialogue/corner_ll",
                                                                   "dialogue/corner_lr");
    dialogue_style_registry_set_common_style_opening_and_closing_animation_properties(
        style, ["dialogue/band_1", "dialogue/band_2", "dialogue/band_3"], 300);
    dialogue_style_registry_set_common_style_underlay_options(style, "dialogue/band_3");
    dialogue_style_registry_set_common_style_portrait_properties(
        style, {width: 72, height: 72}, 24, style === "portal" ? {r: 40, g: 30, b: 70, a: 0} : {r: 30, g: 70, b: 50, a: 0},
        "dialogue/portrait_frame");
    dialogue_style_registry_set_common_style_font_properties(style, {x: 16, y: 6}, {r: 255, g: 210, b: 120, a: 0},
                                                             game.Looks.white, "Barcade Brawl Regular",
                                                             game.Looks.font, 18, 16);
    dialogue_style_registry_set_common_style_triangle_properties(style, {x: 24, y: 18}, "interface/dialoguecursor", 4,
                                                                 1200);
});
dialogue_style_registry_toggle_common_style_should_render_common_decorations("portal", true);
dialogue_style_registry_toggle_common_style_should_render_common_decorations("eyes", false);
dialogue_set_size(120, 120);

// Cards: one kind per colour, a face per damage stage with three shimmer frames each; the level's sprites select a
// kind by its plain picture's name.
game.CardGlobalOptions.setCardAnimationTime(450);
["red", "blue", "gold"].forEach(function (kind) {
    var stages = [];
    for (var stage = 0; stage < 3; ++stage) {
        var frames = [];
        for (var frame = 1; frame <= 3; ++frame) {
            frames.push("cards/" + kind + "_" + stage + "_" + frame);
        }
        stages.push(frames);
    }
    game.CardGlobalOptions.setCardProperties(stages, ["cards/" + kind]);
});
game.CardGlobalOptions.setRotationProperties(4000, 2500, 6, 4);
game.CardGlobalOptions.setHitProperties(350, 8);
game.CardGlobalOptions.setDeathAnimationProperties(700, 16, 3);
_cards_set_card_hit_sounds(["sounds/card_hit", "sounds/card_hit2"], [120, 120]);

// Bonuses that dying cards drop: a caught one bursts open, floats its prize up in yellow and runs its kind's function.
game.BonusGlobalOptions.setDestructionAnimation((function() {
    var burst = new lyr.animations.OptionList();
    burst.setList(["bonus/burst_1", "bonus/burst_2", "bonus/burst_3", "bonus/burst_4"]);
    burst.setTime(320);
    burst.setLooped(false);
    return burst;
})());
game.BonusGlobalOptions.setBouncingSpeed(260);
game.BonusGlobalOptions.setBouncingCount(2);
game.BonusGlobalOptions.setLifeComboCount(5);
game.BonusGlobalOptions.setBonusComboMultiplier(2);
// The loader screen's font: setting its size here changes it for every user of the font.
game.BonusGlobalOptions.setScoreFontLabelProperties(900, {x: 0, y: 8}, "Barcade Brawl Regular", 25, {x: 0, y: 56},
                                                    {r: 255, g: 220, b: 60, a: 0});
// The kinds: the function runs once the caught bonus's burst has ended (as its own bytecode: globals only).
game.BonusGlobalOptions.addDefinitionWithAnimationFromTree("life", 0, false, "bonus/life", "bonus/spin_life",
                                                           function() { increment_life(1); });
game.BonusGlobalOptions.addDefinitionWithAnimationFromTree("bomb", 0, false, "bonus/bomb", "bonus/spin_bomb",
                                                           function() { increment_bomb(1); });
game.BonusGlobalOptions.addDefinitionWithAnimationFromTree("coin", 100, true, "bonus/coin", "bonus/spin_coin",
                                                           function() {});

// What the level's actors carry, set once its objects are placed ("chapter-level", counted from 1): the bonus each
// named card drops when it dies ("random": any kind, "life_or_bomb": one of the two).
game.LevelActors = {
    drops: {
        "1-1": {card_03: "coin", card_06: "life_or_bomb", card_10: "random"},
        "1-2": {card_02: "coin", card_09: "life_or_bomb", card_16: "random"},
        "2-1": {card_01: "life_or_bomb", card_05: "coin", card_08: "random"}
    },
    // Each level's time limit, ms: every level sets one, or it would keep the previous level's.
    timeLimits: {"1-1": 180000, "1-2": 150000, "1-3": 240000, "2-1": 120000, "2-2": 300000},
    populate: function(chapter, level) {
        var limit = game.LevelActors.timeLimits[chapter + "-" + level];
        if (limit !== undefined) {
            game.Snow.setTimeToFinishLevel(limit);
        }
        var drops = game.LevelActors.drops[chapter + "-" + level];
        if (!drops) {
            return;
        }
        for (var card in drops) {
            if (drops.hasOwnProperty(card)) {
                set_bonus_on_card_death(card, drops[card]);
            }
        }
    }
};

// Pads: a metal bar, a glass bar that breaks on its second damaging hit (whole, cracked, then its shattering played
// once) and a bumper ring; a level's sprite selects a kind by its first frame.
_pads_add_settings_for_rectangular_pads(["pads/bar_1", "pads/bar_2"], 500, new lyr.Rect2D(0, 0, 96, 16));
_pads_add_settings_for_destructible_rectangular_pads(
    [["pads/glass_0a", "pads/glass_0b"], ["pads/glass_1a", "pads/glass_1b"], ["pads/glass_2a", "pads/glass_2b", "pads/glass_2c"]],
    [500, 500, 360], new lyr.Rect2D(0, 0, 80, 16), false, 2);
_pads_add_settings_for_destructible_radial_pads([["pads/bumper_1", "pads/bumper_2"]], [300], {x: 0, y: 0}, 20, true, 1);
_pads_set_damage_cooldown(300);

// Bullet types, in a fixed order: a saved game stores each bullet's type by its index. New types go at the end.
_bullet_type_registry_add_simple_type("star", "bullets/star", {r: 255, g: 230, b: 80, a: 0}, true);
_bullet_type_registry_add_simple_type("orb", "bullets/orb", {r: 255, g: 90, b: 90, a: 0}, false);
_bullet_type_registry_add_three_part_type("beam", "bullets/beam_top", "bullets/beam_middle", "bullets/beam_bottom",
                                          {r: 120, g: 220, b: 255, a: 0}, 12, 48, false);
_bullet_type_registry_add_simple_type("flake", "bullets/flake", {r: 255, g: 255, b: 255, a: 0}, true);
// The first boss's bullets.
_bullet_type_registry_add_simple_type("boss_orb", "bullets/boss_orb", {r: 200, g: 120, b: 255, a: 0}, false);
_bullet_type_registry_add_simple_type("boss_needle", "bullets/boss_needle", {r: 255, g: 140, b: 210, a: 0}, false);
// The second boss's bullets: the eyes' orbs and the star's rings.
_bullet_type_registry_add_simple_type("om_orb", "bullets/om_orb", {r: 120, g: 200, b: 255, a: 0}, false);
_bullet_type_registry_add_simple_type("om_ring", "bullets/om_ring", {r: 200, g: 240, b: 255, a: 0}, false);

// Turrets by custom schema: idle and fire frames, collision and fire offsets from the sprite's corner, radius, shoot
// delay, the gap between two fire sounds and the sound.
_turrets_add_turret_options("turret_gun", ["turrets/gun_idle_1", "turrets/gun_idle_2"], 800,
    ["turrets/gun_fire_1", "turrets/gun_fire_2", "turrets/gun_fire_3"], 300, {x: 20, y: 16}, {x: 20, y: 36}, 16, 200,
    250, "sounds/turret_fire");

// Portals by custom schema: the ring and the mist over it, their turning and drifting, how they close and open around
// a teleport, the body circle, the ball's resize (ms, diameter) and the sounds in and out.
game.Portals.setSpriteOptions("portal_blue", "portals/ring_1", "portals/cloud_1");
game.Portals.setDefaultPortalAnimation("portal_blue",
    ["portals/ring_1", "portals/ring_2", "portals/ring_3", "portals/ring_4"], 600);
game.Portals.setDefaultCloudAnimation("portal_blue",
    ["portals/cloud_1", "portals/cloud_2", "portals/cloud_3", "portals/cloud_4"], 800);
game.Portals.setShrinkPortalAnimation("portal_blue",
    ["portals/ring_shrink_1", "portals/ring_shrink_2", "portals/ring_shrink_3"], 240);
game.Portals.setShrinkCloudAnimation("portal_blue",
    ["portals/cloud_shrink_1", "portals/cloud_shrink_2", "portals/cloud_shrink_3"], 240);
game.Portals.setExpandingPortalAnimation("portal_blue",
    ["portals/ring_grow_1", "portals/ring_grow_2", "portals/ring_grow_3"], 240);
game.Portals.setExpandingCloudAnimation("portal_blue",
    ["portals/cloud_grow_1", "portals/cloud_grow_2", "portals/cloud_grow_3"], 240);
game.Portals.setBodyProperties("portal_blue", {x: 0, y: 0}, 16);
game.Portals.setResizeProperties("portal_blue", 250, 6);
game.Portals.setSounds("portal_blue", "sounds/portal_in", "sounds/portal_out");
// Unteleportability time (ms), minimum speed, slow-down coefficient, maximum speed, speed-up coefficient.
game.Portals.setTeleportProperties(700, 220, 0.6, 640, 1.4);

// The lightning strike a marked card leaves when its death ends: a spark, then three bolts to the farthest cards over
// 450 ms, each taking one life on impact.
_task_list_set_lightning_strike_properties(3, ["lightning/start_1", "lightning/start_2", "lightning/start_3",
    "lightning/start_4"], 480, ["lightning/bolt_1", "lightning/bolt_2", "lightning/bolt_3"], 150,
    ["lightning/finish_1", "lightning/finish_2", "lightning/finish_3", "lightning/finish_4"], 400,
    ["sounds/lightning_start", "sounds/lightning_flight", "sounds/lightning_hit"], 450, 1);

// Bullet bursts that dying cards leave behind, by template: each entry fires after its interval (ms) a ring of its count
// of bullets from its first angle (radians) at its speed, with its sound.
game.CardGlobalOptions.addBulletBurst("ring8", 0, 8, 0, 150, "star", "sounds/burst");
game.CardGlobalOptions.addBulletBurst("double_ring", 0, 12, 0, 120, "orb", "sounds/burst");
game.CardGlobalOptions.addBulletBurst("double_ring", 400, 12, 0.2618, 160, "orb", "");

// The level's time limit (each level sets its own in game.LevelActors): when it is up "Hurry up!" blinks in red, then
// snow flakes fall from the top edge in small groups, swaying sideways.
game.Snow.setLabelProperties(1600, 8, {r: 255, g: 80, b: 80, a: 0}, ["Hurry up!", "Быстрее!"], "DejaVu Sans", 29);
game.Snow.setBoundsToEmitBullets(1);
game.Snow.setEmitFrequencyDistribution(350, 900);
game.Snow.setAmountDistribution(1, 4);
game.Snow.setBulletType("flake");
game.Snow.setMinSpeed({x: -25, y: -150}, {x: 0, y: 0}, {x: 900, y: 900}, {x: 0, y: 0});
game.Snow.setMaxSpeed({x: 25, y: -90}, {x: 40, y: 0}, {x: 1600, y: 1600}, {x: 6.28, y: 0});

// Bombs: the bomb's picture (one per interface language) grows in the middle of the screen, slides to x 20 while
// shrinking back and fades; then six rockets fly curves into the cards. A rocket is a head (look 1 over the turning
// star, look 0), four trail parts (look 2 over look 1) and three tail parts (look 3 over look 2). A pivot vector's x
// runs across the flight line (to the side each rocket's turn picks), its y along it: each rocket swings out 150 to
// one side and comes in from 120 on the other.
game.Bombs.setSpriteParameters(["bomb/picture_0", "bomb/picture_1"], 20, 1.5, 400, 500, 400);
game.Bombs.setRocketEmitProperties(600, 120);
game.Bombs.setRocketCount(6);
game.Bombs.setRocketPartOptions(["rocket/look_0", "rocket/look_1", "rocket/look_2", "rocket/look_3"]);
game.Bombs.setRocketPartsCount([1, 4, 3]);
game.Bombs.setRocketColors([{r: 255, g: 80, b: 80, a: 0}, {r: 80, g: 200, b: 255, a: 0},
                            {r: 255, g: 220, b: 60, a: 0}]);
game.Bombs.setRocketHeadRotationPeriod(500);
game.Bombs.setRocketHitProximity(12);
game.Bombs.setRocketExplosionProperties(400, 6);
game.Bombs.setBezierPivotVectors({x: 150, y: 0}, {x: -120, y: 0});

// The act-complete screen.
act_complete_screen_set_overlay_properties(40, game.Looks.shade);
act_complete_screen_set_title_properties(["Act {0} is over", "Акт {0} пройден"], game.Looks.white, game.Looks.font,
                                         29, 1.2);
// Russian key names are long: that hint names the left and right arrows only.
act_complete_screen_set_key_hint_properties(
    ["{0} {1} {2} {3}: look through, any other key: take it",
     "{0}, {2}: выбор; другая клавиша: взять"],
    game.Looks.white, game.Looks.font, 20, 1.2);
act_complete_screen_set_selection_underlay_properties({r: 40, g: 40, b: 60, a: 64}, 320, 300);
act_complete_screen_set_selection_overlay_properties(["interface/highlight"], 400, 40, 0, 0);
act_complete_screen_set_arrow_properties("keyboard/arrow_left", "keyboard/arrow_left", "keyboard/arrow_right",
                                         "keyboard/arrow_right", 16);
act_complete_screen_set_artifact_description_properties(game.Looks.font, game.Looks.white, 20, 1.2, 36);

// The completion popup: its level look, and the look it takes over the act-complete screen.
widgets.CompletionBonusPopup.setLeftOffset(40);
// The overlay dims the field; the box's values start right after the widest caption, hence the captions' two
// trailing spaces. The line spacing is a gap in units.
widgets.CompletionBonusPopup.setUnderlayColor({r: 30, g: 21, b: 58, a: 40});
widgets.CompletionBonusPopup.setOverlayColor({r: 20, g: 16, b: 40, a: 150});
widgets.CompletionBonusPopup.setLabelProperties(game.Looks.font, 18, game.Looks.white);
widgets.CompletionBonusPopup.setAnimationTime(600);
widgets.CompletionBonusPopup.setLineSpacing(6);
widgets.CompletionBonusPopup.setInnerPaddings(16, 24, 24, 16);
widgets.CompletionBonusPopup.setCurrentLabels("Score  ", "Очки  ");
widgets.CompletionBonusPopup.setTimeLabels("Time  ", "Время  ");
widgets.CompletionBonusPopup.setLifeLabels("Lives  ", "Жизни  ");
widgets.CompletionBonusPopup.setBombLabels("Bombs  ", "Бомбы  ");
widgets.CompletionBonusPopup.setMultiplierLabels("Multiplier  ", "Множитель  ");
widgets.CompletionBonusPopup.setStageLabels("Stage  ", "Уровень  ");
widgets.CompletionBonusPopup.setTotalLabels("Total  ", "Итого  ");

widgets.CompletionBonusPopup.restore = function() {
    widgets.CompletionBonusPopup.setCompletionTemplates("Level {0} cleared", "Уровень {0} пройден");
    widgets.CompletionBonusPopup.setCompletionExitMessages("Press any key", "Нажмите любую клавишу");
    widgets.CompletionBonusPopup.setHideTitleOverlayAndHint(false);
    widgets.CompletionBonusPopup.clearFixedWidth();
    widgets.CompletionBonusPopup.clearFixedHeight();
};

widgets.CompletionBonusPopup.initForActCompletion = function(chapter) {
    widgets.CompletionBonusPopup.setHideTitleOverlayAndHint(true);
    widgets.CompletionBonusPopup.setFixedWidth(320);
};

widgets.CompletionBonusPopup.restore();

// The ball's turning frames: "ball_frames/frame_0" to "ball_frames/frame_179", a degree apart.
build_ball_caches("ball_frames", "frame_");

// The ball lightning an artifact fires: its crackling frames, a 36 x 36 body on its middle, its loop, and straight up
// at 420 a second. Set before the first level's start builds the rockets, which take these looks then; without its
// animation (a resource list that failed) the rockets keep no looks and this file carries on.
game.Looks.ballLightning = query_tree_animation("rockets/ball_lightning");
if (game.Looks.ballLightning) {
    _artifact_rockets_set_ball_lightning_properties(game.Looks.ballLightning, "rockets/ball_lightning_1",
                                                   new lyr.Rect2D(0, 0, 36, 36), {x: 0, y: 0},
                                                   "sounds/ball_lightning", {x: 0, y: 420});
}

// The homing bell's pull on the ball: 3 s, two impulses of +250 with a chime, a trail of sparks behind the ball
// (450 ms each, one emission every 40 ms, 90 a second, up to 3, within 0.35 rad of straight back).
_homing_ball_effect_init_impulse_properties(3000, 250, 2, "sounds/homing");
_homing_ball_effect_init_animation_properties(["effects/spark_1", "effects/spark_2", "effects/spark_3",
                                               "effects/spark_4"], 400);
_homing_ball_effect_init_particle_properties(450, 40, 90, 3, -0.35, 0.35);
// The repel field: a ball between 60 and 180 from Tavri is pushed away and up by 1.2 times its speed; the ring
// pulsing around her.
_repel_ball_force_set_parameters(60, 180, 1.2);
game.player.Player.setBallRepelFieldAnimation("effects/field_1", ["effects/field_1", "effects/field_2",
                                              "effects/field_3", "effects/field_4"], 600);
