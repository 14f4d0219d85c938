/*
 * Builds tar archives in memory, reads them back from bytes or from disk, and damages or edits
 * them to check result codes and surviving entries. Offsets into the raw bytes follow the tar
 * layout: a 512-byte header, then data padded to a full block, with two zero blocks closing the
 * file. Archive::bytes() holds the entries without those closing blocks, so tests that bypass the
 * Writer must append 1024 zero bytes, by fileBytes() or by hand.
 */
#include "tar7z/tar7z.h"
#include "tests/support/buildpaths.h"
#include "tests/support/fiforelease.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

std::vector<char> bytesOf(const std::string& text)
{
    return std::vector<char>(text.begin(), text.end());
}

std::string contentsOf(const tar7z::Entry& entry)
{
    // The length is passed explicitly, so zero bytes in the data do not cut the string short and
    // block padding stays out of it.
    return std::string(entry.contents(), size_t(entry.size));
}

fs::path tempFile(const std::string& name)
{
    return fs::temp_directory_path() / ("lyr_tar7z_" + std::to_string(::getpid()) + "_" + name);
}

// The file bytes of an archive as the writer saves it.
std::vector<char> fileBytes(const tar7z::Archive& archive)
{
    std::vector<char> bytes = archive.bytes();
    bytes.resize(bytes.size() + 1024, '\0');
    return bytes;
}

// Overwrites in place, with offset counted from the start of the header. No terminator is added,
// so a shorter text leaves the old tail of the field standing, and the write must fit inside the
// buffer.
void setField(std::vector<char>& bytes, size_t header, size_t offset, const std::string& text)
{
    std::memcpy(bytes.data() + header + offset, text.data(), text.size());
}

// A changed header no longer matches its stored checksum, so this comes after the last edit when
// the reader should get past that check. Seven octal digits and the zero byte from snprintf fill
// the 8 bytes at offset 148.
void fixChecksum(std::vector<char>& bytes, size_t header)
{
    char field[9];
    std::snprintf(field, sizeof field, "%07o", tar7z::Archive::headerChecksum(bytes.data() + header));
    std::memcpy(bytes.data() + header + 148, field, 8);
}

TEST(Tar7zTest, WrittenArchiveReadsBack)
{
    tar7z::Archive archive;
    ASSERT_TRUE(archive.add("a.txt", bytesOf("hello"), true));
    // 700 bytes need two data blocks, leaving 1024 - 700 = 324 bytes of padding that must not show
    // up in the contents.
    ASSERT_TRUE(archive.add("b.bin", std::vector<unsigned char>(700, 0xAB), true));
    EXPECT_EQ(archive.count(), 2u);

    const fs::path path = tempFile("two.tar");
    ASSERT_EQ(tar7z::Writer().write(path.string(), archive), tar7z::Ok);
    // 512 + one data block, 512 + two data blocks, two end blocks.
    EXPECT_EQ(fs::file_size(path), 512u + 512u + 512u + 1024u + 1024u);

    tar7z::Archive read;
    ASSERT_EQ(tar7z::Reader().read(path.string(), read), tar7z::Ok);
    ASSERT_EQ(read.count(), 2u);
    ASSERT_NE(read.file("a.txt"), nullptr);
    EXPECT_EQ(contentsOf(*read.file("a.txt")), "hello");
    ASSERT_NE(read.file("b.bin"), nullptr);
    EXPECT_EQ(contentsOf(*read.file("b.bin")), std::string(700, char(0xAB)));
    EXPECT_FALSE(read.file("a.txt")->longName);
    EXPECT_EQ(read.file("missing"), nullptr);
    fs::remove(path);
}

TEST(Tar7zTest, LongNameRoundTrip)
{
    const std::string name(120, 'n');
    tar7z::Archive archive;
    ASSERT_TRUE(archive.add(name, bytesOf("data"), true));
    const std::vector<char>& bytes = archive.bytes();
    // A long name is stored as a record of its own before the entry: record header at 0, the name
    // from 512, the entry's real header at 1024.
    EXPECT_EQ(std::string(bytes.data()), "././@LongLink");
    EXPECT_EQ(bytes[156], 'L');
    // Octal 170 is 64 + 56 = 120, the length of the name without a zero byte.
    EXPECT_EQ(std::string(bytes.data() + 124, 11), "00000000170");
    EXPECT_EQ(std::string(bytes.data() + 512, 120), name);
    // The entry's own header carries the first 99 characters.
    EXPECT_EQ(std::string(bytes.data() + 1024), name.substr(0, 99));

    tar7z::Archive read;
    ASSERT_EQ(tar7z::Reader().readBytes(fileBytes(archive), read), tar7z::Ok);
    const tar7z::Entry* entry = read.file(name);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->longName);
    EXPECT_EQ(entry->name, name);
    EXPECT_EQ(contentsOf(*entry), "data");
}

