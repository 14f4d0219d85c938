/*
 * Tests lyr::String: building, inserting, cutting, searching, replacing, trimming, number
 * conversion, splitting and hashing. Most tests run a table of cases, each traced by its name or
 * text so that a failure points to its row. Many rows pin down edge cases such as negative
 * indexes, empty patterns and ranges past the end, where similar methods differ from each other.
 * replaceAllOccurrences() gets extra tests that compare it with replaceAllSlowly(), a plain
 * reference version that is run on the same texts and rules.
 */
#include "core/lyrstring.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <unordered_set>

namespace {

using lyr::String;
using Parts = lyr::Vector<String>;

TEST(StringTest, ConstructionAndAppending) {
    EXPECT_EQ(String("abc", 2), "ab");
    EXPECT_EQ(String(std::string("xy")), "xy");
    // A null C string must be reported as an exception, here and when appended with +.
    EXPECT_THROW(String(static_cast<const char*>(nullptr)), std::logic_error);

    String s("a");
    s << 'b' << String("cd") << 'e';
    EXPECT_EQ(s, "abcde");
    EXPECT_EQ(String("a") + String("b"), "ab");
    EXPECT_EQ(String("a") + std::string("b"), "ab");
    EXPECT_EQ(String("a") + "b", "ab");
    EXPECT_EQ("a" + String("b"), "ab");
    EXPECT_THROW((void)(String("a") + static_cast<const char*>(nullptr)), std::logic_error);
}

TEST(StringTest, InsertAndRemoveByIndex) {
    struct Case {
        const char* name;
        // The lambdas capture nothing, so they convert to plain function pointers. Each takes its
        // String by value and can change it without affecting other rows.
        String (*op)(String);
        const char* text;
        const char* expected;
    };
    // Inserting differs by argument type: a negative index puts a char at the front, but leaves
    // the text unchanged when a String is inserted. Past the end both append. Removal ignores an
    // index outside the text, and removeRange() cuts a count that is too large, so (1, 5) on "abc"
    // leaves "a".
    const Case cases[] = {
        {"char at -3", [](String s) { return s.insert('x', -3); }, "ab", "xab"},
        {"string at -3", [](String s) { return s.insert(String("x"), -3); }, "ab", "ab"},
        {"char at 99", [](String s) { return s.insert('x', 99); }, "ab", "abx"},
        {"string at 99", [](String s) { return s.insert(String("x"), 99); }, "ab", "abx"},
        {"char at 1", [](String s) { return s.insert('x', 1); }, "ab", "axb"},
        {"string at length", [](String s) { return s.insert(String("xy"), 2); }, "ab", "abxy"},
        {"string at 0", [](String s) { return s.insert(String("xy"), 0); }, "ab", "xyab"},
        {"remove at length", [](String s) { return s.remove(3); }, "abc", "abc"},
        {"remove at -1", [](String s) { return s.remove(-1); }, "abc", "abc"},
        {"remove middle", [](String s) { return s.remove(1); }, "abc", "ac"},
        {"removeRange past end", [](String s) { return s.removeRange(1, 5); }, "abc", "a"},
        {"removeRange inside", [](String s) { return s.removeRange(1, 1); }, "abc", "ac"},
        {"removeRange negative index", [](String s) { return s.removeRange(-1, 2); }, "abc", "abc"},
        {"removeRange zero count", [](String s) { return s.removeRange(0, 0); }, "abc", "abc"},
        {"removeRange at length", [](String s) { return s.removeRange(3, 1); }, "abc", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.op(String(c.text)), c.expected);
    }
}

TEST(StringTest, PartsOfTheString) {
    const String abc("abc");
    struct Case {
        const char* name;
        String actual;
        const char* expected;
    };
    // A negative count means the rest of the text. getLastCharacters() gives an empty string when
    // asked for the full length, while getRightPart(3) returns all of "abc", so the two are not
    // interchangeable.
    const Case cases[] = {
        {"subString past end", abc.subString(3, 1), ""},
        {"subString beyond length", abc.subString(4, 1), ""},
        {"subString negative count", abc.subString(1, -1), "bc"},
        {"subString short", abc.subString(0, 2), "ab"},
        {"subString long count", abc.subString(1, 10), "bc"},
        {"getLeftPart", abc.getLeftPart(2), "ab"},
        {"getRightPart", abc.getRightPart(2), "bc"},
        {"getRightPart whole", abc.getRightPart(3), "abc"},
        {"getLastCharacters length", abc.getLastCharacters(3), ""},
        {"getLastCharacters 2", abc.getLastCharacters(2), "bc"},
        {"getLastCharacters negative", abc.getLastCharacters(-1), ""},
        {"getLastCharacters 0", abc.getLastCharacters(0), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.expected);
    }
    // A negative start throws, whereas a start beyond the end, such as 4 above, gives an empty
    // string.
    EXPECT_THROW((void)abc.subString(-1, 1), std::out_of_range);
    EXPECT_THROW((void)abc.getRightPart(4), std::out_of_range);
}

TEST(StringTest, Extensions) {
    EXPECT_EQ(String("archive.tar.gz").getExtension(), "gz");
    EXPECT_EQ(String("readme").getExtension(), "");
    // A trailing dot and a missing dot both give an empty extension, so the result alone can't
    // tell them apart.
    EXPECT_EQ(String("name.").getExtension(), "");
    // The cut is made at the last dot even when a slash follows it: in "a.b/c" everything after
    // "a." counts as the extension.
    EXPECT_EQ(String("a.b/c").changeExtension("png"), "a.png");
    EXPECT_EQ(String("c").changeExtension("png"), "c.png");
    EXPECT_EQ(String("x.txt").removeExtension(), "x");
    EXPECT_EQ(String("x").removeExtension(), "x");
    EXPECT_EQ(String("x").addExtension("json"), "x.json");
}

TEST(StringTest, OccurrenceQueries) {
    struct Case {
        const char* text;
        const char* pattern;
        int32_t count;
        int32_t last;
    };
    // Matches do not overlap. In "aaaa" the scan finds "aa" at 0, goes on at 2 and finds it again,
    // giving a count of 2 and a last position of 2. An empty pattern counts as not found.
    const Case cases[] = {
        {"aaaa", "aa", 2, 2},
        {"aaa", "aa", 1, 0},  // left-to-right scan, not a backward search
        {"abcabc", "bc", 2, 4},
        {"abc", "x", 0, -1},
        {"", "a", 0, -1},
        {"abc", "", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.pattern);
        EXPECT_EQ(String(c.text).getOccurrences(c.pattern), c.count);
        EXPECT_EQ(String(c.text).getLastOccurrence(c.pattern), c.last);
    }
    const String aaa("aaa");
    // The second argument is a zero-based match number, not a text position. A negative number, or
    // one past the last match, gives -1.
    EXPECT_EQ(aaa.getOccurrence("a", 0), 0);
    EXPECT_EQ(aaa.getOccurrence("a", 2), 2);
    EXPECT_EQ(aaa.getOccurrence("a", 5), -1);
    EXPECT_EQ(aaa.getOccurrence("a", -1), -1);
    // The matches of "aa" are at 1 and 3, so match number 1 is at 3.
    EXPECT_EQ(String("xaaaa").getOccurrence("aa", 1), 3);
}

TEST(StringTest, OccurrenceChanges) {
    struct Case {
        const char* name;
        String (*op)(String);
        const char* text;
        const char* expected;
    };
    // Removing and replacing all occurrences also handles matches formed by earlier steps:
    // "abcbcc" without "bc" becomes "abcc" and then "ac". The leftmost match goes first, so
    // "ababa" without "aba" leaves "ba". The methods for the last occurrence use the same forward
    // scan as getLastOccurrence(), which is why "aaa" becomes "ba" and not "ab".
    const Case cases[] = {
        {"removeOccurrence 1", [](String s) { return s.removeOccurrence("b", 1); }, "abab", "aba"},
        {"removeOccurrence missing", [](String s) { return s.removeOccurrence("b", 2); }, "abab", "abab"},
        {"removeLastOccurrence scan", [](String s) { return s.removeLastOccurrence("aa"); }, "aaa", "a"},
        {"removeAll formed by removal", [](String s) { return s.removeAllOccurrences("bc"); }, "abcbcc", "ac"},
        {"removeAll overlapping order", [](String s) { return s.removeAllOccurrences("aba"); }, "ababa", "ba"},
        {"removeAll everything", [](String s) { return s.removeAllOccurrences("ab"); }, "aabb", ""},
        {"removeAll empty pattern", [](String s) { return s.removeAllOccurrences(""); }, "abc", "abc"},
        {"removeSpaces", [](String s) { return s.removeSpaces(); }, " a b\tc ", "ab\tc"},
        {"replaceOccurrence", [](String s) { return s.replaceOccurrence("a", "xy", 1); }, "aaa", "axya"},
        {"replaceOccurrence missing", [](String s) { return s.replaceOccurrence("a", "xy", 3); }, "aaa", "aaa"},
        {"replaceLastOccurrence", [](String s) { return s.replaceLastOccurrence("aa", "b"); }, "aaa", "ba"},
        {"replaceAll fixed point", [](String s) { return s.replaceAllOccurrences("\r\n", "\n"); }, "\r\r\n", "\n"},
        {"replaceAll CRLF text", [](String s) { return s.replaceAllOccurrences("\r\n", "\n"); }, "a\r\nb\r\n", "a\nb\n"},
        {"replaceAll placeholder",
         [](String s) { return s.replaceAllOccurrences("{MENU_NAME}", "Main"); }, "{MENU_NAME}: {MENU_NAME}",
         "Main: Main"},
        {"replaceAll cascade", [](String s) { return s.replaceAllOccurrences("ab", "a"); }, "abbb", "a"},
        {"replaceAll swap", [](String s) { return s.replaceAllOccurrences("ab", "ba"); }, "aabab", "bbaaa"},
        {"replaceAll backslash", [](String s) { return s.replaceAllOccurrences("\\", "/"); }, "a\\b\\c", "a/b/c"},
        // Without a fixed point every original occurrence is replaced once.
        {"replaceAll r contains p", [](String s) { return s.replaceAllOccurrences("a", "ba"); }, "aca", "bacba"},
        {"replaceAll r equals p", [](String s) { return s.replaceAllOccurrences("ab", "ab"); }, "abab", "abab"},
        {"replaceAll empty pattern", [](String s) { return s.replaceAllOccurrences("", "x"); }, "ab", "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.op(String(c.text)), c.expected);
    }
}

// Replacing the first occurrence from the start each time, the literal rule the fast form must agree with.
String replaceAllSlowly(String s, const String& p, const String& r) {
    // The search restarts at the beginning because a replacement can complete a match that starts
    // earlier: with "ab" to "b", "aab" matches at 1, becomes "ab" and then matches at 0. The loop
    // ends only for rules that settle, so p must not be empty or occur in r.
    for (size_t pos = s.find(p); pos != std::string::npos; pos = s.find(p)) s.replace(pos, p.size(), r);
    return s;
}

TEST(StringTest, ReplaceAllMatchesTheRepeatedFirstReplacement) {
    const char* texts[] = {"", "a", "ab", "aab", "abab", "aabbab", "baabba", "abcabcab", "aaabbbaaabbb"};
    // Every rule here shortens the text, moves each b ahead of an a, or turns a into b, so the
    // slow version is sure to end.
    const struct {
        const char* p;
        const char* r;
    } rules[] = {{"ab", ""}, {"ab", "a"}, {"ab", "b"}, {"ab", "ba"}, {"aab", "b"}, {"abc", "c"}, {"ba", "a"}, {"a", "b"}};
    for (const auto& rule : rules) {
        for (const char* text : texts) {
            SCOPED_TRACE(std::string(text) + " / " + rule.p + " -> " + rule.r);
            EXPECT_EQ(String(text).replaceAllOccurrences(rule.p, rule.r), replaceAllSlowly(text, rule.p, rule.r));
        }
    }
}

TEST(StringTest, ReplaceAllMatchesTheRepeatedFirstReplacementOnGeneratedTexts) {
    // New rules must settle on any text over a, b and c, or replaceAllSlowly() will loop forever.
    const struct {
        const char* p;
        const char* r;
    } rules[] = {{"ab", ""}, {"aab", "b"}, {"abb", "a"}, {"aba", "b"}, {"ba", "ab"}, {"abc", ""}, {"cab", "bc"},
                 {"ab", "b"}, {"ba", "a"}, {"aa", "a"}, {"a", ""}, {"a", "c"}};
    // A fixed seed produces the same texts on every run, so a failure can be repeated.
    uint32_t seed = 12345;
    for (int round = 0; round < 300; ++round) {
        std::string text;
        // Lengths cycle through 0 to 39, so the empty text is covered too.
        const size_t length = round % 40;
        for (size_t i = 0; i < length; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // The low bits of such a generator repeat after short periods, so the letter is picked
            // from the upper half. Three letters keep matches frequent.
            text.push_back(static_cast<char>('a' + (seed >> 16) % 3));
        }
        for (const auto& rule : rules) {
            SCOPED_TRACE(text + " / " + rule.p + " -> " + rule.r);
            EXPECT_EQ(String(text).replaceAllOccurrences(rule.p, rule.r), replaceAllSlowly(text, rule.p, rule.r));
        }
    }
}

// Rules that settle only after many more replacements than the text is long still reach their fixed point.
TEST(StringTest, ReplaceAllReachesLateFixedPoints) {
    // Moving 200 b's past 200 a's takes 40000 swaps on 400 characters. In the growing case each a
    // doubles the b's it passes, so ten of them turn one b into 1024 after 1023 replacements, and
    // 11 characters become 1034. A step limit based only on the text length would stop such rules
    // too early.
    const struct {
        const char* name;
        std::string text;
        const char* p;
        const char* r;
    } cases[] = {
        {"length kept, quadratic steps", std::string(200, 'a') + std::string(200, 'b'), "ab", "ba"},
        {"longer pattern, length kept", std::string(120, 'a') + std::string(120, 'b'), "aab", "baa"},
        {"shrinking", std::string(300, 'a') + std::string(300, 'b'), "aab", "b"},
        {"growing 100 times, then settles", std::string(10, 'a') + "b", "ab", "bba"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const String expected = replaceAllSlowly(c.text, c.p, c.r);
        String fast(c.text);
        fast.replaceAllOccurrences(c.p, c.r);
        EXPECT_EQ(fast, expected);
        // Comparing with the slow result is not the only check: at a fixed point the pattern must
        // be gone.
        EXPECT_EQ(fast.find(c.p), std::string::npos);
    }
}

TEST(StringTest, ReplaceAllEndsForARuleThatNeverSettles) {
    // "ab" -> "bbaa" settles only after exponentially many steps; the call must still return.
    String s("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab");
    s.replaceAllOccurrences("ab", "bbaa");
    // The exact text is left open, so only returning with something in the string is required.
    EXPECT_FALSE(s.empty());
}

TEST(StringTest, Trimming) {
    struct Case {
        const char* name;
        const char* text;
        bool (String::*op)();
        const char* expected;
        bool result;
    };
    // The returned flag tells whether the string is empty afterwards, not whether anything was
    // cut: " a " is trimmed to "a" and gives false, while an already empty string gives true.
    // Vertical tabs are not trimmed.
    const Case cases[] = {
        {"trim all whitespace", " \t\r\n", &String::trim, "", true},
        {"trim around a", " a ", &String::trim, "a", false},
        {"trim empty", "", &String::trim, "", true},
        {"trimLeft", " \ta \t", &String::trimLeft, "a \t", false},
        {"trimRight", " \ta \n", &String::trimRight, " \ta", false},
        {"trimRight empty after", "\n\n", &String::trimRight, "", true},
        {"trim keeps other bytes", "\va\v", &String::trim, "\va\v", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        String s(c.text);
        EXPECT_EQ((s.*c.op)(), c.result);
        EXPECT_EQ(s, c.expected);
    }
    // trimSpaces() removes only the space character, so a tab stops it: "  a\t " loses its outer
    // spaces but keeps the tab.
    EXPECT_EQ(String("  a\t ").trimSpaces(), "a\t");
    EXPECT_EQ(String("   ").trimSpaces(), "");
    EXPECT_EQ(String("\ta b ").trimSpaces(), "\ta b");
}

TEST(StringTest, Tests) {
    EXPECT_TRUE(String("").consistsOfWhitespaceCharacters());
    EXPECT_TRUE(String(" \t\r\n").consistsOfWhitespaceCharacters());
    EXPECT_FALSE(String(" x ").consistsOfWhitespaceCharacters());

    const String abc("abc");
    // The second argument is the number of characters compared. With 0 any text matches, but a
    // null prefix fails even then, and a count longer than the string fails as well.
    EXPECT_TRUE(abc.startsWith("xyz", 0));
    EXPECT_TRUE(abc.startsWith("ab", 2));
    EXPECT_FALSE(abc.startsWith("ax", 2));
    EXPECT_FALSE(abc.startsWith(nullptr, 0));
    EXPECT_FALSE(abc.startsWith("abcd", 4));
    EXPECT_TRUE(abc.endsWith("bc", 2));
    EXPECT_TRUE(abc.endsWith("abc", 3));
    EXPECT_FALSE(abc.endsWith("abc", 4));
    EXPECT_FALSE(abc.endsWith(nullptr, 1));

    struct Case {
        const char* text;
        bool allowMinus;
        bool numeric;
    };
    // With allowMinus a lone "-" passes although it has no digit, so a true result does not
    // promise a number. The minus is accepted only in front, and an empty string is not numeric.
    const Case cases[] = {
        {"-12", true, true}, {"-", true, true},  {"-12", false, false}, {"1-2", true, false},
        {"", true, false},   {"007", false, true}, {"1.5", false, false}, {" 1", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.allowMinus ? " allowMinus" : ""));
        EXPECT_EQ(String(c.text).isNumeric(c.allowMinus), c.numeric);
    }

    // Only ASCII letters change case; bytes such as \xe9 pass through untouched, which keeps
    // multi-byte text intact.
    EXPECT_EQ(String("aZ9\xe9-").toUpper(), "AZ9\xe9-");
    EXPECT_EQ(String("AbC\xc9").toLower(), "abc\xc9");
}

TEST(StringTest, Numbers) {
    EXPECT_EQ(String::number(255, 16), "FF");
    EXPECT_EQ(String::number(8, 8), "10");
    // Base 2 is not supported and gives an empty string.
    EXPECT_EQ(String::number(5, 2), "");
    EXPECT_EQ(String::number(-42, 10), "-42");
    // In base 16 a negative number is written as its 32-bit unsigned pattern, while base 10 keeps
    // the sign.
    EXPECT_EQ(String::number(-1, 16), "FFFFFFFF");

    // Conversion reads the leading number and ignores what follows. Text without one gives 0, the
    // same as a real zero, and a value that is too large is limited to INT32_MAX.
    EXPECT_EQ(String::toInt("42abc"), 42);
    EXPECT_EQ(String::toInt("  -7"), -7);
    EXPECT_EQ(String::toInt("abc"), 0);
    EXPECT_EQ(String::toInt(""), 0);
    EXPECT_EQ(String::toInt("99999999999"), INT32_MAX);
    EXPECT_FLOAT_EQ(String::toFloat("1.5x"), 1.5f);
    EXPECT_DOUBLE_EQ(String::toDouble("-0.25"), -0.25);
    EXPECT_DOUBLE_EQ(String::toDouble("x"), 0.0);
}

TEST(StringTest, ParseUInt) {
    const char digits[] = "12345";
    unsigned int out = 77;
    // The second pointer is the last character itself, not one past it: digits + 4 points at the
    // 5, and the pair + 1 and + 2 below reads "23".
    EXPECT_TRUE(String::parseUInt(digits, digits + 4, &out));
    EXPECT_EQ(out, 12345u);
    EXPECT_TRUE(String::parseUInt(digits + 1, digits + 2, &out));
    EXPECT_EQ(out, 23u);

    const char bad[] = "12a4";
    out = 77;
    EXPECT_FALSE(String::parseUInt(bad, bad + 3, &out));
    // A failed parse leaves the output as it was.
    EXPECT_EQ(out, 77u);

    // With an inclusive end, no characters are expressed by a last pointer one before the first.
    // That succeeds and replaces the 77 with 0.
    EXPECT_TRUE(String::parseUInt(digits + 1, digits, &out));  // empty range
    EXPECT_EQ(out, 0u);
    EXPECT_FALSE(String::parseUInt(nullptr, digits, &out));
}

TEST(StringTest, QueryPointer) {
    struct Case {
        const char* text;
        bool ok;
        int32_t out;
    };
    // The text is read as hexadecimal with an optional 0x. 7FFFFFFF is the largest accepted value;
    // 80000000 is one more and fails.
    const Case cases[] = {
        {"1F", true, 0x1F},   {"0x10", true, 16},     {"7FFFFFFF", true, INT32_MAX},
        {"80000000", false, 0}, {"zz", false, 0},    {"123456789A", false, 0},
        {"-1", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from 5 shows that a failure on these texts really writes 0.
        int32_t out = 5;
        EXPECT_EQ(String::queryPointer(c.text, &out), c.ok);
        EXPECT_EQ(out, c.out);
    }
    int32_t out = 5;
    EXPECT_FALSE(String::queryPointer("", &out));
    // Empty text is the exception among the failures: it leaves the output unchanged.
    EXPECT_EQ(out, 5);
}

TEST(StringTest, SplitAndJoin) {
    struct Case {
        const char* name;
        const char* text;
        const char* separators;
        String::SplitBehaviour behaviour;
        Parts expected;
    };
    // Each character of the separator string splits on its own. KeepEmpty keeps empty parts at the
    // front and in the middle, but nothing is added after a final separator: "a," gives one part,
    // and "," gives a single empty one.
    const Case cases[] = {
        {"keep empty", ",a,,b,", ",", String::KeepEmpty, {"", "a", "", "b"}},
        {"skip empty", ",a,,b,", ",", String::SkipEmpty, {"a", "b"}},
        {"trailing separator", "a,", ",", String::KeepEmpty, {"a"}},
        {"lone separator", ",", ",", String::KeepEmpty, {""}},
        {"empty text", "", ",", String::KeepEmpty, {}},
        {"separator set", "a;b c", "; ", String::KeepEmpty, {"a", "b", "c"}},
        {"no separator", "abc", ",", String::SkipEmpty, {"abc"}},
        {"lines", "x\n\ny\n", "\n", String::KeepEmpty, {"x", "", "y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(String(c.text).split(c.separators, c.behaviour), c.expected);
    }
    EXPECT_EQ(String("a/b//c").split('/', String::SkipEmpty), (Parts{"a", "b", "c"}));

    EXPECT_EQ(lyr::join(Parts{}, ","), "");
    EXPECT_EQ(lyr::join(Parts{"a"}, ","), "a");
    EXPECT_EQ(lyr::join(Parts{"a", "", "b"}, ", "), "a, , b");
    // Joining restores the text only because it does not end in a separator; "a," would come back
    // as "a".
    const String text(",a,,b");
    EXPECT_EQ(lyr::join(text.split(',', String::KeepEmpty), ","), text);
}

TEST(StringTest, HashesLikeTheStandardString) {
    // Equal content must hash the same as in std::string, so the two types can be looked up by one
    // hash value.
    EXPECT_EQ(std::hash<String>()(String("key")), std::hash<std::string>()(std::string("key")));
    std::unordered_set<String> set{"a", "b", "a"};
    EXPECT_EQ(set.size(), 2u);
}

}  // namespace
