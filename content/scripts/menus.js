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
