/*
 * Draws a frame in three layers over one window: the world's meshes and labels, then the Canvas
 * interface, then the immediate overlay. Draw settles the world's target, walks the node tree into
 * lists, draws them nearest first and, when the world went to an offscreen target, blits it to the
 * window before the flat layers. Labels, plates, pictures and glyphs share one sprite batch:
 * BeginSprites sets the matrix and fog, Quad appends, and SetTexture and SetClip flush what is
 * queued before they change state. Meshes stay on the GPU keyed by pointer and version, pictures
 * by path. Init must have succeeded, and a GL context must be current for drawing and for
 * destruction.
 */
#include "platform/gl/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <optional>
#include <string_view>

#include "platform/gl/GlImage.h"
#include "platform/scene/Overlay.h"
#include "platform/ui/UiLayout.h"

namespace mv {

namespace {

// Must match uBones[32] and the clamp to 31 in the mesh vertex shader; DrawMesh fills and uploads
// exactly this many matrices.
constexpr int kMaxBones = 32;
constexpr float kFieldOfView = 60.0f;  // vertical, degrees
// A wider screen sees further to the sides, up to this aspect (a 20:9 phone on its side);
// a still wider one sees less in height instead: the menu view's top corners would look past
// the ring's bend into bare sky.
constexpr float kWidestAspect = 2.25f;
constexpr float kScrollBarCss = 5.0f;  // the scroll bar's width in CSS pixels
// Meshes between the end of the fog and the far plane are still drawn, in the plain fog colour,
// which is also the colour the frame is cleared to.
constexpr float kNear = 0.1f, kFar = 300.0f;
// Fog begins a little beyond the runner and hides the ring where it bends below the horizon.
constexpr float kFogStart = 14.0f, kFogEnd = 48.0f;
// Points from the surface towards the light, since the shader adds light where its dot product
// with the normal is positive. Normalized, its y is about 0.87, so an upward floor gets 0.62 +
// 0.40 * 0.87, about 0.97 of its own colour.
const Vec3 kLightDir = glm::normalize(Vec3(-0.35f, 1.0f, -0.45f));
// Ambient and direct shares: a floor that faces the light shows nearly its own colour.
constexpr float kAmbient = 0.62f, kDiffuse = 0.40f;
// Both the interval between sweeps and the age that condemns a mesh. One last drawn in frame 1 is
// 299 frames old at the sweep of frame 300 and stays; at frame 600 it is 599 old and goes.
constexpr std::uint64_t kMeshSweepFrames = 300;
// Desktop GL names the window's colour buffer so; the ES headers do not have it.
constexpr GLenum kGlBackLeft = 0x0402;

// The world is low-poly and flat-shaded: a face's normal is the same at its three corners,
// so lighting each corner gives each face exactly the light a per-pixel pass would. Fog is
// not: the floor is one face across, 60 units wide on a landscape screen, and fog worked out
// at its far corners greyed it to the sky's colour right under the camera. The vertex passes
// on the way to the camera (interpolated exactly) and each pixel takes its own distance.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv2;
layout(location = 3) in vec2 aUv3;
layout(location = 4) in float aBone;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat4 uBones[32];
uniform int uSkinned;
uniform vec3 uLightDir;
uniform vec3 uCamPos;
uniform vec4 uFog;
uniform vec3 uFogColor;
out vec4 vColor;
out vec3 vToCam;
void main() {
    mat4 m = uModel;
    if (uSkinned != 0) m = uBones[int(clamp(aBone, 0.0, 31.0) + 0.5)];
    vec4 w = m * vec4(aPos, 1.0);
    vec3 n = normalize(mat3(m) * aNormal);
    vec3 toCam = uCamPos - w.xyz;
    // Open boxes and single strips are seen from both sides: light the side that faces us.
    if (dot(n, toCam) < 0.0) n = -n;
    float light = uFog.z + uFog.w * max(dot(n, uLightDir), 0.0);
    // The game's meshes carry their colour in the second and third texture channels.
    vColor = vec4(vec3(aUv2.x, aUv2.y, aUv3.x) * light, aUv3.y);
    vToCam = toCam;
    gl_Position = uViewProj * w;
}
)";

// Fog grows linearly from uFog.x to uFog.y: with 14 and 48, a pixel 31 units away takes (31 - 14)
// / 34 = half the fog colour. The z and w of uFog are the light shares and are used in the vertex
// shader only.
const char* kMeshFragment = R"(
in vec4 vColor;
in vec3 vToCam;
uniform vec4 uFog;
uniform vec3 uFogColor;
out vec4 oColor;
void main() {
    float f = clamp((length(vToCam) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    oColor = vec4(mix(vColor.rgb, uFogColor, f), vColor.a);
}
)";

// Sprites: the interface, the overlay and the world's text labels (which take the fog, per
// corner as the meshes do).
const char* kSpriteVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;
uniform int uFogOn;
uniform vec3 uCamPos;
uniform vec2 uFog;
out vec2 vUv;
out vec4 vColor;
out float vFog;
void main() {
    vUv = aUv;
    vColor = aColor;
    vFog = uFogOn != 0 ? (length(uCamPos - aPos) - uFog.x) / (uFog.y - uFog.x) : 0.0;
    gl_Position = uMatrix * vec4(aPos, 1.0);
}
)";

// Mode 1 reads the red channel as coverage and takes the colour from the vertex, for the
// one-channel glyph atlas and the white texel. Mode 0 multiplies a full-colour picture by the
// vertex colour.
const char* kSpriteFragment = R"(
in vec2 vUv;
in vec4 vColor;
in float vFog;
uniform sampler2D uTex;
uniform int uMode;
uniform vec3 uFogColor;
out vec4 oColor;
void main() {
    vec4 t = texture(uTex, vUv);
    vec4 c = uMode == 1 ? vec4(vColor.rgb, vColor.a * t.r) : vColor * t;
    oColor = vec4(mix(c.rgb, uFogColor, clamp(vFog, 0.0, 1.0)), c.a);
}
)";

// Header and body go in as two strings because #version has to come before the rest of the source,
// and the bodies carry none. Returns 0 after printing the log and deleting the shader; otherwise
// the caller owns the result.
GLuint Compile(GLenum type, bool es, const char* body, const char* what) {
    const char* parts[2] = {GlslHeader(es), body};
    GLuint s = glCreateShader(type);
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "mirvane: the %s shader does not compile: %s\n", what, log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Applied to a point from right to left: scale, then rotation, then translation into the parent's
// space.
Mat4 LocalMatrix(const Node& n) {
    return glm::translate(Mat4(1.0f), n.localPosition) * glm::mat4_cast(n.localRotation) *
           glm::scale(Mat4(1.0f), n.localScale);
}

// Looks at the node alone, not its ancestors. The tree walks stop at a node that fails this, so a
// hidden parent hides its whole subtree.
bool Visible(const Node& n) {
    return n.activeSelf() && !n.destroyed();
}

}  // namespace

