#pragma once

namespace lyr::builtin_shaders
{

/// GLSL ES 3.00 sources of the six built-in programs. Position is attribute 0, the texture
/// coordinate attribute 1 (bound before linking where the source leaves it open).
extern const char* const TexturedVertex3D;
extern const char* const UntexturedVertex3D;
extern const char* const TexturedVertex2D;
extern const char* const UntexturedVertex2D;
extern const char* const FontVertex;
extern const char* const FontLineVertex;
extern const char* const TexturedFragment;
extern const char* const PlainColorFragment;
extern const char* const FontFragment;

/// Name of the texture-coordinate attribute and its location.
extern const char* const TextureCoordinateAttribute;
constexpr unsigned int TextureCoordinateLocation = 1;

/// The quad batch's own programs: the 2D textured and untextured programs above with the colour taken
/// from a per-vertex attribute (location 2, passed flat) instead of "_gl_Color". Positions, texture
/// coordinates and the products are computed as above, so a quad gives the same pixels.
extern const char* const VertexColorTexturedVertex2D;
extern const char* const VertexColorUntexturedVertex2D;
extern const char* const VertexColorTexturedFragment;
extern const char* const VertexColorPlainFragment;
constexpr unsigned int VertexColorLocation = 2;

} // namespace lyr::builtin_shaders
