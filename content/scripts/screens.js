// The looks and texts of the screens around the levels: the highscore table.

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
