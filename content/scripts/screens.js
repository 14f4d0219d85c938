// The looks and texts of the screens around the levels: the highscore table, the game-over screen and the ending.

_set_highscore_max_editable_length(12);
// Top, gap under the title, left, right, bottom (pixels at the 600-pixel-high default screen).
_set_highscore_paddings(30, 16, 60, 60, 56);
_set_highscore_titles("Highscores", "Рекорды");
_set_highscore_typing_hints("Type your name, then Enter", "Введите имя и нажмите Enter");
_set_highscore_screen_leaving_hints("Shoot, melee or bomb: back to the title",
                                    "Выстрел, удар или бомба: в главное меню");
_set_highscore_bottom_label_properties("DejaVu Sans", 18, {r: 220, g: 220, b: 220, a: 0});
// Row padding, inner left and right paddings, then the widest name and score the columns make room for.
_set_highscore_inner_paddings(8, 24, 24, "WWWWWWWWWWWW", "99999");

// The game-over screen: its picture, the word whose letters fly in, and their look and timing.
game.DefeatScreen.setBackground("defeat/background");
game.DefeatScreen.setTexts("GAME OVER", "КОНЕЦ ИГРЫ");
game.DefeatScreen.setFontProperties("Barcade Brawl Regular", 64, {r: 255, g: 96, b: 96, a: 0});
// Letter spacing, scatter spacing, distance of the word's bottom edge from the top, highest scattered top (share).
game.DefeatScreen.setSpacingProperties(6, 24, 200, 0.6);
// All letters in (ms), one flight (ms), bob amplitude (pixels), one bob (ms).
game.DefeatScreen.setAnimationProperties(3000, 600, 6, 1200);

// The ending: a picture per resolution (tree, options), picked at random where there are two, and two texts.
game.VictoryScreen.setBackgrounds({
    "800X600": [["victory_dawn", "victory_dawn/background"], ["victory_dusk", "victory_dusk/background"]],
    "1024X768": [["victory_dawn", "victory_dawn/background"], ["victory_dusk", "victory_dusk/background"]],
    "1280X720": [["victory_wide", "victory_wide/background"]]
});
game.VictoryScreen.setTopStrings("The tower has fallen", "Башня пала");
game.VictoryScreen.setBottomStrings("Thank you for playing", "Спасибо за игру");
game.VictoryScreen.setOffsets(60, 48);
game.VictoryScreen.setTopLabelFontProperties("Barcade Brawl Regular", 48, {r: 255, g: 214, b: 96, a: 0});
game.VictoryScreen.setBottomLabelFontProperties("DejaVu Sans", 26, {r: 255, g: 255, b: 255, a: 0});

// The credits roll: margins (left, top, bottom, right), the roll's and header lines' fonts, size and extra line
// spacing, the hint line, the title, the underlays and the per-language texts.
_game_credits_set_offset(40, 70, 50, 40);
_game_credits_set_credits_roll_properties("DejaVu Sans", "Barcade Brawl Regular", 20, 6);
_game_credits_set_hint_properties("DejaVu Sans", 16, 10);
_game_credits_set_header_properties("Barcade Brawl Regular", 36, {r: 255, g: 214, b: 96, a: 0});
_game_credits_set_underlay_properties(0.5, 2, {r: 12, g: 8, b: 28, a: 0}, {r: 0, g: 0, b: 0, a: 160});
_game_credits_set_title_texts(["Credits", "Авторы"]);
_game_credits_set_template_hints(["{0} {1}: scroll   {3} {4}: choose a link   {5}: open   {2}: back",
                                  "{0} {1}: прокрутка   {3} {4}: ссылка   {5}: открыть   {2}: назад"]);
_game_credits_set_link_templates(["[ open the link ]", "[ открыть ссылку ]"]);
