// The hooks the game evaluates by name. Chapters and levels arrive counted from 1.

// Once, on the first frame.
game.GameplayProcess.init = function() {
    // The first chapter's second level opens with the curtain instead of the fade.
    toggle_load_level_as_transparency(1, 2);
};

// Around every level build, in this order: before the level objects are placed, once everything is placed,
// when the level starts running, and when the player leaves the level after winning it.
// The HUD's look per level ("chapter-level"); a level not listed keeps the look it has.
game.GameplayProcess.hudLooks = {"1-1": "redwood", "1-2": "portal", "1-3": "vesk", "2-1": "redwood", "2-2": "eyes"};
game.GameplayProcess.onBeforeLevelPopulated = function(chapter, level) {
    game.GameplayProcess.currentLevel = {chapter: chapter, level: level};
    var look = game.GameplayProcess.hudLooks[chapter + "-" + level];
    if (look) {
        game.HUD.setStyle(look);
    }
    var captions = game.Looks.enemyLifeCaptions;
    game.HUD.setEnemyLifeProperties(game.BossLevel ? captions.boss : captions.cards, "hud/card_small", null);
    // A boss level's own script object (bosses.js).
    if (game.BossLevel) {
        game.BossLevel.beforePopulated();
    }
};
game.GameplayProcess.onLevelPopulated = function(chapter, level) {
    if (game.BossLevel) {
        game.BossLevel.populated();
    }
    // The level's actors (gameplay_looks.js): the cards' bonus drops.
    if (game.LevelActors && game.LevelActors.populate) {
        game.LevelActors.populate(chapter, level);
    }
};
game.GameplayProcess.onLevelStart = function(chapter, level) {
    game.LevelIntro.start(chapter, level);
    // Act II pauses into the slate frame. A boss level's clear-up takes both popups' looks with it: each level
    // gives them back.
    game.PauseMenu.setStyle(chapter == 2 ? "vesk" : "redwood");
    game.ContinueMenu.setStyle("eyes");
    if (chapter == 2 && level == 1) {
        // The Keeper greets the player; keys skip the phrases until the dialogue's end clears the flag, and the
        // action hint waits for that end. The function runs later as its own bytecode: it reaches globals only.
        toggle_is_in_boss_cut_scene(true);
        game.LevelIntro.holdForDialogue();
        dialogue_set_style("portal");
        dialogue_play("../levels/2-1.json", "arrival", function() {
            toggle_is_in_boss_cut_scene(false);
            game.LevelIntro.onDialogueEnded();
        });
    }
};
game.GameplayProcess.onLevelLeave = function(chapter, level) {
    game.GameplayProcess.currentLevel = null;
};

// The act-complete screen shown after a chapter: its music and its picture (sprite options of a full screen, from
// the screen's own tree "artifactselect_base": the act pictures' tree is not loaded while the screen shows).
game.GameplayProcess.actCompleteThemeForChapter = function(chapter) {
    return "sounds/themes/act_complete";
};
game.GameplayProcess.actCompleteMainScreen = function(chapter) {
    return "artifactselect/background";
};

// The act number in the act-complete screen's title.
game.toRomanNumber = function(number) {
    var n = Math.floor(number);
    if (!(n > 0 && n < 4000)) {
        return String(number);
    }
    var values = [1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1];
    var digits = ["M", "CM", "D", "CD", "C", "XC", "L", "XL", "X", "IX", "V", "IV", "I"];
    var text = "";
    for (var i = 0; i < values.length; i++) {
        while (n >= values[i]) {
            text += digits[i];
            n -= values[i];
        }
    }
    return text;
};

game.ActCompleteScreen = {
    // Evaluated while the act-complete screen is built; its looks come from the screen's own settings.
    init: function(chapter) {
        game.ActCompleteScreen.chapter = chapter;
    }
};

// The credits roll: populate builds its scene, start runs once the screen has faded in.
game.Credits = {
    populate: function() {
        var scene = new lyr.Scene();
        scene.setCamera(new lyr.OrthographicCamera());
        get_renderer().add(scene);
        _game_credits_update(scene);
    },
    // The roll lays itself out in populate; the title music goes on playing.
    start: function() {
    }
};