TEST(Tar7zTest, ReadsGnuTarArchives)
{
    tar7z::Archive archive;
    ASSERT_EQ(tar7z::Reader().read(std::string(lyrtest::paths::tar7zTestData) + "/gnu_b1.tar", archive), tar7z::Ok);
    ASSERT_EQ(archive.count(), 3u);
    EXPECT_EQ(contentsOf(*archive.file("a.txt")), "hello");
    const tar7z::Entry* binary = archive.file("b.bin");
    ASSERT_NE(binary, nullptr);
    // The expected pattern is zero at 0, 251 and 502 and also exceeds 127, so it shows contents
    // cut at a zero byte; the cast keeps a signed char from comparing as negative.
    ASSERT_EQ(binary->size, 700);
    for (int i = 0; i < 700; ++i)
        ASSERT_EQ(static_cast<unsigned char>(binary->contents()[i]), (i * 7) % 251) << i;
    // GNU tar writes the long name with a terminating zero byte.
    const tar7z::Entry* longNamed = archive.file(std::string(119, 'n') + "Z");
    ASSERT_NE(longNamed, nullptr);
    EXPECT_TRUE(longNamed->longName);
    EXPECT_EQ(contentsOf(*longNamed), "long name data");

    // The default blocking factor pads with more zero blocks: the first is read as a header.
    const std::string file = std::string(lyrtest::paths::tar7zTestData) + "/gnu_b20.tar";
    EXPECT_EQ(tar7z::Reader().read(file, archive), tar7z::BadChecksum);
}

