/*
 * Extends std::string with int32_t positions and chainable editing: in-place editors return *this,
 * while operator+, subString, split and join build new values. Matches are counted from left to
 * right without overlap, and the getters, removers and replacers of one occurrence all get their
 * position from scanOccurrence, where -1 means nothing to do. Removing all occurrences is
 * replacing them by an empty string, so replaceAllOccurrences holds the main algorithm, with
 * shortcuts for short patterns. Characters are single bytes throughout, so a multi-byte character
 * counts as several.
 */
#include "core/lyrstring.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace lyr {

namespace {

// Just these four bytes count; vertical tab and form feed do not, unlike in std::isspace, and the
// locale has no influence.
bool isWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

const char* checked(const char* text) {
    if (!text) throw std::logic_error("lyr::String: null character pointer");
    return text;
}

}  // namespace

String::String(const char* text) : std::string(text) {}

// A negative n is raised to 0 before the cast, which would otherwise turn it into a huge size.
// Null throws even when n is 0, and text must have n readable bytes, which may include zero bytes.
String::String(const char* text, int32_t n) : std::string(checked(text), static_cast<size_t>(std::max<int32_t>(n, 0))) {}

String& String::operator<<(char c) {
    push_back(c);
    return *this;
}

String& String::operator<<(const String& text) {
    append(text);
    return *this;
}

String String::operator+(const String& text) const {
    String result(*this);
    result.append(text);
    return result;
}

String String::operator+(const std::string& text) const {
    String result(*this);
    result.append(text);
    return result;
}

String String::operator+(const char* text) const {
    String result(*this);
    result.append(checked(text));
    return result;
}

String String::operator+(char c) const {
    String result(*this);
    result.push_back(c);
    return result;
}

String operator+(const char* left, const String& right) {
    String result(left);
    result.append(right);
    return result;
}

// A negative index means the front and one past the end means append, so the character is never
// dropped. The overload for text differs: it ignores a negative index.
String& String::insert(char c, int32_t i) {
    if (i < 0) i = 0;
    if (i < length32())
        std::string::insert(static_cast<size_t>(i), 1, c);
    else
        push_back(c);
    return *this;
}

String& String::insert(const String& text, int32_t i) {
    if (i < 0) return *this;
    if (i <= length32())
        std::string::insert(static_cast<size_t>(i), text);
    else
        append(text);
    return *this;
}

String& String::remove(int32_t i) {
    if (i >= 0 && i < length32()) erase(static_cast<size_t>(i), 1);
    return *this;
}

String& String::removeRange(int32_t i, int32_t count) {
    if (i < 0 || count <= 0 || i >= length32()) return *this;
    // A count reaching past the end is cut there by erase: "abc" with i = 1 and count = 10 leaves
    // "a".
    erase(static_cast<size_t>(i), static_cast<size_t>(count));
    return *this;
}

// A negative count takes everything from pos on. A pos at or past the end gives an empty string,
// but a negative one throws.
String String::subString(int32_t pos, int32_t count) const {
    if (pos < 0) throw std::out_of_range("lyr::String::subString: negative position");
    if (pos > length32()) return String();
    return String(substr(static_cast<size_t>(pos), count < 0 ? npos : static_cast<size_t>(count)));
}

String String::getLeftPart(int32_t n) const { return subString(0, n); }

// An n above the length makes the position negative, so subString throws: "abc" with n = 5 asks
// for position -2. getLeftPart just returns the whole text in that case.
String String::getRightPart(int32_t n) const { return subString(length32() - n, n); }

// An n equal to or above the length gives an empty string, where getRightPart with n equal to the
// length returns the whole text.
String String::getLastCharacters(int32_t n) const {
    if (n < 0 || n >= length32()) return String();
    return String(substr(size() - static_cast<size_t>(n)));
}

// The last dot decides: "a.tar.gz" gives "gz". A text ending in a dot gives an empty string, the
// same as one without a dot.
String String::getExtension() const {
    const size_t dot = rfind('.');
    return dot == npos ? String() : String(substr(dot + 1));
}

String& String::removeExtension() {
    const size_t dot = rfind('.');
    if (dot != npos) resize(dot);
    return *this;
}

String& String::addExtension(const String& ext) {
    push_back('.');
    append(ext);
    return *this;
}

