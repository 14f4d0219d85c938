/*
 * Turns one byte of text into a FreeType glyph with its measures and a luminance-alpha texture,
 * and draws it as two triangles. A Glyph either copies its bitmap into its own Texture or keeps it
 * for packing into a shared one. A Texture holds pixels in memory or a name in GL, and the first
 * bind moves it from one state to the other. Its locking methods share one non-recursive mutex,
 * which put and uploadLocked expect to be held already.
 */
#include "font/ftglyph.h"

#include "input/cp1251.h"

#include <GL/gl.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>

namespace lyr::freetype
{

const float Glyph::tan_20_degrees = 0.36397022f;

char16_t to_wide_char(unsigned char c)
{
    // A fixed table: the C runtime's conversion under the "C" locale turns 0x80..0xBF into nothing.
    const char32_t wide = lyr::cp1251::toUnicode(c);
    return wide == 0 && c != 0 ? static_cast<char16_t>(c) : static_cast<char16_t>(wide);
}

unsigned next_power_of_two(unsigned n)
{
    // Taking one off first keeps exact powers: 8 becomes 7 and returns to 8. The shifts copy the
    // top bit into all lower bits, so 5 goes through 4 and 7 to 8. Zero wraps to all ones and back
    // to 0.
    --n;
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    return n + 1;
}

uint8_t Texture::sourcePixel(const FT_Bitmap& bitmap, int x, int y)
{
    if (x < 0 || y < 0 || static_cast<unsigned>(x) >= bitmap.width || static_cast<unsigned>(y) >= bitmap.rows ||
        !bitmap.buffer)
        return 0;
    const int pitch = std::abs(bitmap.pitch);
    // A negative pitch stores the rows from the bottom up.
    const int row = bitmap.pitch >= 0 ? y : static_cast<int>(bitmap.rows) - 1 - y;
    const unsigned char* line = bitmap.buffer + static_cast<size_t>(row) * static_cast<size_t>(pitch);
    switch (bitmap.pixel_mode) {
    case FT_PIXEL_MODE_GRAY:
        return line[x];
    case FT_PIXEL_MODE_MONO:
        // Eight pixels share a byte, the leftmost in the top bit: x = 10 reads byte 1 with mask
        // 0x20.
        return (line[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    default:
        return 0;
    }
}

void Texture::put(int x, int y, uint8_t value)
{
    const int w = static_cast<int>(m_width);
    const int h = static_cast<int>(m_height);
    if (x < 0 || y < 0 || x >= w || y >= h)
        return;
    // Each pixel takes two bytes, luminance and alpha, both set to the coverage. In a texture 4
    // wide, pixel (3, 1) starts at byte 14.
    const size_t at = 2 * (static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(w));
    if (at + 1 >= m_pixels.size())
        return;
    m_pixels[at] = value;
    m_pixels[at + 1] = value;
}

void Texture::bind()
{
    // The decision is made under the lock but the refill runs without it, because methods it calls
    // on this texture take the same mutex and would deadlock. The state is tested again
    // afterwards, as another thread may have uploaded meanwhile. With still no pixels the name is
    // 0, which selects GL's default texture.
    bool refill = false;
    {
        std::lock_guard lock(m_lock);
        refill = !m_uploaded && m_pixels.empty() && m_refill;
    }
    // A label drawn from its kept geometry after unloadFromGPU: the pixels come back before the upload.
    if (refill)
        m_refill();
    std::lock_guard lock(m_lock);
    if (!m_uploaded && !m_pixels.empty())
        uploadLocked();
    glBindTexture(GL_TEXTURE_2D, m_name);
}

void Texture::upload()
{
    std::lock_guard lock(m_lock);
    uploadLocked();
}

void Texture::uploadLocked()
{
    if (m_uploaded)
        return;
    m_uploaded = true;
    glGenTextures(1, &m_name);
    glGetError();
    glBindTexture(GL_TEXTURE_2D, m_name);
    // Rows are stored without padding; the default alignment of 4 would misread a texture one
    // pixel wide, whose rows take 2 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // GL's default minifying filter needs mipmaps, and none are made here, so without this line
    // the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // With too few pixels GL gets a null pointer and only reserves storage, instead of reading
    // past the vector's end.
    const bool complete = m_pixels.size() >= 2 * static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA2, static_cast<GLsizei>(m_width), static_cast<GLsizei>(m_height), 0,
                 GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, complete && !m_pixels.empty() ? m_pixels.data() : nullptr);
    glGetError();
    m_pixels.clear();
    m_pixels.shrink_to_fit();
}

void Texture::unload()
{
    std::lock_guard lock(m_lock);
    if (!m_uploaded)
        return;
    glDeleteTextures(1, &m_name);
    m_uploaded = false;
    m_name = 0;
}

unsigned Texture::takeName()
{
    std::lock_guard lock(m_lock);
    if (!m_uploaded)
        return 0;
    const unsigned name = m_name;
    m_uploaded = false;
    m_name = 0;
    return name;
}

void Texture::storeBitmap(const FT_Bitmap& bitmap)
{
    std::lock_guard lock(m_lock);
    if (m_uploaded)
        return;
    if (bitmap.width > 0 || bitmap.rows > 0) {
        // A 5 by 9 bitmap gets an 8 by 16 texture. The loops cover the whole texture, and
        // sourcePixel gives 0 beyond the bitmap, so the padding stays clear.
        const unsigned w = next_power_of_two(bitmap.width);
        const unsigned h = next_power_of_two(bitmap.rows);
        m_width = static_cast<float>(w);
        m_height = static_cast<float>(h);
        m_pixels.assign(2 * static_cast<size_t>(w) * h, 0);
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x)
                put(static_cast<int>(x), static_cast<int>(y),
                    sourcePixel(bitmap, static_cast<int>(x), static_cast<int>(y)));
    } else {
        m_width = 2;
        m_height = 2;
        m_pixels.assign(8, 0);
    }
}

void Texture::reset(unsigned width, unsigned height)
{
    std::lock_guard lock(m_lock);
    m_width = static_cast<float>(width);
    m_height = static_cast<float>(height);
    m_pixels.assign(2 * static_cast<size_t>(width) * height, 0);
}

void Texture::takePixels(Texture& other)
{
    // Locking the same mutex twice is undefined, so a transfer to itself has to stop here.
    if (&other == this)
        return;
    std::scoped_lock lock(m_lock, other.m_lock);
    m_pixels = std::move(other.m_pixels);
    m_width = other.m_width;
    m_height = other.m_height;
    other.m_pixels.clear();
    other.m_width = 0;
    other.m_height = 0;
}

void Texture::dropPixels()
{
    std::lock_guard lock(m_lock);
    if (m_uploaded)
        return;
    m_pixels.clear();
    m_pixels.shrink_to_fit();
}

void Texture::copyPixel(int dx, int dy, int sx, int sy, const FT_Bitmap& bitmap)
{
    std::lock_guard lock(m_lock);
    put(dx, dy, sourcePixel(bitmap, sx, sy));
}

void Texture::copyRow(int dx, int dy, int sx, int sy, int count, const FT_Bitmap& bitmap)
{
    std::lock_guard lock(m_lock);
    for (int i = 0; i < count; ++i)
        put(dx + i, dy, sourcePixel(bitmap, sx + i, sy));
}

void Texture::copySubImage(int dx, int dy, int sx, int sy, int w, int h, const FT_Bitmap& bitmap)
{
    if (w <= 0 || h <= 0)
        return;
    std::lock_guard lock(m_lock);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            put(dx + x, dy + y, sourcePixel(bitmap, sx + x, sy + y));
}

float Texture::width() const
{
    std::lock_guard lock(m_lock);
    return m_width;
}

float Texture::height() const
{
    std::lock_guard lock(m_lock);
    return m_height;
}

bool Texture::uploaded() const
{
    std::lock_guard lock(m_lock);
    return m_uploaded;
}

unsigned Texture::name() const
{
    std::lock_guard lock(m_lock);
    return m_name;
}

bool Texture::hasPixels() const
{
    std::lock_guard lock(m_lock);
    return !m_pixels.empty();
}

std::vector<uint8_t> Texture::pixels() const
{
    std::lock_guard lock(m_lock);
    return m_pixels;
}

uint8_t Texture::coverage(int x, int y) const
{
    std::lock_guard lock(m_lock);
    const int w = static_cast<int>(m_width);
    const size_t at = 2 * (static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(w));
    // The offset above may have wrapped for a negative x or y, so the range tests must pass before
    // it is used.
    if (x < 0 || y < 0 || x >= w || y >= static_cast<int>(m_height) || at >= m_pixels.size())
        return 0;
    return m_pixels[at];
}

Glyph::Glyph(FT_Face face, unsigned char byte, bool store)
{
    Maybe<FT_Glyph> loaded = glyph(face, byte, m_index);
    if (!loaded)
        makeEmptyGlyph();
    else
        makeGlyph(face, loaded.value(), store);
}

Glyph::~Glyph()
{
    freeInnerGlyph();
}

Maybe<FT_Glyph> Glyph::glyph(FT_Face face, unsigned char byte, uint32_t& index)
{
    index = 0;
    if (!face)
        return {};
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    // A character the font lacks gives index 0, and the load then goes on with the font's
    // missing-glyph shape.
    index = FT_Get_Char_Index(face, to_wide_char(byte));
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0)
        return {};
    FT_Glyph result = nullptr;
    if (FT_Get_Glyph(face->glyph, &result) != 0)
        return {};
    return Maybe<FT_Glyph>(result);
}