TEST(Tar7zTest, ResultCodes)
{
    tar7z::Archive good;
    ASSERT_TRUE(good.add("a.txt", bytesOf("hello"), true));
    ASSERT_TRUE(good.add(std::string(120, 'n'), bytesOf("x"), true));
    // These 4096 bytes hold the header of "a.txt" at 0 and its data at 512, the long-name record
    // at 1024 with the name at 1536, the second entry's own header at 2048 and its data at 2560,
    // and the end blocks from 3072.
    const std::vector<char> base = fileBytes(good);
    const size_t longRecord = 1024; // header of the long-name record of the second entry

    struct Case
    {
        const char* name;
        std::function<void(std::vector<char>&)> mutate;
        int expected;
    };
    // The last 1024 bytes must be the zero end, so an extra zero block is read as a header and
    // fails its checksum, while a missing one pulls entry data into the end. Header edits call
    // fixChecksum() to reach the later checks, except where the checksum is the target. The '/'
    // goes into the long name, which lies in a data block outside the header's checksum.
    // std::string("COM1", 5) includes the zero byte; without it the old last letter would stay and
    // the name would read "COM1t".
    const Case cases[] = {
        {"untouched", [](std::vector<char>&) {}, tar7z::Ok},
        {"three zero blocks", [](std::vector<char>& b) { b.resize(b.size() + 512, '\0'); }, tar7z::BadChecksum},
        {"one zero block", [](std::vector<char>& b) { b.resize(b.size() - 512); }, tar7z::BadEnd},
        {"shorter than two blocks", [](std::vector<char>& b) { b.assign(1023, '\0'); }, tar7z::BadEnd},
        {"empty file", [](std::vector<char>& b) { b.clear(); }, tar7z::BadEnd},
        {"only the end blocks", [](std::vector<char>& b) { b.assign(1024, '\0'); }, tar7z::Ok},
        {"non-zero end", [](std::vector<char>& b) { b.back() = 1; }, tar7z::BadEnd},
        {"directory entry", [](std::vector<char>& b) { b[156] = '5'; fixChecksum(b, 0); }, tar7z::BadEntry},
        {"reserved name", [](std::vector<char>& b) { setField(b, 0, 0, std::string("COM1", 5)); fixChecksum(b, 0); },
         tar7z::BadEntry},
        {"name with a folder", [](std::vector<char>& b) { setField(b, 0, 0, "d/a.txt"); fixChecksum(b, 0); },
         tar7z::BadEntry},
        {"checksum mismatch", [](std::vector<char>& b) { b[10] = 'q'; }, tar7z::BadChecksum},
        {"checksum not octal", [](std::vector<char>& b) { setField(b, 0, 148, "99999999"); }, tar7z::BadChecksum},
        {"size not octal", [](std::vector<char>& b) { setField(b, 0, 124, "0000000009x"); fixChecksum(b, 0); },
         tar7z::Malformed},
        {"size past the end", [](std::vector<char>& b) { setField(b, 0, 124, "77777777777"); fixChecksum(b, 0); },
         tar7z::Malformed},
        {"long name followed by a long name",
         [&](std::vector<char>& b) { b[longRecord + 1024 + 156] = 'L'; fixChecksum(b, longRecord + 1024); },
         tar7z::Malformed},
        {"long name of a folder",
         [&](std::vector<char>& b) { b[longRecord + 512 + 3] = '/'; }, tar7z::BadEntry},
        {"long name record last",
         [&](std::vector<char>& b) { b.erase(b.begin() + longRecord + 1024, b.end() - 1024); }, tar7z::Malformed},
        {"long name record unpadded",
         [&](std::vector<char>& b) { b.erase(b.begin() + longRecord + 512 + 120, b.end() - 1024); },
         tar7z::Malformed},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<char> bytes = base;
        c.mutate(bytes);
        tar7z::Archive archive;
        EXPECT_EQ(tar7z::Reader().readBytes(bytes, archive), c.expected);
    }

    tar7z::Archive archive;
    EXPECT_EQ(tar7z::Reader().read(tempFile("missing.tar").string(), archive), tar7z::CannotOpen);
    const std::string fifo = tempFile("fifo.tar").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        // Opening a FIFO for reading normally blocks until a writer appears, so a reader that does
        // not refuse such a path would wait here. The inner scope ends the helper before the FIFO
        // is removed.
        lyrtest::FifoRelease release(fifo, lyrtest::FifoRelease::Waiting::Reader);
        EXPECT_EQ(tar7z::Reader().read(fifo, archive), tar7z::CannotOpen);
        EXPECT_FALSE(release.finish()) << "the read waited on a FIFO";
    }
    std::filesystem::remove(fifo);
    EXPECT_EQ(tar7z::Writer().write("/nonexistent-folder/x.tar", good), tar7z::CannotOpen);
}

