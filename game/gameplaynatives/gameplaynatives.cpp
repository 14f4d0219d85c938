#include "game/gameplaynatives/gameplaynatives.h"

#include "game/gameplaynatives/bossnatives.h"
#include "game/gameplaynatives/levelobjectnatives.h"
#include "game/gameplaynatives/stylenatives.h"

#include "jsglue/callable.h"
#include "plugins/jsglue/context.h"

#include <algorithm>

namespace game::gameplaynatives
{

namespace
{

// The gameplay's natives by number; the registration follows the numbers.
const std::vector<NativeRow> rows = {
    {2, "_column_menu_style_set_column_options", &columnMenuStyleSetColumnOptions},
    {3, "_column_menu_style_set_horizontal_offsets", &columnMenuStyleSetHorizontalOffsets},
    {4, "_portal_menu_style_set_options", &portalMenuStyleSetOptions},
    {5, "_vesk_menu_style_set_column_options", &veskMenuStyleSetColumnOptions},
    {6, "_menu_style_registry_init_default_appearance", &menuStyleRegistryInitDefaultAppearance},
    {7, "_menu_style_set_animation_time", &menuStyleSetAnimationTime},
    {8, "_menu_style_set_underlay_color", &menuStyleSetUnderlayColor},
    {9, "_menu_style_set_label_underlay_color", &menuStyleSetLabelUnderlayColor},
    {10, "_card_global_options_set_card_animation_time", &cardGlobalOptionsSetCardAnimationTime},
    {11, "_card_global_options_set_card_properties", &cardGlobalOptionsSetCardProperties},
    {12, "_card_global_options_set_rotation_properties", &cardGlobalOptionsSetRotationProperties},
    {13, "_card_global_options_set_hit_properties", &cardGlobalOptionsSetHitProperties},
    {14, "_card_global_options_set_death_animation_properties", &cardGlobalOptionsSetDeathAnimationProperties},
    {15, "_card_global_options_add_bullet_burst", &cardGlobalOptionsAddBulletBurst},
    {16, "_bonus_global_options_set_destruction_animation", &bonusGlobalOptionsSetDestructionAnimation},
    {17, "_bonus_global_options_set_bouncing_speed", &bonusGlobalOptionsSetBouncingSpeed},
    {18, "_bonus_global_options_set_bouncing_count", &bonusGlobalOptionsSetBouncingCount},
    {19, "_bonus_global_options_set_life_combo_count", &bonusGlobalOptionsSetLifeComboCount},
    {20, "_bonus_global_options_set_bonus_combo_multiplier", &bonusGlobalOptionsSetBonusComboMultiplier},
    {21, "_bonus_global_options_set_score_font_label_properties", &bonusGlobalOptionsSetScoreFontLabelProperties},
    {22, "_bonus_global_options_add_definition", &bonusGlobalOptionsAddDefinition},
    {23, "_bonus_global_options_add_definition_with_animation_from_tree",
     &bonusGlobalOptionsAddDefinitionWithAnimationFromTree},
    {24, "_snow_set_label_properties", &snowSetLabelProperties},
    {25, "_snow_set_min_speed", &snowSetMinSpeed},
    {26, "_snow_set_max_speed", &snowSetMaxSpeed},
    {27, "_snow_set_bullet_type", &snowSetBulletType},
    {28, "_snow_set_time_to_finish_level", &snowSetTimeToFinishLevel},
    {29, "_snow_set_bounds_to_emit_bullets", &snowSetBoundsToEmitBullets},
    {30, "_snow_set_emit_frequency_distribution", &snowSetEmitFrequencyDistribution},
    {31, "_snow_set_amount_distribution", &snowSetAmountDistribution},
    {32, "_snow_force_pause_timer", &snowForcePauseTimer},
    {33, "_bombs_set_sprite_parameters", &bombsSetSpriteParameters},
    {34, "_bombs_set_rocket_emit_properties", &bombsSetRocketEmitProperties},
    {35, "_bombs_set_rocket_count", &bombsSetRocketCount},
    {36, "_bombs_set_rocket_part_options", &bombsSetRocketPartOptions},
    {37, "_bombs_set_rocket_parts_count", &bombsSetRocketPartsCount},
    {38, "_bombs_set_rocket_colors", &bombsSetRocketColors},
    {39, "_bombs_set_rocket_head_rotation_period", &bombsSetRocketHeadRotationPeriod},
    {40, "_bombs_set_rocket_hit_proximity", &bombsSetRocketHitProximity},
    {41, "_bombs_set_rocket_explosion_properties", &bombsSetRocketExplosionProperties},
    {42, "_bombs_set_bezier_pivot_vectors", &bombsSetBezierPivotVectors},
    {43, "redwood_style_set_background_properties", &redwoodStyleSetBackgroundProperties},
    {44, "redwood_style_set_column_properties", &redwoodStyleSetColumnProperties},
    {45, "redwood_style_set_blinking_properties", &redwoodStyleSetBlinkingProperties},
    {46, "portal_style_set_background_properties", &portalStyleSetBackgroundProperties},
    {47, "portal_style_set_column_properties", &portalStyleSetColumnProperties},
    {48, "portal_style_set_options", &portalStyleSetOptions},
    {49, "vesk_style_set_background_properties", &veskStyleSetBackgroundProperties},
    {50, "vesk_style_set_column_properties", &veskStyleSetColumnProperties},
    {51, "vesk_style_set_animations", &veskStyleSetAnimations},
    {52, "eyes_style_set_background_properties", &eyesStyleSetBackgroundProperties},
    {53, "eyes_style_set_column_properties", &eyesStyleSetColumnProperties},
    {54, "eyes_style_set_portrait_overlay_properties", &eyesStyleSetPortraitOverlayProperties},
    {55, "style_set_portrait_colors", &styleSetPortraitColors},
    {56, "_hud_set_style", &hudSetStyle},
    {57, "_hud_set_portrait_properties", &hudSetPortraitProperties},
    {58, "_hud_set_font_properties", &hudSetFontProperties},
    {59, "_hud_set_time_properties", &hudSetTimeProperties},
    {60, "_hud_set_artifact_properties", &hudSetArtifactProperties},
    {61, "_hud_set_life_properties", &hudSetLifeProperties},
    {62, "_hud_set_enemy_life_properties", &hudSetEnemyLifeProperties},
    {63, "_hud_set_first_column_properties", &hudSetFirstColumnProperties},
    {64, "_hud_set_metrics_properties", &hudSetMetricsProperties},
    {65, "_hud_set_text_color_properties", &hudSetTextColorProperties},
    {66, "_hud_set_bomb_properties", &hudSetBombProperties},
    {67, "_hud_set_score_properties", &hudSetScoreProperties},
    {69, "_pads_add_settings_for_rectangular_pads", &padsAddSettingsForRectangularPads},
    {70, "_pads_add_settings_for_destructible_rectangular_pads", &padsAddSettingsForDestructibleRectangularPads},
    {71, "_pads_add_settings_for_destructible_radial_pads", &padsAddSettingsForDestructibleRadialPads},
    {72, "_pads_set_damage_cooldown", &padsSetDamageCooldown},
    {81, "set_bonus_on_card_death", &setBonusOnCardDeath},
    {83, "hud_set_visible", &hudSetVisible},
    {85, "disable_bullet_spawn", &disableBulletSpawn},
    {88, "dialogue_set_size", &dialogueSetSize},
    {89, "dialogue_set_style", &dialogueSetStyle},
    {90, "dialogue_style_registry_init_default_appearance", &dialogueStyleRegistryInitDefaultAppearance},
    {91, "dialogue_style_registry_set_common_style_opening_and_closing_animation_properties",
     &dialogueStyleRegistrySetOpeningAndClosingAnimationProperties},
    {92, "dialogue_style_registry_set_common_style_underlay_options", &dialogueStyleRegistrySetUnderlayOptions},
    {93, "dialogue_style_registry_set_common_style_decoration_properties",
     &dialogueStyleRegistrySetDecorationProperties},
    {94, "dialogue_style_registry_set_common_style_portrait_properties", &dialogueStyleRegistrySetPortraitProperties},
    {95, "dialogue_style_registry_set_common_style_font_properties", &dialogueStyleRegistrySetFontProperties},
    {96, "dialogue_style_registry_set_common_style_triangle_properties", &dialogueStyleRegistrySetTriangleProperties},
    {97, "dialogue_style_registry_toggle_common_style_should_render_common_decorations",
     &dialogueStyleRegistryToggleShouldRenderCommonDecorations},
    {98, "dialogue_play", &dialoguePlay},
    {99, "get_boss_hps", &getBossHps},
    {100, "start_filling_boss_list", &startFillingBossList},
    {101, "spawn_boss", &spawnBoss},
    {102, "set_boss_life", &setBossLife},
    {103, "set_boss_max_life", &setBossMaxLife},
    {104, "set_boss_on_death_callback", &setBossOnDeathCallback},
    {105, "force_boss_action", &forceBossAction},
    {106, "init_boss_from_sprites", &initBossFromSprites},
    {107, "set_boss_indexed_anim_prop", &setBossIndexedAnimProp},
    {108, "set_boss_indexed_sprite_prop", &setBossIndexedSpriteProp},
    {109, "set_boss_indexed_phys_body_prop", &setBossIndexedPhysBodyProp},
    {111, "cancel_and_execute_boss_action_now", &cancelAndExecuteBossActionNow},
    {112, "_bullet_type_registry_add_simple_type", &bulletTypeRegistryAddSimpleType},
    {113, "_bullet_type_registry_add_three_part_type", &bulletTypeRegistryAddThreePartType},
    {122, "_task_list_add_bullet_burst", &taskListAddBulletBurst},
    {123, "kill_all_bullets", &killAllBullets},
    {124, "toggle_snow_enabled", &toggleSnowEnabled},
    {128, "_cards_set_card_hit_sounds", &cardsSetCardHitSounds},
    {129, "_task_list_set_lightning_strike_properties", &taskListSetLightningStrikeProperties},
    {130, "_add_vesk2_boss_bk_node_to_scene", &addVesk2BossBKNodeToScene},
    {131, "_vesk2_boss_bk_node_ground", &vesk2BossBKNodeGround},
    {132, "_vesk2_boss_bk_node_pyramid", &vesk2BossBKNodePyramid},
    {133, "_vesk2_boss_bk_get_lightning_sprites", &vesk2BossBKGetLightningSprites},
    {134, "_vesk2_boss_bk_node_reset", &vesk2BossBKNodeReset},
    {135, "_vesk2_boss_bk_transition_to_color", &vesk2BossBKTransitionToColor},
    {136, "_vesk2_boss_bk_set_color_immediately", &vesk2BossBKSetColorImmediately},
    {137, "_vesk2_boss_bk_set_sky_node", &vesk2BossBKSetSkyNode},
    {138, "_vesk2_boss_bk_set_sky_circulation", &vesk2BossBKSetSkyCirculation},
    {139, "_vesk2_boss_bk_set_moving_hieroglyphs", &vesk2BossBKSetMovingHieroglyphs},
    {140, "_vesk2_boss_bk_set_transition_time", &vesk2BossBKSetTransitionTime},
};

} // namespace

const std::vector<NativeRow>& nativeTable()
{
    return rows;
}

const NativeRow* findNative(const std::string& name)
{
    auto it = std::find_if(rows.begin(), rows.end(), [&name](const NativeRow& row) { return name == row.name; });
    return it == rows.end() ? nullptr : &*it;
}

void registerNative(GameplayProcess* process, lyr::jsglue::Context* context, const NativeRow& row)
{
    ::jsglue::AbstractContext::Entry entry(context, false, false);
    context->registerCallable(row.name, row.build(process), true);
}

void registerNatives(GameplayProcess* process, lyr::jsglue::Context* context, int first, int last)
{
    for (const NativeRow& row : rows) {
        if (row.number >= first && row.number <= last) {
            registerNative(process, context, row);
        }
    }
}

bool registerNatives(GameplayProcess* process, lyr::jsglue::Context* context, const std::vector<std::string>& names)
{
    std::vector<const NativeRow*> chosen;
    for (const std::string& name : names) {
        const NativeRow* row = findNative(name);
        if (!row) {
            return false;
        }
        chosen.push_back(row);
    }
    for (const NativeRow* row : chosen) {
        registerNative(process, context, *row);
    }
    return true;
}

} // namespace game::gameplaynatives
