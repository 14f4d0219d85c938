// The screen before an act: the chapter's picture from screens/transition.json with the chapter's name over it.
// No key reaches this screen, so it moves on by itself after a while.

// How long the act's name stays on the screen, in milliseconds.
game.ActTransitionDelay = 2500;

// Evaluated when the screen database has filled the renderer; builds game.ActTransition afresh each time.
game.initActTransition = function() {
    game.ActTransition = {
        background: null,
        title: null,

        // The picture the screen database placed.
        initReferences: function() {
            game.ActTransition.background = querySprite2D("transition", "act_background");
        },

        // The chapter's picture over the whole window and its name in the middle; chapter counted from 1.
        initScreen: function(chapter) {
            var t = game.ActTransition;
            var settings = get_renderer().settings();
            var width = settings.width;
            var height = settings.height;
            if (t.background !== null) {
                var picture = game.getCurrentChapterSprite();
                if (picture !== "") {
                    t.background.set(picture);
                }
                t.background.setArea(new lyr.Rect2D(0, 0, width, height));
            }
            // The book keeps the names in UTF-8; the label's font wants the language's code page.
            var name = game.getCurrentChapterName();
            var text = get_lang_string([name, name]);
            var font = "DejaVu Sans";
            var size = 28;
            var extent = get_text_size(font, size, text);
            var title = new lyr.Label();
            title.setFont(font, get_renderer(), "");
            title.setSize(size);
            title.disableFormatting();
            title.setColor(new lyr.AColor(255, 255, 255, 0));
            title.setString(text);
            title.setPoint(Math.floor((width - extent.width) / 2), Math.floor((height + extent.height) / 2));
            t.title = title;
            game.addNodeToLastScene(title);
        },

        // Evaluated when the screen has faded in; the act theme is already playing.
        run: function() {
            game.addDelayedTask(game.ActTransitionDelay, function() {
                _game_act_transition_proceed_to_next_level();
            });
        }
    };
};

// Evaluated after the next transition has cleared the scenes, also when the game started straight into a level and
// no act screen was built.
game.clearActTransition = function() {
    if (typeof game.ActTransition === "undefined" || game.ActTransition === null) {
        return;
    }
    game.ActTransition.background = null;
    game.ActTransition.title = null;
    game.ActTransition = null;
};
