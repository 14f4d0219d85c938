/*
 * Holds the size check and the exact-length reads that the decoders share. Both reads grow the
 * output step by step and give either all the requested bytes or an empty vector.
 */
#include "imageformats/decoders.h"

#include <algorithm>

namespace lyr::imageformats
{

namespace
{
// Large reads go in steps of this size so that a lying header costs at most one step of memory.
constexpr uint64_t ReadStep = uint64_t(1) << 20;
}

bool acceptableImageSize(uint64_t width, uint64_t height)
{
    if (width == 0 || height == 0)
        return false;
    return width <= MaxImageSide && height <= MaxImageSide;
}

bool readExactly(std::streambuf* in, uint64_t count, std::vector<unsigned char>& out)
{
    // Old contents are dropped first; a count of zero then succeeds with an empty vector.
    out.clear();
    while (out.size() < count)
    {
        // A count of 2.5 MiB is read as 1, 1 and 0.5 MiB.
        const uint64_t step = std::min<uint64_t>(count - out.size(), ReadStep);
        const std::size_t at = out.size();
        out.resize(at + step);
        const std::streamsize got = in->sgetn(reinterpret_cast<char*>(out.data() + at), std::streamsize(step));
        if (got != std::streamsize(step))
        {
            // A partial result is never left for the caller.
            out.clear();
            return false;
        }
    }
    return true;
}

bool readExactly(std::FILE* file, uint64_t count, std::vector<unsigned char>& out)
{
    // Same loop as the stream version, with fread as the source.
    out.clear();
    while (out.size() < count)
    {
        const uint64_t step = std::min<uint64_t>(count - out.size(), ReadStep);
        const std::size_t at = out.size();
        out.resize(at + step);
        if (std::fread(out.data() + at, 1, std::size_t(step), file) != std::size_t(step))
        {
            out.clear();
            return false;
        }
    }
    return true;
}

} // namespace lyr::imageformats
