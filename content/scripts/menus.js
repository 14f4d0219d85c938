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
