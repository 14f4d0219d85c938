#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// Flat tar archives held in memory: 512-byte headers, GNU long-name records,
// two zero blocks at the end, entry names without folders.
namespace tar7z
{

// Result codes of reading and writing.
enum Result : int
{
    Ok = 0,
    CannotOpen = 1,
    ReadError = 2,
    WriteError = 3,
    Malformed = 4,
    BadChecksum = 5,
    BadEnd = 6,
    BadEntry = 7
};

class Archive;

class Entry
{
public:
    std::string name;
    int64_t size = 0;
    // Position of the first data byte in the archive's byte array.
    uint32_t offset = 0;
    const std::vector<char>* archive = nullptr;
    bool longName = false;
    // Position of the first block that belongs to the entry (its long-name record, else its header).
    uint32_t start = 0;

    // The entry's first data byte; null for an entry without an archive.
    const char* contents() const;
};

class Archive
{
public:
    Archive() = default;
    // Entries point at the byte array: an archive is never copied or moved.
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // Adds or replaces an entry; false for an invalid name or data too large for the format.
    bool add(const std::string& name, const std::vector<char>& data, bool zeroTime);
    bool add(const std::string& name, const std::vector<unsigned char>& data, bool zeroTime);
    // Removes an entry and its blocks; nothing happens for an unknown name.
    void remove(const std::string& name);
    // Appends an entry record; a name already present then maps to the new record.
    void addEntry(const std::string& name, const Entry& entry);

    // The entry of that name, or null.
    Entry* file(const std::string& name);
    const Entry* file(const std::string& name) const;
    size_t count() const { return m_entries.size(); }
    void clear();

    const std::vector<char>& bytes() const { return m_bytes; }
    std::vector<char>& bytes() { return m_bytes; }
    const std::vector<Entry>& entries() const { return m_entries; }

    static bool validateFileName(const std::string& name);
    // Checksum of a 512-byte header, the checksum field counted as blanks.
    static unsigned headerChecksum(const char* header);
    // Appends one header block: a "././@LongLink" record of the entry's size when longName is set,
    // else a regular file header carrying at most 99 characters of the entry's name.
    static void appendHeader(std::vector<char>& bytes, const Entry& entry, bool longName, bool zeroTime);

private:
    bool addBytes(const std::string& name, const char* data, size_t size, bool zeroTime);

    std::vector<char> m_bytes;
    std::vector<Entry> m_entries;
    std::unordered_map<std::string, size_t> m_index;
};

class Reader
{
public:
    virtual ~Reader() = default;
    // Reads a whole archive file; the archive is emptied first and may be left partly filled on failure.
    int read(const std::string& path, Archive& archive);
    // Reads an archive from bytes already in memory (the file's whole contents).
    int readBytes(std::vector<char> bytes, Archive& archive);
    // Reads the header at a position of the archive being read.
    int readHeader(uint64_t position, Entry& entry);

private:
    int walk(Archive& archive);

    const std::vector<char>* m_bytes = nullptr;
};

class Writer
{
public:
    virtual ~Writer() = default;
    int write(const std::string& path, const Archive& archive);
};

} // namespace tar7z
