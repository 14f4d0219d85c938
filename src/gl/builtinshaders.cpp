/*
 * Holds shader text as plain constants, so the contract with the C++ side lies in names, attribute
 * locations and block layout. The vertex sources share one camera block, take the position at
 * location 0 and multiply projection by model-view. A fragment source links only with a vertex
 * source that writes the inputs it reads: fragTexCoord, fragColorData or fragColor. The colour
 * comes from the uniform _gl_Color, or from a vertex attribute in the sources at the end.
 */
#include "gl/builtinshaders.h"

namespace lyr::builtin_shaders
{

// The std140 block puts the model-view matrix at byte 0 and the projection at byte 64, where
// Camera writes them, so the two members cannot be reordered on their own. The #version directive
// has to stay the first text of the source.
const char* const TexturedVertex3D =
    "#version 300 es\nlayout(location = 0) in vec3 position;\nlayout (std140) uniform _LGLCameraInfo\n{\nmat4 "
    "_lglModelViewMatrix;\nmat4 _lglProjectionMatrix;\n};\nin vec2 vertTexCoord;\nout vec2 fragTexCoord;\n\nvoid "
    "main()\n{\n    fragTexCoord = vertTexCoord;\n    vec4 tmp = vec4(position.x, position.y, position.z, 1.0);\n   "
    " gl_Position = (_lglProjectionMatrix * _lglModelViewMatrix) * tmp;\n}\n";

const char* const UntexturedVertex3D =
    "#version 300 es\nlayout(location = 0) in vec3 position;\nlayout (std140) uniform _LGLCameraInfo\n{\nmat4 "
    "_lglModelViewMatrix;\nmat4 _lglProjectionMatrix;\n};\n\nvoid main()\n{\n    vec4 tmp = vec4(position.x, "
    "position.y, position.z, 1.0);\n    gl_Position = (_lglProjectionMatrix *_lglModelViewMatrix)  * tmp;\n}\n";

const char* const TexturedVertex2D =
    "#version 300 es\nlayout(location = 0) in vec2 position;\nlayout (std140) uniform _LGLCameraInfo\n{\nmat4 "
    "_lglModelViewMatrix;\nmat4 _lglProjectionMatrix;\n};\nin vec2 vertTexCoord;\nout vec2 fragTexCoord;\n\nvoid "
    "main()\n{\n    fragTexCoord = vertTexCoord;\n    vec4 tmp = vec4(position.x, position.y, 0.0, 1.0);\n    "
    "gl_Position = (_lglProjectionMatrix * _lglModelViewMatrix) * tmp;\n}\n";

const char* const UntexturedVertex2D =
    "#version 300 es\nlayout(location = 0) in vec2 position;\nlayout (std140) uniform _LGLCameraInfo\n{\nmat4 "
    "_lglModelViewMatrix;\nmat4 _lglProjectionMatrix;\n};\n\nvoid main()\n{\n    vec4 tmp = vec4(position.x, "
    "position.y, 0.0, 1.0);\n    gl_Position = (_lglProjectionMatrix *_lglModelViewMatrix)  * tmp;\n}\n";

// Rotates the vertex about the local origin, then moves it to center; the angle is in radians.
// With center (100, 50), angle pi/2 and position (10, 0), x is 100 + 0 = 100 and y is 50 + 10 =
// 60. The colour uniform is read in this stage and handed on as fragColorData.
const char* const FontVertex =
    "#version 300 es\nlayout(location = 0) in vec2 position;\nlayout(location = 1) in vec2 vertTexCoord;\nlayout "
    "(std140) uniform _LGLCameraInfo\n{\nmat4 _lglModelViewMatrix;\nmat4 _lglProjectionMatrix;\n};\nout vec2 "
    "fragTexCoord;\nout vec4 fragColorData;\nuniform vec2 center;\nuniform float angle;\nuniform vec4 "
    "_gl_Color;\n\nvoid main()\n{\n    fragTexCoord = vertTexCoord;\n    fragColorData = _gl_Color;\n    float dx "
    "= position.x;    float dy = position.y;    float x  = center.x + (dx * cos(angle) - dy * sin(angle));    "
    "float y  = center.y + (dx * sin(angle) + dy * cos(angle));    vec4 tmp = vec4(x, y, 0.0, 1.0);\n    "
    "gl_Position = (_lglProjectionMatrix * _lglModelViewMatrix) * tmp;\n}\n";

// Repeats the rotation of FontVertex, so lines stay aligned with glyphs given the same center and
// angle; change both together. It has no outputs and therefore needs a fragment source without
// inputs, such as PlainColorFragment.
const char* const FontLineVertex =
    "#version 300 es\nlayout(location = 0) in vec2 position;\nlayout (std140) uniform _LGLCameraInfo\n{\nmat4 "
    "_lglModelViewMatrix;\nmat4 _lglProjectionMatrix;\n};\nuniform vec2 center;\nuniform float angle;\n\nvoid "
    "main()\n{\n    float dx = position.x;\n    float dy = position.y;\n    float x  = center.x + (dx * "
    "cos(angle) - dy * sin(angle));\n    float y  = center.y + (dx * sin(angle) + dy * cos(angle));\n    vec4 tmp = "
    "vec4(x, y, 0.0, 1.0);\n    gl_Position = (_lglProjectionMatrix * _lglModelViewMatrix) * tmp;\n}\n";

// The precision statement is required: fragment shaders in GLSL ES have no default precision for
// float.
const char* const TexturedFragment =
    "#version 300 es\nprecision mediump float;in vec2 fragTexCoord;\nout vec4 color;\nuniform sampler2D "
    "_defaultTexture;\nuniform vec4 _gl_Color;void main()\n{    color = texture(_defaultTexture, fragTexCoord) * "
    "_gl_Color;\n}";

const char* const PlainColorFragment =
    "#version 300 es\nprecision mediump float;uniform vec4 _gl_Color;out vec4 color;\nvoid main()\n{    color = "
    "_gl_Color;\n}";

const char* const FontFragment =
    "#version 300 es\nprecision mediump float;in vec2 fragTexCoord;\nin vec4 fragColorData;\nout vec4 "
    "color;\nuniform sampler2D _defaultTexture;\nvoid main()\n{    color = texture(_defaultTexture, fragTexCoord) * "
    "fragColorData;\n}";

// Must match the attribute's spelling in the sources. A location bound under another name would
// have no effect on them, and the linker would choose one itself.
const char* const TextureCoordinateAttribute = "vertTexCoord";

// With flat, a single vertex of each triangle supplies its colour without interpolation, so a quad
// is uniform only when its vertices carry equal colours. The qualifier has to appear on fragColor
// in the fragment source too.
const char* const VertexColorTexturedVertex2D =
    "#version 300 es\nlayout(location = 0) in vec2 position;\nlayout(location = 2) in vec4 vertColor;\nlayout "
    "(std140) uniform _LGLCameraInfo\n{\nmat4 _lglModelViewMatrix;\nmat4 _lglProjectionMatrix;\n};\nin vec2 "
    "vertTexCoord;\nout vec2 fragTexCoord;\nflat out vec4 fragColor;\n\nvoid main()\n{\n    fragTexCoord = "
    "vertTexCoord;\n    fragColor = vertColor;\n    vec4 tmp = vec4(position.x, position.y, 0.0, 1.0);\n    "
    "gl_Position = (_lglProjectionMatrix * _lglModelViewMatrix) * tmp;\n}\n";

const char* const VertexColorUntexturedVertex2D =
    "#version 300 es\nlayout(location = 0) in vec2 position;\nlayout(location = 2) in vec4 vertColor;\nlayout "
    "(std140) uniform _LGLCameraInfo\n{\nmat4 _lglModelViewMatrix;\nmat4 _lglProjectionMatrix;\n};\nflat out vec4 "
    "fragColor;\n\nvoid main()\n{\n    fragColor = vertColor;\n    vec4 tmp = vec4(position.x, position.y, 0.0, "
    "1.0);\n    gl_Position = (_lglProjectionMatrix *_lglModelViewMatrix)  * tmp;\n}\n";

const char* const VertexColorTexturedFragment =
    "#version 300 es\nprecision mediump float;in vec2 fragTexCoord;\nflat in vec4 fragColor;\nout vec4 "
    "color;\nuniform sampler2D _defaultTexture;\nvoid main()\n{    color = texture(_defaultTexture, fragTexCoord) * "
    "fragColor;\n}";

const char* const VertexColorPlainFragment =
    "#version 300 es\nprecision mediump float;flat in vec4 fragColor;\nout vec4 color;\nvoid main()\n{    color = "
    "fragColor;\n}";

} // namespace lyr::builtin_shaders
