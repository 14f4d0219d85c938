// The title menu's look: its graphics, fonts, colours, times and texts (English, then Russian).
game.MainMenu.setWhiteOptions("white");
game.MainMenu.setBackgroundColor(new lyr.AColor(38, 20, 66, 0));
game.MainMenu.setFontForMenu("DejaVu Sans", 24, new lyr.AColor(255, 255, 255, 0));
game.MainMenu.setUnderlayColor(new lyr.AColor(214, 172, 84, 0));
game.MainMenu.setUnderlayAnimationTime(200);
game.MainMenu.setColorAnimationTime(1200);
game.MainMenu.setStarAnimationTime(2000);
game.MainMenu.setMenuTexts([
    ["Continue", "Продолжить"],
    ["New game", "Новая игра"],
    ["Story", "История"],
    ["Highscores", "Рекорды"],
    ["Options", "Настройки"],
    ["Credits", "Авторы"],
    ["Quit", "Выход"]
]);
game.MainMenu.setLogoOptions("title/logo");
game.MainMenu.setLogoTextOptions("title/logo_text");
game.MainMenu.setGateTopOptions("title/gate_top");
game.MainMenu.setGateMiddleOptions("title/gate_middle");
game.MainMenu.setStarOptions("title/star");
game.MainMenu.setDPadOptions("title/dpad");
game.MainMenu.addShootEntryOptions(["title/key_shoot", "title/key_shoot"]);
game.MainMenu.addMeleeEntryOptions(["title/key_melee", "title/key_melee"]);
game.MainMenu.addBombEntryOptions(["title/key_bomb", "title/key_bomb"]);
game.MainMenu.addSelectEntryOptions(["title/key_select", "title/key_select"]);
game.MainMenu.addUseEntryOptions(["title/key_use", "title/key_use"]);
game.MainMenu.setFontForControls("DejaVu Sans", 14, new lyr.AColor(255, 255, 255, 0));
game.MainMenu.setFontForLeftControls("DejaVu Sans", 14, new lyr.AColor(255, 255, 255, 0));
game.MainMenu.setFontForTitle("Barcade Brawl Regular", 34, new lyr.AColor(255, 255, 255, 0));
game.MainMenu.setFontForSubtitle("DejaVu Sans", 16, new lyr.AColor(240, 214, 150, 0));
game.MainMenu.setTitleTexts(["Zelt", "Зельт"]);
game.MainMenu.setSubtitleTexts(["The Book of Tavri", "Книга Таври"]);
game.MainMenu.setTopOffset(12);
game.MainMenu.setLogoSpacing(4);
game.MainMenu.setBottomOffset(36);
game.MainMenu.setMenuPadding(6);
game.MainMenu.setMenuTopPadding(12);
game.MainMenu.setTopMenuItemPadding(2);
game.MainMenu.setColumnOffsets(8, 32);
game.MainMenu.setUnderlayPadding(16);
game.MainMenu.setControlTableOffsetsAndPadding(20, 8, 96, 8, 6);
game.MainMenu.setLeftControlTableOffset(20, 48, 4, 0);
game.MainMenu.setMaxControlString("Backspace");

// The popup menus' frames: the plain fallback, then the four styles by name.
_menu_style_registry_init_default_appearance();
_column_menu_style_set_column_options("redwood", "menu/redwood_bar_left", "menu/redwood_bar_middle",
                                      "menu/redwood_bar_right", "menu/redwood_column_top",
                                      "menu/redwood_column_middle", "menu/redwood_column_bottom");
_column_menu_style_set_horizontal_offsets("redwood", 4, 0);
_menu_style_set_animation_time("redwood", 250);
_menu_style_set_underlay_color("redwood", new lyr.AColor(60, 32, 20, 48));
_menu_style_set_label_underlay_color("redwood", new lyr.AColor(210, 130, 50, 0));
_column_menu_style_set_column_options("eyes", "menu/eyes_top_left", "menu/eyes_top_middle", "menu/eyes_top_right",
                                      "menu/eyes_bottom_left", "menu/eyes_bottom_middle", "menu/eyes_bottom_right",
                                      "menu/eyes_column_top", "menu/eyes_column_middle", "menu/eyes_column_bottom");
_menu_style_set_animation_time("eyes", 300);
_menu_style_set_underlay_color("eyes", new lyr.AColor(40, 20, 64, 48));
_menu_style_set_label_underlay_color("eyes", new lyr.AColor(220, 90, 160, 0));
_vesk_menu_style_set_column_options("menu/vesk_bar_left", "menu/vesk_bar_middle", "menu/vesk_bar_right",
                                    "menu/vesk_column_top", "menu/vesk_column_middle", "menu/vesk_column_bottom");
_menu_style_set_animation_time("vesk", 250);
_menu_style_set_underlay_color("vesk", new lyr.AColor(36, 48, 60, 48));
_menu_style_set_label_underlay_color("vesk", new lyr.AColor(60, 170, 170, 0));
_portal_menu_style_set_options("menu/portal_strip_horizontal", "menu/portal_strip_vertical", "menu/portal_corner_tl",
                               "menu/portal_corner_tr", "menu/portal_corner_bl", "menu/portal_corner_br");
