/*
 * Turns text into textured triangles for one pixel size of a face. Construction sizes the face,
 * renders one glyph per byte value, packs the images into a single texture and tabulates the
 * kerning. Measuring and layout then walk the text byte by byte over the same advances and
 * kerning, so a change to spacing in one must be matched in the other. The packed pixels may be
 * dropped and rebuilt while the texture object stays, which is why both drawing paths call
 * preparePixels before they use the texture.
 */
#include "font/ftfixedsizefont.h"

#include "font/ftglyph.h"
#include "font/ftpacker.h"
#include "gl/fontgeometries.h"
#include "texture/texture.h"

#include <GL/gl.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>

namespace lyr::freetype
{

Vector<String> textLines(const String& text)
{
    String clean = text;
    std::erase(clean, '\r');
    return clean.split('\n');
}

namespace
{

/// Visits the text's lines as textLines gives them (split at '\n', a last empty part dropped, every '\r' removed)
/// and returns their number; a text without '\r' is walked in place, without copies.
template <typename Visit>
size_t forEachLine(const String& text, Visit&& visit)
{
    // A view cannot leave out a '\r' in the middle of a line, so such a text goes through a
    // cleaned copy. The views then point into lines and hold only during the visit.
    if (text.find('\r') != String::npos) {
        const Vector<String> lines = textLines(text);
        for (const String& line : lines)
            visit(std::string_view(line));
        return lines.size();
    }
    const std::string_view all(text);
    size_t count = 0;
    // For "a\n\nb\n" start takes the values 0, 2, 3 and 5, which visits "a", "" and "b". At 5 it
    // equals the text's size, so nothing follows the last '\n' and 3 is returned. An empty text
    // returns 0 at once.
    for (size_t start = 0;;) {
        const size_t end = all.find('\n', start);
        if (end == std::string_view::npos) {
            if (start < all.size()) {
                visit(all.substr(start));
                ++count;
            }
            return count;
        }
        visit(all.substr(start, end - start));
        ++count;
        start = end + 1;
    }
}

/// Layout buffers kept between calls on a thread, emptied: a label drawn or rebuilt every frame (typing out, or
/// drawn without shaders) allocates nothing for them. The callers copy them out before they return.
struct LayoutBuffers
{
    Vector<double> positions;
    Vector<double> coordinates;
};

// Both callers on a thread get the same object, and each call empties it. A reference from an
// earlier call must therefore be finished with before the next one.
LayoutBuffers& layoutBuffers()
{
    static thread_local LayoutBuffers buffers;
    buffers.positions.clear();
    buffers.coordinates.clear();
    return buffers;
}

} // namespace

FixedSizeFont::FixedSizeFont(FT_Library library, FT_Face face, uint32_t size)
    : m_size(static_cast<float>(size)), m_library(library), m_face(face)
{
    std::fill(std::begin(m_kerning_rows), std::end(m_kerning_rows), -1);
    requestSize(library, face, size);
    // Without a sized face or em units both measures stay 0. With 16 pixels per em, 2048 units per
    // em and a box from -500 to 2000, the line spacing is 16 * 2500 / 2048 = 19.53 and the ascent
    // 15.625. The pixels per em are read back from the face because a bounding box request need
    // not give an em of the requested size.
    if (face && face->size && face->units_per_EM != 0) {
        const double ppem = face->size->metrics.y_ppem;
        const double em = face->units_per_EM;
        m_line_spacing = static_cast<float>(ppem * (face->bbox.yMax - face->bbox.yMin) / em);
        m_ascent = static_cast<float>(ppem * face->bbox.yMax / em);
    }
    buildGlyphs();
    computeKerning(face);
}

// Defined here, where Glyph and Texture are complete types; the header only declares them, and the
// unique_ptr members need the full types to delete them.
FixedSizeFont::~FixedSizeFont() = default;

void FixedSizeFont::requestSize(FT_Library, FT_Face face, uint32_t size)
{
    if (!face)
        return;
    // Rounded up to whole points: 16 pixels give 12 points, 10 pixels give 7.5 and so 8. The
    // request takes 26.6 fixed-point values, hence the shift by 6.
    const long points = static_cast<long>(std::ceil(size / 96.0 * 72.0));
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_BBOX;
    request.width = points << 6;
    request.height = points << 6;
    request.horiResolution = 96;
    request.vertResolution = 96;
    FT_Request_Size(face, &request);
}

void FixedSizeFont::buildGlyphs()
{
    // Plain pointers for the packer; m_glyphs keeps the ownership. Rebuilding replaces every Glyph
    // object, so a pointer obtained from glyph() does not survive it.
    Glyph* glyphs[256];
    for (int c = 0; c < 256; ++c) {
        m_glyphs[c] = std::make_unique<Glyph>(m_face, static_cast<unsigned char>(c), false);
        glyphs[c] = m_glyphs[c].get();
    }
    // Packing comes before the inner glyphs are freed. The Glyph objects themselves stay, since
    // layout and size keep asking them for geometry and advances.
    std::unique_ptr<Texture> packed(Packer::pack(glyphs));
    for (auto& glyph : m_glyphs)
        glyph->freeInnerGlyph();
    if (m_texture)
        m_texture->takePixels(*packed); // bindables handed out earlier keep pointing at the same texture
    else
        m_texture = std::move(packed);
}

// Kerning distances are scaled to the size the face has at this moment, so the face must be sized
// first. Starting from an emptied table lets the method run again.
void FixedSizeFont::computeKerning(FT_Face face)
{
    std::fill(std::begin(m_kerning_rows), std::end(m_kerning_rows), -1);
    m_kerning.clear();
    if (!face || !FT_HAS_KERNING(face)) {
        m_kerning.shrink_to_fit();
        return;
    }
    FT_UInt indexes[256];
    for (int c = 0; c < 256; ++c)
        indexes[c] = FT_Get_Char_Index(face, to_wide_char(static_cast<unsigned char>(c)));
    float row[256];
    for (int left = 0; left < 256; ++left) {
        bool kerns = false;
        for (int right = 0; right < 256; ++right) {
            FT_Vector vector{0, 0};
            row[right] = 0.0f;
            // A pair that FreeType cannot answer for counts as not kerned; its entry was set to 0
            // just before.
            if (FT_Get_Kerning(face, indexes[left], indexes[right], FT_KERNING_DEFAULT, &vector) != 0)
                continue;
            // From 26.6 fixed point to whole pixels: -128 becomes -2.
            row[right] = static_cast<float>(vector.x >> 6);
            kerns = kerns || row[right] != 0.0f;
        }
        if (kerns) {
            // Stores the offset of the row's first value, not a row number: the first kerning byte
            // gets 0, the second 256. kerning() adds the right byte to it.
            m_kerning_rows[left] = static_cast<int32_t>(m_kerning.size());
            m_kerning.insert(m_kerning.end(), std::begin(row), std::end(row));
        }
    }
    m_kerning.shrink_to_fit();
}

void FixedSizeFont::layout(const String& text, const Point2D& point, int flags, float ratio,
                           Vector<double>& positions, Vector<double>& coordinates) const
{
    const float startX = static_cast<float>(point.x());
    // Moves from the top edge to the first baseline: a top at 100 with an ascent of 15 gives 85.
    float y = static_cast<float>(point.y() - m_ascent);
    const double slant = (flags & Italic) ? m_size * Glyph::tan_20_degrees : 0.0;
    const bool bold = flags & Bold;
    // Each glyph takes two triangles, six vertices of two values, so 12 values; bold lays every
    // glyph three times and needs 36. Results are appended to what the vectors already hold.
    positions.reserve(positions.size() + text.size() * (bold ? 36 : 12));
    coordinates.reserve(coordinates.size() + text.size() * (bold ? 36 : 12));
    forEachLine(text, [&](std::string_view line) {
        double pen = startX;
        for (size_t i = 0; i < line.size(); ++i) {
            const auto c = static_cast<unsigned char>(line[i]);
            const Glyph* glyph = m_glyphs[c].get();
            glyph->fillGeometries(pen, y, slant, positions, coordinates);
            // Bold is three copies, each one pixel further right. The pen keeps those two pixels,
            // and size() adds the same 2 per character.
            if (bold) {
                pen += 1;
                glyph->fillGeometries(pen, y, slant, positions, coordinates);
                pen += 1;
                glyph->fillGeometries(pen, y, slant, positions, coordinates);
            }
            if (i + 1 < line.size())
                pen += glyph->advanceX() + kerning(c, static_cast<unsigned char>(line[i + 1]));
        }
        // y grows upward, so later lines have smaller values. With a line spacing of 20 and a
        // ratio of 1.5 a baseline at 85 is followed by one at 55.
        y -= ratio * m_line_spacing;
    });
}

void FixedSizeFont::fillGeometries(const lyr::Font::GeometryRenderData& data, os::GLFontGeometries* geometries,
                                   const String& text, const Point2D& point, int flags, float ratio)
{
    // The upload waits for the texture's first bind, on the thread whose context is current.
    preparePixels();
    LayoutBuffers& buffers = layoutBuffers();
    Vector<double>& positions = buffers.positions;
    Vector<double>& coordinates = buffers.coordinates;
    layout(text, point, flags, ratio, positions, coordinates);
    // Null geometries are accepted: the layout is then computed and dropped.
    if (geometries)
        geometries->append(data.renderer, m_texture.get(), positions, coordinates, data.hasOwnColor, data.color);
}

void FixedSizeFont::render(const String& text, const Point2D& point, float ratio, int flags)
{
    preparePixels();
    // Binding has to happen before glBegin, because OpenGL allows no texture binding between
    // glBegin and glEnd.
    m_texture->bind();
    LayoutBuffers& buffers = layoutBuffers();
    const Vector<double>& positions = buffers.positions;
    const Vector<double>& coordinates = buffers.coordinates;
    layout(text, point, flags, ratio, buffers.positions, buffers.coordinates);
    glBegin(GL_TRIANGLES);
    // Both vectors run in parallel as pairs. The texture coordinate goes first, since glVertex
    // takes the one that is current. Comparing i + 1 also keeps an empty text from entering the
    // loop.
    for (size_t i = 0; i + 1 < positions.size(); i += 2) {
        glTexCoord2f(static_cast<float>(coordinates[i]), static_cast<float>(coordinates[i + 1]));
        glVertex2f(static_cast<float>(positions[i]), static_cast<float>(positions[i + 1]));
    }
    glEnd();
}

Size2D FixedSizeFont::size(const String& text, float ratio, int flags) const
{
    // The slant layout uses for italic: a size of 20 widens each line by about 7.28 pixels.
    const float slant = (flags & Italic) ? m_size * static_cast<float>(0.36397023426620234) : 0.0f;
    float width = 0;
    const size_t lineCount = forEachLine(text, [&](std::string_view line) {
        float sum = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            const auto c = static_cast<unsigned char>(line[i]);
            sum += static_cast<float>(m_glyphs[c]->advanceX());
            if (i + 1 < line.size())
                sum += kerning(c, static_cast<unsigned char>(line[i + 1]));
        }
        if (flags & Bold)
            sum += 2.0f * static_cast<float>(line.size());
        sum += slant;
        width = std::max(width, sum);
    });
    if (lineCount == 0)
        return Size2D(0, 0);
    double height = 0;
    // A single line without width, such as "\n" in plain style, has no height. The ratio scales
    // only the steps between lines: three lines at a spacing of 20 and a ratio of 1.5 give 20 + 2
    // * 30 = 80.
    if (lineCount == 1)
        height = width > 0.001 ? m_line_spacing : 0.0;
    else
        height = m_line_spacing + static_cast<double>(lineCount - 1) * m_line_spacing * ratio;
    return Size2D(width, height);
}

