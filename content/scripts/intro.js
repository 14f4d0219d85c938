// What opens every level: three white frames burst out from the centre, and when they are gone, in the first
// level of each act, the action hint ripples over the field until it fades. A continued level gets no hint. A level
// that opens with a dialogue holds the hint back until the dialogue has ended.

game.LevelIntro = {
    // Levels whose start shows the hint, by chapter and level.
    hintLevels: ["1-1", "2-1"],
    // Counts the starts, so that the rings of a level left early start no hint in the next one.
    serial: 0,
    scene: null,
    continuing: false,
    key: "",
    // Set while the level's opening dialogue shows; the rings' end then leaves the hint to the dialogue's end.
    heldByDialogue: false,
    ringsEnded: false,

    start: function(chapter, level) {
        var intro = game.LevelIntro;
        intro.serial += 1;
        var scenes = get_renderer().scenes();
        intro.scene = scenes[scenes.length - 1];
        // Read now: the gameplay clears the flag right after this hook.
        intro.continuing = is_continuing_game();
        intro.key = chapter + "-" + level;
        intro.heldByDialogue = false;
        intro.ringsEnded = false;
        run_white_ring_animation(900, 0.2, 0.35, 0.5, 0.02, 0.015, 0.01,
                                 "game.LevelIntro.onRingsEnded(" + intro.serial + ");");
    },

    // Called before the level's opening dialogue starts.
    holdForDialogue: function() {
        game.LevelIntro.heldByDialogue = true;
    },

    onRingsEnded: function(serial) {
        var intro = game.LevelIntro;
        if (serial !== intro.serial) {
            return;
        }
        intro.ringsEnded = true;
        if (!intro.heldByDialogue) {
            intro.showHint();
        }
    },

    // Called when the level's opening dialogue has ended.
    onDialogueEnded: function() {
        var intro = game.LevelIntro;
        intro.heldByDialogue = false;
        if (intro.ringsEnded) {
            intro.showHint();
        }
    },

    showHint: function() {
        var intro = game.LevelIntro;
        var scene = intro.scene;
        intro.scene = null;
        if (intro.continuing || intro.hintLevels.indexOf(intro.key) < 0) {
            return;
        }
        start_waving_action_hint(scene, ["hints/start_en", "hints/start_ru"], 6, 2, 1600, 900, 1200, 7000, 60,
                                 new lyr.AColor(255, 255, 255, 0));
    }
};
