// Feeds arbitrary bytes to the archive reader; every entry it accepts must lie inside the archive.
#include "tar7z/tar7z.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

// Aborts if an entry reaches outside the archive's bytes. A negative size is ruled out first,
// since the cast to an unsigned type would turn it into a huge number.
void checkEntries(const tar7z::Archive& archive)
{
    const std::vector<char>& bytes = archive.bytes();
    // Volatile makes the reads below really happen, so a sanitizer can catch a bad one.
    volatile char sink = 0;
    for (const tar7z::Entry& entry : archive.entries())
    {
        if (entry.size < 0 || uint64_t(entry.offset) + uint64_t(entry.size) > bytes.size())
            std::abort();
        if (entry.size > 0)
        {
            sink = sink + entry.contents()[0];
            sink = sink + entry.contents()[entry.size - 1];
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tar7z::Archive archive;
    tar7z::Reader reader;
    const int result = reader.readBytes(std::vector<char>(data, data + size), archive);
    checkEntries(archive);
    if (result == tar7z::Ok && archive.count() > 0)
    {
        // Removing and adding can move the data of other entries, so their ranges are checked
        // after each.
        archive.remove(archive.entries().front().name);
        checkEntries(archive);
        archive.add("fuzz", std::vector<char>(3, 'x'), true);
        checkEntries(archive);
    }
    return 0;
}