void Glyph::makeGlyph(FT_Face face, FT_Glyph glyph, bool store)
{
    freeInnerGlyph();
    if (!glyph) {
        makeEmptyGlyph();
        return;
    }
    // On success FreeType destroys the original glyph and puts the bitmap glyph in its place; on
    // failure it leaves the original alone. Either way the pointer still owns a glyph, which the
    // error branch has to free.
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0 ||
        glyph->format != FT_GLYPH_FORMAT_BITMAP) {
        FT_Done_Glyph(glyph);
        makeEmptyGlyph();
        return;
    }
    auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
    const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
    m_width = bitmap.width;
    m_height = bitmap.rows;
    if (store) {
        m_texture.storeBitmap(bitmap);
        m_horizontal_extent = m_width / m_texture.width();
        m_vertical_extent = m_height / m_texture.height();
    }
    // With top 10 and 12 rows the descender is -2, and adding the height brings the bearing back
    // to 10.
    m_descender = static_cast<double>(bitmapGlyph->top) - static_cast<double>(bitmap.rows);
    m_bearing_y = m_height + m_descender;
    // The advance is read from the face's slot in 26.6 fixed point, so 650 gives 10. No other
    // glyph may be loaded into the face between glyph() and this call, or its advance would be
    // taken.
    m_advance_x = face && face->glyph ? static_cast<double>(face->glyph->advance.x >> 6) : 0.0;
    if (store)
        FT_Done_Glyph(glyph);
    else
        m_bitmap_glyph = bitmapGlyph;
}

