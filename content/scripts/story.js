// The story played before the first game: the disclaimer's title and signature (its body is read from
// texts/disclaimer.txt and texts/disclaimer_ru.txt), the walking screens' positions and captions, and the cut
// scene's clean-up at the story's end.

// Plain hyphens: the fonts draw code page 1251, and a dash outside it would show as three wrong letters.
_story_screen_set_disclaimer_texts(["Before the story", "Прежде чем начать"],
                                   ["- the makers of Zelt", "- создатели Zelt"]);

// The walking screens: the x positions at which each caption is revealed and, last, the one that leaves the screen,
// by default (800 x 600) and for the other resolutions with screens of their own; then the captions in English and
// Russian, on the road with the help line ("{0}" and "{1}" become the keys bound to walking left and right).
_story1_set_default_positions([200, 400, 600, 740]);
_story1_set_positions_for_resolutions(1024, 768, [256, 512, 768, 950]);
_story1_set_positions_for_resolutions(1280, 720, [320, 640, 960, 1190]);
_story1_set_texts([
    ["The road to the Gate is older than the book.", "Дорога к Вратам старше самой книги."],
    ["Every page of it was walked by someone.", "Каждую её страницу кто-то прошёл."],
    ["Tonight it is Tavri's turn.", "Этой ночью очередь Таври."],
    ["{0} {1}: walk", "{0} {1}: идти"]
]);
_story2_set_default_positions([250, 500, 740]);
_story2_set_positions_for_resolutions(1024, 768, [320, 640, 950]);
_story2_set_positions_for_resolutions(1280, 720, [400, 800, 1190]);
_story2_set_texts([
    ["The bridge remembers every step.", "Мост помнит каждый шаг."],
    ["Beyond it, the Gate waits in the dusk.", "За ним, в сумерках, ждут Врата."]
]);

// The cut scene at the top of the slope. The screen runs these hooks: initializeStory3 as the slope is shown,
// Story3.startPlayingCutscene on every step Tavri takes at the way's end, Story3.continuePlayingCutscene on a fresh
// top scene once the cut scene's tree has loaded, trySkipCutscene when a key skips, isSkippingStory3Cutscene when
// the load has ended. Delayed functions run with the globals only and find game.Story3 gone after a skip.
game.initializeStory3 = function() {
    game.Story3 = {
        isSkippingCutscene: false,
        started: false,

        // A rumble, then, after a moment in the dark, the cut scene's tree loads.
        startPlayingCutscene: function() {
            if (game.Story3.started) {
                return;
            }
            game.Story3.started = true;
            _game_story3_queue_sound("sounds/story/rumble");
            _add_delayed_task(1500, function() {
                if (!game.Story3 || game.Story3.isSkippingCutscene) {
                    return;
                }
                _story_screen_start_loading_story3_cutscene();
            });
        },

        // The gate open in light fading in on the new top scene with its glow, a chime, then the first level.
        continuePlayingCutscene: function() {
            var settings = get_renderer().settings();
            var gate = game.Story3.makeSprite("cutscene/gate", new lyr.Rect2D(0, 0, settings.width, settings.height));
            var size = 320 * settings.height / 600;
            var light = game.Story3.makeSprite("cutscene/light",
                                               new lyr.Rect2D((settings.width - size) / 2, (settings.height - size) / 2,
                                                              (settings.width + size) / 2, (settings.height + size) / 2));
            game.Story3.animate(gate, "cutscene/fade_in");
            game.Story3.animate(light, "cutscene/glow");
            _game_story3_queue_sound("sounds/story/chime");
            _add_delayed_task(4000, function() {
                if (!game.Story3 || game.Story3.isSkippingCutscene) {
                    return;
                }
                game.StoryScreen.proceedToNextLevel();
            });
        },

        makeSprite: function(name, area) {
            var sprite = new lyr.Sprite2D();
            sprite.setTreeName(get_renderer(), "story_cutscene");
            sprite.set(name);
            sprite.setArea(area);
            game.addNodeToLastScene(sprite);
            return sprite;
        },

        // Without the animation the sprite shows at once.
        animate: function(sprite, name) {
            var animation = query_tree_animation(name);
            if (!animation) {
                return;
            }
            var instance = new lyr.animations.Instance();
            instance.setAnimation(animation);
            instance.setObject(sprite);
            get_renderer().animations().add(instance);
        }
    };
};

game.trySkipCutscene = function() {
    if (game.Story3) {
        game.Story3.isSkippingCutscene = true;
    }
};

game.isSkippingStory3Cutscene = function() {
    return game.Story3 ? game.Story3.isSkippingCutscene === true : false;
};

// Called once the story has ended and its scenes are cleared: the cut scene's state goes.
game.cleanStory3 = function() {
    delete game.Story3;
};
