/*
 * Draws text from a ready-made glyph image and a text table that gives each of 256 byte values a
 * rectangle and two bearings. Loading reads both files, checks the table and only then replaces
 * the font's state under its lock. After that, layout turns a string into triangles, which are
 * either appended to shared geometry or drawn at once, while size measures the string from the
 * same tables. A separate path copies glyph pixels into a new one-row texture without using GL to
 * draw.
 */
#include "font/texturemappedfont.h"

#include "gl/fontgeometries.h"
#include "io/paths.h"
#include "log/log.h"
#include "resource/factory.h"
#include "resource/paths.h"
#include "resource/resourcefile.h"
#include "resource/services.h"
#include "texture/texture.h"

#include <GL/gl.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace lyr
{

namespace
{

constexpr double kTan20 = 0.36397023426620234;

// The corners are pixel positions in the glyph image. The bearings are signed, so a glyph may
// reach into its neighbour's space.
struct GlyphLine
{
    uint32_t x0, y0, x1, y1;
    int32_t left, right;
};

struct GlyphTable
{
    int32_t typicalHeight = 0;
    int32_t ascent = 0;
    GlyphLine lines[256];
};

/// Reads the next whitespace-separated integer; false at the end or on anything else.
bool nextInteger(const std::string& text, size_t& at, long long low, long long high, long long* value)
{
    // The cast matters: isspace is undefined for a negative char, which bytes from 0x80 up can be
    // where char is signed.
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    if (at >= text.size())
        return false;
    const char* start = text.c_str() + at;
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an older ERANGE would otherwise
    // refuse a good number.
    errno = 0;
    const long long v = std::strtoll(start, &end, 10);
    // The number must end at whitespace or at the end of the text, so "12abc" is refused instead
    // of being read as 12. The position moves on only after success.
    if (end == start || errno == ERANGE || v < low || v > high ||
        (*end != '\0' && !std::isspace(static_cast<unsigned char>(*end))))
        return false;
    at += static_cast<size_t>(end - start);
    *value = v;
    return true;
}

/// Parses a glyph table; an error text, empty on success.
std::string parseGlyphTable(const std::string& text, GlyphTable& table)
{
    size_t at = 0;
    long long v[6];
    if (!nextInteger(text, at, INT32_MIN, INT32_MAX, &v[0]) || !nextInteger(text, at, INT32_MIN, INT32_MAX, &v[1]))
        return "the header needs the typical height and the ascent";
    // The size ratio divides by this height, so zero must not get through.
    if (v[0] <= 0)
        return "the typical height must be positive";
    table.typicalHeight = static_cast<int32_t>(v[0]);
    table.ascent = static_cast<int32_t>(v[1]);
    for (int i = 0; i < 256; ++i) {
        // The order is x0, y0, x1, y1, left, right, and only the two bearings may be negative.
        // Line breaks count as plain whitespace, so the table is simply 2 + 256 * 6 = 1538
        // integers, and whatever follows them is not read.
        for (int k = 0; k < 6; ++k) {
            const bool corner = k < 4;
            if (!nextInteger(text, at, corner ? 0 : INT32_MIN, corner ? INT32_MAX : INT32_MAX, &v[k]))
                return "glyph line " + std::to_string(i) + " is missing or malformed";
        }
        table.lines[i] = {static_cast<uint32_t>(v[0]), static_cast<uint32_t>(v[1]), static_cast<uint32_t>(v[2]),
                          static_cast<uint32_t>(v[3]), static_cast<int32_t>(v[4]), static_cast<int32_t>(v[5])};
    }
    return {};
}

void logRefused(const String& path, const std::string& reason)
{
    if (log::Log* log = log::Log::ref())
        log->warning(String("Glyph table " + path + " refused: " + reason));
}

// The glyph image. When the renderer frees texture pixels after the upload, an unloaded image has nothing
// left to upload: it reads its file again the next time it is bound.
class GlyphImage : public lyr::Texture
{
public:
    explicit GlyphImage(const String& path) : m_path(path) {}

    void bind() override
    {
        // Both conditions are needed: an image on the GPU may have lost its pixels and still be
        // usable, and one that still has pixels needs no second read. If the reload fails, the
        // base class bind still runs.
        const bool pixelsGone = m_buffer == nullptr || m_buffer->buffer() == nullptr;
        if (!isOnGPU() && pixelsGone && load(m_path, renderer()))
            m_reported_missing_pixels = false;
        lyr::Texture::bind();
    }

private:
    String m_path;
};

} // namespace

TextureMappedFont::TextureMappedFont() = default;

TextureMappedFont::~TextureMappedFont()
{
    delete m_texture;
}

// All reading and parsing happens before the lock is taken and before any member changes. A
// failure therefore leaves an earlier font in place and only has to delete the new image.
bool TextureMappedFont::load(const String& imagePath, const String& tablePath, Renderer* renderer)
{
    if (!renderer)
        renderer = lyr::resource::defaultRenderer();
    auto* texture = new GlyphImage(imagePath);
    if (!texture->load(imagePath, renderer)) {
        delete texture;
        return false;
    }
    // A missing table, a folder or a read error all fail the load.
    const lyr::Maybe<lyr::String> read = lyr::resource::paths::readFile(tablePath);
    if (!read.exists()) {
        delete texture;
        return false;
    }
    const std::string& text = read.value();
    // The table takes over 6 KB, so it is kept on the heap and freed on every return.
    auto table = std::make_unique<GlyphTable>();
    const std::string error = parseGlyphTable(text, *table);
    if (!error.empty()) {
        logRefused(tablePath, error);
        delete texture;
        return false;
    }

    ScopedLock lock(&m_state_lock);
    // An image without a size would make the divisions below fail, so 1 stands in for 0.
    const double w = texture->m_width ? texture->m_width : 1;
    const double h = texture->m_height ? texture->m_height : 1;
    m_typical_height = static_cast<float>(table->typicalHeight);
    m_ascent = static_cast<float>(table->ascent);
    for (int i = 0; i < 256; ++i) {
        const GlyphLine& g = table->lines[i];
        const double x0 = g.x0, y0 = g.y0, x1 = g.x1, y1 = g.y1;
        // The corners may come in either order, so the size is taken as a positive difference.
        // They were converted to double above because the unsigned subtraction would wrap. The
        // rectangle keeps the given order, so swapped corners mirror the glyph.
        m_glyph_sizes[i] = Size2D(x1 > x0 ? x1 - x0 : x0 - x1, y1 > y0 ? y1 - y0 : y0 - y1);
        m_glyph_rects[i] = Rect2D(Point2D(x0 / w, y0 / h), Point2D(x1 / w, y0 / h), Point2D(x1 / w, y1 / h),
                                  Point2D(x0 / w, y1 / h));
        m_left_bearings[i] = g.left;
        m_right_bearings[i] = g.right;
    }
    // The old image goes only now that the new one is complete, and under the lock, so methods
    // that hold the lock while using the image do not lose it midway.
    delete m_texture;
    m_texture = texture;
    // With a size of 24 and a typical height of 32 the ratio is 0.75, and table measures are
    // multiplied by it when text is measured or laid out.
    m_size_ratio = static_cast<float>(m_size) / m_typical_height;
    return true;
}

bool TextureMappedFont::load(const String& name, Renderer* renderer)
{
    return load(name + ".png", name + ".cfg", renderer);
}

bool TextureMappedFont::load(lyr::resource::ResourceFile& file, Renderer* renderer, const picojson::value&)
{
    // The resource's name serves as the base for both the .png and the .cfg path. It is tried as
    // given first, then under the executable's folder; an absolute or empty name gets no second
    // try.
    const String& name = file.name();
    if (load(name, renderer))
        return true;
    if (name.empty() || lyr::util::isAbsolutePath(name))
        return false;
    return load(lyr::util::concatPaths(lyr::resource::executableFolder(renderer), name), renderer);
}

float TextureMappedFont::sizeRatio() const
{
    ScopedLock lock(&m_state_lock);
    return m_size_ratio;
}

void TextureMappedFont::setSize(uint32_t size)
{
    ScopedLock lock(&m_state_lock);
    // Without a positive typical height there is nothing to divide by, and the ratio stays as it
    // was.
    if (m_typical_height > 0)
        m_size_ratio = static_cast<float>(size) / m_typical_height;
}

float TextureMappedFont::builtinLineSpacing()
{
    ScopedLock lock(&m_state_lock);
    return m_typical_height * m_size_ratio;
}

float TextureMappedFont::ascent()
{
    ScopedLock lock(&m_state_lock);
    return m_ascent * m_size_ratio;
}

void TextureMappedFont::unloadFromGPU()
{
    if (m_texture)
        m_texture->unloadFromGPU();
}

Size2D TextureMappedFont::size(const String& text, int flags)
{
    ScopedLock lock(&m_state_lock);
    if (!m_texture)
        return Size2D(0, 0);
    String clean = text;
    // Carriage returns are dropped so that lines ending in CR LF measure like lines ending in LF;
    // layout skips them too.
    std::erase(clean, '\r');
    const Vector<String> lines = clean.split('\n');
    const double ratio = m_size_ratio;
    double width = 0;
    for (const String& line : lines) {
        double sum = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            const auto c = static_cast<unsigned char>(line[i]);
            // Bold adds 2 for each glyph because layout draws it three times, at offsets 0, 1 and
            // 2.
            sum += m_left_bearings[c] * ratio + m_glyph_sizes[c].width * ratio + ((flags & Bold) ? 2 : 0);
            // A negative right bearing of the line's last glyph does not shorten the line.
            if (i + 1 < line.size() || m_right_bearings[c] >= 0)
                sum += m_right_bearings[c] * ratio;
        }
        // The slant is added once per line, not per glyph, since neighbouring glyphs lean by the
        // same amount and only the last one's top sticks out.
        if (flags & Italic)
            sum += m_size * kTan20;
        width = std::max(width, sum);
    }
    const double a = m_typical_height * ratio;
    const size_t n = lines.size();
    // The first line counts in full and each further one adds the spaced height: two lines of 24
    // with a spacing ratio of 1.5 give 24 + 36 = 60. Testing for zero lines keeps the unsigned n -
    // 1 from wrapping.
    const double height = n == 0 ? 0.0 : a + static_cast<double>(n - 1) * a * m_line_spacing_ratio;
    return Size2D(width, height);
}

