// The artifacts the act-complete screen offers between the acts. Ids follow the order of registration, from 0.
// Texts are [English, Russian] in UTF-8; each picture is named once per language. The effects run later as their
// own bytecode: they reach globals only.
game.ArtifactRegistry.setDefaultIconSize(20, 20);
game.ArtifactRegistry.setDefaultIcons(["artifacts/empty"]);

// 0: a ball of lightning rises from Tavri through every card above her.
game.ArtifactRegistry.addActiveArtifact(
    ["artifacts/thunder_big", "artifacts/thunder_big"], ["artifacts/thunder"],
    ["Thunder Charm", "Громовой оберег"],
    ["Looses a ball of lightning\nthat tears through every card above.",
     "Выпускает шаровую молнию,\nпронзающую все карты над вами."],
    8000, 1, function() {
        _player_shoot_artifact_rocket("game::artifacts::BallLightning");
    });

// 1: a ball faster than 250 is slowed down by half.
game.ArtifactRegistry.addActiveArtifact(
    ["artifacts/sandal_big", "artifacts/sandal_big"], ["artifacts/sandal"],
    ["Heavy Sandal", "Тяжёлая сандалия"],
    ["Stamps the ground: a racing ball\nloses half of its speed.",
     "Топает оземь: разогнавшийся мяч\nтеряет половину скорости."],
    6000, 1, function() {
        slow_down_ball_if_speed_greater(250, 2);
    });

// 2: every other artifact is ready again at once.
game.ArtifactRegistry.addActiveArtifact(
    ["artifacts/hourglass_big", "artifacts/hourglass_big"], ["artifacts/hourglass"],
    ["Hourglass", "Песочные часы"],
    ["Turns time back for your charms:\nall of them are ready again.",
     "Поворачивает время для оберегов:\nвсе снова готовы."],
    20000, 1, function() {
        _artifact_manager_recharge_active_artifacts();
    });

// 3: the ball turns toward the nearest card for a while, trailing sparks.
game.ArtifactRegistry.addActiveArtifact(
    ["artifacts/bell_big", "artifacts/bell_big"], ["artifacts/bell"],
    ["Homing Bell", "Колокольчик-поводырь"],
    ["Rings the ball toward\nthe nearest card twice.",
     "Дважды направляет мяч\nк ближайшей карте."],
    10000, 1, function() {
        _ball_play_effect("game::balleffects::HomingBallEffect");
    });

// 4: a ring of wind around Tavri lifts a falling ball away from her.
game.ArtifactRegistry.addPassiveArtifact(
    ["artifacts/wind_big", "artifacts/wind_big"], ["artifacts/wind"],
    ["Wind Ward", "Ветряной оберег"],
    ["A ring of wind around you\nlifts the ball away.",
     "Кольцо ветра вокруг вас\nотталкивает мяч."],
    1, function() {
        _game_player_toggle_has_repel_ball_field(true);
    });
