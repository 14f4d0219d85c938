// The highscore name entry's on-screen keyboard: its look first (keys read it when they are built), then one layout
// per input language, then the layout placed along the bottom of the screen.
(function() {
    var keyboard = widgets.VirtualKeyboard;
    var shape = widgets.VirtualKeyboardButton.ButtonType;
    var type = widgets.VirtualKeyboardButton.Type;

    keyboard.setOptionsForButtonType(shape.COMMON, "keyboard/key", "keyboard/key_pressed");
    keyboard.setOptionsForButtonType(shape.LONG, "keyboard/long_key", "keyboard/long_key_pressed");
    keyboard.setOptionsForOverlay(type.BACKSPACE, "keyboard/backspace");
    keyboard.setOptionsForOverlay(type.CAPS_LOCK, "keyboard/caps_lock");
    keyboard.setOptionsForOverlay(type.ARROW_LEFT, "keyboard/arrow_left");
    keyboard.setOptionsForOverlay(type.ARROW_RIGHT, "keyboard/arrow_right");
    keyboard.setOptionsForOverlay(type.LANG_SWITCH, "keyboard/lang_switch");
    keyboard.setOptionsForOverlay(type.ENTER, "keyboard/enter");
    keyboard.setFont("DejaVu Sans", 18, {r: 255, g: 255, b: 255, a: 0});
    keyboard.setTopOffsets(8, 10);
    keyboard.setColors({r: 200, g: 200, b: 220, a: 0}, {r: 255, g: 220, b: 120, a: 0});

    // A character key is its lower character followed by its upper one.
    var digits = ["1!", "2@", "3#", "4$", "5%", "6^", "7&", "8*", "9(", "0)"];
    var lastRow = ["CAPS_LOCK", "LANG_SWITCH", "BACKSPACE", "ENTER"];
    keyboard.addLayout([
        digits,
        ["qQ", "wW", "eE", "rR", "tT", "yY", "uU", "iI", "oO", "pP"],
        ["aA", "sS", "dD", "fF", "gG", "hH", "jJ", "kK", "lL"],
        ["zZ", "xX", "cC", "vV", "bB", "nN", "mM", "ARROW_LEFT", "ARROW_RIGHT"],
        lastRow
    ]);
    keyboard.addLayout([
        digits,
        ["йЙ", "цЦ", "уУ", "кК", "еЕ", "нН", "гГ", "шШ", "щЩ", "зЗ", "хХ", "ъЪ"],
        ["фФ", "ыЫ", "вВ", "аА", "пП", "рР", "оО", "лЛ", "дД", "жЖ", "эЭ"],
        ["яЯ", "чЧ", "сС", "мМ", "иИ", "тТ", "ьЬ", "бБ", "юЮ", "ARROW_LEFT", "ARROW_RIGHT"],
        lastRow
    ]);
    keyboard.updateLayout();
})();