void TextureMappedFont::layout(const String& text, const Point2D& point, int flags, Vector<double>& positions,
                               Vector<double>& coordinates) const
{
    // fillGeometries and render call this while already holding the lock, so m_state_lock has to
    // allow the same thread to take it again.
    ScopedLock lock(&m_state_lock);
    if (!m_texture)
        return;
    const double ratio = m_size_ratio;
    const double slant = (flags & Italic) ? m_size * kTan20 : 0.0;
    const int passes = (flags & Bold) ? 3 : 1;
    double x = point.x();
    // The point is the top left corner of the first line, not its baseline: glyphs hang from y
    // down to y - h, and each newline moves y further down.
    double y = point.y();
    for (char ch : text) {
        if (ch == '\r')
            continue;
        if (ch == '\n') {
            x = point.x();
            y -= m_typical_height * ratio * m_line_spacing_ratio;
            continue;
        }
        const auto c = static_cast<unsigned char>(ch);
        x += m_left_bearings[c] * ratio;
        // Glyph sides are cut to whole units: a width of 13 at ratio 0.75 is 9.75 and is drawn as
        // 9. The pen below advances by this cut width, while the bearings keep their fractions.
        const double w = static_cast<int>(m_glyph_sizes[c].width * ratio);
        const double h = static_cast<int>(m_glyph_sizes[c].height * ratio);
        const Rect2D& r = m_glyph_rects[c];
        for (int j = 0; j < passes; ++j) {
            // Two triangles share the diagonal from bottom left to top right, and the slant shifts
            // only the top edge. The texture corners below follow the same order, so both lists
            // must change together.
            const double vertices[6][2] = {
                {x + j + slant, y},     {x + j, y - h},         {x + j + w + slant, y},
                {x + j, y - h},         {x + j + w + slant, y}, {x + j + w, y - h},
            };
            const Point2D* corners[6] = {&r.p0(), &r.p3(), &r.p1(), &r.p3(), &r.p1(), &r.p2()};
            for (int k = 0; k < 6; ++k) {
                positions.push_back(vertices[k][0]);
                positions.push_back(vertices[k][1]);
                coordinates.push_back(corners[k]->x());
                coordinates.push_back(corners[k]->y());
            }
        }
        x += w + ((flags & Bold) ? 2 : 0) + m_right_bearings[c] * ratio;
    }
}