// Text without an extension gains one, and an empty ext still leaves the dot: "a.txt" becomes
// "a.".
String& String::changeExtension(const String& ext) { return removeExtension().addExtension(ext); }

// Finds the match numbered n from 0, or with last set ignores n and keeps the latest match seen.
// The search resumes behind each match, so "aaa" holds "aa" once, at 0; rfind would report 1. An
// empty p is refused because the search would never advance.
int32_t String::scanOccurrence(const String& p, int32_t n, bool last) const {
    if (p.empty() || (!last && n < 0)) return -1;
    int32_t index = 0;
    int32_t found = -1;
    for (size_t pos = find(p); pos != npos; pos = find(p, pos + p.size()), ++index) {
        found = static_cast<int32_t>(pos);
        if (!last && index == n) return found;
    }
    return last ? found : -1;
}

int32_t String::getOccurrences(const String& p) const {
    if (p.empty()) return 0;
    int32_t count = 0;
    for (size_t pos = find(p); pos != npos; pos = find(p, pos + p.size())) ++count;
    return count;
}

int32_t String::getOccurrence(const String& p, int32_t n) const { return scanOccurrence(p, n, false); }

int32_t String::getLastOccurrence(const String& p) const { return scanOccurrence(p, 0, true); }

String& String::removeOccurrence(const String& p, int32_t n) {
    const int32_t pos = getOccurrence(p, n);
    if (pos >= 0) erase(static_cast<size_t>(pos), p.size());
    return *this;
}

String& String::removeLastOccurrence(const String& p) {
    const int32_t pos = getLastOccurrence(p);
    if (pos >= 0) erase(static_cast<size_t>(pos), p.size());
    return *this;
}

String& String::replaceOccurrence(const String& p, const String& r, int32_t n) {
    const int32_t pos = getOccurrence(p, n);
    if (pos >= 0) replace(static_cast<size_t>(pos), p.size(), r);
    return *this;
}

String& String::replaceLastOccurrence(const String& p, const String& r) {
    const int32_t pos = getLastOccurrence(p);
    if (pos >= 0) replace(static_cast<size_t>(pos), p.size(), r);
    return *this;
}

String& String::removeAllOccurrences(const String& p) { return replaceAllOccurrences(p, String()); }

String& String::removeSpaces() { return removeAllOccurrences(String(" ")); }

