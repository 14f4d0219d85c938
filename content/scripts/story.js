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

// Called once the story has ended and its scenes are cleared; the cut scene keeps nothing to clean up yet.
game.cleanStory3 = function() {};
