// Draws one frame of the scene: the 3D world seen from the "Camera" node, then the interface
// kit under "Canvas" in tree order, then the immediate overlay.
//
// World conventions: left-handed, x right, y up, z forward; the camera looks along its +z.
// Meshes read their colour from the second (r, g) and third (b, a) texture channels. A
// skinned model's vertex is given in the local space of its bone: its world position is the
// bone node's world matrix applied to it (a model without bones follows its own node).
// World text labels lie in their node's x-y plane, readable from the node's -z side, centred
// on the node, one font-size unit being one world unit.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gl/GlApi.h"
#include "platform/gl/GlBackend.h"
#include "platform/gl/GlFont.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Mesh.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiLayout.h"

namespace mv {

// What a numbered quality preset costs: the share of the screen's resolution at which the
// world is drawn (the interface always at full resolution) and the multisampling.
//   2: the world at half resolution, scaled up (slow devices);
//   3: everything straight into the window at full resolution (the default);
//   4, 5: 2 and 4 samples per pixel, resolved straight into the window.
// A software rasterizer (Mesa's llvmpipe, SwiftShader) pays for every pixel of every pass and
// every sample: there the scaled world's pass up to the window costs more than the pixels it
// saves, and four samples cost four times the floor, which covers two thirds of the screen.
// So there every preset draws as 3, the cheapest and the sharpest it can do, unless `exact`.
// tools/window_bench.sh measures each against its frame-time budget: 61 frames a second for
// presets 2 and 3, 31 for the multisampled ones.
struct GlQuality {
    float renderScale;
    int samples;
};
GlQuality QualityOfPreset(int preset, bool softwareRaster = false, bool exact = false);
// Whether GL_RENDERER names a software rasterizer.
bool IsSoftwareRasterizer(const char* glRenderer);
// Whether the interface under `n`, whose frame is `frame`, draws a plain opaque rectangle over
// the whole screen of `width` x `height` (a screen of its own, such as the intro's): then the
// world drawn before it is painted over pixel for pixel, and the renderer leaves it out.
bool UiHidesWorld(const Node& n, const UiFrame& frame, int width, int height);

class GlRenderer {
public:
    explicit GlRenderer(Engine& engine);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Needs the context current. `fonts` may be null: then no text is drawn.
    bool Init(bool es, const FontTextMetrics* fonts, std::string* error);
    // Every preset as its table says, even on a software rasterizer (tests and benchmarks of
    // the ways of drawing).
    void SetExactPresets(bool exact) { exactPresets_ = exact; }
    // Draws the frame into the default framebuffer of `width` x `height` pixels.
    void Draw(int width, int height);
    // Writes what the default framebuffer shows to a PNG; false when it cannot.
    bool Capture(const std::string& path, int width, int height);

    // Sky and fog colour; the floor's pale cream stands out against it.
    static constexpr float kSky[3] = {0.70f, 0.84f, 0.95f};

private:
    struct GpuMesh {
        std::weak_ptr<Mesh> owner;
        GLuint vao = 0, vbo = 0, ibo = 0;
        std::uint32_t version = 0;
        GLsizei count = 0;
        std::uint64_t lastFrame = 0;
    };
    struct SpriteVertex {
        float x, y, z, u, v, r, g, b, a;
    };
    struct Target {
        GLuint fbo = 0, color = 0, depth = 0;  // a framebuffer and its renderbuffers
        int width = 0, height = 0, samples = 0;
    };
    struct Picture {
        GLuint texture = 0;  // 0: missing, drawn as a plain rectangle
    };

    // Draws of the opaque meshes, gathered from the tree and sorted nearest first.
    struct MeshDraw {
        const std::shared_ptr<Mesh>* mesh;
        Mat4 model;
        const SkinnedModel* skin;
        float depth;  // of the node's origin along the view
        int order;    // in the tree, for draws at equal depth
    };

