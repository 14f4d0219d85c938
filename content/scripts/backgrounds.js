// The picture behind each level, put into the level's background scene before anything else is built, and the
// effects drawn over it.

game.Backgrounds = {
    // Sprite options of the chapter1 tree, by chapter and level.
    pictures: {
        "1-1": "backgrounds/level1",
        "1-2": "backgrounds/level2",
        "1-3": "backgrounds/level3",
        "2-1": "backgrounds/level3"
    },

    // The renderer's last scene: the background scene while init runs.
    lastScene: function() {
        var scenes = get_renderer().scenes();
        return scenes[scenes.length - 1];
    },

    // Effects over the picture, by chapter and level; each is called with the background scene.
    effects: {
        // A strip of flowers along the bottom, centred, cut at both ends.
        "1-1": function(scene) {
            var settings = get_renderer().settings();
            add_spanning_sprite(scene, "effects/flowers", new lyr.Rect2D(0, 0, settings.width, 40), 1, 2,
                                {x: 0, y: 0});
        },
        // A band of mist drifting across the forest floor, one wrap every 30 s.
        "1-2": function(scene) {
            var settings = get_renderer().settings();
            add_panning_sprite(scene, "effects/mist", new lyr.Rect2D(0, 40, settings.width, 200), {x: 1, y: 0},
                               30000);
        }
    },

    // The background scene is the renderer's last scene at this point.
    init: function(chapter, level) {
        var key = chapter + "-" + level;
        var name = game.Backgrounds.pictures[key];
        if (typeof name === "undefined") {
            name = "backgrounds/level1";
        }
        var settings = get_renderer().settings();
        var sprite = new lyr.Sprite2D();
        sprite.setTreeName(get_renderer(), "");
        sprite.set(name);
        sprite.setArea(new lyr.Rect2D(0, 0, settings.width, settings.height));
        game.addNodeToLastScene(sprite);
        var effect = game.Backgrounds.effects[key];
        if (typeof effect === "function") {
            effect(game.Backgrounds.lastScene());
        }
    },

    // Evaluated together with game.GameplayProcess.onLevelPopulated: an error here would skip that hook.
    onLevelPopulated: function(chapter, level) {
    }
};