// ES fragment shaders have no default float precision, hence the precision lines. Each header ends
// in a newline so that the body starts on a line of its own.
const char* GlslHeader(bool es) {
    return es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
              : "#version 330 core\n";
}

// Both stages are compiled before either is checked, so one run reports the errors of both.
// Returns 0 on failure with nothing left allocated; on success the caller owns the program.
GLuint GlLinkProgram(bool es, const char* vertexBody, const char* fragmentBody, const char* what) {
    GLuint vs = Compile(GL_VERTEX_SHADER, es, vertexBody, what);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, es, fragmentBody, what);
    if (!vs || !fs) {
        if (vs)
            glDeleteShader(vs);
        if (fs)
            glDeleteShader(fs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Deleting an attached shader only marks it: GL frees it when the program goes, so the caller
    // has just the program to look after.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        std::fprintf(stderr, "mirvane: the %s shaders do not link: %s\n", what, log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// A null name, which glGetString gives on an error, counts as empty and so as hardware. The match
// is case-sensitive and may fall anywhere in the name.
bool IsSoftwareRasterizer(const char* glRenderer) {
    const std::string_view name = glRenderer ? glRenderer : "";
    for (const char* software : {"llvmpipe", "softpipe", "SwiftShader"}) {
        if (name.find(software) != std::string_view::npos)
            return true;
    }
    return false;
}

// Gives the world's render scale and its sample count. On a software rasterizer the preset is
// ignored in favour of full size without multisampling, unless `exact` asks for the preset as it
// stands.
GlQuality QualityOfPreset(int preset, bool softwareRaster, bool exact) {
    if (softwareRaster && !exact)
        return {1.0f, 0};
    switch (preset) {
        case 2:
            return {0.5f, 0};
        case 3:
            return {1.0f, 0};
        case 4:
            return {1.0f, 2};
        case 5:
            return {1.0f, 4};
        default:
            // Presets outside the table draw like the nearest one.
            return preset < 2 ? GlQuality{0.5f, 0} : GlQuality{1.0f, 4};
    }
}

// Searches depth first for a single opaque plate that covers the whole window; two plates of half
// a screen each do not count. A wrong false only costs drawing time, while a wrong true would
// leave the cleared sky where the world should show, so doubtful cases such as pictures, which may
// have transparent parts, answer false.
bool UiHidesWorld(const Node& n, const UiFrame& frame, int width, int height) {
    if (!Visible(n))
        return false;
    if (n.Get<UiRect>()) {
        // Drawn from the white texel in its tint (WalkUi, Plate): with an alpha of one the
        // blend keeps nothing of what lies under it.
        const Image* image = n.Get<Image>();
        const ScreenRect& r = frame.rect;
        if (image && image->tint.a >= 1.0f && (!image->picture || image->picture->path.empty()) &&
            r.min.x <= 0.0f && r.min.y <= 0.0f && r.max.x >= static_cast<float>(width) &&
            r.max.y >= static_cast<float>(height)) {
            return true;
        }
    }
    // What a viewport clips may not cover the screen, whatever its own rectangle says.
    if (UiIsViewport(n))
        return false;
    // Child frames come from UiChildFrame just as in WalkUi, so the rectangles tested here are the
    // ones that get drawn.
    for (const auto& child : n.children()) {
        if (UiHidesWorld(*child, UiChildFrame(frame, *child), width, height))
            return true;
    }
    return false;
}

GlRenderer::GlRenderer(Engine& engine) : engine_(engine) {}

// Needs the GL context still current. It also copes with an Init that stopped halfway: ids still
// zero are skipped, and a picture that failed to load holds texture 0.
GlRenderer::~GlRenderer() {
    for (auto& [mesh, g] : meshes_) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
    }
    for (auto& [path, p] : pictures_) {
        if (p.texture)
            glDeleteTextures(1, &p.texture);
    }
    FreeTargets();
    if (spriteVao_)
        glDeleteVertexArrays(1, &spriteVao_);
    if (spriteVbo_)
        glDeleteBuffers(1, &spriteVbo_);
    if (white_)
        glDeleteTextures(1, &white_);
    if (meshProgram_)
        glDeleteProgram(meshProgram_);
    if (spriteProgram_)
        glDeleteProgram(spriteProgram_);
}

// Fails only when a shader program does not build. Without a usable font it still succeeds, and
// the text paths then skip themselves by asking font_.ready(). On failure, a program that did
// build is left to the destructor.
bool GlRenderer::Init(bool es, const FontTextMetrics* fonts, std::string* error) {
    es_ = es;
    meshProgram_ = GlLinkProgram(es, kMeshVertex, kMeshFragment, "mesh");
    spriteProgram_ = GlLinkProgram(es, kSpriteVertex, kSpriteFragment, "sprite");
    if (!meshProgram_ || !spriteProgram_) {
        if (error)
            *error = "the shaders do not build on this GL";
        return false;
    }
    // Looked up once here, as locations stay fixed after linking. A uniform the driver dropped as
    // unused gives -1, which the glUniform calls ignore.
    uViewProj_ = glGetUniformLocation(meshProgram_, "uViewProj");
    uModel_ = glGetUniformLocation(meshProgram_, "uModel");
    uBones_ = glGetUniformLocation(meshProgram_, "uBones");
    uSkinned_ = glGetUniformLocation(meshProgram_, "uSkinned");
    uLightDir_ = glGetUniformLocation(meshProgram_, "uLightDir");
    uCamPos_ = glGetUniformLocation(meshProgram_, "uCamPos");
    uFogColor_ = glGetUniformLocation(meshProgram_, "uFogColor");
    uFog_ = glGetUniformLocation(meshProgram_, "uFog");
    sMatrix_ = glGetUniformLocation(spriteProgram_, "uMatrix");
    sMode_ = glGetUniformLocation(spriteProgram_, "uMode");
    sTex_ = glGetUniformLocation(spriteProgram_, "uTex");
    sCamPos_ = glGetUniformLocation(spriteProgram_, "uCamPos");
    sFogColor_ = glGetUniformLocation(spriteProgram_, "uFogColor");
    sFog_ = glGetUniformLocation(spriteProgram_, "uFog");
    sFogOn_ = glGetUniformLocation(spriteProgram_, "uFogOn");
    softwareRaster_ = IsSoftwareRasterizer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    glGenVertexArrays(1, &spriteVao_);
    glGenBuffers(1, &spriteVbo_);
    glBindVertexArray(spriteVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    // The layout must follow the order in which Quad fills SpriteVertex: three floats of position,
    // two of texture coordinates from float 3, four of colour from float 5.
    const GLsizei stride = sizeof(SpriteVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(5 * sizeof(float)));
    glBindVertexArray(0);

    // Plain rectangles are drawn as text is, from one full texel of the glyph atlas's format
    // and filtering: one program state serves both.
    const unsigned char white = 255;
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &white);
    // Back to GL's default, which the later RGBA picture uploads satisfy because their rows are
    // multiples of four bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
    // The alpha query below describes whatever framebuffer is bound, so the window's has to be
    // bound first.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint alphaBits = 8;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, es ? GL_BACK : kGlBackLeft,
                                          GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alphaBits);
    // Decides between GL_RGBA8 and GL_RGB8 for the offscreen colour buffer in EnsureTargets.
    windowAlpha_ = alphaBits > 0;
    glGetError();  // a GL that cannot tell leaves the guess
    if (fonts) {
        std::string fontError;
        if (!font_.Build(*fonts, &fontError)) {
            std::fprintf(stderr, "mirvane: %s; text is not drawn\n", fontError.c_str());
        }
    } else {
        std::fprintf(stderr, "mirvane: no font; text is not drawn\n");
    }
    // Has to follow the programs, the sprite vertex array and the white texel, all of which it
    // draws with.
    WarmPipelines();
    // Sized once for good: DrawMesh writes kMaxBones entries by index and never resizes it.
    boneMatrices_.resize(kMaxBones, Mat4(1.0f));
    worldText_.reserve(64);
    draws_.reserve(256);
    // Room for 1024 quads at six vertices each. These reserves spare the first frames some
    // reallocation; they are not limits, and the vectors grow past them.
    sprites_.reserve(6 * 1024);
    glyphs_.reserve(512);
    scratch_.reserve(11 * 4096);
    scratchIndices_.reserve(8192);
    return true;
}