void Glyph::makeEmptyGlyph()
{
    m_width = 0;
    m_height = 0;
    m_bearing_y = 0;
    m_descender = 0;
    m_advance_x = 0;
    m_horizontal_extent = 1;
    m_vertical_extent = 1;
    m_texture.storeBitmap(FT_Bitmap{});
}

void Glyph::freeInnerGlyph()
{
    if (m_bitmap_glyph)
        FT_Done_Glyph(reinterpret_cast<FT_Glyph>(m_bitmap_glyph));
    m_bitmap_glyph = nullptr;
}

void Glyph::fillGeometries(double x, double y, double slant, Vector<double>& positions,
                           Vector<double>& coordinates) const
{
    const Rect2D& r = m_texture_rect;
    const double top = y + m_bearing_y;
    const double bottom = y + m_descender;
    // Y grows upwards: with the baseline at 100, bearing 10 and descender -2, the quad spans 110
    // down to 98. Only the top corners move by the slant. The corner list below must keep the same
    // order as these vertices.
    const double vertices[6][2] = {
        {x + slant, top}, {x, bottom}, {x + m_width + slant, top},
        {x, bottom}, {x + m_width + slant, top}, {x + m_width, bottom},
    };
    const Point2D* corners[6] = {&r.p0(), &r.p3(), &r.p1(), &r.p3(), &r.p1(), &r.p2()};
    for (int i = 0; i < 6; ++i) {
        positions.push_back(vertices[i][0]);
        positions.push_back(vertices[i][1]);
        coordinates.push_back(corners[i]->x());
        coordinates.push_back(corners[i]->y());
    }
}

void Glyph::render(double x, double y, double slant) const
{
    Vector<double> positions;
    Vector<double> coordinates;
    fillGeometries(x, y, slant, positions, coordinates);
    glBegin(GL_TRIANGLES);
    for (size_t i = 0; i + 1 < positions.size(); i += 2) {
        glTexCoord2d(coordinates[i], coordinates[i + 1]);
        glVertex2d(positions[i], positions[i + 1]);
    }
    glEnd();
}

String Glyph::dumpParameters() const
{
    return String(fmt::format("Width: {0} Height: {1} Descender: {2} BearingY: {3} AdvanceX: {4}\n", m_width,
                              m_height, m_descender, m_bearing_y, m_advance_x));
}

} // namespace lyr::freetype
