// The screen before an act: the chapter's picture from screens/transition.json with the chapter's name over it.
// No key reaches this screen, so it moves on by itself after a while.

// How long the act's name stays on the screen, in milliseconds.
game.ActTransitionDelay = 2500;

// Evaluated when the screen database has filled the renderer; builds game.ActTransition afresh each time.
game.initActTransition = function() {
    game.ActTransition = {
        background: null,
        title: null,
        shadow: null,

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
            var size = 44;
            var extent = get_text_size(font, size, text);
            var left = Math.floor((width - extent.width) / 2);
            var top = Math.floor((height + extent.height) / 2);
            // A dark copy a little down and to the right keeps the white name clear of the bright sky behind it.
            var shadow = game.ActTransition.makeLabel(font, size, text, new lyr.AColor(0, 0, 0, 0));
            shadow.setPoint(left + 2, top - 2);
            t.shadow = shadow;
            game.addNodeToLastScene(shadow);
            var title = game.ActTransition.makeLabel(font, size, text, new lyr.AColor(255, 255, 255, 0));
            title.setPoint(left, top);
            t.title = title;
            game.addNodeToLastScene(title);
        },

        // A label of the name, as initScreen places it.
        makeLabel: function(font, size, text, color) {
            var label = new lyr.Label();
            label.setFont(font, get_renderer(), "");
            label.setSize(size);
            label.disableFormatting();
            label.setColor(color);
            label.setString(text);
            return label;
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
    game.ActTransition.shadow = null;
    game.ActTransition = null;
};
