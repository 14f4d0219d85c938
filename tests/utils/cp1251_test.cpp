/*
 * Checks two conversions from UTF-8 to the one-byte cp1251 encoding and the range of a random
 * number helper. Both conversions turn Russian letters into single bytes and differ in the rest:
 * utf8_to_cp1251 copies it unchanged, while utf8_to_cp1251_single_bytes keeps ASCII and drops it.
 * A round trip through the engine's own table then confirms the letters.
 */
#include "utils/cp1251.h"
#include "utils/rand15.h"

#include "input/cp1251.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

struct ConversionCase
{
    const char* name;
    std::string utf8;
    std::string cp1251;
};

TEST(Utf8ToCp1251, ConvertsRussianLettersAndCopiesEverythingElse)
{
    // A lead byte without a fitting second byte is copied alone and the scan goes on at the very
    // next byte: in D0 D0 90 the first D0 stays and the pair D0 90 becomes C0. The Latin A is
    // written \x41 because a plain A after \xD0 would be read as another hex digit.
    const ConversionCase cases[] = {
        {"letters with yo", "\xD0\x81\xD0\xB6 \xD1\x91\xD0\xBB\xD0\xBA\xD0\xB0", "\xA8\xE6 \xB8\xEB\xEA\xE0"},
        {"ascii", "Press Z to shoot!", "Press Z to shoot!"},
        {"empty", "", ""},
        {"lone lead byte at the end", "ab\xD0", "ab\xD0"},
        {"lead byte before a Latin letter", "\xD0\x41", "\xD0\x41"},
        {"lead byte before a letter pair", "\xD0\xD0\x90", "\xD0\xC0"},
        {"euro sign", "\xE2\x82\xAC", "\xE2\x82\xAC"},
        {"first and last of both ranges", "\xD0\x90\xD0\xBF\xD1\x80\xD1\x8F", "\xC0\xEF\xF0\xFF"},
        {"just outside the ranges", "\xD0\x8F\xD1\x90", "\xD0\x8F\xD1\x90"},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::string(utf8_to_cp1251(c.utf8)), c.cp1251);
    }
}

TEST(Utf8ToCp1251, SingleBytesKeepOnlyWholeCharactersOfOneByte)
{
    // A character that has no place in the result goes as a whole, so none of its bytes are left
    // behind. The literal before "b" is split because the hex escape would otherwise take in the
    // b.
    const ConversionCase cases[] = {
        {"ascii", "Press Z!", "Press Z!"},
        {"empty", "", ""},
        {"Russian letters with yo", "\xD0\x81\xD0\xB6\xD1\x91\xD1\x8F", "\xA8\xE6\xB8\xFF"},
        {"euro sign dropped whole", "ab\xE2\x82\xAC", "ab"},
        {"other two-byte letters dropped", "\xC3\xA9x\xD0\x8F", "x"},
        {"four bytes dropped", "a\xF0\x9F\x99\x82" "b", "ab"},
        {"a lone lead byte at the end", "ab\xD0", "ab"},
        {"a lead byte before a Latin letter", "\xD0\x41", "\x41"},
        {"a cut three-byte character", "\xE2\x82", ""},
        {"stray continuation and invalid bytes", "\x80\xBF" "a\xC0\x80\xFF", "a"},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::string(utf8_to_cp1251_single_bytes(c.utf8)), c.cp1251);
    }
}

TEST(Utf8ToCp1251, AgreesWithTheEngineTableForEveryRussianLetterBothWays)
{
    std::string alphabet;
    // Covers the 64 letters from U+0410 to U+044F. The two letters with yo lie outside this range
    // and are added after the loop.
    for (char32_t letter = U'\u0410'; letter <= U'\u044F'; ++letter) {
        unsigned char byte = 0;
        ASSERT_TRUE(lyr::cp1251::fromUnicode(letter, &byte));
        alphabet += static_cast<char>(byte);
    }
    alphabet += "\xA8\xB8";  // Ё ё
    const lyr::String utf8 = lyr::cp1251::toUtf8(alphabet);
    EXPECT_EQ(std::string(utf8_to_cp1251(utf8)), alphabet);
    EXPECT_EQ(std::string(lyr::cp1251::fromUtf8(utf8)), alphabet);
}

TEST(Rand15, StaysWithinFifteenBits)
{
    // A fixed seed, so that std::rand gives the same sequence in each run with the same C library.
    std::srand(12345);
    int largest = 0;
    for (int i = 0; i < 100000; ++i) {
        const int drawn = utils::rand15();
        ASSERT_GE(drawn, 0);
        ASSERT_LE(drawn, 32767);
        largest = std::max(largest, drawn);
    }
    // Guards against a generator with a narrower range: 100000 even draws from 0 to 32767 would
    // practically never all stay at or below 30000.
    EXPECT_GT(largest, 30000);
}

} // namespace
