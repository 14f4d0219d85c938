#include "game/natives/numberscreen.h"
#include "game/natives/nativetable.h"

#include "game/countbound.h"
#include "game/game.h"
#include "game/gameplayprocess.h"

#include "core/geometry2d.h"
#include "core/maybe.h"
#include "db/dbtypename.h"
#include "db/dbvariant.h"
#include "jsglue/callable.h"
#include "jsglue/context.h"
#include "jsglue/values.h"
#include "log/log.h"
#include "render/renderer.h"
#include "render/settings.h"

#include <fmt/format.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace game::natives
{

namespace
{

enum class Kind
{
    Number,
    Duration,
    FontSize,
    // A number that sizes an allocation or bounds a loop, at most its bound.
    Count,
    // An array of such numbers whose sum is at most the bound.
    CountTotal,
};

/// How one argument is screened.
struct Screen
{
    Screen(Kind kind) : kind(kind) {}
    Screen(Kind kind, double bound, int element) : kind(kind), bound(bound), element(element) {}

    Kind kind;
    double bound = 0;
    // For a count: the element of an array argument that holds it; -1 for the argument itself.
    int element = -1;
};

Screen count(double bound, int element = -1)
{
    return Screen(Kind::Count, bound, element);
}

Screen countTotal(double bound)
{
    return Screen(Kind::CountTotal, bound, -1);
}

/// Natives that only compute a number from numbers: a NaN in is a NaN out, and nothing in the game changes.
const std::set<std::string>& pureMaths()
{
    static const std::set<std::string> names = {"floor", "ceil", "atan2", "point_distance", "middle_point_between"};
    return names;
}

/// Arguments (counted from 0) that are not plain numbers, by native. A count's bound is ten times the largest the
/// game's content gives.
const std::map<std::string, std::map<int, Screen>>& kinds()
{
    static const std::map<std::string, std::map<int, Screen>> table = {
        {"_add_delayed_task", {{0, Kind::Duration}}},
        {"run_white_ring_animation", {{0, Kind::Duration}}},
        {"get_text_size", {{1, Kind::FontSize}}},
        {"_set_highscore_bottom_label_properties", {{1, Kind::FontSize}}},
        {"_game_credits_set_header_properties", {{1, Kind::FontSize}}},
        {"_game_console_debugconsole_set_font", {{1, Kind::FontSize}}},
        {"_bonus_global_options_set_score_font_label_properties", {{3, Kind::FontSize}}},
        {"_snow_set_label_properties", {{5, Kind::FontSize}}},
        {"_hud_set_font_properties", {{1, Kind::FontSize}}},
        {"defeat_screen_set_font_properties", {{1, Kind::FontSize}}},
        {"defeat_screen_set_animation_properties", {{0, Kind::Duration}, {1, Kind::Duration}, {3, Kind::Duration}}},
        {"_victory_screen_set_top_label_font_properties", {{1, Kind::FontSize}}},
        {"_victory_screen_set_bottom_label_font_properties", {{1, Kind::FontSize}}},
        {"dialogue_style_registry_set_common_style_font_properties", {{6, Kind::FontSize}, {7, Kind::FontSize}}},
        // Sprites of the background balls, and the wobbles each flight draws.
        {"init_moving_balls_properties", {{4, count(20)}, {5, count(60)}}},
        {"make_wandering_smoke_cloud_generator", {{1, count(30)}}},
        {"make_smoke_fountain", {{1, count(80)}}},
        // Strips per half wave and waves: the hint makes 2 * strips * waves + 1 sprites.
        {"start_waving_action_hint", {{2, count(60)}, {3, count(20)}}},
        {"_card_global_options_add_bullet_burst", {{2, count(120)}}},
        {"_task_list_add_bullet_burst", {{2, count(120)}}},
        {"_task_list_set_lightning_strike_properties", {{0, count(30)}}},
        {"_homing_ball_effect_init_particle_properties", {{3, count(30)}}},
        {"_snow_set_amount_distribution", {{0, count(40)}, {1, count(40)}}},
        {"_bombs_set_rocket_count", {{0, count(60)}}},
        // Parts of each rocket, all groups together.
        {"_bombs_set_rocket_parts_count", {{0, countTotal(80)}}},
        {"ocul_morth_statics_set_all_eyes_beam_attack_bullet_properties", {{4, count(50)}}},
        // Waves of a cycle, and the bullets of a wave and of the last wave (element 3 of their options).
        {"ocul_morth_statics_add_tracking_spread_barrage_attack_options",
         {{2, count(100)}, {4, count(50, 3)}, {5, count(50, 3)}}},
    };
    return table;
}

/// The number at index, or in the own element of the array at index when element is not -1 (a getter is not run);
/// empty when there is none.
lyr::Maybe<double> numberAt(duk_context* c, int index, int element)
{
    if (element < 0) {
        return duk_is_number(c, index) ? lyr::Maybe<double>(duk_get_number(c, index)) : lyr::Maybe<double>();
    }
    if (!duk_is_array(c, index)) {
        return lyr::Maybe<double>();
    }
    lyr::Maybe<double> number;
    duk_push_uint(c, static_cast<duk_uint_t>(element));
    duk_get_prop_desc(c, index, 0);
    if (duk_is_object(c, -1)) {
        if (duk_get_prop_literal(c, -1, "value") && duk_is_number(c, -1)) {
            number = lyr::Maybe<double>(duk_get_number(c, -1));
        }
        duk_pop(c);
    }
    duk_pop(c);
    return number;
}

/// For an array at index: its length when that exceeds the bound, else its first element that is a number below 0
/// (or NaN), else the sum of its numbers. Empty for another value.
lyr::Maybe<double> totalAt(duk_context* c, int index, double bound)
{
    if (!duk_is_array(c, index)) {
        return lyr::Maybe<double>();
    }
    const auto length = static_cast<double>(duk_get_length(c, index));
    if (length > bound) {
        return lyr::Maybe<double>(length);
    }
    double total = 0;
    for (int i = 0; i < static_cast<int>(length); ++i) {
        const lyr::Maybe<double> element = numberAt(c, index, i);
        if (element.exists() && !(element.value() >= 0)) {
            return element;
        }
        total += element.valueOr(0);
    }
    return lyr::Maybe<double>(total);
}

/// Whether the value at index holds a number that is not finite: a number, or inside a plain array or object (two
/// levels deep), or a wrapped point or rectangle.
bool holdsNonFinite(jsglue::Context* context, int index, int depth)
{
    duk_context* c = context->handle();
    if (duk_is_number(c, index)) {
        return !std::isfinite(duk_get_number(c, index));
    }
    if (!duk_is_object(c, index) || duk_is_function(c, index)) {
        return false;
    }
    if (lyr::db::Variant* variant = context->liveVariantAt(index)) {
        const std::string type = variant->typeName();
        if (type == lyr::db::TypeName<lyr::Point2D>::name()) {
            const lyr::Maybe<lyr::Point2D> p = jsglue::GetValue<lyr::Point2D>::perform(context, index);
            return p.exists() && !(std::isfinite(p.value().x()) && std::isfinite(p.value().y()));
        }
        if (type == lyr::db::TypeName<lyr::Rect2D>::name()) {
            const lyr::Maybe<lyr::Rect2D> r = jsglue::GetValue<lyr::Rect2D>::perform(context, index);
            if (r.exists()) {
                for (int i = 0; i < 4; ++i) {
                    if (!std::isfinite(r.value()[i].x()) || !std::isfinite(r.value()[i].y())) {
                        return true;
                    }
                }
            }
        }
        return false;
    }
    if (depth == 0) {
        return false;
    }
    const int at = duk_normalize_index(c, index);
    bool found = false;
    // Own enumerable properties, array elements included; a getter is not run.
    duk_enum(c, at, DUK_ENUM_OWN_PROPERTIES_ONLY);
    while (!found && duk_next(c, -1, 0)) {
        duk_get_prop_desc(c, at, 0);
        if (duk_get_prop_literal(c, -1, "value")) {
            found = holdsNonFinite(context, duk_get_top_index(c), depth - 1);
        }
        duk_pop_2(c);
    }
    duk_pop(c);
    return found;
}

class ScreenedNative : public jsglue::Callable
{
public:
    ScreenedNative(std::string name, jsglue::Callable* native, std::function<double()> windowHeight,
                   bool countsOnly = false)
        : m_name(std::move(name)), m_native(native), m_window_height(std::move(windowHeight)),
          m_counts_only(countsOnly)
    {
        const auto found = kinds().find(m_name);
        if (found != kinds().end()) {
            m_kinds = found->second;
        }
    }
    ~ScreenedNative() override { delete m_native; }
    ScreenedNative(const ScreenedNative&) = delete;
    ScreenedNative& operator=(const ScreenedNative&) = delete;

    bool canBeCalledAsConstructor() override { return m_native->canBeCalledAsConstructor(); }
    bool canBeCalledAsFunction() override { return m_native->canBeCalledAsFunction(); }
    int requiredArguments() override { return m_native->requiredArguments(); }
    jsglue::Callable* clone() override
    {
        return new ScreenedNative(m_name, m_native->clone(), m_window_height, m_counts_only);
    }
    std::pair<int, bool> canBeCalled(jsglue::Context* context) override { return m_native->canBeCalled(context); }

    int call(jsglue::Context* context) override
    {
        duk_context* c = context->handle();
        const int count = duk_get_top(c);
        for (int i = 0; i < count; ++i) {
            const auto kind = m_kinds.find(i);
            if (kind != m_kinds.end() && !countWithin(c, i, kind->second)) {
                return 0;
            }
            if (m_counts_only) {
                continue;
            }
            if (kind != m_kinds.end() && kind->second.kind != Kind::Number && duk_is_number(c, i)) {
                const double value = duk_get_number(c, i);
                if (kind->second.kind == Kind::Duration && !std::isfinite(value)) {
                    warn(fmt::format("a duration that is not a finite number (argument {0}) is taken as 0", i + 1));
                    duk_push_number(c, 0.0);
                    duk_replace(c, i);
                    continue;
                }
                if (kind->second.kind == Kind::FontSize) {
                    const double largest = 4 * m_window_height();
                    if (!(value >= 1 && value <= largest)) {
                        warn(fmt::format("a font size of {0} (argument {1}) is outside 1 to {2}: refused", value,
                                         i + 1, largest));
                        return 0;
                    }
                    continue;
                }
            }
            if (holdsNonFinite(context, i, 2)) {
                warn(fmt::format("a number that is not finite (argument {0}) is refused", i + 1));
                return 0;
            }
        }
        return m_native->call(context);
    }

private:
    void warn(const std::string& text) const { lyr::log::Log::ref()->warning(m_name + ": " + text); }

    /// False, with the WARNING, when the argument at index is a count (or holds counts) beyond the screen's bound.
    bool countWithin(duk_context* c, int index, const Screen& screen) const
    {
        lyr::Maybe<double> value;
        std::string source = fmt::format("{0} (argument {1}", m_name, index + 1);
        if (screen.kind == Kind::Count) {
            value = numberAt(c, index, screen.element);
            source += screen.element < 0 ? ")" : fmt::format(", element {0})", screen.element + 1);
        } else if (screen.kind == Kind::CountTotal) {
            value = totalAt(c, index, screen.bound);
            source += ", all elements)";
        }
        return !value.exists() || countWithinBound(source, value.value(), screen.bound);
    }

    std::string m_name;
    jsglue::Callable* m_native;
    std::function<double()> m_window_height;
    bool m_counts_only;
    std::map<int, Screen> m_kinds;
};

} // namespace

double windowHeightOf(const Game* game)
{
    return game->renderer()->settings()->height();
}

double windowHeightOf(const GameplayProcess* process)
{
    return windowHeightOf(process->game());
}

jsglue::Callable* screenNumbers(const std::string& name, jsglue::Callable* native,
                                std::function<double()> windowHeight)
{
    if (native == nullptr || pureMaths().count(name) != 0) {
        return native;
    }
    return new ScreenedNative(name, native, std::move(windowHeight));
}

jsglue::Callable* screenCounts(const std::string& name, jsglue::Callable* native)
{
    if (native == nullptr || kinds().count(name) == 0) {
        return native;
    }
    return new ScreenedNative(name, native, nullptr, true);
}

} // namespace game::natives