    void WarmPipelines();
    void EnsureTargets(int width, int height);
    void FreeTargets();
    // Reports a target that cannot be used and frees it; the world goes straight to the window.
    void TargetFailed(const char* why);
    GpuMesh* Upload(const std::shared_ptr<Mesh>& mesh);
    // The vertex attributes of the bound vertex array and buffer, for mesh vertices.
    static void SetMeshAttributes();
    void SweepMeshes();

    // `hidden`: UiHidesWorld; the world is cleared and its meshes kept uploaded, but nothing
    // of it is drawn.
    void DrawWorld(int width, int height, bool hidden);
    void WalkWorld(const Node& n, const Mat4& parent);
    void QueueMesh(const std::shared_ptr<Mesh>& mesh, const Mat4& model, const SkinnedModel* skin);
    void DrawMesh(const std::shared_ptr<Mesh>& mesh, const Mat4& model, const SkinnedModel* skin);
    void QueueWorldText(const TextLabel& label, const Mat4& world);

    void DrawUi(int width, int height);
    void WalkUi(const Node& n, const UiFrame& frame, const std::optional<ScreenRect>& clip);
    void DrawOverlay(int width, int height);

    // Sprite batching: quads of one texture and one clip rectangle at a time.
    void BeginSprites(const Mat4& matrix, bool fog);
    void SetTexture(GLuint texture, bool alphaFromRed);
    void SetClip(bool on, int x, int y, int w, int h);
    void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec2 uvMin, Vec2 uvMax, Color color);
    void Rect(Vec2 min, Vec2 max, Color color);
    // The bar that shows that the list of the scroll view on `n` scrolls (UiScrollHintOf).
    void ScrollBar(const Node& n, const std::optional<ScreenRect>& clip);
    // An interface picture over `r`, whole or as a plate in nine pieces (Image::sliceUv).
    void Plate(const ScreenRect& r, const Image& image, bool textured);
    // `ring` > 0 draws the outline of the text that far around the glyphs, in `color`.
    void Text(std::string_view text, const TextLines& lines, float size, FontStyle style,
              TextAlign align, Vec2 topLeft, float width, Color color, float ring = 0.0f);
    void FlushSprites();
    GLuint PictureTexture(const std::string& path);
    // Filtering of the bound picture texture: mipmapped, clamped at the edges.
    static void SetPictureSampling();

    Engine& engine_;
    bool es_ = true;
    GlFont font_;
    GLuint meshProgram_ = 0, spriteProgram_ = 0;
    GLint uViewProj_ = -1, uModel_ = -1, uBones_ = -1, uSkinned_ = -1, uLightDir_ = -1,
          uCamPos_ = -1, uFogColor_ = -1, uFog_ = -1;
    GLint sMatrix_ = -1, sMode_ = -1, sTex_ = -1, sCamPos_ = -1, sFogColor_ = -1, sFog_ = -1,
          sFogOn_ = -1;
    GLuint spriteVao_ = 0, spriteVbo_ = 0, white_ = 0;
    int maxSamples_ = 0;
    bool softwareRaster_ = false;
    bool exactPresets_ = false;
    bool windowAlpha_ = true;  // whether the window's colour buffer has an alpha channel
    Target scene_;
    Target failed_;           // the size of the last target that could not be used
    bool checkBlit_ = false;  // the next blit is the first from a new target

    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    std::vector<float> scratch_;
    std::vector<std::uint32_t> scratchIndices_;
    std::uint64_t frame_ = 0;

    Mat4 viewProj_{1.0f};
    Vec3 camPos_{0.0f};
    Vec3 camForward_{0.0f, 0.0f, 1.0f};
    std::vector<MeshDraw> draws_;
    std::vector<Mat4> boneMatrices_;
    // World labels wait until the opaque meshes are drawn.
    std::vector<std::pair<const TextLabel*, Mat4>> worldText_;

    std::vector<SpriteVertex> sprites_;
    std::vector<GlyphQuad> glyphs_;
    GLuint spriteTexture_ = 0;
    bool spriteAlphaFromRed_ = false;
    bool clipOn_ = false;
    int clip_[4] = {0, 0, 0, 0};

    std::unordered_map<std::string, Picture> pictures_;
};

}  // namespace mv