void FixedSizeFont::uploadedTextures(Vector<unsigned>& names)
{
    // Zero stands for no texture on the GPU. A name taken here is forgotten by the texture, so the
    // caller is responsible for it.
    if (const unsigned name = m_texture->takeName())
        names.push_back(name);
}

void FixedSizeFont::releasePixels()
{
    m_texture->dropPixels();
}

void FixedSizeFont::preparePixels()
{
    if (m_texture->uploaded() || m_texture->hasPixels())
        return;
    // The face is shared and may have been left at another size, so it is sized again before the
    // glyphs are rendered. The kerning table is still right and stays.
    requestSize(m_library, m_face, static_cast<uint32_t>(m_size));
    buildGlyphs();
}

lyr::Texture* FixedSizeFont::renderToTexture(const String& text, FT_Library library, FT_Face face,
                                             uint32_t size) const
{
    requestSize(library, face, size);
    String row = text;
    std::erase(row, '\r');
    std::erase(row, '\n');
    // Measured with this object's advances and kerning, so it must be the one built for the same
    // size. Without line breaks the text is one line, and its height is one line spacing.
    const Size2D measured = this->size(row, 1.0f, 0);
    // An empty text still gives a valid one-pixel texture.
    const uint32_t width = std::max<uint32_t>(1, static_cast<uint32_t>(std::ceil(measured.width)));
    const uint32_t height = std::max<uint32_t>(1, static_cast<uint32_t>(std::ceil(measured.height)));
    auto* buffer = new lyr::Texture::DefaultBuffer(static_cast<size_t>(width) * height * 4, 255);
    std::vector<unsigned char>& out = buffer->data();
    // The buffer starts as white with full alpha; clearing every fourth byte makes it transparent
    // wherever no glyph box is drawn.
    for (size_t i = 3; i < out.size(); i += 4)
        out[i] = 0;

    std::vector<std::unique_ptr<Glyph>> glyphs;
    int tallest = 0;
    for (char c : row) {
        glyphs.push_back(std::make_unique<Glyph>(face, static_cast<unsigned char>(c), true));
        tallest = std::max(tallest, static_cast<int>(glyphs.back()->height()));
    }
    int pen = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        Glyph& glyph = *glyphs[i];
        const int gw = static_cast<int>(glyph.width());
        const int gh = static_cast<int>(glyph.height());
        for (int r = 0; r < gh; ++r)
            for (int k = 0; k < gw; ++k) {
                const int dx = pen + k;
                // Lines up the bottom rows: with a tallest glyph of 10 rows, one of 6 rows starts
                // at row 4.
                const int dy = tallest - gh + r;
                // Rounding or negative kerning can place part of a glyph box outside the measured
                // area; those pixels are skipped so that nothing is written beyond the buffer.
                if (dx < 0 || dy < 0 || dx >= static_cast<int>(width) || dy >= static_cast<int>(height))
                    continue;
                const uint8_t v = glyph.texture().coverage(k, r);
                const size_t at = (static_cast<size_t>(dy) * width + static_cast<size_t>(dx)) * 4;
                // Coverage becomes darkness: 255 gives black, 64 gives 191, and 0 gives white. The
                // whole glyph box turns opaque.
                out[at] = out[at + 1] = out[at + 2] = static_cast<unsigned char>(255 - v);
                out[at + 3] = 255;
            }
        if (i + 1 < glyphs.size())
            pen += static_cast<int>(glyph.advanceX()) +
                   static_cast<int>(kerning(static_cast<unsigned char>(row[i]), static_cast<unsigned char>(row[i + 1])));
    }
    auto* texture = new lyr::Texture();
    texture->setPixels(buffer, width, height, 32, 0);
    return texture;
}

String FixedSizeFont::dumpGlyphParameters() const
{
    // The version reads 0.0.0 when there is no library to ask.
    FT_Int major = 0, minor = 0, patch = 0;
    if (m_library)
        FT_Library_Version(m_library, &major, &minor, &patch);
    String out(fmt::format("Freetype version: {0}.{1}.{2}\n", major, minor, patch));
    for (int c = 0; c < 256; ++c)
        out += fmt::format("{}:", c) + m_glyphs[c]->dumpParameters();
    return out;
}

} // namespace lyr::freetype
