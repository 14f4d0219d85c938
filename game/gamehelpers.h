#pragma once

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/maybe.h"
#include "core/tuples.h"

#include <cstdint>

namespace lyr
{
class Renderer;
namespace jsglue
{
class Context;
}
} // namespace lyr

/// The seed source of the game's random generators. The first construction in the process seeds the C
/// runtime's generator with the time; each call gives a 32-bit number scaled from a 15-bit one.
class random_device
{
public:
    using result_type = uint32_t;
    /// Where the 15-bit numbers come from.
    using Source = int (*)();

    random_device();

    /// source() / 32767 * 4294967295, truncated: 0 gives 0 and 32767 gives 4294967295.
    result_type operator()();

    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return 0xFFFFFFFFu; }

    /// Whether the runtime's generator has been seeded by a construction.
    static bool seeded();
    /// Replaces the source of the 15-bit numbers (tests); null restores utils::rand15.
    static void setSource(Source source);
    /// Replaces the seeding call made by the first construction (tests); null restores srand(time(NULL)).
    static void setSeeder(void (*seeder)());
    /// Clears the seeded flag (tests), so that the next construction seeds again.
    static void resetSeededFlag();
};

/// The resolution the screens and levels were laid out for and the one the window really has; process-wide,
/// 0 x 0 until the resolution script sets them.
class ScreenResolution
{
public:
    ScreenResolution() = delete;

    static void setDefaultResolution(double width, double height);
    static void setActualResolution(double width, double height);
    /// Width first, height second.
    static const lyr::Pair<double, double>& defaultResolution();
    static const lyr::Pair<double, double>& actualResolution();

private:
    static lyr::Pair<double, double> m_default_resolution;
    static lyr::Pair<double, double> m_actual_resolution;
};

/// The first object of the database that the renderer knows by databaseName whose name is objectName and which
/// is an instance of T's registered class; null when there is none. Defined for lyr::Label and lyr::Sprite2D.
template <typename T>
T* query(const lyr::String& databaseName, const lyr::String& objectName, lyr::Renderer* renderer);

namespace game
{

/// Evaluates expression in the script context and reads its value as a T. Empty, with one CRITICAL line "Error in
/// script <expression>: <error>", when the evaluation fails; empty and silent when the value is of another kind.
/// The context's value stack is left as it was found. Defined for lyr::Rect2D, lyr::Point2D, lyr::String,
/// lyr::animations::OptionList*, lyr::animations::Animation*, lyr::Sprite2D*, bool, double, int and unsigned int.
template <typename T>
lyr::Maybe<T> evalAndGet(lyr::jsglue::Context& context, const lyr::String& expression);

} // namespace game
