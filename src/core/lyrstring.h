#pragma once

#include "core/vector.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace lyr {

/// Byte string (UTF-8 or code-page 1251 text) with the engine's splitting, trimming, occurrence, extension and
/// number helpers. Positions and counts are signed 32-bit; searches return -1 for "not found".
class String : public std::string {
public:
    enum SplitBehaviour { KeepEmpty = 0, SkipEmpty = 1 };

    String() = default;
    /// A null pointer throws the standard library's logic error.
    String(const char* text);
    /// The first n bytes of text.
    String(const char* text, int32_t n);
    String(const std::string& text) : std::string(text) {}
    String(std::string&& text) noexcept : std::string(std::move(text)) {}
    explicit String(std::string_view text) : std::string(text) {}
    String(const String&) = default;
    String(String&&) noexcept = default;
    String& operator=(const String&) = default;
    String& operator=(String&&) noexcept = default;

    /// Appends in place; returns the string so calls chain.
    String& operator<<(char c);
    String& operator<<(const String& text);

    String operator+(const String& text) const;
    String operator+(const std::string& text) const;
    String operator+(std::string&& text) const { return *this + static_cast<const std::string&>(text); }
    /// A null pointer throws the standard library's logic error.
    String operator+(const char* text) const;
    String operator+(char c) const;

    /// Inserts c before the byte at i; a negative i counts as 0, an i at or past the length appends.
    String& insert(char c, int32_t i);
    /// Inserts text before position i; a negative i does nothing, an i past the length appends.
    String& insert(const String& text, int32_t i);
    /// Erases the byte at i; an i outside the string does nothing.
    String& remove(int32_t i);
    /// Erases up to count bytes from i, stopping at the end; a negative i or count <= 0 does nothing.
    String& removeRange(int32_t i, int32_t count);

    /// Up to count bytes from pos (all to the end for a negative count); empty when pos is past the length.
    /// A negative pos throws std::out_of_range.
    String subString(int32_t pos, int32_t count = -1) const;
    String getLeftPart(int32_t n) const;
    /// The last n bytes; an n greater than the length throws std::out_of_range.
    String getRightPart(int32_t n) const;
    /// The last n bytes when 0 <= n < length, otherwise empty.
    String getLastCharacters(int32_t n) const;

    /// Text after the last "."; empty without a dot.
    String getExtension() const;
    /// Truncates at the last "."; no change without a dot.
    String& removeExtension();
    String& addExtension(const String& ext);
    String& changeExtension(const String& ext);

    // Occurrences never overlap: after a match the scan resumes right after it. An empty pattern never occurs.
    int32_t getOccurrences(const String& p) const;
    /// Position of the n-th occurrence (from 0), or -1.
    int32_t getOccurrence(const String& p, int32_t n) const;
    /// Position of the last occurrence of the left-to-right scan, or -1 ('aa' in 'aaa' is at 0).
    int32_t getLastOccurrence(const String& p) const;
    String& removeOccurrence(const String& p, int32_t n);
    String& removeLastOccurrence(const String& p);
    /// Removes occurrences until none is left, including those formed by a removal ('abcbcc' less 'bc' is 'ac').
    String& removeAllOccurrences(const String& p);
    String& removeSpaces();
    String& replaceOccurrence(const String& p, const String& r, int32_t n);
    String& replaceLastOccurrence(const String& p, const String& r);
    /// Replaces the first occurrence until none is left (a fixed point: "\r\r\n" with "\r\n" -> "\n" gives "\n").
    /// When r contains p no fixed point exists: then every occurrence of the original text is replaced once.
    /// A longer r that has grown the text 64 times past its input stops re-reading its replacements.
    String& replaceAllOccurrences(const String& p, const String& r);

    /// Whitespace is space, tab, line feed and carriage return. Each returns true when the string ends empty.
    bool trimLeft();
    bool trimRight();
    bool trim();
    /// Removes leading and trailing spaces only.
    String& trimSpaces();
    bool consistsOfWhitespaceCharacters() const;
    /// Compare the first (last) len bytes with s; false for a null s or len past the length, true for len 0.
    bool startsWith(const char* s, unsigned len) const;
    bool endsWith(const char* s, unsigned len) const;
    /// Non-empty and all decimal digits; with allowMinus the first byte may be "-".
    bool isNumeric(bool allowMinus = false) const;
    String& toUpper();
    String& toLower();

    /// Base 8, 10 or 16 (upper-case digits); any other base gives an empty string.
    static String number(int value, int base = 10);
    /// Leading number of the text, 0 when nothing can be read; trailing text is ignored.
    static int toInt(const String& text);
    static float toFloat(const String& text);
    static double toDouble(const String& text);
    /// Decimal digits from first to last inclusive; false (out unchanged) on a non-digit; an empty range gives 0.
    static bool parseUInt(const char* first, const char* last, unsigned int* out);
    /// Hexadecimal value of s; false for an empty s (out unchanged), or for no number or a value past
    /// the signed 32-bit range (out then 0).
    static bool queryPointer(const String& s, int32_t* out);

    /// Parts ended by any byte of separators. KeepEmpty emits empty parts before each separator;
    /// a trailing empty part is never emitted.
    Vector<String> split(const char* separators, SplitBehaviour behaviour = KeepEmpty) const;
    Vector<String> split(char separator, SplitBehaviour behaviour = KeepEmpty) const;

private:
    int32_t length32() const { return static_cast<int32_t>(size()); }
    int32_t scanOccurrence(const String& p, int32_t n, bool last) const;
};

String operator+(const char* left, const String& right);

/// The parts in order with separator between neighbours.
String join(const Vector<String>& parts, const String& separator);

}  // namespace lyr

template <>
struct std::hash<lyr::String> {
    size_t operator()(const lyr::String& s) const noexcept { return std::hash<std::string>()(s); }
};
