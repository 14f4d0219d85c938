#include "utils/cp1251.h"

#include <string>

lyr::String utf8_to_cp1251(const lyr::String& text)
{
    std::string out;
    out.reserve(text.size());
    const size_t size = text.size();
    for (size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (i + 1 < size) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (byte == 0xD0 && next == 0x81) {
                out.push_back(static_cast<char>(0xA8));  // Ё
                ++i;
                continue;
            }
            if (byte == 0xD0 && next >= 0x90 && next <= 0xBF) {
                out.push_back(static_cast<char>(next + 0x30));  // А .. п
                ++i;
                continue;
            }
            if (byte == 0xD1 && next == 0x91) {
                out.push_back(static_cast<char>(0xB8));  // ё
                ++i;
                continue;
            }
            if (byte == 0xD1 && next >= 0x80 && next <= 0x8F) {
                out.push_back(static_cast<char>(next + 0x70));  // р .. я
                ++i;
                continue;
            }
        }
        out.push_back(static_cast<char>(byte));
    }
    return lyr::String(std::move(out));
}
