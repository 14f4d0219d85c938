#pragma once

// OpenGL types and constants for the GL layer. Entry points beyond OpenGL 1.1 go through
// lyr::os::ExtensionFunctions, never through the prototypes of these headers.
#include <GL/gl.h>
#include <GL/glext.h>
