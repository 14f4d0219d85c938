#pragma once

#include "core/hash.h"
#include "core/lyrstring.h"
#include "db/dbtypename.h"
#include "threads/mutex.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <type_traits>

namespace lyr::db
{

/// Writes the value at source, converted, into the already constructed object at destination.
class AbstractTypeConverter
{
public:
    virtual void convert(void* source, void* destination) = 0;
    virtual ~AbstractTypeConverter() = default;
};

namespace internal
{
/// The ordinary conversion, except that a floating value past the range of an integer target
/// saturates at the nearest end of the range (NaN gives 0) instead of being undefined.
template <typename From, typename To>
To implicitConvert(const From& value)
{
    if constexpr (std::is_floating_point_v<From> && std::is_integral_v<To>) {
        if (std::isnan(value)) {
            return To(0);
        }
        // Both bounds are exact powers of two (or zero), so they compare exactly as doubles.
        constexpr long double Low = static_cast<long double>(std::numeric_limits<To>::min());
        constexpr long double High = static_cast<long double>(std::numeric_limits<To>::max()) + 1.0L;
        const long double v = std::trunc(static_cast<long double>(value));
        if (v < Low) {
            return std::numeric_limits<To>::min();
        }
        if (v >= High) {
            return std::numeric_limits<To>::max();
        }
        return static_cast<To>(v);
    } else if constexpr (std::is_floating_point_v<From> && std::is_floating_point_v<To>) {
        // Past the target's range the nearest value is its largest one.
        constexpr long double Max = static_cast<long double>(std::numeric_limits<To>::max());
        const long double v = static_cast<long double>(value);
        if (v > Max) {
            return std::numeric_limits<To>::max();
        }
        if (v < -Max) {
            return std::numeric_limits<To>::lowest();
        }
        return static_cast<To>(value);
    } else {
        return static_cast<To>(value);
    }
}
} // namespace internal

/// Converter by the ordinary arithmetic or class-pointer conversion from From to To.
template <typename From, typename To>
class ImplicitTypeConverter : public AbstractTypeConverter
{
public:
    void convert(void* source, void* destination) override
    {
        *static_cast<To*>(destination) = internal::implicitConvert<From, To>(*static_cast<From*>(source));
    }
};

/// Converter that constructs a To from the From.
template <typename From, typename To>
class ConverterViaConstructor : public AbstractTypeConverter
{
public:
    void convert(void* source, void* destination) override
    {
        *static_cast<To*>(destination) = To(*static_cast<From*>(source));
    }
};

/// Converters between types keyed by the pair of type names. Every table starts with the default
/// numeric and string converters; the process-wide one is ref().
class ConversionTable
{
public:
    ConversionTable();
    ~ConversionTable();
    ConversionTable(const ConversionTable&) = delete;
    ConversionTable& operator=(const ConversionTable&) = delete;

    /// Stores converter for the pair and owns it; one already stored for the pair is deleted.
    void add(const lyr::String& from, const lyr::String& to, AbstractTypeConverter* converter);
    /// The converter for the pair, or null. It stays valid until the pair is replaced.
    AbstractTypeConverter* converter(const lyr::String& from, const lyr::String& to);

    template <typename From, typename To>
    void addImplicit()
    {
        add(TypeName<From>::name(), TypeName<To>::name(), new ImplicitTypeConverter<From, To>());
    }

    /// The process-wide table, created on the first call from any thread.
    static ConversionTable* ref();
    /// Destroys the process-wide table; runs at exit.
    static void freeInstance();

private:
    lyr::Hash<lyr::String, lyr::Hash<lyr::String, AbstractTypeConverter*>> m_converters;
    lyr::Mutex m_lock;

    static std::atomic<ConversionTable*> m_instance;
};

namespace internal
{
/// Runs a converter. Kept out of line so that callers' code never guesses the converter's type.
void runConverter(AbstractTypeConverter* converter, void* source, void* destination);
} // namespace internal

/// Whether a value described by the first three can be taken as the type described by the last
/// three: same name and stars; object pointers along the class records; values through the
/// process-wide table.
bool can_be_casted_from_to(const lyr::String& fromName, bool fromIsObject, int fromStars,
                           const lyr::String& toName, bool toIsObject, int toStars);

} // namespace lyr::db
