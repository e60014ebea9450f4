// The GLFW hints of the game's window, in a header of their own so that the window benchmark's
// bare window is made exactly as the game's is. Needs <GLFW/glfw3.h> included first.
#pragma once

#include "platform/desktop/DesktopBackend.h"

namespace mv {

// Everything but the API and version: 24-bit depth and no stencil (a stencil beside the depth
// takes Mesa's slow clear path), no multisampling (that happens in the renderer's own
// framebuffer, where presets can change it), resizable, scaled to the monitor.
inline void SetWindowHints() {
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    glfwWindowHint(GLFW_SAMPLES, 0);
}

// The OpenGL ES 3.0 context the game asks for first.
inline void SetEsContextHints() {
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
}

}  // namespace mv
