// The GLFW hints of the game's window, in a header of their own so that the window benchmark's
// bare window is made exactly as the game's is. Needs <GLFW/glfw3.h> included first.
#pragma once

#include "platform/desktop/DesktopBackend.h"

namespace mv {

// The desktop entry's id (packaging/org.mirvane.Mirvane.desktop): the window's class on X11
// and its app id on Wayland, by which the desktop finds the entry's name and icon for it.
inline constexpr const char* kDesktopAppId = "org.mirvane.Mirvane";

// Everything but the API and version: 24-bit depth and no stencil (a stencil beside the depth
// takes Mesa's slow clear path), no multisampling (that happens in the renderer's own
// framebuffer, where presets can change it), resizable, scaled to the monitor; the desktop
// entry's id as class and instance name.
inline void SetWindowHints() {
    glfwDefaultWindowHints();
    glfwWindowHintString(GLFW_X11_CLASS_NAME, kDesktopAppId);
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, kDesktopAppId);
#ifdef GLFW_WAYLAND_APP_ID  // GLFW 3.4 on
    glfwWindowHintString(GLFW_WAYLAND_APP_ID, kDesktopAppId);
#endif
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
