// The picture behind each level, put into the level's background scene before anything else is built, and the
// effects drawn over it.

game.Backgrounds = {
    // Sprite options of the chapter1 tree, by chapter and level.
    pictures: {
        "1-1": "backgrounds/level1",
        "1-2": "backgrounds/level2",
        "1-3": "backgrounds/level3",
        "2-1": "backgrounds/level3",
        // The second boss's backdrop takes the place of a picture.
        "2-2": ""
    },

    // The renderer's last scene: the background scene while init runs.
    lastScene: function() {
        var scenes = get_renderer().scenes();
        return scenes[scenes.length - 1];
    },

    // Effects over the picture, by chapter and level; each is called with the background scene.
    effects: {
        // Glassy balls crossing the sky band between the hills and the horizon, then a strip of flowers along the
        // bottom, centred, cut at both ends, in front of them.
        "1-1": function(scene) {
            var settings = get_renderer().settings();
            var sx = settings.width / 800, sy = settings.height / 600;
            build_moving_balls_coordinate_caches("background1_balls");
            set_moving_balls_pivot_points({x: 60 * sx, y: 140 * sy}, {x: 400 * sx, y: 140 * sy},
                                          {x: 560 * sx, y: 300 * sy}, 440 * sy);
            set_moving_balls_center_max_values(400, 300, 300);
            set_moving_balls_gate_limit(80, 0, 40);
            init_moving_balls_properties(6, 12, 1.5, 4, 2, 6, 6);
            set_moving_balls_spawn_limits(3, 2);
            set_moving_balls_colors(new lyr.AColor(255, 255, 255, 60));
            start_moving_balls(scene);
            add_spanning_sprite(scene, "effects/flowers", new lyr.Rect2D(0, 0, settings.width, 40), 1, 2,
                                {x: 0, y: 0});
        },
        // A band of mist drifting across the forest floor, one wrap every 30 s.
        "1-2": function(scene) {
            var settings = get_renderer().settings();
            add_panning_sprite(scene, "effects/mist", new lyr.Rect2D(0, 40, settings.width, 200), {x: 1, y: 0},
                               30000);
            // Clouds crossing the night sky past the moon, at heights between 380 and 540.
            var sy = settings.height / 600;
            var clouds = make_wandering_smoke_cloud_generator(
                scene, 3, "smoke/cloud_1", new lyr.AColor(220, 220, 255, 110), query_tree_animation("smoke/cloud"),
                {limits: [380 * sy, 540 * sy], movement_times: [20000, 32000], delay_times: [1000, 6000]});
            clouds.run();
            add_wandering_smoke_cloud_generator(scene, clouds);
        },
        // Stars drifting slowly left over the night sky, and faint symbols drifting up and right over the tower.
        "2-1": function(scene) {
            var settings = get_renderer().settings();
            var sky = make_and_return_spanning_sprite(scene, "effects/stars",
                                                      new lyr.Rect2D(0, 300, settings.width, settings.height), 0, 0,
                                                      {x: 0, y: 0});
            var circulation = new SFXCirculateSpanningSprite();
            circulation.setRenderer(get_renderer());
            circulation.setSprite(sky);
            circulation.setMaxTime(40000);
            circulation.setMoveVector({x: -1, y: 0});
            get_renderer().animations().add(circulation);
            var glyphs = game.Backgrounds.makeHieroglyphs(scene, 10, 60000, 20000);
            glyphs.node.setMoveVector({x: 1, y: 1});
            // Smoke rising from the tip of the tower.
            var sx = settings.width / 800, sy = settings.height / 600;
            var smoke = make_smoke_fountain(scene, 8, "smoke/puff_1", new lyr.AColor(210, 210, 230, 90),
                                            query_tree_animation("smoke/puff"), {x: 660 * sx, y: 372 * sy},
                                            220 * sy, 650, 0.25);
            smoke.run();
            add_smoke_fountain(scene, smoke);
        }
    },

    // Symbol pictures, each drawn with its glint over it.
    glyphNames: ["glyphs/glyph_1", "glyphs/glyph_2", "glyphs/glyph_3", "glyphs/glyph_4",
                 "glyphs/glyph_5", "glyphs/glyph_6", "glyphs/glyph_7", "glyphs/glyph_8"],

    // A field of count symbols over the window, drifting once a movePeriod and turning on a rotationPeriod (both
    // in milliseconds). The homes, start angles and turns are fixed, spread by the golden ratio. Returns the node
    // and its clock; the caller sets the drift.
    makeHieroglyphs: function(scene, count, movePeriod, rotationPeriod) {
        var settings = get_renderer().settings();
        var angles = [], turns = [], positions = [], sprites = [], companions = [];
        for (var i = 0; i < count; ++i) {
            var name = game.Backgrounds.glyphNames[i % game.Backgrounds.glyphNames.length];
            var sprite = new lyr.Sprite2D();
            sprite.setTreeName(get_renderer(), "");
            sprite.set(name);
            var shine = new lyr.Sprite2D();
            shine.setTreeName(get_renderer(), "");
            shine.set(name + "_shine");
            sprites.push(sprite);
            companions.push(shine);
            positions.push({x: ((i * 0.618034 + 0.1) % 1) * settings.width,
                            y: ((i * 0.381966 + 0.35) % 1) * settings.height});
            angles.push((i * 2.399963) % 6.283185);
            // Between -1 and 1 turn a period, never standing still.
            turns.push((i % 2 === 0 ? 1 : -1) * (0.25 + ((i * 0.37) % 0.75)));
        }
        var process = new SFXMovingHieroglyphsProcess();
        process.setMovePeriod(movePeriod);
        process.setRotationPeriod(rotationPeriod);
        var node = new SFXMovingHieroglyphs();
        process.setNode(node);
        node.init(process, {x: settings.width, y: settings.height}, angles, turns, positions, sprites, companions);
        node.setColor(new lyr.AColor(255, 255, 255, 0));
        game.addNodeToLastScene(node);
        get_renderer().animations().add(process);
        return {node: node, process: process};
    },

    // The background scene is the renderer's last scene at this point.
    init: function(chapter, level) {
        var key = chapter + "-" + level;
        var name = game.Backgrounds.pictures[key];
        if (typeof name === "undefined") {
            name = "backgrounds/level1";
        }
        if (name !== "") {
            var settings = get_renderer().settings();
            var sprite = new lyr.Sprite2D();
            sprite.setTreeName(get_renderer(), "");
            sprite.set(name);
            sprite.setArea(new lyr.Rect2D(0, 0, settings.width, settings.height));
            game.addNodeToLastScene(sprite);
        }
        var effect = game.Backgrounds.effects[key];
        if (typeof effect === "function") {
            effect(game.Backgrounds.lastScene());
        }
    },

    // Evaluated together with game.GameplayProcess.onLevelPopulated: an error here would skip that hook.
    onLevelPopulated: function(chapter, level) {
    }
};
