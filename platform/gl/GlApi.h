// The one place that includes the GL headers. The code is written against OpenGL ES 3.0;
// on a desktop GL 3.3 core context the same entry points exist under the same names.
#pragma once

#include "platform/gl/GlBackend.h"

#define GLFW_INCLUDE_NONE
#include <GLES3/gl3.h>

namespace mv {

// The first line of every shader for the context in use: GLSL ES 3.00 on ES, GLSL 3.30 core on
// desktop GL (the shader bodies are written in the common subset of both).
const char* GlslHeader(bool es);

// Compiles and links a program; on failure prints the log to stderr and returns 0.
GLuint GlLinkProgram(bool es, const char* vertexBody, const char* fragmentBody, const char* what);

}  // namespace mv
