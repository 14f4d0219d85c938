// The picture behind each level, put into the level's background scene before anything else is built.

game.Backgrounds = {
    // Sprite options of the chapter1 tree, by chapter and level.
    pictures: {
        "1-1": "backgrounds/level1",
        "1-2": "backgrounds/level2",
        "2-1": "backgrounds/level3"
    },

    // The background scene is the renderer's last scene at this point.
    init: function(chapter, level) {
        var name = game.Backgrounds.pictures[chapter + "-" + level];
        if (typeof name === "undefined") {
            name = "backgrounds/level1";
        }
        var settings = get_renderer().settings();
        var sprite = new lyr.Sprite2D();
        sprite.setTreeName(get_renderer(), "");
        sprite.set(name);
        sprite.setArea(new lyr.Rect2D(0, 0, settings.width, settings.height));
        game.addNodeToLastScene(sprite);
    },

    // Evaluated together with game.GameplayProcess.onLevelPopulated: an error here would skip that hook.
    onLevelPopulated: function(chapter, level) {
    }
};
