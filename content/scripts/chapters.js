// The script objects chapters.json names as "script_hint": init when a level of the chapter is entered from
// elsewhere, clear when the chapter's levels are left. Both may run on a loading thread: they only note the state.

game.activeChapter = 0;

game.Chapter1 = {
    init: function() {
        game.activeChapter = 1;
    },
    clear: function() {
        if (game.activeChapter === 1) {
            game.activeChapter = 0;
        }
    }
};

game.Chapter2 = {
    init: function() {
        game.activeChapter = 2;
    },
    clear: function() {
        if (game.activeChapter === 2) {
            game.activeChapter = 0;
        }
    }
};
