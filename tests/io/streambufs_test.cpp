/*
 * Drives the two stream buffers, one over a byte range in memory and one over a C FILE, mostly
 * through std::istream and in places directly. The main concern is the position: single reads,
 * bulk reads, put-backs and seeks are mixed, and each must go on from where the one before
 * stopped. A read that hits the end or a refused put-back leaves error bits in the istream, so
 * clear() has to come before the next operation. Expected values are worked out from offsets in
 * short texts whose bytes mostly differ.
 */
#include "io/streambufs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <istream>
#include <string>

using lyr::util::CharArrayIBuf;
using lyr::util::FileIStreamBuf;

namespace
{

TEST(CharArrayIBuf, ReadsAndPutsBack)
{
    const char bytes[] = {'a', 'b', 'c'};
    CharArrayIBuf buf(bytes, bytes + 3);
    std::istream in(&buf);
    EXPECT_EQ(in.rdbuf()->in_avail(), 3);
    EXPECT_EQ(in.get(), 'a');
    EXPECT_EQ(in.get(), 'b');
    EXPECT_EQ(in.peek(), 'c');
    EXPECT_EQ(in.get(), 'c');
    EXPECT_EQ(in.get(), std::char_traits<char>::eof());
    // The get at the end set failbit, and with it putback would fail before it even asked the
    // buffer.
    in.clear();
    // The byte before the position is c, so x does not match. The refusal sets badbit, hence the
    // clear() that follows.
    EXPECT_FALSE(in.putback('x').good()) << "only the byte before the position can be put back";
    in.clear();
    EXPECT_TRUE(in.putback('c').good());
    EXPECT_EQ(in.get(), 'c');
    EXPECT_TRUE(in.unget().good());
    EXPECT_EQ(in.get(), 'c');
}

TEST(CharArrayIBuf, PutBackHighBytes)
{
    const char bytes[] = {static_cast<char>(200), 65};
    CharArrayIBuf buf(bytes, bytes + 2);
    // Where char is signed, this byte is stored as 200 - 256 = -56. It must come out as 200, since
    // negative results are kept for end of file.
    EXPECT_EQ(buf.sbumpc(), 200);
    EXPECT_EQ(buf.sbumpc(), 65);
    EXPECT_EQ(buf.sputbackc(65), 65);
    EXPECT_EQ(buf.sputbackc(static_cast<char>(200)), 200);
    EXPECT_EQ(buf.sputbackc('z'), std::char_traits<char>::eof()) << "at the beginning";
}

TEST(CharArrayIBuf, BulkReadsAndSeeksStayInTheRange)
{
    const char bytes[] = {'a', 'b', 'c'};
    CharArrayIBuf buf(bytes, bytes + 3);
    std::istream in(&buf);
    char out[10] = {};
    // Asks for more than there is: three bytes arrive, and the short read sets both eofbit and
    // failbit.
    in.read(out, 10);
    EXPECT_EQ(in.gcount(), 3);
    EXPECT_EQ(std::string(out, 3), "abc");
    in.clear();
    EXPECT_EQ(in.get(), std::char_traits<char>::eof());

    // Valid positions run from 0 to 3, the end included. In the row "huge", adding the offset to
    // position 1 would overflow, so the range has to be checked without forming that sum.
    const struct
    {
        const char* name;
        std::streamoff offset;
        std::ios_base::seekdir direction;
        std::streamoff expected;  // -1: refused, position unchanged
    } cases[] = {
        {"last byte from the end", -1, std::ios_base::end, 2},
        {"start", 0, std::ios_base::beg, 0},
        {"end", 0, std::ios_base::end, 3},
        {"before the beginning", -1, std::ios_base::beg, -1},
        {"past the end", 1, std::ios_base::end, -1},
        {"far before", -100, std::ios_base::cur, -1},
        {"huge", std::numeric_limits<std::streamoff>::max(), std::ios_base::cur, -1},
        {"lowest", std::numeric_limits<std::streamoff>::min(), std::ios_base::end, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row starts from position 1, so a refused seek can be recognized by the position
        // still being 1.
        buf.pubseekoff(1, std::ios_base::beg);
        const std::streamoff result = buf.pubseekoff(c.offset, c.direction);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(buf.pubseekoff(0, std::ios_base::cur), c.expected == -1 ? 1 : c.expected);
    }

    in.clear();
    in.seekg(-1, std::ios_base::end);
    EXPECT_EQ(in.get(), 'c');
    EXPECT_EQ(in.tellg(), 3);
    // A seek to a streampos reaches the buffer through seekpos, while the rows above went through
    // seekoff.
    in.seekg(std::streampos(1));
    EXPECT_EQ(in.get(), 'b');
}

// Holds the C file that a FileIStreamBuf reads. The fixture owns it; the buffers are locals of the
// tests, so they are gone before TearDown closes the file.
class TempFile : public ::testing::Test
{
protected:
    void open(const std::string& content)
    {
        // tmpfile has no name to clean up; the file vanishes when it is closed.
        file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        std::fwrite(content.data(), 1, content.size(), file);
        // Sets the position to the start, and C also requires such a step between writing to a
        // FILE and reading from it.
        std::rewind(file);
    }
    void TearDown() override
    {
        if (file)
            std::fclose(file);
    }
    std::FILE* file = nullptr;
};

TEST_F(TempFile, EmptyFile)
{
    open("");
    FileIStreamBuf buf(file, 256, 8);
    EXPECT_EQ(buf.sgetc(), std::char_traits<char>::eof());
    char out[4];
    EXPECT_EQ(buf.sgetn(out, 4), 0);
}

TEST_F(TempFile, CharacterReadsAcrossRefillsWithPutBack)
{
    std::string content;
    // The letters repeat every 26 bytes, which does not fit the 16-byte buffer, so a block lost or
    // read twice would show.
    for (int i = 0; i < 1000; ++i)
        content.push_back(static_cast<char>('a' + i % 26));
    open(content);
    FileIStreamBuf buf(file, 16, 4);
    std::istream in(&buf);
    std::string seen;
    int c;
    while ((c = in.get()) != std::char_traits<char>::eof())
    {
        seen.push_back(static_cast<char>(c));
        // Twenty bytes out of a 16-byte buffer mean that it was refilled. Four steps back lead to
        // offset 16 and four reads return to 20; these are not added to seen, which must still
        // equal the content.
        if (seen.size() == 20)
        {
            // Past a refill: up to the put-back size can go back.
            for (int i = 0; i < 4; ++i)
                ASSERT_TRUE(in.unget().good());
            for (int i = 0; i < 4; ++i)
                in.get();
        }
    }
    EXPECT_EQ(seen, content);
}

TEST_F(TempFile, MixedCharacterBulkReadsAndSeeksSeeTheBytesInOrder)
{
    open("0123456789abcdef");
    FileIStreamBuf buf(file, 256, 8);
    std::istream in(&buf);
    EXPECT_EQ(in.get(), '0');  // buffers the whole file
    char out[4] = {};
    in.read(out, 3);
    EXPECT_EQ(std::string(out, 3), "123") << "a bulk read hands out buffered bytes first";
    // The file itself has been read to its end by now; tellg must give the reader's position, one
    // byte plus three.
    EXPECT_EQ(in.tellg(), 4);
    // Two on from 4 is offset 6, counted from the reader's position and not from the file's.
    in.seekg(2, std::ios_base::cur);
    EXPECT_EQ(in.get(), '6');
    in.seekg(-2, std::ios_base::end);
    // From offset 14 only e and f are left of the four bytes asked for.
    in.read(out, 4);
    EXPECT_EQ(in.gcount(), 2);
    EXPECT_EQ(std::string(out, 2), "ef");
    in.clear();
    in.seekg(std::streampos(10));
    EXPECT_EQ(in.get(), 'a');
    in.seekg(-100, std::ios_base::beg);
    EXPECT_TRUE(in.fail());
}

// Put-backs after a bulk read give the bytes that read handed out last, whether they came from the buffer or
// straight from the file.
TEST_F(TempFile, PutBackAfterABulkRead)
{
    // The rest follows from the offsets. In the first row one get and a bulk read of 8 lead to
    // offset 9, one unget goes back to 8, and "89" remains. In the last row only 9 of the 12 bytes
    // exist, so the position is 10, and two steps back again leave "89".
    const struct
    {
        const char* name;
        unsigned int bufferSize;
        unsigned int putBack;
        std::streamsize bulk;  // after one get
        int ungets;
        const char* rest;      // read with get to the end
    } cases[] = {
        {"read past the buffer", 4, 1, 8, 1, "89"},
        {"several put-backs past the buffer", 4, 3, 8, 3, "6789"},
        {"read within the buffer", 16, 2, 3, 2, "23456789"},
        {"buffered bytes and file bytes", 2, 4, 9, 3, "789"},
        {"read past the end", 4, 2, 12, 2, "89"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // open() takes a new file for each row, so the one before has to be closed here; its
        // buffer went out of scope with the last round.
        if (file)
            std::fclose(file);
        open("0123456789");
        FileIStreamBuf buf(file, c.bufferSize, c.putBack);
        std::istream in(&buf);
        EXPECT_EQ(in.get(), '0');
        std::string bulk(static_cast<size_t>(c.bulk), '\0');
        in.read(bulk.data(), c.bulk);
        bulk.resize(static_cast<size_t>(in.gcount()));
        // substr stops at the end of the text just as the read does, so the row that asks for 12
        // bytes needs no special case.
        EXPECT_EQ(bulk, std::string("0123456789").substr(1, static_cast<size_t>(c.bulk)));
        // A bulk read cut short by the end set failbit, which would make the ungets fail.
        in.clear();
        for (int i = 0; i < c.ungets; ++i)
            ASSERT_TRUE(in.unget().good());
        std::string rest;
        for (int ch; (ch = in.get()) != std::char_traits<char>::eof();)
            rest.push_back(static_cast<char>(ch));
        EXPECT_EQ(rest, c.rest);
    }

    // A bulk read at the end reads nothing and leaves the put-back bytes as they were.
    if (file)
        std::fclose(file);
    open("abc");
    FileIStreamBuf buf(file, 16, 2);
    std::istream in(&buf);
    EXPECT_EQ(in.get(), 'a');
    EXPECT_EQ(in.get(), 'b');
    EXPECT_EQ(in.get(), 'c');
    char out[4];
    EXPECT_EQ(in.read(out, 4).gcount(), 0);
    in.clear();
    ASSERT_TRUE(in.unget().good());
    EXPECT_EQ(in.get(), 'c');
}

TEST_F(TempFile, BulkReadsAndSeeksOnly)
{
    open("header-body");
    // With a put-back size of 0 and no single-character read, only the bulk path is used. The
    // header ends at offset 6, the seek skips the dash, and four more bytes end at 11.
    FileIStreamBuf buf(file, 256, 0);
    std::istream in(&buf);
    char out[6] = {};
    in.read(out, 6);
    EXPECT_EQ(std::string(out, 6), "header");
    in.seekg(1, std::ios_base::cur);
    in.read(out, 4);
    EXPECT_EQ(std::string(out, 4), "body");
    EXPECT_EQ(in.tellg(), 11);
}

}
