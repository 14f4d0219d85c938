/*
 * Maps pixel texture rectangles to quad corners and draws quads with fixed-function OpenGL, singly
 * or in batches. Both ways of drawing share one helper that sets colour and texturing, runs the
 * vertex calls and restores the state. The batch collects quads while their texture stays the same
 * and draws them on a texture change or an explicit flush. It keeps only a plain texture pointer,
 * so the texture must outlive the flush.
 */
#include "scene/spritedrawing.h"

#include "gl/glheaders.h"
#include "texture/texture.h"

#include <utility>

namespace lyr
{

bool normalizeTextureRectangle(const Rect2D& pixels, unsigned int width, unsigned int height, bool flipX,
                               bool flipY, Rect2D& normalized)
{
    // A texture without a size (no pixels yet) would divide by zero: the old values stay.
    if (width == 0 || height == 0) {
        return false;
    }
    const double w = static_cast<double>(width);
    const double h = static_cast<double>(height);
    for (int i = 0; i < 4; ++i) {
        // The two corner orders run opposite ways vertically, hence 3 - i: the image's top-left
        // (index 0) goes to quad corner 3. Pixel x 64 in a width of 256 becomes 0.25.
        normalized[3 - i] = Point2D(pixels[i].x() / w, pixels[i].y() / h);
    }
    if (flipX) {
        std::swap(normalized[0], normalized[1]);
        std::swap(normalized[2], normalized[3]);
    }
    if (flipY) {
        std::swap(normalized[0], normalized[3]);
        std::swap(normalized[1], normalized[2]);
    }
    return true;
}

int normalizedCornerOf(int index, bool flipX, bool flipY)
{
    // Follows one corner through the same steps as normalizeTextureRectangle. With both flips,
    // index 0 becomes 3, then 2, then 1. The index must be 0 to 3, since it is used to read the
    // table.
    static const int flippedX[4] = {1, 0, 3, 2};
    int k = 3 - index;
    if (flipX) {
        k = flippedX[k];
    }
    if (flipY) {
        k = 3 - k;
    }
    return k;
}

namespace
{

// Colour (r, g, b, 255 - a) and the texture bound (or texturing off), quads drawn, then the colour and the
// texturing state as before.
template <typename Draw>
void withFixedFunctionState(const AColor& color, Texture* t, Draw draw)
{
    GLfloat saved[4];
    glGetFloatv(GL_CURRENT_COLOR, saved);
    // AColor counts alpha the other way from OpenGL: 0 is opaque and is sent as 255.
    glColor4ub(color.r(), color.g(), color.b(), static_cast<GLubyte>(255 - color.a()));
    const bool texturing = glIsEnabled(GL_TEXTURE_2D) == GL_TRUE;
    if (t) {
        if (!texturing) {
            glEnable(GL_TEXTURE_2D);
        }
        t->bind();
    } else if (texturing) {
        glDisable(GL_TEXTURE_2D);
    }
    // Enabling and binding must be finished by now, as OpenGL does not allow them between glBegin
    // and glEnd.
    glBegin(GL_QUADS);
    draw();
    glEnd();
    glColor4fv(saved);
    if (texturing && !t) {
        glEnable(GL_TEXTURE_2D);
    } else if (!texturing && t) {
        glDisable(GL_TEXTURE_2D);
    }
}

} // namespace

void drawFixedFunctionQuad(const AColor& color, Texture* t, const Rect2D& textureCorners,
                           const Point3D (&corners)[4])
{
    withFixedFunctionState(color, t, [&] {
        for (int i = 0; i < 4; ++i) {
            if (t) {
                // glVertex takes the current texture coordinate with it, so this has to come
                // first.
                glTexCoord2d(textureCorners[i].x(), textureCorners[i].y());
            }
            glVertex3d(corners[i].x(), corners[i].y(), corners[i].z());
        }
    });
}

bool FixedFunctionQuadBatch::add(const AColor& color, Texture* texture, const Rect2D& textureCorners,
                                 const Point3D (&corners)[4])
{
    // False tells the caller that nothing was stored and the quad still has to be drawn.
    if (!m_open) {
        return false;
    }
    if (m_count > 0 && texture != m_texture) {
        flush();
    }
    m_texture = texture;
    // A quad takes 20 doubles, four corners of five values, so the third starts at 40. Both
    // vectors only grow, and m_count says how much is in use.
    const size_t at = m_count * 20;
    if (m_data.size() < at + 20) {
        m_data.resize(at + 20);
        m_colors.resize(m_count + 1);
    }
    m_colors[m_count] = color;
    double* out = m_data.data() + at;
    for (int i = 0; i < 4; ++i) {
        *out++ = textureCorners[i].x();
        *out++ = textureCorners[i].y();
        *out++ = corners[i].x();
        *out++ = corners[i].y();
        *out++ = corners[i].z();
    }
    ++m_count;
    return true;
}

void FixedFunctionQuadBatch::flush()
{
    if (m_count == 0) {
        return;
    }
    const size_t count = m_count;
    // Resetting the count leaves the stored values in place, so they can still be read below.
    m_count = 0;
    Texture* t = m_texture;
    const double* data = m_data.data();
    const AColor* colors = m_colors.data();
    withFixedFunctionState(colors[0], t, [&] {
        for (size_t quad = 0; quad < count; ++quad) {
            // The first quad's colour was already set by withFixedFunctionState.
            if (quad > 0 && !(colors[quad] == colors[quad - 1])) {
                const AColor& c = colors[quad];
                glColor4ub(c.r(), c.g(), c.b(), static_cast<GLubyte>(255 - c.a()));
            }
            for (size_t corner = quad * 4; corner < quad * 4 + 4; ++corner) {
                const double* v = data + corner * 5;
                if (t) {
                    glTexCoord2d(v[0], v[1]);
                }
                glVertex3d(v[2], v[3], v[4]);
            }
        }
    });
}

} // namespace lyr