// Drivers such as Mesa's build a program's machine code at its first draw in each pipeline
// state (blending, depth, texture format), which would stall the first frames of the intro,
// the menus and the first level in turn. One draw of each kind the frame makes, scissored to
// nothing, pays for all of them here, once.
void GlRenderer::WarmPipelines() {
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // Three vertices in the 11-float mesh layout: a small triangle with an upward normal, white in
    // both colour channels, bone 0.
    const float corners[3 * 11] = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f,
                                   1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f,
                                   1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f,
                                   0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f};
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    SetMeshAttributes();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 0, 0);
    // The world's meshes: depth tested and written, opaque.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glUseProgram(meshProgram_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // Sprites, in every texture format they use: the world's labels (depth tested, not
    // written, blended), then the interface and the overlay (blended, no depth).
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glUseProgram(spriteProgram_);
    glUniform1i(sTex_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(spriteVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    // All zeros, so the triangle has no area; what matters is the draw call in the given state,
    // not its pixels.
    const SpriteVertex tri[3] = {};
    glBufferData(GL_ARRAY_BUFFER, sizeof tri, tri, GL_STREAM_DRAW);
    // Text and plain rectangles (the glyph atlas's format), in the world and on the screen.
    glBindTexture(GL_TEXTURE_2D, white_);
    glUniform1i(sMode_, 1);
    glDepthMask(GL_FALSE);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDisable(GL_DEPTH_TEST);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // Pictures: colour, mipmapped, on the screen only.
    GLuint picture = 0;
    glGenTextures(1, &picture);
    glBindTexture(GL_TEXTURE_2D, picture);
    const unsigned char texel[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    // The same sampling setup as for real pictures, so the state warmed here matches the one they
    // are drawn in.
    SetPictureSampling();
    glUniform1i(sMode_, 0);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDeleteTextures(1, &picture);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    // Waits for the queued draws, so that their cost falls inside Init and not on the first frame.
    glFinish();
}

// --- targets ---------------------------------------------------------------------------

void GlRenderer::FreeTargets() {
    // Resetting to a blank Target leaves fbo at 0, which is the window's own framebuffer, so
    // DrawWorld then draws there without a separate case.
    if (scene_.fbo)
        glDeleteFramebuffers(1, &scene_.fbo);
    if (scene_.color)
        glDeleteRenderbuffers(1, &scene_.color);
    if (scene_.depth)
        glDeleteRenderbuffers(1, &scene_.depth);
    scene_ = Target{};
}

// Called every frame and does nothing when the wanted target already exists. For a 1920 x 1080
// window, preset 2 gives a 960 x 540 target without multisampling, preset 3 gives none, and preset
// 4 gives a full-size one with 2 samples if the GL allows it.
void GlRenderer::EnsureTargets(int width, int height) {
    const int preset = engine_.display.qualityPreset;
    const GlQuality q = QualityOfPreset(preset, softwareRaster_, exactPresets_);
    // A smaller world is drawn plain and scaled up; a multisampled one is full size and
    // resolves straight into the window.
    const bool scaled = q.renderScale < 1.0f;
    const int samples = scaled ? 0 : std::min(q.samples, maxSamples_);
    // Halving a one-pixel side truncates to 0, which no renderbuffer can use, hence the floor of
    // 1.
    const int w =
        scaled ? std::max(1, static_cast<int>(static_cast<float>(width) * q.renderScale)) : width;
    const int h =
        scaled ? std::max(1, static_cast<int>(static_cast<float>(height) * q.renderScale)) : height;
    // Full size without multisampling needs no target. One left from another preset is freed, so
    // that scene_.fbo says truly where the world goes.
    if (!scaled && samples == 0) {
        if (scene_.fbo)
            FreeTargets();
        return;
    }
    if (scene_.fbo && scene_.width == w && scene_.height == h && scene_.samples == samples)
        return;
    FreeTargets();
    // A target this GL cannot make has been reported once; until the size or the preset
    // changes the world is drawn straight into the window.
    if (failed_.width == w && failed_.height == h && failed_.samples == samples)
        return;
    // Filled in before any GL call, because TargetFailed reads the size and samples from here for
    // its message and its record.
    scene_.width = w;
    scene_.height = h;
    scene_.samples = samples;
    glGenFramebuffers(1, &scene_.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, scene_.fbo);
    glGenRenderbuffers(1, &scene_.color);
    glBindRenderbuffer(GL_RENDERBUFFER, scene_.color);
    // A resolve needs the window's own colour format.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, windowAlpha_ ? GL_RGBA8 : GL_RGB8, w,
                                     h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scene_.color);
    glGenRenderbuffers(1, &scene_.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, scene_.depth);
    // Uses the same sample count as the colour buffer; a framebuffer whose attachments differ in
    // samples is incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, scene_.depth);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // A complete framebuffer may still be refused by the blit, for instance over formats, so the
    // first blit from each new target is checked in Draw.
    checkBlit_ = ok;
    if (!ok)
        TargetFailed("cannot be made");
}

void GlRenderer::TargetFailed(const char* why) {
    std::fprintf(stderr,
                 "mirvane: the world target of quality preset %d (%dx%d, %d samples) %s here; "
                 "the world is drawn straight into the window\n",
                 engine_.display.qualityPreset, scene_.width, scene_.height, scene_.samples, why);
    // Must be copied before FreeTargets wipes scene_. Only the latest failure is remembered, so
    // going to another size and failing there lets the first one be tried again.
    failed_.width = scene_.width;
    failed_.height = scene_.height;
    failed_.samples = scene_.samples;
    FreeTargets();
}

// --- meshes ----------------------------------------------------------------------------

// A mesh vertex as Upload lays it out: position, normal, the two colour channels, bone.
void GlRenderer::SetMeshAttributes() {
    // Locations 0 to 4 start at floats 0, 3, 6, 8 and 10 of an 11-float vertex, 44 bytes apart.
    // The vertex array and the vertex buffer must be bound beforehand, since glVertexAttribPointer
    // records both.
    const GLint sizes[5] = {3, 3, 2, 2, 1};
    std::size_t offset = 0;
    for (GLuint a = 0; a < 5; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, 11 * sizeof(float),
                              reinterpret_cast<const void*>(offset * sizeof(float)));
        offset += static_cast<std::size_t>(sizes[a]);
    }
}

