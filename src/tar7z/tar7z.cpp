/*
 * Keeps a tar archive in memory as one byte buffer, a list of entries that address it by offset,
 * and an index from name to list position. Adding appends a header and zero-padded data in
 * 512-byte blocks; removing cuts those bytes out and moves the later entries down. The reader
 * strips the 1024 closing zero bytes and walks the headers to rebuild list and index, and the
 * writer puts the closing bytes back. Buffer, list and index have to change together, because each
 * refers to positions in another.
 */
#include "tar7z/tar7z.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>
#include <unordered_set>

namespace tar7z
{

namespace
{

constexpr uint64_t BlockSize = 512;
constexpr uint64_t EndSize = 1024;
// The largest value that 11 octal digits can hold.
constexpr uint64_t MaxSize = (uint64_t(1) << 33) - 1;
const char* const LongLinkName = "././@LongLink";

using InvalidFilenameSet = std::unordered_set<std::string>;

const InvalidFilenameSet& invalidFileNameSet()
{
    // Names that Windows reserves for devices, matched as the whole name in exactly this case.
    static const InvalidFilenameSet set = {
        "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
        "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
    return set;
}

uint64_t padded(uint64_t size)
{
    // Rounds up to whole blocks: 0 stays 0, 1 gives 512, 512 stays 512 and 513 gives 1024.
    return (size + BlockSize - 1) / BlockSize * BlockSize;
}

// Reads an octal field: optional leading blanks, 1 to maxDigits digits, then the end of the field,
// a zero byte or a blank.
bool parseOctal(const char* field, size_t width, size_t maxDigits, uint64_t& out)
{
    size_t i = 0;
    while (i < width && field[i] == ' ')
        ++i;
    uint64_t value = 0;
    size_t digits = 0;
    while (i < width && field[i] >= '0' && field[i] <= '7')
    {
        // The digit limit also rules out overflow: 11 digits need 33 bits at most.
        if (++digits > maxDigits)
            return false;
        value = value * 8 + uint64_t(field[i] - '0');
        ++i;
    }
    if (digits == 0)
        return false;
    if (i < width && field[i] != '\0' && field[i] != ' ')
        return false;
    out = value;
    return true;
}

// Fills the field from its last digit to its first, with leading zeros, then adds a zero byte, so
// it needs digits + 1 bytes. With 11 digits, 10 becomes 00000000012. Higher digits of a larger
// value are lost, so sizes and times are clamped to MaxSize beforehand.
void writeOctal(char* field, size_t digits, uint64_t value)
{
    for (size_t i = digits; i > 0; --i)
    {
        field[i - 1] = char('0' + (value & 7));
        value >>= 3;
    }
    field[digits] = '\0';
}

} // namespace

const char* Entry::contents() const
{
    // The entry points at the buffer object, not at its memory, so this stays right after the
    // buffer reallocates; a pointer returned earlier does not.
    return archive ? archive->data() + offset : nullptr;
}

bool Archive::validateFileName(const std::string& name)
{
    if (name.empty() || invalidFileNameSet().count(name) != 0)
        return false;
    for (unsigned char c : name)
    {
        // A zero byte is refused too: such a name could never be looked up by its text.
        if (c < 32)
            return false;
        switch (c)
        {
        case '<': case '>': case ':': case '"': case '/': case '\\': case '|': case '?': case '*':
            return false;
        default:
            break;
        }
    }
    return true;
}

unsigned Archive::headerChecksum(const char* header)
{
    // The checksum field itself, bytes 148 to 155, counts as eight blanks, so the sum is the same
    // before and after it is filled in. Bytes are added as unsigned, whatever the sign of char.
    unsigned sum = 8 * unsigned(' ');
    for (size_t i = 0; i < 148; ++i)
        sum += static_cast<unsigned char>(header[i]);
    for (size_t i = 156; i < BlockSize; ++i)
        sum += static_cast<unsigned char>(header[i]);
    return sum;
}

void Archive::appendHeader(std::vector<char>& bytes, const Entry& entry, bool longName, bool zeroTime)
{
    char header[BlockSize];
    std::memset(header, 0, sizeof header);
    // At most 99 characters, so the 100-byte name field keeps a closing zero byte.
    const std::string name = longName ? std::string(LongLinkName) : entry.name.substr(0, 99);
    std::memcpy(header, name.data(), name.size());
    std::memcpy(header + 100, "100777 ", 8);
    std::memcpy(header + 108, "     0 ", 8);
    std::memcpy(header + 116, "     0 ", 8);
    const uint64_t size = entry.size < 0 ? 0 : std::min<uint64_t>(uint64_t(entry.size), MaxSize);
    writeOctal(header + 124, 11, size);
    const int64_t now = zeroTime ? 0 : int64_t(std::time(nullptr));
    writeOctal(header + 136, 11, now < 0 ? 0 : std::min<uint64_t>(uint64_t(now), MaxSize));
    header[156] = longName ? 'L' : '0';
    // Has to come last: the sum covers every other field, the type byte included.
    writeOctal(header + 148, 7, headerChecksum(header));
    bytes.insert(bytes.end(), header, header + BlockSize);
}

bool Archive::add(const std::string& name, const std::vector<char>& data, bool zeroTime)
{
    return addBytes(name, data.data(), data.size(), zeroTime);
}

bool Archive::add(const std::string& name, const std::vector<unsigned char>& data, bool zeroTime)
{
    return addBytes(name, reinterpret_cast<const char*>(data.data()), data.size(), zeroTime);
}

bool Archive::addBytes(const std::string& name, const char* data, size_t size, bool zeroTime)
{
    if (!validateFileName(name) || size > MaxSize)
        return false;
    // Makes adding replace an entry of the same name. It runs before the start position is taken,
    // because it can shorten the buffer.
    remove(name);

    // A read archive may end with an unpadded last entry: the new header starts on the next block.
    m_bytes.resize(padded(m_bytes.size()), '\0');
    const size_t start = m_bytes.size();
    const bool longName = name.size() >= 100;
    if (longName)
    {
        // A name of 100 or more characters goes in front as a record of its own. For 150
        // characters that is a 512-byte header and 512 bytes of name, so with the real header the
        // data begins 1536 bytes after start.
        Entry record;
        record.size = int64_t(name.size());
        appendHeader(m_bytes, record, true, zeroTime);
        m_bytes.insert(m_bytes.end(), name.begin(), name.end());
        m_bytes.resize(start + BlockSize + padded(name.size()), '\0');
    }
    Entry entry;
    entry.name = name;
    entry.size = int64_t(size);
    appendHeader(m_bytes, entry, false, zeroTime);
    const size_t offset = m_bytes.size();
    // Entries address their data with 32-bit offsets.
    if (offset + padded(size) > std::numeric_limits<uint32_t>::max())
    {
        // Takes back the headers just written; no data has been appended yet.
        m_bytes.resize(start);
        return false;
    }
    m_bytes.insert(m_bytes.end(), data, data + size);
    m_bytes.resize(offset + padded(size), '\0');

    entry.offset = uint32_t(offset);
    entry.start = uint32_t(start);
    entry.archive = &m_bytes;
    entry.longName = longName;
    addEntry(name, entry);
    return true;
}

void Archive::remove(const std::string& name)
{
    auto it = m_index.find(name);
    if (it == m_index.end())
        return;
    const size_t position = it->second;
    // A copy, because the loop below changes the entries and the erase then shifts them.
    const Entry removed = m_entries[position];
    // The start includes a long-name record, so that goes too. For a short name with 10 bytes of
    // data at start 0, the data is at 512 and the end at 1024; an entry that started at 1024 moves
    // to 0.
    const uint64_t begin = removed.start;
    // Limited to the buffer, as a last entry that was read may lack its padding.
    const uint64_t end = std::min<uint64_t>(removed.offset + padded(uint64_t(removed.size)), m_bytes.size());
    const uint32_t span = uint32_t(end - begin);
    m_bytes.erase(m_bytes.begin() + std::ptrdiff_t(begin), m_bytes.begin() + std::ptrdiff_t(end));
    for (Entry& entry : m_entries)
    {
        if (entry.start > removed.start)
        {
            entry.offset -= span;
            entry.start -= span;
        }
    }
    m_entries.erase(m_entries.begin() + std::ptrdiff_t(position));
    m_index.erase(it);
    // List positions behind the removed one drop by one: after removing position 1, the entry at 2
    // is found at 1.
    for (auto& [key, index] : m_index)
    {
        if (index > position)
            --index;
    }
}

void Archive::addEntry(const std::string& name, const Entry& entry)
{
    m_entries.push_back(entry);
    // For a repeated name the index then leads to the later entry, while the earlier one stays in
    // the list.
    m_index[name] = m_entries.size() - 1;
}

// Gives null for an unknown name. The pointer leads into the entry list, so do not keep it across
// a change to the archive.
Entry* Archive::file(const std::string& name)
{
    auto it = m_index.find(name);
    return it == m_index.end() ? nullptr : &m_entries[it->second];
}

const Entry* Archive::file(const std::string& name) const
{
    auto it = m_index.find(name);
    return it == m_index.end() ? nullptr : &m_entries[it->second];
}

void Archive::clear()
{
    m_bytes.clear();
    m_entries.clear();
    m_index.clear();
}

int Reader::read(const std::string& path, Archive& archive)
{
    archive.clear();
    std::error_code error;
    // Only a regular file: a FIFO would keep the reader waiting, a device might never end.
    if (path.empty() || !std::filesystem::is_regular_file(path, error))
        return CannotOpen;
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return CannotOpen;
    std::vector<char> bytes;
    // A read error (a folder opened as a file, a failing device) throws out of the stream buffer.
    try
    {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    catch (const std::ios_base::failure&)
    {
        return ReadError;
    }
    if (in.bad())
        return ReadError;
    return readBytes(std::move(bytes), archive);
}

int Reader::readBytes(std::vector<char> bytes, Archive& archive)
{
    archive.clear();
    archive.bytes() = std::move(bytes);
    std::vector<char>& data = archive.bytes();
    if (data.size() < EndSize)
        return BadEnd;
    if (std::any_of(data.end() - std::ptrdiff_t(EndSize), data.end(), [](char c) { return c != '\0'; }))
        return BadEnd;
    // From here on the buffer holds entries only, which lets a later add append straight to it.
    data.resize(data.size() - EndSize);
    // Keeps every position within 32 bits, so the casts in readHeader lose nothing.
    if (data.size() > std::numeric_limits<uint32_t>::max())
        return Malformed;
    m_bytes = &data;
    const int result = walk(archive);
    // The pointer is valid only during the walk; without it readHeader answers Malformed.
    m_bytes = nullptr;
    return result;
}

int Reader::readHeader(uint64_t position, Entry& entry)
{
    if (!m_bytes)
        return Malformed;
    const uint64_t end = m_bytes->size();
    // Tested by subtraction after the first check, so neither side can wrap around. It also
    // catches a long-name record with nothing behind it.
    if (position > end || end - position < BlockSize)
        return Malformed;
    const char* header = m_bytes->data() + position;

    uint64_t checksum = 0;
    if (!parseOctal(header + 148, 8, 7, checksum) || checksum != Archive::headerChecksum(header))
        return BadChecksum;
    uint64_t size = 0;
    if (!parseOctal(header + 124, 12, 11, size))
        return Malformed;
    const char type = header[156];
    // Only plain files and long-name records are accepted; a folder entry, for example, ends the
    // read with BadEntry.
    if (type != '0' && type != 'L')
        return BadEntry;

    // A name that fills all 100 bytes has no closing zero, so the length is bounded.
    entry.name.assign(header, ::strnlen(header, 100));
    entry.size = int64_t(size);
    entry.offset = uint32_t(position + BlockSize);
    entry.start = uint32_t(position);
    entry.archive = m_bytes;
    // Marks a long-name record until the walk puts the real entry in its place.
    entry.longName = type == 'L';
    return Ok;
}

int Reader::walk(Archive& archive)
{
    const uint64_t end = m_bytes->size();
    uint64_t position = 0;
    // An unpadded last entry takes the position past the end: stop there, never read beyond it.
    while (position < end)
    {
        Entry entry;
        int result = readHeader(position, entry);
        if (result != Ok)
            return result;
        // readHeader made sure that the offset is not past the end, so the subtraction cannot go
        // below zero.
        if (uint64_t(entry.size) > end - entry.offset)
            return Malformed;

        if (!entry.longName)
        {
            if (!Archive::validateFileName(entry.name))
                return BadEntry;
            position = entry.offset + padded(uint64_t(entry.size));
            archive.addEntry(entry.name, entry);
            continue;
        }

        // GNU tar stores the long name with a terminating zero byte: it is not part of the name.
        std::string longName(m_bytes->data() + entry.offset, size_t(entry.size));
        while (!longName.empty() && longName.back() == '\0')
            longName.pop_back();
        if (!Archive::validateFileName(longName))
            return BadEntry;
        const uint32_t start = entry.start;
        // Uses the recorded size, including any zero bytes trimmed from the name, because that is
        // what the record occupies.
        position = entry.offset + padded(uint64_t(entry.size));

        Entry named;
        result = readHeader(position, named);
        if (result != Ok)
            return result;
        // A long-name record must be followed by a real entry, not by another such record.
        if (named.longName || uint64_t(named.size) > end - named.offset)
            return Malformed;
        position = named.offset + padded(uint64_t(named.size));
        // The full name replaces the one in the second header, which may be cut short.
        named.name = longName;
        named.longName = true;
        // Starts at the long-name record, so that remove erases both headers together.
        named.start = start;
        archive.addEntry(longName, named);
    }
    return Ok;
}

int Writer::write(const std::string& path, const Archive& archive)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return CannotOpen;
    const std::vector<char>& bytes = archive.bytes();
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    static const char zeroes[EndSize] = {};
    // An unpadded last entry (as read) is padded, so that the end blocks sit on a block boundary.
    const size_t padding = size_t(padded(bytes.size()) - bytes.size());
    // Always under 512 bytes, so the zero array suffices: 700 bytes of entries get 324 more to
    // reach 1024.
    ok = ok && std::fwrite(zeroes, 1, padding, file) == padding;
    ok = ok && std::fwrite(zeroes, 1, EndSize, file) == EndSize;
    // The close comes first in the condition so that it runs even after a failed write; its own
    // failure counts too, since buffered bytes may only be written then.
    ok = (std::fclose(file) == 0) && ok;
    return ok ? Ok : WriteError;
}

} // namespace tar7z
