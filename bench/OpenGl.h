// OpenGL's and EGL's declarations for the peer benchmark, with the prototypes of OpenGL's later
// functions, which glext.h declares only when asked before it is first read: the asking lives here,
// beside the includes it configures, so that the file is the same wherever it is included.
// The device's declarations come first: they define APIENTRY as OpenGL's headers would.
#pragma once

#include "bench/RasterizerScenes.h"

#define GL_GLEXT_PROTOTYPES
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>
#undef GL_GLEXT_PROTOTYPES
