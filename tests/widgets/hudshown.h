#pragma once

// Test-only: what the HUD's rows show, read back as the values the HUD was given.

#include "widgets/hud.h"
#include "widgets/hudbombwidget.h"
#include "widgets/hudlifewidget.h"
#include "widgets/hudscorewidget.h"

#include "scene/label.h"

#include <string>

namespace hudtesting
{

/// Lives, bombs, score and enemy life as the rows show them (the time is left 0).
inline widgets::HUD::PlayerInfo shown(const widgets::HUD* hud)
{
    widgets::HUD::PlayerInfo info;
    info.life = hud->lifeWidget()->count();
    info.bombs = hud->bombWidget()->count();
    const std::string score = hud->scoreWidget()->valueLabel()->string();
    info.score = score.empty() ? 0 : static_cast<uint32_t>(std::stoul(score));
    info.enemy_life = hud->enemyLifeWidget()->count();
    return info;
}

} // namespace hudtesting