// Also replaces occurrences that a replacement forms with its neighbours: removing "ab" from
// "aabb" leaves nothing. The two shortcuts give the same result as the general loop at the end; a
// replacement that contains p is handled separately because that process would not end.
String& String::replaceAllOccurrences(const String& p, const String& r) {
    if (p.empty() || find(p) == npos) return *this;

    // A one-byte pattern cannot form across neighbouring bytes, so a single pass is enough.
    if (p.size() == 1 && r.size() <= 1) {
        if (r.empty())
            erase(std::remove(begin(), end(), p[0]), end());
        else
            std::replace(begin(), end(), p[0], r[0]);
        return *this;
    }

    // In "xxy" the y left by the first replacement meets the next x, so the whole run goes:
    // "\r\r\n" becomes "\n". The two pattern bytes must differ, or stripping x would also eat the
    // y bytes already written.
    if (p.size() == 2 && r.size() == 1 && r[0] == p[1] && p[0] != p[1]) {
        // "xy" -> "y", as CRLF to LF: each run of x right before a y goes. Compacted in place.
        const char x = p[0];
        const char y = p[1];
        char* d = data();
        const size_t n = size();
        size_t w = 0;
        size_t rd = 0;
        while (rd < n) {
            const void* hit = std::memchr(d + rd, y, n - rd);
            const size_t stop = hit ? static_cast<size_t>(static_cast<const char*>(hit) - d) : n;
            // w never passes rd, so unread bytes stay intact, but the two ranges may overlap,
            // hence memmove.
            if (w != rd) std::memmove(d + w, d + rd, stop - rd);
            w += stop - rd;
            rd = stop;
            if (rd == n) break;
            while (w > 0 && d[w - 1] == x) --w;
            d[w++] = y;
            ++rd;
        }
        resize(w);
        return *this;
    }

    if (r.find(p) != npos) {
        // Every replacement would create a new occurrence: replace the original ones once, left to right.
        std::string out;
        out.reserve(size());
        size_t from = 0;
        // The search runs over the unchanged source and resumes at from, so inserted text is never
        // searched. With "a" to "aa", "aba" becomes "aabaa".
        for (size_t pos = find(p); pos != npos; pos = find(p, from)) {
            out.append(*this, from, pos - from);
            out.append(r);
            from = pos + p.size();
        }
        out.append(*this, from, npos);
        assign(std::move(out));
        return *this;
    }

    // Replacing the first occurrence again and again, in one pass: `out` never holds an occurrence, so the first
    // occurrence of out + pending + rest is the one that ends first, i.e. the first time out ends with p. Its
    // replacement is pushed back in front of the unread text so that occurrences it forms are found too.
    const size_t plen = p.size();
    const char lastOfP = p.back();
    std::string out;
    out.reserve(size());
    std::string pending;  // replacement bytes still to read, in reverse order
    size_t next = 0;
    // A rule that keeps the length or shrinks always settles, however long it takes. A growing one may never
    // settle: once the text has grown far past the input, the remaining occurrences are replaced without reading
    // their replacement again.
    const bool growing = r.size() > plen;
    // For an input of 10 bytes this is 64 * 74 = 4736 bytes.
    const size_t limit = 64 * (size() + 64);
    // Trailing bytes of out that are the input bytes right before next, unchanged: a match that starts in
    // them is a match of the input itself, so the input can be searched for it directly.
    size_t clean = 0;
    // Example: "abc" to "b" in "aabcc". out reaches "aabc", drops the match to "a", then reads the
    // pushed-back "b" and the last "c", which completes "abc" again; the result is "b".
    while (true) {
        char c;
        if (!pending.empty()) {
            c = pending.back();
            pending.pop_back();
            clean = 0;
        } else if (next < size()) {
            // A match ending at or after next starts at most plen - 1 bytes before it. The direct
            // search is valid if those bytes are all clean, or if out holds nothing else;
            // otherwise bytes are taken singly until enough are clean.
            if (clean >= plen - 1 || clean == out.size()) {
                // Copy up to the byte that completes the next occurrence in one go.
                const size_t pos = find(p, next - std::min(clean, plen - 1));
                // Stops before the last byte of the match, so that this byte goes through the
                // comparison below like one read from pending.
                const size_t stop = pos == npos ? size() : pos + plen - 1;
                out.append(*this, next, stop - next);
                clean += stop - next;
                next = stop;
                if (next == size()) break;
            }
            c = (*this)[next++];
            ++clean;
        } else {
            break;
        }
        out.push_back(c);
        if (c == lastOfP && out.size() >= plen && out.compare(out.size() - plen, plen, p) == 0) {
            out.resize(out.size() - plen);
            // With the match cut off, the end of out no longer adjoins the input at next.
            clean = 0;
            // Reading moves bytes without changing this total and each growing replacement raises
            // it, so once over the limit it stays over. From then on pending is not refilled and
            // the loop must end.
            if (growing && out.size() + pending.size() + (size() - next) + r.size() > limit) {
                out.append(r);
                continue;
            }
            // Reversed because pending is read from its back: "ab" is stored as "ba" and 'a' comes
            // out first.
            pending.append(r.rbegin(), r.rend());
        }
    }
    assign(std::move(out));
    return *this;
}

bool String::trimLeft() {
    size_t i = 0;
    while (i < size() && isWhitespace((*this)[i])) ++i;
    erase(0, i);
    return empty();
}

bool String::trimRight() {
    size_t n = size();
    while (n > 0 && isWhitespace((*this)[n - 1])) --n;
    resize(n);
    return empty();
}

// Both halves return true when nothing is left, so blank text is finished after the left side.
bool String::trim() {
    if (trimLeft()) return true;
    return trimRight();
}

String& String::trimSpaces() {
    const size_t first = find_first_not_of(' ');
    if (first == npos) {
        clear();
        return *this;
    }
    // The end is cut first because erasing the front would shift the positions. A non-space
    // character exists here, so find_last_not_of cannot fail.
    resize(find_last_not_of(' ') + 1);
    erase(0, first);
    return *this;
}

// An empty string also gives true.
bool String::consistsOfWhitespaceCharacters() const { return std::all_of(begin(), end(), isWhitespace); }

bool String::startsWith(const char* s, unsigned len) const {
    if (!s || len > size()) return false;
    return std::memcmp(data(), s, len) == 0;
}