// Returns the GPU copy of a mesh, filling it again only when the mesh is new or its version has
// moved, and stamps it with the current frame so that SweepMeshes keeps it. Whoever changes a
// mesh's data has to change its version too, or the old shape stays on screen.
GlRenderer::GpuMesh* GlRenderer::Upload(const std::shared_ptr<Mesh>& mesh) {
    auto [it, added] = meshes_.try_emplace(mesh.get());
    GpuMesh& g = it->second;
    // The key is a bare address, which a new mesh can get after an old one is freed. The weak
    // owner tells them apart; a version check alone could take the new mesh for the old.
    const bool stale = g.owner.expired() || g.owner.lock() != mesh;
    if (!added && !stale && g.version == mesh->version) {
        g.lastFrame = frame_;
        return &g;
    }
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        // The index buffer binding is stored in the vertex array, so DrawMesh needs to bind only
        // the latter.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        SetMeshAttributes();
        glBindVertexArray(0);
    }
    g.owner = mesh;
    g.version = mesh->version;
    g.lastFrame = frame_;

    const Mesh& m = *mesh;
    const std::size_t n = m.vertices.size();
    scratch_.clear();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3 p = m.vertices[i];
        // Arrays shorter than the vertex list are filled out with neutral values: an upward
        // normal, white at full alpha and bone 0.
        const Vec3 nn = i < m.normals.size() ? m.normals[i] : Vec3(0.0f, 1.0f, 0.0f);
        const Vec2 c2 = i < m.uv2.size() ? m.uv2[i] : Vec2(1.0f);
        const Vec2 c3 = i < m.uv3.size() ? m.uv3[i] : Vec2(1.0f);
        const float bone = i < m.bones.size() ? static_cast<float>(m.bones[i]) : 0.0f;
        const float v[11] = {p.x, p.y, p.z, nn.x, nn.y, nn.z, c2.x, c2.y, c3.x, c3.y, bone};
        scratch_.insert(scratch_.end(), v, v + 11);
    }
    scratchIndices_.clear();
    // Indices must come in threes and lie in 0 to n - 1: with 4 vertices, an index of 4 or -1
    // rejects the whole mesh.
    bool valid = m.triangles.size() % 3 == 0;
    for (std::int32_t t : m.triangles) {
        if (t < 0 || static_cast<std::size_t>(t) >= n)
            valid = false;
        scratchIndices_.push_back(static_cast<std::uint32_t>(t));
    }
    if (!valid) {
        // A broken mesh is left out rather than letting the GPU read past its vertices.
        std::fprintf(stderr, "mirvane: a mesh with %zu vertices has bad triangles; not drawn\n", n);
        // An empty index list gives a count of 0, which DrawMesh skips. The version is already
        // recorded, so the message appears once for each version and not every frame.
        scratchIndices_.clear();
    }
    // Binding an element buffer changes whichever vertex array is bound, so none may be bound
    // while the buffers are refilled.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size() * sizeof(float)),
                 scratch_.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(scratchIndices_.size() * sizeof(std::uint32_t)),
                 scratchIndices_.data(), GL_DYNAMIC_DRAW);
    g.count = static_cast<GLsizei>(scratchIndices_.size());
    return &g;
}

