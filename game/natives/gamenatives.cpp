#include "game/natives/gamenatives.h"

#include "game/natives/effectnatives.h"
#include "game/natives/generalnatives.h"

#include "jsglue/callable.h"
#include "jsglue/values.h"
#include "plugins/jsglue/context.h"

#include <algorithm>

namespace game::natives
{

namespace
{

// The game's natives by number; the registration follows the numbers.
const std::vector<NativeRow> rows = {
    {1, "make_texture_repeatable", &makeTextureRepeatable},
    {2, "get_renderer", &getRenderer},
    {3, "query_sprite2d", &querySprite2D},
    {4, "query_label", &queryLabel},
    {5, "get_lang_string", &getLangString},
    {11, "rand_int", &randInt},
    {12, "rand_double", &randDouble},
    {14, "floor", &floorOf},
    {15, "ceil", &ceilOf},
    {16, "atan2", &atan2Of},
    {17, "point_distance", &pointDistance},
    {18, "middle_point_between", &middlePointBetween},
    {19, "query_tree_animation", &queryTreeAnimation},
    {46, "_game_play_theme", &playTheme},
    {47, "_game_stop_theme", &stopTheme},
    {48, "_game_disable_keyboard_events", &disableKeyboardEvents},
    {49, "_game_enable_keyboard_events", &enableKeyboardEvents},
    {50, "_game_set_has_played_story", &setHasPlayedStory},
    {51, "_game_has_played_story", &hasPlayedStory},
    {75, "get_text_size", &getTextSize},
    {76, "get_sprite_size", &getSpriteSize},
    {77, "init_fire_texture_coordinate_list", &initFireTextureCoordinateList},
    {78, "init_particle_field_texture_coordinate_list", &initParticleFieldTextureCoordinateList},
    {93, "_play_sound", &playSound},
    {94, "_set_on_instance_start_callback", &setOnInstanceStartCallback},
    {95, "_set_on_instance_end_callback", &setOnInstanceEndCallback},
    {96, "_play_instance", &playInstance},
    {97, "_cancel_instance", &cancelInstance},
    {98, "_add_delayed_task", &addDelayedTask},
    {99, "_add_node_to_last_scene", &addNodeToLastScene},
    {100, "_scripted_play_looped_sound", &scriptedPlayLoopedSound},
    {101, "_scripted_cancel_looped_sound", &scriptedCancelLoopedSound},
    {110, "set_animation_parent_folder", &setAnimationParentFolder},
    {111, "enqueueJSFiles", &enqueueJSFiles},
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

void registerNative(Game* game, lyr::jsglue::Context* context, const NativeRow& row)
{
    ::jsglue::AbstractContext::Entry entry(context, false, false);
    context->registerCallable(row.name, row.build(game), true);
}

void registerNatives(Game* game, lyr::jsglue::Context* context, int first, int last)
{
    for (const NativeRow& row : rows) {
        if (row.number >= first && row.number <= last) {
            registerNative(game, context, row);
        }
    }
}

bool registerNatives(Game* game, lyr::jsglue::Context* context, const std::vector<std::string>& names)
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
        registerNative(game, context, *row);
    }
    return true;
}

void defineScriptingContext(lyr::jsglue::Context* context)
{
    ::jsglue::AbstractContext::Entry entry(context, false, false);
    ::jsglue::PushValue<lyr::jsglue::Context*>::perform(context, context);
    duk_put_global_literal(context->handle(), "scripting_context");
}

} // namespace game::natives