void TextureMappedFont::fillGeometries(const GeometryRenderData& data, os::GLFontGeometries* geometries,
                                       const String& text, const Point2D& point, int flags)
{
    // The lock is held from the layout to the append, so the coordinates and the image passed on
    // belong to the same load.
    ScopedLock lock(&m_state_lock);
    if (!m_texture || !geometries)
        return;
    Vector<double> positions;
    Vector<double> coordinates;
    layout(text, point, flags, positions, coordinates);
    geometries->append(data.renderer, m_texture, positions, coordinates, data.hasOwnColor, data.color);
}

void TextureMappedFont::render(const String& text, const Point2D& point, int flags)
{
    ScopedLock lock(&m_state_lock);
    if (!m_texture)
        return;
    Vector<double> positions;
    Vector<double> coordinates;
    layout(text, point, flags, positions, coordinates);
    // Binding has to come before glBegin, as GL allows no texture binding between glBegin and
    // glEnd. It may also upload the image, or read it again from its file.
    m_texture->bind();
    // The enable switches for lighting, colour material and blending are changed below; saving
    // them here lets glPopAttrib give the caller's back.
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT);
    glDisable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    // The texture is multiplied by the current colour, so white glyph pixels take on the text
    // colour.
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    setCurrentColor();
    glBegin(GL_TRIANGLES);
    for (size_t i = 0; i + 1 < positions.size(); i += 2) {
        glTexCoord2f(static_cast<float>(coordinates[i]), static_cast<float>(coordinates[i + 1]));
        glVertex2f(static_cast<float>(positions[i]), static_cast<float>(positions[i + 1]));
    }
    glEnd();
    restoreColor();
    glPopAttrib();
}