_menu_style_set_animation_time("portal", 350);
_menu_style_set_underlay_color("portal", new lyr.AColor(10, 20, 52, 48));
_menu_style_set_label_underlay_color("portal", new lyr.AColor(80, 200, 240, 0));

// The popups over play: pause, continue after the last life, and the resolution confirmation.
var popupFont = "DejaVu Sans", popupColor = new lyr.AColor(255, 255, 255, 0);
game.PauseMenu.setTextProperties([
    ["Resume", "Продолжить"],
    ["Options", "Настройки"],
    ["Save and return to title", "Сохранить и выйти в меню"]
], popupFont, 26, 10, popupColor);
game.ContinueMenu.setTextProperties([
    ["Continue", "Продолжить"],
    ["Give up", "Сдаться"]
], popupFont, 26, 10, popupColor);
game.ContinueMenu.setTextTemplates(["Continue ({0})", "Продолжить ({0})"]);
game.ChangeResolutionConfirmMenu.setTextProperties([
    ["Keep and restart", "Сохранить и перезапустить"],
    ["Revert", "Отменить"]
], popupFont, 26, 10, popupColor);
[game.PauseMenu, game.ContinueMenu, game.ChangeResolutionConfirmMenu].forEach(function(popup) {
    popup.setPadding(40, 40, 24, 24);
    // Without a time the selected entry's bar would never show.
    popup.setMenuItemsAnimationTime(180);
});
game.PauseMenu.setStyle("redwood");
game.ContinueMenu.setStyle("eyes");
game.ChangeResolutionConfirmMenu.setStyle("portal");
_gameplay_process_set_max_continues(2);

// The options screen: 16 rows of four columns over the window. Every row holds an item, so that the rows share the
// window's height: an empty row would take all of the height the others leave. The title's row is padded above and
// the buttons' row below, so that neither touches the window's edge.
game.OptionsMenu.setBackgroundProperties(new lyr.AColor(30, 16, 54, 40));
game.OptionsMenu.setLayoutProperties(16, 4);
for (var row = 0; row < 16; ++row) {
    for (var column = 0; column < 4; ++column) {
        game.OptionsMenu.setCellWidthInPercents(row, column, 25);
        game.OptionsMenu.setCellPaddingLeft(row, column, 12);
    }
}
for (var column = 0; column < 4; ++column) {
    game.OptionsMenu.setCellPaddingTop(0, column, 24);
    game.OptionsMenu.setCellPaddingBottom(15, column, 24);
}
game.OptionsMenu.setFontProperties("DejaVu Sans", 18, new lyr.AColor(255, 255, 255, 0));
game.OptionsMenu.setUnderlayProperties(new lyr.AColor(214, 172, 84, 60));
game.OptionsMenu.setLanguageNames(["English", "Русский"]);
game.OptionsMenu.addTitleLabel(["Options", "Настройки"], 0, 4);
game.OptionsMenu.addSubtitleLabel(["Sound", "Звук"], "SoundSubtitle", 1, 0, 4);
game.OptionsMenu.addMusicVolumeSlider(["Music", "Музыка"],
    ["options/speaker_0", "options/speaker_1", "options/speaker_2", "options/speaker_3"], 8, 2,
    "options/bar", "options/marker", 2, 0);
game.OptionsMenu.addSoundVolumeSlider(["Sounds", "Звуки"],
    ["options/speaker_0", "options/speaker_1", "options/speaker_2", "options/speaker_3"], 8, 2,
    "options/bar", "options/marker", 2, 2);
game.OptionsMenu.addSubtitleLabel(["Screen and game", "Экран и игра"], "ScreenSubtitle", 4, 0, 4);
game.OptionsMenu.addFullscreenSwitch(["Full screen", "Весь экран"], [["No", "Нет"], ["Yes", "Да"]], 5, 0);
game.OptionsMenu.addResolutionSetting(["Resolution", "Разрешение"], 5, 2);
game.OptionsMenu.addLanguageSetting(["Language", "Язык"], 6, 0);
game.OptionsMenu.addLifeOption(["Lives", "Жизни"], 6, 2);
game.OptionsMenu.addBombOption(["Bombs", "Бомбы"], 7, 0);
game.OptionsMenu.addSubtitleLabel(["Keys", "Клавиши"], "KeysSubtitle", 8, 0, 4);
var optionKeys = [["Shoot", "Огонь"], ["Melee", "Удар"], ["Use bomb", "Бомба"], ["Use artifact", "Артефакт"],
    ["Select artifact", "Выбор арт."], ["Up", "Вверх"], ["Down", "Вниз"], ["Left", "Влево"], ["Right", "Вправо"],
    ["Pause", "Пауза"], ["Quit", "Выход"]];
for (var entry = 0; entry < optionKeys.length; ++entry) {
    game.OptionsMenu.addKeyboardButtonSetting(optionKeys[entry], 9 + Math.floor(entry / 2), (entry % 2) * 2, entry);
}
game.OptionsMenu.addButton(["Save and return", "Сохранить и выйти"], 15, 1, 0);
game.OptionsMenu.addButton(["Reset", "Сбросить"], 15, 2, 1);

// The debug console: its font, and the last 50 commands kept between runs in console_history.txt.
_game_console_debugconsole_set_font("DejaVu Sans Mono", 16);
_game_console_debugconsole_set_history_max_commands(50);
_game_console_debugconsole_try_load();