// Runs at the end of a frame, so meshes drawn in it carry a fresh stamp. A live mesh dropped for
// its age is simply uploaded again when it is next drawn.
void GlRenderer::SweepMeshes() {
    if (frame_ % kMeshSweepFrames != 0)
        return;
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        GpuMesh& g = it->second;
        if (g.owner.expired() || frame_ - g.lastFrame > kMeshSweepFrames) {
            glDeleteVertexArrays(1, &g.vao);
            glDeleteBuffers(1, &g.vbo);
            glDeleteBuffers(1, &g.ibo);
            // erase hands back the next entry, so the loop must not advance again in this branch.
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

// --- the frame -------------------------------------------------------------------------

void GlRenderer::Draw(int width, int height) {
    // Counted even when the window has no area, so mesh ages and the sweep interval run in calls
    // of Draw, not in frames shown.
    ++frame_;
    if (width <= 0 || height <= 0)
        return;
    EnsureTargets(width, height);
    const Node* canvas = engine_.Find("Canvas");
    // Worked out before the world is drawn, from the same canvas and display frame that DrawUi
    // uses later in this call.
    const bool hidden = canvas && UiHidesWorld(*canvas, UiDisplayFrame(engine_), width, height);
    DrawWorld(width, height, hidden);

    // The world, drawn smaller or multisampled, reaches the window in one pass.
    if (scene_.fbo) {
        if (checkBlit_) {
            // Errors left from before must not be taken for this blit's (a lost context repeats
            // its error, hence the bound).
            for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
            }
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Multisampled targets are full size, so both rectangles match, as a resolve requires, and
        // nearest is enough. A scaled one, say 960 x 540 into 1920 x 1080, is stretched with
        // linear filtering.
        const bool resolve = scene_.samples > 0;
        glBlitFramebuffer(0, 0, scene_.width, scene_.height, 0, 0, width, height,
                          GL_COLOR_BUFFER_BIT, resolve ? GL_NEAREST : GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (checkBlit_) {
            // Asked once per new target: a GL that refuses this resolve says so here.
            checkBlit_ = false;
            if (glGetError() != GL_NO_ERROR) {
                // This frees the target and sets scene_.fbo to 0, so the second DrawWorld goes
                // straight to the window and the frame still shows the world.
                TargetFailed("cannot reach the window");
                DrawWorld(width, height, hidden);
            }
        }
    }
    // DrawWorld may have left the viewport at the size of a smaller target; the flat layers cover
    // the full window.
    glViewport(0, 0, width, height);
    DrawUi(width, height);
    DrawOverlay(width, height);
    SweepMeshes();
}

// Clears the target in every case, then draws the meshes and labels seen from the Camera node.
// Without an active camera, only the sky colour remains.
void GlRenderer::DrawWorld(int width, int height, bool hidden) {
    int w = width, h = height;
    glBindFramebuffer(GL_FRAMEBUFFER, scene_.fbo);
    if (scene_.fbo) {
        w = scene_.width;
        h = scene_.height;
    }
    glViewport(0, 0, w, h);
    // glClear obeys the scissor and the depth mask, so both are reset before it; a clip left over
    // from sprites would clear only part of the target.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(kSky[0], kSky[1], kSky[2], 1.0f);
    glClearDepthf(1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const Node* camera = engine_.Find("Camera");
    if (!camera || !camera->ActiveInHierarchy())
        return;
    // Built from position and rotation alone, so a scale on the camera node or its parents does
    // not distort the view.
    const Mat4 camWorld = glm::translate(Mat4(1.0f), camera->WorldPosition()) *
                          glm::mat4_cast(camera->WorldRotation());
    camPos_ = camera->WorldPosition();
    // Left-handed: the camera looks along its +z, as the game's axes say.
    const float aspect = static_cast<float>(w) / static_cast<float>(h);
    // Beyond the widest aspect the horizontal view stays fixed and the vertical one shrinks. At an
    // aspect of 3 the half-angle's tangent is 0.577 * 2.25 / 3 = 0.433, which makes about 47
    // degrees in place of 60.
    float fovY = glm::radians(kFieldOfView);
    if (aspect > kWidestAspect)
        fovY = 2.0f * std::atan(std::tan(0.5f * fovY) * kWidestAspect / aspect);
    const Mat4 proj = glm::perspectiveLH_NO(fovY, aspect, kNear, kFar);
    viewProj_ = proj * glm::inverse(camWorld);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Both sides of a face are drawn; the vertex shader turns the normal towards the camera to
    // match.
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(meshProgram_);
    glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj_));
    glUniform3fv(uLightDir_, 1, glm::value_ptr(kLightDir));
    glUniform3fv(uCamPos_, 1, glm::value_ptr(camPos_));
    glUniform3f(uFogColor_, kSky[0], kSky[1], kSky[2]);
    glUniform4f(uFog_, kFogStart, kFogEnd, kAmbient, kDiffuse);

    worldText_.clear();
    draws_.clear();
    // Like camPos_ above, this must be set before the walk, because QueueMesh measures depth with
    // both.
    camForward_ = camera->Forward();
    WalkWorld(engine_.root(), Mat4(1.0f));
    if (hidden) {
        // A software rasterizer would shade every pixel of the floor for nothing. The meshes
        // stay on the GPU, so that the frame that shows them again uploads nothing.
        for (const MeshDraw& d : draws_)
            Upload(*d.mesh);
        glDisable(GL_DEPTH_TEST);
        return;
    }
    // Nearest first, so the depth test turns away what lies behind before it is shaded.
    std::sort(draws_.begin(), draws_.end(), [](const MeshDraw& a, const MeshDraw& b) {
        // std::sort does not keep the order of equals, so the queue position breaks ties. With
        // GL_LEQUAL the later of two coplanar meshes wins, and a shifting order would make them
        // flicker.
        return a.depth != b.depth ? a.depth < b.depth : a.order < b.order;
    });
    for (const MeshDraw& d : draws_)
        DrawMesh(*d.mesh, d.model, d.skin);
    glBindVertexArray(0);

    // Labels last, blended over the meshes they stand on.
    if (!worldText_.empty() && font_.ready()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Labels are tested against the meshes but write no depth; otherwise the transparent parts
        // of a glyph's quad would hide labels drawn after it.
        glDepthMask(GL_FALSE);
        BeginSprites(viewProj_, true);
        for (const auto& [label, world] : worldText_)
            QueueWorldText(*label, world);
        // Queued quads are drawn with the state in force at the flush, so it has to come before
        // the depth mask and blending are changed back.
        FlushSprites();
        glDepthMask(GL_TRUE);
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

// Collects meshes and world labels depth first, carrying the parent's matrix down, and draws
// nothing itself. Nodes switched off or destroyed, and interface nodes, end the walk for their
// whole subtree.
void GlRenderer::WalkWorld(const Node& n, const Mat4& parent) {
    if (!Visible(n))
        return;
    // The interface kit is drawn in its own pass.
    if (n.Get<UiRect>())
        return;
    const Mat4 world = parent * LocalMatrix(n);
    for (const auto& c : n.components()) {
        if (auto* slot = dynamic_cast<const MeshSlot*>(c.get())) {
            if (slot->mesh)
                QueueMesh(slot->mesh, world, nullptr);
        } else if (auto* skin = dynamic_cast<const SkinnedModel*>(c.get())) {
            if (skin->mesh)
                QueueMesh(skin->mesh, world, skin);
        } else if (auto* label = dynamic_cast<const TextLabel*>(c.get())) {
            // A pointer to the component is kept, not the text, so the tree must stay unchanged
            // until DrawWorld has drawn the labels.
            if (label->world && !label->text.empty())
                worldText_.emplace_back(label, world);
        }
    }
    for (const auto& child : n.children())
        WalkWorld(*child, world);
}

// Stores the address of the scene's own shared_ptr, which has to stay in place until the list is
// drawn. Depth is the distance of the mesh's origin along the view direction: 10 units ahead gives
// 10, behind the camera gives a negative value. It only orders the draws; the depth test decides
// what is seen.
void GlRenderer::QueueMesh(const std::shared_ptr<Mesh>& mesh, const Mat4& model,
                           const SkinnedModel* skin) {
    const float depth = glm::dot(Vec3(model[3]) - camPos_, camForward_);
    draws_.push_back({&mesh, model, skin, depth, static_cast<int>(draws_.size())});
}

void GlRenderer::DrawMesh(const std::shared_ptr<Mesh>& mesh, const Mat4& model,
                          const SkinnedModel* skin) {
    GpuMesh* g = Upload(mesh);
    if (!g || g->count == 0)
        return;
    glUniformMatrix4fv(uModel_, 1, GL_FALSE, glm::value_ptr(model));
    // Needs bone nodes on the model and bone numbers on the vertices; without either, the mesh is
    // drawn rigidly with the node's matrix.
    const bool skinned = skin && !skin->bones.empty() && !mesh->bones.empty();
    glUniform1i(uSkinned_, skinned ? 1 : 0);
    if (skinned) {
        const std::size_t count = std::min<std::size_t>(skin->bones.size(), kMaxBones);
        for (std::size_t i = 0; i < static_cast<std::size_t>(kMaxBones); ++i) {
            // Slots without a bone take the model's own matrix, so vertices tied to them stay with
            // the body. Bones past the 32nd are not uploaded.
            const Node* bone = i < count ? skin->bones[i] : nullptr;
            // The bone's world matrix takes the place of the model matrix and no bind pose is
            // removed, so skinned vertices are read as lying in their bone's own space.
            boneMatrices_[i] = bone ? bone->WorldMatrix() : model;
        }
        glUniformMatrix4fv(uBones_, kMaxBones, GL_FALSE, glm::value_ptr(boneMatrices_[0]));
    }
    glBindVertexArray(g->vao);
    glDrawElements(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr);
}

// Queues a label's glyphs in world space, centred on its node. The caller has checked
// font_.ready() and begun a sprite pass with the view matrix and fog.
void GlRenderer::QueueWorldText(const TextLabel& label, const Mat4& world) {
    const FontTextMetrics& m = *font_.metrics();
    const TextLines lines = BreakLines(m, label.text, label.fontSize, label.style, 0.0f);
    const float height =
        m.LineHeight(label.fontSize, label.style) * static_cast<float>(lines.lines.size());
    // The block's top-left corner goes half its size left and up: a block 4 wide and 2 high starts
    // at (-2, 1).
    glyphs_.clear();
    font_.Layout(label.text, lines, label.fontSize, label.style, label.align,
                 Vec2(-0.5f * lines.width, 0.5f * height), lines.width, glyphs_);
    SetTexture(font_.texture(label.style), true);
    for (const GlyphQuad& q : glyphs_) {
        // All four corners go through the node's matrix, so a turned or scaled node turns and
        // scales its text, and each corner gets its own fog distance.
        const Vec3 a = Vec3(world * Vec4(q.min.x, q.min.y, 0.0f, 1.0f));
        const Vec3 b = Vec3(world * Vec4(q.max.x, q.min.y, 0.0f, 1.0f));
        const Vec3 c = Vec3(world * Vec4(q.max.x, q.max.y, 0.0f, 1.0f));
        const Vec3 d = Vec3(world * Vec4(q.min.x, q.max.y, 0.0f, 1.0f));
        Quad(a, b, c, d, q.uvMin, q.uvMax, label.color);
    }
}

// --- the interface kit -----------------------------------------------------------------

void GlRenderer::DrawUi(int width, int height) {
    const Node* canvas = engine_.Find("Canvas");
    if (!canvas)
        return;
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // One unit is one pixel, with the origin at the bottom left and y upward, as glScissor counts
    // too. Fog is off for this pass.
    BeginSprites(
        glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 1.0f),
        false);
    WalkUi(*canvas, UiDisplayFrame(engine_), std::nullopt);
    FlushSprites();
    // Brings the recorded clip back to off; if it stayed on, the next pass could skip a SetClip it
    // needs.
    SetClip(false, 0, 0, 0, 0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
}

// Paints a node's image, then its text, then its children, then its scroll bar, so children cover
// their parent and later siblings cover earlier ones.
void GlRenderer::WalkUi(const Node& n, const UiFrame& frame,
                        const std::optional<ScreenRect>& clip) {
    if (!Visible(n))
        return;
    const ScreenRect& r = frame.rect;
    if (n.Get<UiRect>()) {
        const Image* image = n.Get<Image>();
        const TextLabel* label = n.Get<TextLabel>();
        const bool drawImage = image && image->tint.a > 0.0f;
        const bool drawText = label && !label->world && !label->text.empty() &&
                              label->color.a > 0.0f && font_.ready();
        if (drawImage || drawText) {
            if (clip) {
                // Rounded outward so that partly covered pixels are kept: 10.4 to 20.2 becomes 10
                // to 21, 11 pixels wide. An empty intersection can come out negative, which
                // glScissor rejects, hence the floor of 0.
                const int x0 = static_cast<int>(std::floor(clip->min.x));
                const int y0 = static_cast<int>(std::floor(clip->min.y));
                const int x1 = static_cast<int>(std::ceil(clip->max.x));
                const int y1 = static_cast<int>(std::ceil(clip->max.y));
                SetClip(true, x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
            } else {
                SetClip(false, 0, 0, 0, 0);
            }
        }
        if (drawImage) {
            const GLuint tex = image->picture && !image->picture->path.empty()
                                   ? PictureTexture(image->picture->path)
                                   : 0;
            // The white texel stands in for no picture or one that failed to load. It has only a
            // red channel, so it must be drawn in the text mode.
            SetTexture(tex ? tex : white_, tex == 0);
            Plate(r, *image, tex != 0);
        }
        if (drawText) {
            // Laid out in the label's own units; a scaled rectangle scales its text with it.
            const TextBlock& block = label->Layout();
            const float k = frame.scale.y;
            const float size = block.fontSize * k;
            // Vertically centred in the rectangle.
            const float top = 0.5f * (r.min.y + r.max.y) + 0.5f * block.Size().y * k;
            // The outline goes first so that the letters cover its inner part. Its width is a
            // share of the font size: 0.05 at size 40 gives 2 pixels.
            if (label->outline.a > 0.0f) {
                Text(label->text, block.text, size, label->style, label->align, Vec2(r.min.x, top),
                     r.max.x - r.min.x, label->outline, label->outlineWidth * size);
            }
            Text(label->text, block.text, size, label->style, label->align, Vec2(r.min.x, top),
                 r.max.x - r.min.x, label->color);
        }
    }
    // A viewport clips its children but not its own image or text. Nested viewports clip to the
    // overlap of both.
    std::optional<ScreenRect> childClip = clip;
    if (UiIsViewport(n))
        childClip = clip ? Intersect(*clip, r) : r;
    for (const auto& child : n.children()) {
        WalkUi(*child, UiChildFrame(frame, *child), childClip);
    }
    // After the children, so that the bar lies over the list, and with the clip from outside
    // rather than the view's own.
    if (n.Get<ScrollView>())
        ScrollBar(n, clip);
}

// A list that goes on beyond its viewport says so with a bar over its right edge, dark enough
// to show on the sand, the sky and a panel alike.
void GlRenderer::ScrollBar(const Node& n, const std::optional<ScreenRect>& clip) {
    // The bar's width is given in window pixels: 5 CSS pixels at 3 pixels each make 15.
    const UiScrollHint hint = UiScrollHintOf(n, kScrollBarCss * engine_.display.pixelsPerCss);
    if (!hint.up && !hint.down)
        return;
    if (clip) {
        const int x0 = static_cast<int>(std::floor(clip->min.x));
        const int y0 = static_cast<int>(std::floor(clip->min.y));
        SetClip(true, x0, y0, std::max(0, static_cast<int>(std::ceil(clip->max.x)) - x0),
                std::max(0, static_cast<int>(std::ceil(clip->max.y)) - y0));
    } else {
        SetClip(false, 0, 0, 0, 0);
    }
    SetTexture(white_, true);
    Rect(hint.bar.min, hint.bar.max, Color(0.0f, 0.0f, 0.0f, 0.45f));
}

// Loads a picture the first time it is drawn and returns its texture, or 0 if that failed. The
// entry is made before loading, so a failure is remembered as well: one message, and no further
// reading of the file.
GLuint GlRenderer::PictureTexture(const std::string& path) {
    auto [it, added] = pictures_.try_emplace(path);
    if (!added)
        return it->second.texture;
    const std::string file = "pictures/" + path + ".png";
    std::string error;
    RgbaImage img;
    if (auto bytes = engine_.resources().LoadBytes(file)) {
        img = DecodeImage(*bytes, &error);
    } else {
        // A refused file has already said why.
        error = "missing or unreadable";
    }
    if (img.empty()) {
        std::fprintf(stderr, "mirvane: picture %s: %s; drawn as a plain rectangle\n", file.c_str(),
                     error.c_str());
        return 0;
    }
    GLuint tex = 0;
    glGenTextures(1, &tex);
    // Changing the binding here does not disturb queued sprites, because FlushSprites binds its
    // own texture just before drawing.
    glBindTexture(GL_TEXTURE_2D, tex);
    // The smaller levels are made here: a driver's own mipmap pass may first have to build a
    // program for it, which costs more than the picture.
    for (int level = 0;; ++level) {
        // The levels must run down to 1 x 1, or the texture is incomplete for mipmap sampling. A
        // 64 x 16 picture gives 32 x 8, 16 x 4, 8 x 2, 4 x 1, 2 x 1 and 1 x 1; each side stops at
        // 1, so the loop ends.
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, img.width, img.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, img.pixels.data());
        if (img.width == 1 && img.height == 1)
            break;
        img = HalfSize(img);
    }
    SetPictureSampling();
    it->second.texture = tex;
    return tex;
}

// Acts on the texture bound at the time, so the caller binds first.
void GlRenderer::SetPictureSampling() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// --- the immediate overlay -------------------------------------------------------------

void GlRenderer::DrawOverlay(int width, int height) {
    // Lets the engine issue its overlay commands before the list is read; they are then drawn in
    // list order, later ones on top.
    engine_.DrawOverlay();
    const Overlay& o = engine_.overlay;
    if (o.commands().empty())
        return;
    const float h = static_cast<float>(height);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    BeginSprites(glm::ortho(0.0f, static_cast<float>(width), 0.0f, h, -1.0f, 1.0f), false);
    for (const OverlayCommand& c : o.commands()) {
        // Overlay coordinates run downward from the top-left corner.
        const bool clip = c.kind == OverlayCommand::Kind::Label && c.style.clip;
        if (clip) {
            // Flipped to GL's bottom-left origin: in a window 1080 high, a rectangle at y 100 with
            // height 50 starts at 930.
            SetClip(true, static_cast<int>(c.rect.x),
                    static_cast<int>(h - c.rect.y - c.rect.height), static_cast<int>(c.rect.width),
                    static_cast<int>(c.rect.height));
        } else {
            SetClip(false, 0, 0, 0, 0);
        }
        switch (c.kind) {
            case OverlayCommand::Kind::Line: {
                const Vec2 a(c.from.x, h - c.from.y), b(c.to.x, h - c.to.y);
                Vec2 d = b - a;
                const float len = glm::length(d);
                // A line of no length has no direction, and the division below would be by zero.
                if (len <= 0.0f)
                    break;
                // Perpendicular to the line and half its thickness long, with at least one pixel
                // in total. From (0, 0) to (10, 0) at thickness 4 this is (0, 2), so the quad
                // spans 2 pixels to each side.
                const Vec2 side = Vec2(-d.y, d.x) / len * (0.5f * std::max(c.thickness, 1.0f));
                SetTexture(white_, true);
                Quad(Vec3(a - side, 0.0f), Vec3(b - side, 0.0f), Vec3(b + side, 0.0f),
                     Vec3(a + side, 0.0f), Vec2(0.0f), Vec2(1.0f), c.color);
                break;
            }
            case OverlayCommand::Kind::FillRect:
                SetTexture(white_, true);
                Rect(Vec2(c.rect.x, h - c.rect.y - c.rect.height),
                     Vec2(c.rect.x + c.rect.width, h - c.rect.y), c.color);
                break;
            case OverlayCommand::Kind::Label: {
                if (!font_.ready())
                    break;
                const std::string_view text = o.TextOf(c);
                const OverlayStyle& s = c.style;
                const TextLines lines = BreakLines(*font_.metrics(), text, s.fontSize, s.fontStyle,
                                                   s.wordWrap ? c.rect.width : 0.0f);
                const float block = font_.metrics()->LineHeight(s.fontSize, s.fontStyle) *
                                    static_cast<float>(lines.lines.size());
                const int a = static_cast<int>(s.anchor);
                // Anchors number the nine positions row by row from the top left: 5 is row 1,
                // column 2, the middle right.
                const int row = a / 3, col = a % 3;
                const float rectTop = h - c.rect.y;
                float top = rectTop;
                // With y upward, moving down means subtracting the spare height: a block of 40 in
                // a rectangle of 100 drops by 30 when centred and by 60 at the bottom. A taller
                // block makes this negative and sticks out above.
                if (row == 1)
                    top = rectTop - 0.5f * (c.rect.height - block);
                if (row == 2)
                    top = rectTop - (c.rect.height - block);
                const TextAlign align = col == 0   ? TextAlign::Left
                                        : col == 1 ? TextAlign::Center
                                                   : TextAlign::Right;
                Text(text, lines, s.fontSize, s.fontStyle, align, Vec2(c.rect.x, top), c.rect.width,
                     s.color);
                break;
            }
        }
    }
    FlushSprites();
    SetClip(false, 0, 0, 0, 0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
}

// --- sprites ---------------------------------------------------------------------------

void GlRenderer::BeginSprites(const Mat4& matrix, bool fog) {
    // Anything still queued is dropped here, not drawn, so each pass has to end with FlushSprites.
    // The program bound below stays in use for the whole pass, since the flush does not bind one.
    sprites_.clear();
    spriteTexture_ = 0;
    glUseProgram(spriteProgram_);
    glUniformMatrix4fv(sMatrix_, 1, GL_FALSE, glm::value_ptr(matrix));
    glUniform1i(sTex_, 0);
    glUniform1i(sFogOn_, fog ? 1 : 0);
    glUniform3fv(sCamPos_, 1, glm::value_ptr(camPos_));
    glUniform3f(sFogColor_, kSky[0], kSky[1], kSky[2]);
    glUniform2f(sFog_, kFogStart, kFogEnd);
}

// Quads already queued belong to the previous texture, so they are drawn before the change. Asking
// for the same pair again costs nothing, which lets neighbouring items share one draw call.
void GlRenderer::SetTexture(GLuint texture, bool alphaFromRed) {
    if (texture == spriteTexture_ && alphaFromRed == spriteAlphaFromRed_)
        return;
    FlushSprites();
    spriteTexture_ = texture;
    spriteAlphaFromRed_ = alphaFromRed;
}

// The rectangle is in window pixels from the bottom left. Its values are compared only when
// clipping is on, and the queue is flushed under the old clip before the new one takes effect.
void GlRenderer::SetClip(bool on, int x, int y, int w, int h) {
    if (on == clipOn_ &&
        (!on || (clip_[0] == x && clip_[1] == y && clip_[2] == w && clip_[3] == h))) {
        return;
    }
    FlushSprites();
    clipOn_ = on;
    clip_[0] = x, clip_[1] = y, clip_[2] = w, clip_[3] = h;
    if (on) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, w, h);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

// Corners run around the quad: a takes uvMin, c opposite it takes uvMax, and b and d mix the two.
// The six vertices form triangles a b c and a c d.
void GlRenderer::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec2 uvMin, Vec2 uvMax, Color k) {
    const SpriteVertex va{a.x, a.y, a.z, uvMin.x, uvMin.y, k.r, k.g, k.b, k.a};
    const SpriteVertex vb{b.x, b.y, b.z, uvMax.x, uvMin.y, k.r, k.g, k.b, k.a};
    const SpriteVertex vc{c.x, c.y, c.z, uvMax.x, uvMax.y, k.r, k.g, k.b, k.a};
    const SpriteVertex vd{d.x, d.y, d.z, uvMin.x, uvMax.y, k.r, k.g, k.b, k.a};
    for (const SpriteVertex* v : {&va, &vb, &vc, &va, &vc, &vd})
        sprites_.push_back(*v);
}

// Draws an image over a rectangle, in nine parts when it has slice margins: the corners keep their
// size in pixels, the edges stretch one way and the centre both ways.
void GlRenderer::Plate(const ScreenRect& r, const Image& image, bool textured) {
    const Vec2 size = r.Size();
    // Limited to half of each side so that opposite corners cannot overlap: margins of 20 in a
    // plate 30 wide become 15.
    const float px = std::min({image.slicePx, 0.5f * size.x, 0.5f * size.y});
    if (!textured || px <= 0.0f || image.sliceUv.x <= 0.0f || image.sliceUv.y <= 0.0f) {
        Quad(Vec3(r.min, 0.0f), Vec3(r.max.x, r.min.y, 0.0f), Vec3(r.max, 0.0f),
             Vec3(r.min.x, r.max.y, 0.0f), Vec2(0.0f, 1.0f), Vec2(1.0f, 0.0f), image.tint);
        return;
    }
    // Pictures run top down, the screen bottom up.
    const float xs[4] = {r.min.x, r.min.x + px, r.max.x - px, r.max.x};
    const float ys[4] = {r.min.y, r.min.y + px, r.max.y - px, r.max.y};
    const float us[4] = {0.0f, image.sliceUv.x, 1.0f - image.sliceUv.x, 1.0f};
    // Runs from 1 down to 0 because ys runs upward: with a margin of 0.25 the rows are cut at 1,
    // 0.75, 0.25 and 0.
    const float vs[4] = {1.0f, 1.0f - image.sliceUv.y, image.sliceUv.y, 0.0f};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            // When the margins meet, the middle column or row has no width and its cells are left
            // out.
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j])
                continue;
            Quad(Vec3(xs[i], ys[j], 0.0f), Vec3(xs[i + 1], ys[j], 0.0f),
                 Vec3(xs[i + 1], ys[j + 1], 0.0f), Vec3(xs[i], ys[j + 1], 0.0f), Vec2(us[i], vs[j]),
                 Vec2(us[i + 1], vs[j + 1]), image.tint);
        }
    }
}

