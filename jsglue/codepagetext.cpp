/*
 * Both directions use one table: pushing swaps a listed first byte for its UTF-8 form, and reading
 * back swaps that form for the byte. Only the start of the text is examined; what follows is
 * copied unchanged.
 */
#include "jsglue/codepagetext.h"

#include <cstring>

namespace jsglue
{

namespace
{

struct Lead
{
    unsigned char byte;
    const char* utf8;
};

// The code page bytes that would make a symbol, and their characters in UTF-8.
constexpr Lead Leads[] = {
    {0x80, "\xD0\x82"},     // Ђ
    {0x81, "\xD0\x83"},     // Ѓ
    {0x82, "\xE2\x80\x9A"}, // ‚
    {0xFF, "\xD1\x8F"},     // я
};

} // namespace

void pushCodePageText(duk_context* context, const std::string& text)
{
    pushCodePageText(context, text.data(), text.size());
}

void pushCodePageText(duk_context* context, const char* bytes, size_t size)
{
    if (size > 0) {
        for (const Lead& lead : Leads) {
            // Plain char may be signed, and 0x80 would then compare as -128, so the byte is made
            // unsigned first.
            if (static_cast<unsigned char>(bytes[0]) == lead.byte) {
                std::string converted(lead.utf8);
                converted.append(bytes + 1, size - 1);
                duk_push_lstring(context, converted.data(), converted.size());
                return;
            }
        }
    }
    duk_push_lstring(context, bytes, size);
}

std::string codePageTextOf(const char* bytes, size_t size)
{
    for (const Lead& lead : Leads) {
        const size_t length = std::strlen(lead.utf8);
        // The size test runs first and keeps memcmp inside the input. The bytes D0 82 41 match
        // with length 2 and give 80 41.
        if (size >= length && std::memcmp(bytes, lead.utf8, length) == 0) {
            std::string text(1, static_cast<char>(lead.byte));
            text.append(bytes + length, size - length);
            return text;
        }
    }
    return std::string(bytes, size);
}

} // namespace jsglue
