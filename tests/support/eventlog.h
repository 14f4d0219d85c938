#pragma once

#include <string>
#include <vector>

namespace lyrtest
{

// What a test's handlers, steps or conditions did, in order.
using Log = std::vector<std::string>;

// The entries joined by single blanks, for one readable comparison.
inline std::string joined(const Log& log)
{
    std::string out;
    for (const std::string& s : log)
        out += (out.empty() ? "" : " ") + s;
    return out;
}

} // namespace lyrtest
