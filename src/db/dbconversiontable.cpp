/*
 * Holds the converters between value types, keyed by source and then target type name, and decides
 * whether one type can be cast to another. The process-wide table is built with its standard
 * converters on the first ref() and deleted at exit. Value casts are answered by this table, while
 * casts between single object pointers are answered by the class records. The table owns its
 * converters, and its lock covers only the lookup or change, not the later use of a converter.
 */
#include "db/dbconversiontable.h"

#include "db/classmetadata.h"

#include <cstdlib>
#include <mutex>
#include <string>

namespace lyr::db
{

std::atomic<ConversionTable*> ConversionTable::m_instance{nullptr};

namespace
{

// Guards the creation of the process-wide table.
lyr::Mutex& conversionTableLock()
{
    static lyr::Mutex lock;
    return lock;
}

// The first type is the source and each further one a target: addFrom<int, float, double> would
// register int to float and int to double, but nothing back.
template <typename From, typename... To>
void addFrom(ConversionTable& table)
{
    (table.addImplicit<From, To>(), ...);
}

} // namespace

ConversionTable::ConversionTable()
{
    // Only the listed pairs exist, and lookups do not chain them: unsigned short to int has no
    // converter, although unsigned short to float and float to int do.
    addFrom<char, signed char>(*this);
    addFrom<signed char, char>(*this);
    addFrom<short, unsigned short, unsigned int, unsigned long, unsigned long long, int, long, long long, float,
            double>(*this);
    addFrom<int, unsigned int, unsigned long, unsigned long long, long, long long, float, double>(*this);
    addFrom<long, unsigned long, unsigned long long, long long, float, double>(*this);
    addFrom<long long, unsigned long long, float, double>(*this);
    addFrom<unsigned short, float, double>(*this);
    addFrom<unsigned int, float, double>(*this);
    addFrom<unsigned long, float, double>(*this);
    addFrom<unsigned long long, float, double>(*this);
    addFrom<float, double, unsigned short, unsigned int, unsigned long, unsigned long long, short, int, long,
            long long>(*this);
    addFrom<double, float, unsigned short, unsigned int, unsigned long, unsigned long long, short, int, long,
            long long>(*this);
    add(TypeName<lyr::String>::name(), TypeName<std::string>::name(),
        new ConverterViaConstructor<lyr::String, std::string>());
    add(TypeName<std::string>::name(), TypeName<lyr::String>::name(),
        new ConverterViaConstructor<std::string, lyr::String>());
}

ConversionTable::~ConversionTable()
{
    for (auto& from : m_converters) {
        for (auto& to : from.second) {
            delete to.second;
        }
    }
}

void ConversionTable::add(const lyr::String& from, const lyr::String& to, AbstractTypeConverter* converter)
{
    lyr::ScopedLock guard(&m_lock);
    auto inner = m_converters.find(from);
    if (inner == m_converters.end()) {
        m_converters.insert(from, lyr::Hash<lyr::String, AbstractTypeConverter*>());
        // Looked up again so that inner points to the new map stored in the table.
        inner = m_converters.find(from);
    }
    auto existing = inner->second.find(to);
    if (existing != inner->second.end()) {
        // The old converter is deleted, so a pointer that converter() returned earlier for this
        // pair must no longer be used.
        if (existing->second != converter) {
            delete existing->second;
        }
        existing->second = converter;
    } else {
        inner->second.insert(to, converter);
    }
}

// The result stays owned by the table; null means that the pair has no direct converter.
AbstractTypeConverter* ConversionTable::converter(const lyr::String& from, const lyr::String& to)
{
    lyr::ScopedLock guard(&m_lock);
    auto inner = m_converters.find(from);
    if (inner == m_converters.end()) {
        return nullptr;
    }
    auto found = inner->second.find(to);
    return found == inner->second.end() ? nullptr : found->second;
}

ConversionTable* ConversionTable::ref()
{
    ConversionTable* table = m_instance.load(std::memory_order_acquire);
    if (table) {
        return table;
    }
    lyr::ScopedLock guard(&conversionTableLock());
    // A second look under the lock keeps two threads that both saw null from building two tables.
    table = m_instance.load(std::memory_order_relaxed);
    if (!table) {
        // If the constructor throws, nothing is published and the next call tries again.
        table = new ConversionTable();
        m_instance.store(table, std::memory_order_release);
        std::atexit(&ConversionTable::freeInstance);
    }
    return table;
}

void ConversionTable::freeInstance()
{
    lyr::ScopedLock guard(&conversionTableLock());
    delete m_instance.exchange(nullptr, std::memory_order_acq_rel);
}

// The pointers carry no type, so the converter must be the one for exactly the types they point
// to.
void internal::runConverter(AbstractTypeConverter* converter, void* source, void* destination)
{
    converter->convert(source, destination);
}

bool can_be_casted_from_to(const lyr::String& fromName, bool fromIsObject, int fromStars, const lyr::String& toName,
                           bool toIsObject, int toStars)
{
    // Equal names need no converter or record, only the same pointer depth: "int" with 0 stars
    // does not cast to "int" with 1.
    if (fromName == toName) {
        return fromStars == toStars;
    }
    if (fromIsObject && toIsObject && fromStars == 1 && toStars == 1) {
        bool created = false;
        // An unknown source name gets a record without ancestors here, which accepts only its own
        // name and the database object's.
        return lyr::ClassMetaDataContainer::ref()->get(fromName, created)->canBeCastedTo(toName);
    }
    if (fromStars == 0 && toStars == 0) {
        return ConversionTable::ref()->converter(fromName, toName) != nullptr;
    }
    // Any other mix is refused, such as int* to float*, a value to a pointer, or a double pointer
    // to one of another class.
    return false;
}

} // namespace lyr::db