bool String::endsWith(const char* s, unsigned len) const {
    if (!s || len > size()) return false;
    return std::memcmp(data() + size() - len, s, len) == 0;
}

bool String::isNumeric(bool allowMinus) const {
    if (empty()) return false;
    for (size_t i = 0; i < size(); ++i) {
        const char c = (*this)[i];
        if (c >= '0' && c <= '9') continue;
        if (i == 0 && allowMinus && c == '-') continue;
        return false;
    }
    return true;
}

String& String::toUpper() {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes above 127 can be.
    for (char& c : *this) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return *this;
}

String& String::toLower() {
    for (char& c : *this) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return *this;
}

// Bases other than 8, 10 and 16 give an empty string. Octal and hexadecimal show the unsigned bit
// pattern, so a 32-bit -1 in base 16 is "FFFFFFFF".
String String::number(int value, int base) {
    const char* format = nullptr;
    switch (base) {
        case 8: format = "%o"; break;
        case 10: format = "%d"; break;
        case 16: format = "%X"; break;
        default: return String();
    }
    char buffer[32];
    if (base == 10)
        std::snprintf(buffer, sizeof buffer, format, value);
    else
        std::snprintf(buffer, sizeof buffer, format, static_cast<unsigned>(value));
    return String(buffer);
}

int String::toInt(const String& text) {
    // strtoll reads what "%d" reads, without the undefined result of an out-of-range value.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    // Out-of-range numbers stop at the nearest limit: "3000000000" gives 2147483647 with a 32-bit
    // int. Text without a leading number gives 0.
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

float String::toFloat(const String& text) { return std::strtof(text.c_str(), nullptr); }

double String::toDouble(const String& text) { return std::strtod(text.c_str(), nullptr); }

// last points at the final digit, not behind it, so last < first is the empty range and yields 0.
// Digits are summed from the right: "123" is 3 * 1 + 2 * 10 + 1 * 100. A non-digit returns false
// and leaves *out untouched.
bool String::parseUInt(const char* first, const char* last, unsigned int* out) {
    if (!first || !last || !out) return false;
    if (last < first) {
        *out = 0;
        return true;
    }
    uint32_t value = 0;
    uint32_t weight = 1;
    for (const char* c = last;; --c) {
        if (*c < '0' || *c > '9') return false;
        value += static_cast<uint32_t>(*c - '0') * weight;
        weight *= 10;
        // Tested before the decrement so that c never moves in front of first.
        if (c == first) break;
    }
    *out = value;
    return true;
}

bool String::queryPointer(const String& s, int32_t* out) {
    if (s.empty() || !out) return false;
    *out = 0;
    // strtoull sets errno on failure but does not reset it on success, so an older ERANGE would
    // reject a valid number.
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(s.c_str(), &end, 16);
    if (end == s.c_str() || errno == ERANGE || value > static_cast<unsigned long long>(INT32_MAX)) return false;
    // strtoull negates "-n" in the unsigned type; only "-0" stays in range.
    *out = static_cast<int32_t>(value);
    return true;
}

// Each character of separators splits on its own; null means no splitting. An empty last part is
// dropped even with KeepEmpty: "a,,b," gives "a", "", "b", and without KeepEmpty "a", "b".
Vector<String> String::split(const char* separators, SplitBehaviour behaviour) const {
    Vector<String> parts;
    const std::string_view seps = separators ? std::string_view(separators) : std::string_view();
    String current;
    for (const char c : *this) {
        if (seps.find(c) == std::string_view::npos) {
            current.push_back(c);
            continue;
        }
        if (behaviour == KeepEmpty || !current.empty()) parts.push_back(current);
        current.clear();
    }
    if (!current.empty()) parts.push_back(std::move(current));
    return parts;
}

Vector<String> String::split(char separator, SplitBehaviour behaviour) const {
    // The terminator makes this a C string; a '\0' separator therefore becomes an empty set and
    // splits nothing.
    const char separators[2] = {separator, '\0'};
    return split(separators, behaviour);
}

String join(const Vector<String>& parts, const String& separator) {
    String result;
    for (size_t i = 0; i < parts.size(); ++i) {
        // The separator goes between parts, so one part comes back unchanged and no parts give an
        // empty string.
        if (i > 0) result.append(separator);
        result.append(parts[i]);
    }
    return result;
}

}  // namespace lyr