lyr::Texture* TextureMappedFont::renderToTexture(const String& text) const
{
    ScopedLock lock(&m_state_lock);
    if (!m_texture)
        return nullptr;
    // The result is a single row, so line breaks are removed rather than followed. Bearings, size
    // ratio and style flags play no part: glyphs stand side by side at their size in the image.
    String row = text;
    std::erase(row, '\r');
    std::erase(row, '\n');

    struct Cell
    {
        int x0, y0, x1, y1;
    };
    const double W = m_texture->m_width;
    const double H = m_texture->m_height;
    Vector<Cell> cells;
    int width = 0;
    int tallest = 0;
    for (char ch : row) {
        const Rect2D& r = m_glyph_rects[static_cast<unsigned char>(ch)];
        // The rectangles are stored as fractions of the image, so they are scaled back to pixels
        // here. The swaps below put the corners in rising order, which the widths and copy loops
        // rely on.
        Cell cell{static_cast<int>(r.p0().x() * W), static_cast<int>(r.p0().y() * H),
                  static_cast<int>(r.p2().x() * W), static_cast<int>(r.p2().y() * H)};
        if (cell.x1 < cell.x0)
            std::swap(cell.x0, cell.x1);
        if (cell.y1 < cell.y0)
            std::swap(cell.y0, cell.y1);
        width += cell.x1 - cell.x0;
        tallest = std::max(tallest, cell.y1 - cell.y0);
        cells.push_back(cell);
    }
    // The extra column and row keep the texture from having a zero side when the glyphs are empty.
    const uint32_t outW = row.empty() ? 1 : static_cast<uint32_t>(width + 1);
    const uint32_t outH = row.empty() ? 1 : static_cast<uint32_t>(tallest + 1);
    auto* buffer = new lyr::Texture::DefaultBuffer(static_cast<size_t>(outW) * outH * 4, 255);
    std::vector<unsigned char>& out = buffer->data();
    // The buffer starts as opaque white; clearing each fourth byte makes it transparent white
    // wherever no glyph pixel is written.
    for (size_t i = 3; i < out.size(); i += 4)
        out[i] = 0;

    // Source pixels come from the glyph image as loaded; anything outside it or past its pixel
    // block is skipped.
    const unsigned bytesPerPixel = m_texture->m_bpp / 8;
    const unsigned char* source = m_texture->m_buffer ? m_texture->m_buffer->buffer() : nullptr;
    const size_t sourceSize = m_texture->m_buffer ? m_texture->m_buffer->size() : 0;
    // If the image no longer holds its pixels or has another layout, nothing is copied and the
    // result stays fully transparent, though it keeps its computed size.
    const bool readable = source && m_texture->m_format == 0 && (bytesPerPixel == 3 || bytesPerPixel == 4);
    int pen = 0;
    for (const Cell& cell : cells) {
        const int h = cell.y1 - cell.y0;
        for (int y = 0; y < h && readable; ++y)
            for (int x = 0; x < cell.x1 - cell.x0; ++x) {
                const int sx = cell.x0 + x, sy = cell.y0 + y;
                if (sx < 0 || sy < 0 || sx >= static_cast<int>(m_texture->m_width) ||
                    sy >= static_cast<int>(m_texture->m_height))
                    continue;
                // Source rows are taken as packed without padding. The test below then drops
                // pixels beyond the end of the buffer.
                const size_t at = (static_cast<size_t>(sy) * m_texture->m_width + sx) * bytesPerPixel;
                if (at + bytesPerPixel > sourceSize)
                    continue;
                const unsigned char* p = source + at;
                const unsigned char alpha = bytesPerPixel == 4 ? p[3] : 255;
                // Glyphs are aligned at the bottom: with the tallest at 20, a glyph 14 high starts
                // in row 6. The index stays inside the buffer because pen + x is below the summed
                // width and the row is below tallest.
                const size_t to = (static_cast<size_t>(tallest - h + y) * outW + pen + x) * 4;
                // Fully transparent source pixels become opaque white, and others are inverted
                // with their alpha kept, so white glyphs come out black on white.
                if (alpha == 0) {
                    out[to] = out[to + 1] = out[to + 2] = out[to + 3] = 255;
                } else {
                    out[to] = static_cast<unsigned char>(255 - p[0]);
                    out[to + 1] = static_cast<unsigned char>(255 - p[1]);
                    out[to + 2] = static_cast<unsigned char>(255 - p[2]);
                    out[to + 3] = alpha;
                }
            }
        pen += cell.x1 - cell.x0;
    }
    auto* texture = new lyr::Texture();
    texture->setPixels(buffer, outW, outH, 32, 0);
    return texture;
}

void registerFontResourceTypes()
{
    // The creator returns a font with nothing loaded yet; one of the load methods has to succeed
    // before it can measure or draw text.
    lyr::resource::builtins::registerCreator("lyr::TextureMappedFont",
                                             []() -> lyr::resource::Resource* { return new TextureMappedFont(); });
}

} // namespace lyr
