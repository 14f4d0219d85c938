/*
 * Two read-only stream buffers that differ in where the position lives. CharArrayIBuf sets up no
 * get area, so its one position is m_current and the stream's reads arrive at the overridden
 * methods. FileIStreamBuf fills a get area from a stdio file, whose own position runs ahead of the
 * reader by the unread bytes; each method that moves the file has to bring the two back in step.
 */
#include "io/streambufs.h"

#include <algorithm>
#include <cstring>

#include <sys/types.h>

namespace lyr::util
{

CharArrayIBuf::CharArrayIBuf(const char* begin, const char* end) : m_begin(begin), m_end(end), m_current(begin)
{
}

CharArrayIBuf::int_type CharArrayIBuf::underflow()
{
    if (m_current == m_end)
        return traits_type::eof();
    // to_int_type maps the byte to a non-negative value, so a 0xFF byte is not taken for the end
    // of the input. Unlike uflow, this leaves the position alone.
    return traits_type::to_int_type(*m_current);
}

CharArrayIBuf::int_type CharArrayIBuf::uflow()
{
    if (m_current == m_end)
        return traits_type::eof();
    return traits_type::to_int_type(*m_current++);
}

CharArrayIBuf::int_type CharArrayIBuf::pbackfail(int_type c)
{
    if (m_current == m_begin)
        return traits_type::eof();
    // The memory is const, so a put-back can only step over the same character again; eof as the
    // argument means "step back, whatever is there".
    if (c != traits_type::eof() && traits_type::to_char_type(c) != m_current[-1])
        return traits_type::eof();
    --m_current;
    return traits_type::to_int_type(*m_current);
}

std::streamsize CharArrayIBuf::showmanyc()
{
    return m_end - m_current;
}

std::streamsize CharArrayIBuf::xsgetn(char* s, std::streamsize n)
{
    // Clamped at both ends: a negative n reads nothing, and a long one stops at m_end. With a
    // count of zero memcpy is skipped, so an empty range may have null pointers.
    const std::streamsize count = std::max<std::streamsize>(0, std::min<std::streamsize>(n, m_end - m_current));
    if (count > 0)
        std::memcpy(s, m_current, static_cast<std::size_t>(count));
    m_current += count;
    return count;
}

CharArrayIBuf::pos_type CharArrayIBuf::seekoff(off_type offset, std::ios_base::seekdir direction,
                                               std::ios_base::openmode)
{
    const off_type size = m_end - m_begin;
    off_type base;
    if (direction == std::ios_base::beg)
        base = 0;
    else if (direction == std::ios_base::cur)
        base = m_current - m_begin;
    else
        base = size;
    // Checked before adding, so no offset can overflow or leave the range.
    if ((offset < 0 && offset < -base) || (offset > 0 && offset > size - base))
        return pos_type(off_type(-1));
    m_current = m_begin + base + offset;
    return pos_type(base + offset);
}

CharArrayIBuf::pos_type CharArrayIBuf::seekpos(pos_type position, std::ios_base::openmode mode)
{
    return seekoff(off_type(position), std::ios_base::beg, mode);
}

// The put-back size is at least 1, and the buffer holds that reserve on top of the block: sizes
// 4096 and 8 give 4104 bytes, 0 and 0 give 2. m_buffer is sized from m_put_back, so it must stay
// declared after it.
FileIStreamBuf::FileIStreamBuf(std::FILE* file, unsigned int bufferSize, unsigned int putBack)
    : m_file(file), m_put_back(std::max(putBack, 1u)),
      m_buffer(std::max<std::size_t>(bufferSize, m_put_back) + m_put_back, 0)
{
    dropBuffer();
}

// Leaves an empty get area at the buffer's end. As eback() is then not the buffer's start,
// underflow knows that there are no earlier bytes to keep.
void FileIStreamBuf::dropBuffer()
{
    char* end = m_buffer.data() + m_buffer.size();
    setg(end, end, end);
}

FileIStreamBuf::int_type FileIStreamBuf::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    char* base = m_buffer.data();
    char* start = base;
    if (eback() == base)
    {
        // Keep up to put-back-size bytes of the previous block for putting back.
        const std::size_t keep = std::min<std::size_t>(m_put_back, static_cast<std::size_t>(gptr() - eback()));
        std::memmove(base, gptr() - keep, keep);
        start = base + keep;
    }
    if (m_file == nullptr)
        return traits_type::eof();
    // Fills only the room behind the kept bytes. End of file and a read error both look like eof
    // to the stream.
    const std::size_t n = std::fread(start, 1, m_buffer.size() - static_cast<std::size_t>(start - base), m_file);
    if (n == 0)
        return traits_type::eof();
    setg(base, start, start + n);
    return traits_type::to_int_type(*gptr());
}

std::streamsize FileIStreamBuf::xsgetn(char* s, std::streamsize n)
{
    if (n <= 0)
        return 0;
    // Bytes already buffered come first, then the file.
    const std::streamsize buffered = std::min<std::streamsize>(n, egptr() - gptr());
    if (buffered > 0)
    {
        std::memcpy(s, gptr(), static_cast<std::size_t>(buffered));
        gbump(static_cast<int>(buffered));
    }
    if (buffered == n || m_file == nullptr)
        return buffered;
    const std::size_t read = std::fread(s + buffered, 1, static_cast<std::size_t>(n - buffered), m_file);
    const std::streamsize total = buffered + static_cast<std::streamsize>(read);
    if (read == 0)
        return total;  // the get area still ends at the reader's position
    // The buffer now lies behind the reader: keep the last bytes handed out, so that a put-back gives them and
    // not stale buffered ones.
    const std::size_t keep = std::min<std::size_t>(m_put_back, static_cast<std::size_t>(total));
    char* base = m_buffer.data();
    std::memcpy(base, s + total - static_cast<std::streamsize>(keep), keep);
    setg(base, base + keep, base + keep);
    return total;
}

// With the file at 4096 and 96 bytes unread, offset 0 from the current position becomes -96 and
// gives 4000, the reader's true place. Even such a position query drops the buffer, and with it
// the put-back bytes; a failed seek keeps both.
FileIStreamBuf::pos_type FileIStreamBuf::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                 std::ios_base::openmode)
{
    if (m_file == nullptr)
        return pos_type(off_type(-1));
    int origin = SEEK_SET;
    if (direction == std::ios_base::cur)
    {
        origin = SEEK_CUR;
        // The file is ahead of the reader by the bytes still buffered.
        offset -= egptr() - gptr();
    }
    else if (direction == std::ios_base::end)
    {
        origin = SEEK_END;
    }
    if (::fseeko(m_file, static_cast<off_t>(offset), origin) != 0)
        return pos_type(off_type(-1));
    dropBuffer();
    return pos_type(off_type(::ftello(m_file)));
}

FileIStreamBuf::pos_type FileIStreamBuf::seekpos(pos_type position, std::ios_base::openmode mode)
{
    return seekoff(off_type(position), std::ios_base::beg, mode);
}

}