void GlRenderer::Rect(Vec2 min, Vec2 max, Color color) {
    Quad(Vec3(min, 0.0f), Vec3(max.x, min.y, 0.0f), Vec3(max, 0.0f), Vec3(min.x, max.y, 0.0f),
         Vec2(0.0f), Vec2(1.0f), color);
}

void GlRenderer::Text(std::string_view text, const TextLines& lines, float size, FontStyle style,
                      TextAlign align, Vec2 topLeft, float width, Color color, float ring) {
    // The list is scratch space shared with QueueWorldText; its contents matter only until the
    // quads are queued.
    glyphs_.clear();
    font_.Layout(text, lines, size, style, align, topLeft, width, glyphs_);
    SetTexture(font_.texture(style), true);
    // An outline is the glyphs drawn around a circle of radius `ring` (at least a pixel),
    // in eight directions: enough for a smooth edge at the widths the interface uses.
    const int copies = ring > 0.0f ? 8 : 1;
    const float radius = std::max(ring, 1.0f);
    for (int k = 0; k < copies; ++k) {
        Vec2 d(0.0f);
        if (ring > 0.0f) {
            // Steps of an eighth of a turn, in radians: with a radius of 2, copy 1 is shifted by
            // about (1.41, 1.41).
            const float angle = static_cast<float>(k) * 0.785398163f;
            d = radius * Vec2(std::cos(angle), std::sin(angle));
        }
        for (const GlyphQuad& q : glyphs_) {
            const Vec2 a = q.min + d, b = q.max + d;
            Quad(Vec3(a, 0.0f), Vec3(b.x, a.y, 0.0f), Vec3(b, 0.0f), Vec3(a.x, b.y, 0.0f), q.uvMin,
                 q.uvMax, color);
        }
    }
}

