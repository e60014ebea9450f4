// bare_window: the floor under the game's frame times. A GLFW window made exactly as the
// game makes its own (OpenGL ES 3.0, 24-bit depth, no stencil, no multisampling) that only
// clears colour and depth and swaps, vsync off, no pacing. It prints the same figures as
// window_play for the same window size.
//
//   bare_window [FRAMES] [WIDTHxHEIGHT]     (default: 2000 1080x1920)
#include <GLES3/gl3.h>
#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/FrameStats.h"
#include "platform/desktop/WindowHints.h"

namespace {

void OnError(int, const char* text) {
    std::fprintf(stderr, "bare_window: %s\n", text ? text : "GLFW error");
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 2000;
    int width = 1080, height = 1920;
    if ((argc > 2 && std::sscanf(argv[2], "%dx%d", &width, &height) != 2) || frames < 1 ||
        width < 16 || height < 16) {
        std::fprintf(stderr, "usage: bare_window [FRAMES] [WIDTHxHEIGHT]\n");
        return 2;
    }
    glfwSetErrorCallback(OnError);
    if (!glfwInit())
        return 1;
    // The game's own hints: GLFW's defaults (a stencil beside the depth) would take Mesa's
    // slow clear path and flatter the game.
    mv::SetWindowHints();
    mv::SetEsContextHints();
    GLFWwindow* window = glfwCreateWindow(width, height, "bare_window", nullptr, nullptr);
    if (!window) {
        glfwTerminate();
        return 1;
    }
    glfwMakeContextCurrent(window);
    glfwSwapInterval(0);
    int fbw = 0, fbh = 0;
    glfwGetFramebufferSize(window, &fbw, &fbh);

    using Clock = std::chrono::steady_clock;
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(frames));
    double firstFrame = -1.0;
    mv::bench::Memory memory;
    Clock::time_point last = Clock::now();
    // The first frame sets up the window's buffers: it counts for the start-up time, not among
    // the frame times.
    for (int i = -1; i < frames && !glfwWindowShouldClose(window); ++i) {
        glfwPollEvents();
        const float shade = static_cast<float>(i & 255) / 255.0f;
        glViewport(0, 0, fbw, fbh);
        glClearColor(shade, 0.5f, 1.0f - shade, 1.0f);
        glClearDepthf(1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glfwSwapBuffers(window);
        const Clock::time_point now = Clock::now();
        if (i < 0)
            firstFrame = mv::bench::SecondsSinceLaunch();
        else
            times.push_back(std::chrono::duration<double>(now - last).count());
        last = now;
    }
    memory = mv::bench::ReadMemory();
    char what[64];
    std::snprintf(what, sizeof what, "bare window %dx%d", fbw, fbh);
    mv::bench::PrintFrameStats(what, "bare", 0, std::move(times), firstFrame, memory);
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
