#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace lyr::imageformats
{

/// A block of pixels.
class Buffer
{
public:
    virtual ~Buffer() = default;
    /// The first byte, or null.
    virtual const unsigned char* buffer() const = 0;
    /// The number of bytes buffer() points at.
    virtual std::size_t size() const = 0;
    /// Releases the pixels after upload; nothing here.
    virtual void free() {}
    /// Whether buffer() may be written (the block belongs to its owner).
    virtual bool writable() const { return false; }
    unsigned char* writableBuffer() { return writable() ? const_cast<unsigned char*>(buffer()) : nullptr; }
};

/// An owned vector of bytes.
class DefaultBuffer : public Buffer
{
public:
    DefaultBuffer() = default;
    explicit DefaultBuffer(std::size_t size, unsigned char fill = 0) : m_data(size, fill) {}
    explicit DefaultBuffer(std::vector<unsigned char>&& data) : m_data(std::move(data)) {}
    const unsigned char* buffer() const override { return m_data.empty() ? nullptr : m_data.data(); }
    std::size_t size() const override { return m_data.size(); }
    void free() override { std::vector<unsigned char>().swap(m_data); }
    bool writable() const override { return true; }
    std::vector<unsigned char>& data() { return m_data; }

private:
    std::vector<unsigned char> m_data;
};

/// An owned block allocated with malloc (the PNG decoder's output).
class PointerBuffer : public Buffer
{
public:
    PointerBuffer(unsigned char* block, std::size_t size) : m_block(block), m_size(size) {}
    ~PointerBuffer() override { std::free(m_block); }
    PointerBuffer(const PointerBuffer&) = delete;
    PointerBuffer& operator=(const PointerBuffer&) = delete;
    const unsigned char* buffer() const override { return m_block; }
    std::size_t size() const override { return m_block ? m_size : 0; }
    void free() override
    {
        std::free(m_block);
        m_block = nullptr;
    }
    bool writable() const override { return true; }

private:
    unsigned char* m_block;
    std::size_t m_size;
};

/// Pixels inside the bytes of a loaded archive, not copied: the archive must outlive the use
/// (resource trees keep their archives until they are destroyed).
class Tar7zArchiveBuffer : public Buffer
{
public:
    Tar7zArchiveBuffer(const std::vector<char>* archive, std::size_t offset, std::size_t size)
        : m_archive(archive), m_offset(offset), m_size(size)
    {
    }
    const unsigned char* buffer() const override
    {
        return m_archive ? reinterpret_cast<const unsigned char*>(m_archive->data()) + m_offset : nullptr;
    }
    std::size_t size() const override { return m_archive ? m_size : 0; }

private:
    const std::vector<char>* m_archive;
    std::size_t m_offset;
    std::size_t m_size;
};

/// What a loader fills with the pixels it decoded; lyr::Texture is one.
class PixelTarget
{
public:
    virtual ~PixelTarget() = default;
    /// Replaces the pixels (the buffer is taken over, the old one destroyed) and the size, depth and format.
    virtual void setPixels(Buffer* buffer, uint32_t width, uint32_t height, uint8_t bpp, uint32_t format) = 0;
};

} // namespace lyr::imageformats