TEST(Tar7zTest, UnpaddedLastEntryStopsAtTheEnd)
{
    tar7z::Archive good;
    ASSERT_TRUE(good.add("a.txt", bytesOf("hello"), true));
    ASSERT_TRUE(good.add("b.txt", bytesOf("world!"), true));
    std::vector<char> bytes = good.bytes();
    // 2048 bytes shrink to 1542, ending right after the 6 bytes of "world!"; with the end blocks
    // the file has 2566 bytes, no multiple of 512. The reader has to accept data that stops at the
    // entry's size.
    bytes.resize(bytes.size() - 512 + 6); // drop the padding of the last entry
    bytes.resize(bytes.size() + 1024, '\0');

    tar7z::Archive archive;
    ASSERT_EQ(tar7z::Reader().readBytes(bytes, archive), tar7z::Ok);
    ASSERT_NE(archive.file("b.txt"), nullptr);
    EXPECT_EQ(contentsOf(*archive.file("b.txt")), "world!");

    // Such an archive, edited and written, reads back whole: new headers start on a block boundary.
    struct Case
    {
        const char* name;
        std::function<void(tar7z::Archive&)> edit;
        std::map<std::string, std::string> expected;
    };
    // The last data ends at 1542, so the header of an added entry belongs at 2048. Placed directly
    // at 1542 it would be missed by a reader that steps in whole blocks.
    const Case cases[] = {
        {"written unchanged", [](tar7z::Archive&) {}, {{"a.txt", "hello"}, {"b.txt", "world!"}}},
        {"an entry added", [](tar7z::Archive& a) { a.add("c.txt", bytesOf("third"), true); },
         {{"a.txt", "hello"}, {"b.txt", "world!"}, {"c.txt", "third"}}},
        {"a long name added", [](tar7z::Archive& a) { a.add(std::string(120, 'n'), bytesOf("long"), true); },
         {{"a.txt", "hello"}, {"b.txt", "world!"}, {std::string(120, 'n'), "long"}}},
        {"the first removed, one added",
         [](tar7z::Archive& a) {
             a.remove("a.txt");
             a.add("c.txt", bytesOf("third"), true);
         },
         {{"b.txt", "world!"}, {"c.txt", "third"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tar7z::Archive edited;
        ASSERT_EQ(tar7z::Reader().readBytes(bytes, edited), tar7z::Ok);
        c.edit(edited);
        const std::string path = tempFile("unpadded_edit.tar").string();
        ASSERT_EQ(tar7z::Writer().write(path, edited), tar7z::Ok);
        tar7z::Archive again;
        ASSERT_EQ(tar7z::Reader().read(path, again), tar7z::Ok);
        std::map<std::string, std::string> found;
        for (const tar7z::Entry& entry : again.entries())
            found[entry.name] = contentsOf(entry);
        // Comparing whole maps also catches an entry too many, such as a removed one that is still
        // there.
        EXPECT_EQ(found, c.expected);
        std::filesystem::remove(path);
    }
}

TEST(Tar7zTest, FileNames)
{
    struct Case
    {
        std::string name;
        bool valid;
    };
    // Device names are refused in upper case and without an extension: "COM1" fails, while
    // "COM1.txt" and "con" pass. The explicit length 3 keeps the zero byte inside the name; a
    // plain literal would end there and test the valid name "a".
    const Case cases[] = {
        {"a.txt", true},         {"con", true},          {"COM1.txt", true},     {"", false},
        {"COM1", false},         {"LPT9", false},        {"NUL", false},         {"a/b", false},
        {"a\\b", false},         {"a:b", false},         {"a*", false},          {"a?", false},
        {"a|b", false},          {"<a>", false},         {"\"a\"", false},       {"a\tb", false},
        {std::string("a\0b", 3), false},                 {std::string(200, 'x'), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tar7z::Archive::validateFileName(c.name), c.valid);
        tar7z::Archive archive;
        // add() must agree with validateFileName(), and a refused name must leave the archive
        // empty.
        EXPECT_EQ(archive.add(c.name, bytesOf("x"), true), c.valid);
        EXPECT_EQ(archive.count(), c.valid ? 1u : 0u);
    }
}

TEST(Tar7zTest, RemoveKeepsOtherEntries)
{
    const std::string longName(150, 'L');
    struct Case
    {
        const char* name;
        std::string removed;
    };
    const Case cases[] = {{"first", "a"}, {"middle long name", longName}, {"last", "c"}, {"unknown", "zzz"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tar7z::Archive archive;
        // The long-named entry takes 2560 bytes: record header, name block, own header and two
        // blocks for its 600 bytes. Removing it moves the header of "c" from 3584 to 1024, so the
        // remaining entries are looked up again and their contents compared.
        const std::vector<std::pair<std::string, std::string>> entries = {
            {"a", "first data"}, {longName, std::string(600, 'm')}, {"c", "third"}};
        for (const auto& [name, data] : entries)
            ASSERT_TRUE(archive.add(name, bytesOf(data), true));
        archive.remove(c.removed);
        for (const auto& [name, data] : entries)
        {
            const tar7z::Entry* entry = archive.file(name);
            if (name == c.removed)
            {
                EXPECT_EQ(entry, nullptr);
                continue;
            }
            ASSERT_NE(entry, nullptr) << name;
            EXPECT_EQ(contentsOf(*entry), data);
        }
        // The edited bytes still form a valid archive.
        tar7z::Archive read;
        ASSERT_EQ(tar7z::Reader().readBytes(fileBytes(archive), read), tar7z::Ok);
        EXPECT_EQ(read.count(), archive.count());
    }
}

TEST(Tar7zTest, AddReplacesAnEntryOfTheSameName)
{
    tar7z::Archive archive;
    ASSERT_TRUE(archive.add("a", bytesOf("old"), true));
    ASSERT_TRUE(archive.add("b", bytesOf("other"), true));
    ASSERT_TRUE(archive.add("a", bytesOf("new"), false));
    EXPECT_EQ(archive.count(), 2u);
    EXPECT_EQ(contentsOf(*archive.file("a")), "new");
    EXPECT_EQ(contentsOf(*archive.file("b")), "other");
    // Two entries of one header and one data block each. Had the old "a" stayed in the bytes,
    // there would be six blocks.
    EXPECT_EQ(archive.bytes().size(), 4u * 512u);
}

} // namespace
