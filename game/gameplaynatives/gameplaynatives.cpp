#include "game/gameplaynatives/gameplaynatives.h"
#include "game/natives/nativetable.h"

#include "game/actcompletescreen.h"
#include "game/bosses/bossstatics.h"
#include "game/gameplaynatives/ballnatives.h"
#include "game/gameplaynatives/bossnatives.h"
#include "game/gameplaynatives/levelobjectnatives.h"
#include "game/gameplaynatives/scorenatives.h"
#include "game/gameplaynatives/stylenatives.h"
#include "game/gameplayprocess.h"
#include "game/menu/changeresolutionconfirmmenu.h"
#include "game/menu/continuemenu.h"
#include "game/menu/pausemenu.h"
#include "game/portals/portals.h"
#include "game/turrets/turrets.h"
#include "widgets/completionbonuspopup.h"

#include "jsglue/callable.h"
#include "plugins/jsglue/context.h"

#include <algorithm>

namespace game::gameplaynatives
{

namespace
{

// The gameplay's natives by number; the registration follows the numbers.
const std::vector<NativeRow> rows = {
    {1, "_reset_in_game_sprites", &resetInGameSprites},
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
    {68, "_gameplay_process_set_max_continues", &setMaxContinues},
    {69, "_pads_add_settings_for_rectangular_pads", &padsAddSettingsForRectangularPads},
    {70, "_pads_add_settings_for_destructible_rectangular_pads", &padsAddSettingsForDestructibleRectangularPads},
    {71, "_pads_add_settings_for_destructible_radial_pads", &padsAddSettingsForDestructibleRadialPads},
    {72, "_pads_set_damage_cooldown", &padsSetDamageCooldown},
    {73, "increment_life", &incrementLife},
    {74, "increment_bomb", &incrementBomb},
    {75, "increment_score", &incrementScore},
    {76, "decrement_score", &decrementScore},
    {77, "get_score", &getScore},
    {78, "give_player_artifact", &givePlayerArtifact},
    {79, "slow_down_ball_if_speed_greater", &slowDownBallIfSpeedGreater},
    {80, "speed_up_ball_if_speed_slower", &speedUpBallIfSpeedSlower},
    {81, "set_bonus_on_card_death", &setBonusOnCardDeath},
    {82, "is_continuing_game", &isContinuingGame},
    {83, "hud_set_visible", &hudSetVisible},
    {84, "toggle_is_in_boss_cut_scene", &toggleIsInBossCutScene},
    {85, "disable_bullet_spawn", &disableBulletSpawn},
    {86, "_gameplay_process_force_start_level_battle", &forceStartLevelBattle},
    {87, "_gameplay_process_proceed_to_next_level", &proceedToNextLevel},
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
    {110, "fix_pending_bomb", &fixPendingBomb},
    {111, "cancel_and_execute_boss_action_now", &cancelAndExecuteBossActionNow},
    {112, "_bullet_type_registry_add_simple_type", &bulletTypeRegistryAddSimpleType},
    {113, "_bullet_type_registry_add_three_part_type", &bulletTypeRegistryAddThreePartType},
    {114, "_homing_ball_effect_init_animation_properties", &homingBallEffectInitAnimationProperties},
    {115, "_homing_ball_effect_init_impulse_properties", &homingBallEffectInitImpulseProperties},
    {116, "_homing_ball_effect_init_particle_properties", &homingBallEffectInitParticleProperties},
    {117, "_repel_ball_force_set_parameters", &repelBallForceSetParameters},
    {118, "_artifact_manager_recharge_active_artifacts", &artifactManagerRechargeActiveArtifacts},
    {119, "_ball_play_effect", &ballPlayEffect},
    {120, "_artifact_rockets_set_ball_lightning_properties", &artifactRocketsSetBallLightningProperties},
    {121, "_player_shoot_artifact_rocket", &playerShootArtifactRocket},
    {122, "_task_list_add_bullet_burst", &taskListAddBulletBurst},
    {123, "kill_all_bullets", &killAllBullets},
    {124, "toggle_snow_enabled", &toggleSnowEnabled},
    {125, "erase_ball", &eraseBall},
    {126, "stop_player", &stopPlayer},
    {127, "erase_omamories", &eraseOmamories},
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

// Groups 45 of the natives into five script objects under `game`, which start-up creates.
const char* const GroupingSnippet =
    "game.CardGlobalOptions = {};\n"
    "game.CardGlobalOptions.setCardAnimationTime = _card_global_options_set_card_animation_time;\n"
    "game.CardGlobalOptions.setCardProperties = _card_global_options_set_card_properties;\n"
    "game.CardGlobalOptions.setRotationProperties = _card_global_options_set_rotation_properties;\n"
    "game.CardGlobalOptions.setHitProperties = _card_global_options_set_hit_properties;\n"
    "game.CardGlobalOptions.setDeathAnimationProperties = _card_global_options_set_death_animation_properties;\n"
    "game.CardGlobalOptions.addBulletBurst =_card_global_options_add_bullet_burst;\n"
    "game.BonusGlobalOptions = {};\n"
    "game.BonusGlobalOptions.setDestructionAnimation = _bonus_global_options_set_destruction_animation;\n"
    "game.BonusGlobalOptions.setBouncingSpeed = _bonus_global_options_set_bouncing_speed;\n"
    "game.BonusGlobalOptions.setBouncingCount = _bonus_global_options_set_bouncing_count;\n"
    "game.BonusGlobalOptions.setLifeComboCount = _bonus_global_options_set_life_combo_count;\n"
    "game.BonusGlobalOptions.setBonusComboMultiplier = _bonus_global_options_set_bonus_combo_multiplier;\n"
    "game.BonusGlobalOptions.setScoreFontLabelProperties = _bonus_global_options_set_score_font_label_properties;\n"
    "game.BonusGlobalOptions.addDefinition = _bonus_global_options_add_definition;\n"
    "game.BonusGlobalOptions.addDefinitionWithAnimationFromTree = "
    "_bonus_global_options_add_definition_with_animation_from_tree;\n"
    "game.Snow = {};\n"
    "game.Snow.setMinSpeed = _snow_set_min_speed;\n"
    "game.Snow.setMaxSpeed = _snow_set_max_speed;\n"
    "game.Snow.setLabelProperties = _snow_set_label_properties;\n"
    "game.Snow.setBulletType = _snow_set_bullet_type;\n"
    "game.Snow.setTimeToFinishLevel = _snow_set_time_to_finish_level;\n"
    "game.Snow.setBoundsToEmitBullets = _snow_set_bounds_to_emit_bullets;\n"
    "game.Snow.setEmitFrequencyDistribution = _snow_set_emit_frequency_distribution;\n"
    "game.Snow.setAmountDistribution = _snow_set_amount_distribution;\n"
    "game.Snow.forcePauseTimer = _snow_force_pause_timer;game.Bombs = {};\n"
    "game.Bombs.setSpriteParameters = _bombs_set_sprite_parameters;\n"
    "game.Bombs.setRocketEmitProperties = _bombs_set_rocket_emit_properties;\n"
    "game.Bombs.setRocketCount = _bombs_set_rocket_count;\n"
    "game.Bombs.setRocketPartOptions = _bombs_set_rocket_part_options;\n"
    "game.Bombs.setRocketPartsCount = _bombs_set_rocket_parts_count;\n"
    "game.Bombs.setRocketColors = _bombs_set_rocket_colors;\n"
    "game.Bombs.setRocketHeadRotationPeriod = _bombs_set_rocket_head_rotation_period;\n"
    "game.Bombs.setRocketHitProximity = _bombs_set_rocket_hit_proximity;\n"
    "game.Bombs.setRocketExplosionProperties = _bombs_set_rocket_explosion_properties;\n"
    "game.Bombs.setBezierPivotVectors = _bombs_set_bezier_pivot_vectors;\n"
    "game.HUD = {};\n"
    "game.HUD.setStyle = _hud_set_style;\n"
    "game.HUD.setPortraitProperties = _hud_set_portrait_properties;\n"
    "game.HUD.setFontProperties = _hud_set_font_properties;\n"
    "game.HUD.setTimeProperties = _hud_set_time_properties;\n"
    "game.HUD.setArtifactProperties = _hud_set_artifact_properties;\n"
    "game.HUD.setLifeProperties = _hud_set_life_properties;\n"
    "game.HUD.setEnemyLifeProperties = _hud_set_enemy_life_properties\n"
    "game.HUD.setFirstColumnProperties = _hud_set_first_column_properties;\n"
    "game.HUD.setMetricsProperties = _hud_set_metrics_properties;\n"
    "game.HUD.setTextColorProperties = _hud_set_text_color_properties;\n"
    "game.HUD.setBombProperties = _hud_set_bomb_properties;\n"
    "game.HUD.setScoreProperties = _hud_set_score_properties;\n";

} // namespace

const std::vector<NativeRow>& nativeTable()
{
    return rows;
}

const NativeRow* findNative(const std::string& name)
{
    return game::natives::findRow(rows, name);
}

void registerNative(GameplayProcess* process, lyr::jsglue::Context* context, const NativeRow& row)
{
    game::natives::registerRow(process, context, row);
}

void registerNatives(GameplayProcess* process, lyr::jsglue::Context* context, int first, int last)
{
    game::natives::registerRows(rows, process, context, first, last);
}

bool registerNatives(GameplayProcess* process, lyr::jsglue::Context* context, const std::vector<std::string>& names)
{
    return game::natives::registerRows(rows, process, context, names);
}

} // namespace game::gameplaynatives

bool GameplayProcess::tryInitContext(lyr::jsglue::Context& context, std::string& error)
{
    game::gameplaynatives::registerNatives(this, &context, 1, 140);

    lyr::String message;
    if (!context.eval(game::gameplaynatives::GroupingSnippet, true, &message)) {
        error = std::string(message);
        return false;
    }

    // Each component on this process's own instance; the first that fails ends the chain.
    return m_pause_menu->tryInitContext(context, error) && m_resolution_confirm_menu->tryInitContext(context, error) &&
           m_continue_menu->tryInitContext(context, error) && m_completion_popup->tryInitContext(context, error) &&
           m_portals->tryInitContext(context, error) && m_turrets->tryInitContext(context, error) &&
           m_act_complete_screen->tryInitContext(context, error) &&
           m_boss_statics->tryInitContext(m_game, context, error);
}
