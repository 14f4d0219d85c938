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
