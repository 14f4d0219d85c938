#pragma once

#include <cstdio>
#include <streambuf>
#include <vector>

namespace lyr::util
{

/// An input stream buffer over bytes in memory (not copied: they must outlive the buffer).
/// Seeks outside the range fail and leave the position where it was.
class CharArrayIBuf : public std::streambuf
{
public:
    CharArrayIBuf(const char* begin, const char* end);

protected:
    int_type underflow() override;
    int_type uflow() override;
    int_type pbackfail(int_type c) override;
    std::streamsize showmanyc() override;
    std::streamsize xsgetn(char* s, std::streamsize n) override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode mode) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode mode) override;

private:
    const char* const m_begin;
    const char* const m_end;
    const char* m_current;
};

/// An input stream buffer over an open stdio file (not owned: the caller opens and closes it).
/// Character reads, bulk reads and seeks may be mixed: bulk reads hand out buffered bytes first and seeks
/// drop the buffer, so every reader sees the file's bytes in order.
class FileIStreamBuf : public std::streambuf
{
public:
    FileIStreamBuf(std::FILE* file, unsigned int bufferSize, unsigned int putBack);

protected:
    int_type underflow() override;
    std::streamsize xsgetn(char* s, std::streamsize n) override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode mode) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode mode) override;

private:
    void dropBuffer();

    std::FILE* m_file;
    const std::size_t m_put_back;
    std::vector<char> m_buffer;
};

}