// Draws the queue as one batch with the recorded texture and the current clip, blending and depth
// state, then empties it. With nothing queued it does nothing, so callers may flush freely.
void GlRenderer::FlushSprites() {
    if (sprites_.empty())
        return;
    glBindVertexArray(spriteVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sprites_.size() * sizeof(SpriteVertex)),
                 sprites_.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    // Texture 0 marks that none has been set since BeginSprites. The white texel then takes its
    // place, and the mode below must follow because that texel has only a red channel.
    glBindTexture(GL_TEXTURE_2D, spriteTexture_ ? spriteTexture_ : white_);
    glUniform1i(sMode_, spriteAlphaFromRed_ || !spriteTexture_ ? 1 : 0);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(sprites_.size()));
    glBindVertexArray(0);
    sprites_.clear();
}

// --- capture ---------------------------------------------------------------------------

bool GlRenderer::Capture(const std::string& path, int width, int height) {
    // Reads the window's framebuffer after a Draw. Call it before the buffers are swapped, as a
    // swap leaves the back buffer's contents undefined.
    if (width <= 0 || height <= 0)
        return false;
    RgbaImage img;
    img.width = width;
    img.height = height;
    img.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
    // GL counts rows from the bottom; the file starts at the top. The window's alpha says
    // nothing about the picture, so the file is opaque.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> tmp(row);
    // Swaps rows in pairs from the outside in: of 5 rows, 0 changes with 4 and 1 with 3, and the
    // middle one stays.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = img.pixels.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* b = img.pixels.data() + static_cast<std::size_t>(height - 1 - y) * row;
        std::copy(a, a + row, tmp.data());
        std::copy(b, b + row, a);
        std::copy(tmp.data(), tmp.data() + row, b);
    }
    for (std::size_t i = 3; i < img.pixels.size(); i += 4)
        img.pixels[i] = 255;
    return WritePng(path, img);
}

}  // namespace mv
