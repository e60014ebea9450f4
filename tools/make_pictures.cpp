// Draws the game's pictures (icons, logos, menu backgrounds) into PNG files with alpha.
// Shapes are signed distance functions in pixels, so every edge is antialiased by its
// distance to the pixel centre. Icons meant to be tinted are pure white.
//
//   make_pictures OUT_DIR [FONT.ttf] [ICON_DIR] [DESKTOP_ICON_DIR]
//
// The output is committed under assets/pictures, the web app's icons under web/icons
// (ICON_DIR) and the desktop's small and scalable ones under packaging/icons
// (DESKTOP_ICON_DIR); run this again after changing a picture.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

namespace {

constexpr float kPi = 3.14159265f;

struct V2 {
    float x, y;
};
V2 operator+(V2 a, V2 b) {
    return {a.x + b.x, a.y + b.y};
}
V2 operator-(V2 a, V2 b) {
    return {a.x - b.x, a.y - b.y};
}
V2 operator*(V2 a, float s) {
    return {a.x * s, a.y * s};
}
float Dot(V2 a, V2 b) {
    return a.x * b.x + a.y * b.y;
}
float Length(V2 a) {
    return std::sqrt(Dot(a, a));
}

struct Rgba {
    float r, g, b, a;
};

Rgba Hex(unsigned rgb, float a = 1.0f) {
    return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, a};
}
const Rgba kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// Signed distance in pixels: negative inside.
using Shape = std::function<float(V2)>;

Shape Circle(V2 c, float r) {
    return [=](V2 p) { return Length(p - c) - r; };
}

Shape Ring(V2 c, float r, float width) {
    return [=](V2 p) { return std::abs(Length(p - c) - r) - width * 0.5f; };
}

// A box centred on c with half sizes h and corner radius r.
Shape RoundBox(V2 c, V2 h, float r) {
    return [=](V2 p) {
        const V2 q{std::abs(p.x - c.x) - h.x + r, std::abs(p.y - c.y) - h.y + r};
        const V2 out{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
        return Length(out) + std::min(std::max(q.x, q.y), 0.0f) - r;
    };
}

// A stroke from a to b with round ends.
Shape Segment(V2 a, V2 b, float width) {
    return [=](V2 p) {
        const V2 ab = b - a;
        const float t = std::clamp(Dot(p - a, ab) / Dot(ab, ab), 0.0f, 1.0f);
        return Length(p - (a + ab * t)) - width * 0.5f;
    };
}

// A closed polygon (any winding, may be concave), rounded outward by r.
Shape Polygon(std::vector<V2> pts, float r = 0.0f) {
    return [=](V2 p) {
        float d = 1e9f;
        bool inside = false;
        for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const V2 a = pts[j], b = pts[i];
            const V2 ab = b - a;
            const float t = std::clamp(Dot(p - a, ab) / Dot(ab, ab), 0.0f, 1.0f);
            d = std::min(d, Length(p - (a + ab * t)));
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * ab.x / ab.y) {
                inside = !inside;
            }
        }
        return (inside ? -d : d) - r;
    };
}

Shape Union(Shape a, Shape b) {
    return [=](V2 p) { return std::min(a(p), b(p)); };
}
// Keeps the part of a ring between two angles (radians, counter-clockwise from +x, y down).
Shape Arc(V2 c, float r, float width, float from, float to) {
    return [=](V2 p) {
        const V2 d = p - c;
        float a = std::atan2(d.y, d.x);
        while (a < from)
            a += 2.0f * kPi;
        if (a <= to)
            return std::abs(Length(d) - r) - width * 0.5f;
        const V2 e0{c.x + r * std::cos(from), c.y + r * std::sin(from)};
        const V2 e1{c.x + r * std::cos(to), c.y + r * std::sin(to)};
        return std::min(Length(p - e0), Length(p - e1)) - width * 0.5f;
    };
}

class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * h, {0, 0, 0, 0}) {}
    int width() const { return w_; }
    int height() const { return h_; }

    // Paints `colour` over what is there, weighted by the shape's coverage of each pixel.
    void Fill(const Shape& s, Rgba colour) {
        for (int y = 0; y < h_; ++y) {
            for (int x = 0; x < w_; ++x) {
                const float cover = std::clamp(0.5f - s({x + 0.5f, y + 0.5f}), 0.0f, 1.0f);
                Over(x, y, colour, cover);
            }
        }
    }

    // Draws text centred on `centre` with the font at `pixels` height.
    void Text(const stbtt_fontinfo& font, const char* text, V2 centre, float pixels, Rgba colour) {
        const float scale = stbtt_ScaleForPixelHeight(&font, pixels);
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
        float width = 0.0f;
        for (const char* c = text; *c; ++c) {
            int advance = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(&font, *c, &advance, &bearing);
            width += advance * scale;
            if (c[1])
                width += stbtt_GetCodepointKernAdvance(&font, c[0], c[1]) * scale;
        }
        float penX = centre.x - width * 0.5f;
        const float baseline = centre.y + (ascent + descent) * 0.5f * scale;
        for (const char* c = text; *c; ++c) {
            int advance = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(&font, *c, &advance, &bearing);
            const float shift = penX - std::floor(penX);
            int bw = 0, bh = 0, bx = 0, by = 0;
            unsigned char* bmp = stbtt_GetCodepointBitmapSubpixel(&font, scale, scale, shift, 0.0f,
                                                                  *c, &bw, &bh, &bx, &by);
            const int ox = static_cast<int>(std::floor(penX)) + bx;
            const int oy = static_cast<int>(std::lround(baseline)) + by;
            for (int y = 0; y < bh; ++y) {
                for (int x = 0; x < bw; ++x) {
                    const int tx = ox + x, ty = oy + y;
                    if (tx < 0 || ty < 0 || tx >= w_ || ty >= h_)
                        continue;
                    Over(tx, ty, colour, bmp[y * bw + x] / 255.0f);
                }
            }
            stbtt_FreeBitmap(bmp, nullptr);
            penX += advance * scale;
            if (c[1])
                penX += stbtt_GetCodepointKernAdvance(&font, c[0], c[1]) * scale;
        }
    }

    Canvas Mirrored() const {
        Canvas m(w_, h_);
        for (int y = 0; y < h_; ++y) {
            for (int x = 0; x < w_; ++x)
                m.px_[Index(x, y)] = px_[Index(w_ - 1 - x, y)];
        }
        return m;
    }

    bool Save(const std::string& path) const {
        std::vector<unsigned char> out(px_.size() * 4);
        for (std::size_t i = 0; i < px_.size(); ++i) {
            const Rgba& p = px_[i];  // premultiplied
            const float a = std::clamp(p.a, 0.0f, 1.0f);
            auto channel = [&](float c) {
                const float straight = a > 0.0f ? std::clamp(c / a, 0.0f, 1.0f) : 0.0f;
                return static_cast<unsigned char>(std::lround(straight * 255.0f));
            };
            out[i * 4 + 0] = channel(p.r);
            out[i * 4 + 1] = channel(p.g);
            out[i * 4 + 2] = channel(p.b);
            out[i * 4 + 3] = static_cast<unsigned char>(std::lround(a * 255.0f));
        }
        return stbi_write_png(path.c_str(), w_, h_, 4, out.data(), w_ * 4) != 0;
    }

private:
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * w_ + x; }
    void Over(int x, int y, Rgba c, float cover) {
        const float a = c.a * cover;
        if (a <= 0.0f)
            return;
        Rgba& d = px_[Index(x, y)];
        d.r = c.r * a + d.r * (1.0f - a);
        d.g = c.g * a + d.g * (1.0f - a);
        d.b = c.b * a + d.b * (1.0f - a);
        d.a = a + d.a * (1.0f - a);
    }

    int w_, h_;
    std::vector<Rgba> px_;
};

// ---- The pictures ------------------------------------------------------------------------

// Head arrow pointing left: a shaft and two strokes meeting at the tip.
Canvas BackArrow() {
    Canvas c(256, 256);
    const float w = 30.0f;
    const V2 tip{52.0f, 128.0f};
    c.Fill(Union(Segment(tip, {204.0f, 128.0f}, w),
                 Union(Segment(tip, {126.0f, 54.0f}, w), Segment(tip, {126.0f, 202.0f}, w))),
           kWhite);
    return c;
}

// A broad arrow pointing down, for "from this language to that one".
Canvas DownArrow() {
    Canvas c(340, 260);
    const float r = 10.0f;
    c.Fill(Union(RoundBox({170.0f, 85.0f}, {38.0f, 68.0f}, r),
                 Polygon({{70.0f, 128.0f}, {270.0f, 128.0f}, {170.0f, 236.0f}}, r)),
           kWhite);
    return c;
}

// A five-pointed star, tips slightly rounded.
Canvas Star() {
    Canvas c(256, 256);
    std::vector<V2> pts;
    const V2 centre{128.0f, 136.0f};
    for (int i = 0; i < 10; ++i) {
        const float radius = i % 2 == 0 ? 112.0f : 46.0f;
        const float a = -kPi / 2.0f + i * kPi / 5.0f;
        pts.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    c.Fill(Polygon(pts, 6.0f), kWhite);
    return c;
}

// A chooser arrow: a rounded triangle pointing left.
Canvas LeftArrow() {
    Canvas c(256, 256);
    c.Fill(Polygon({{62.0f, 128.0f}, {182.0f, 46.0f}, {182.0f, 210.0f}}, 14.0f), kWhite);
    return c;
}

// The play overlay's speaker for "say it again": a cone and two sound waves, white in a dark
// ring like the overlay's texts, so that it reads over the sky and the sand alike.
Canvas Speaker() {
    Canvas c(256, 256);
    const Shape cone = Polygon({{40.0f, 100.0f},
                                {84.0f, 100.0f},
                                {140.0f, 52.0f},
                                {140.0f, 204.0f},
                                {84.0f, 156.0f},
                                {40.0f, 156.0f}},
                               8.0f);
    const V2 mouth{140.0f, 128.0f};
    const Shape waves =
        Union(Arc(mouth, 40.0f, 18.0f, -0.9f, 0.9f), Arc(mouth, 76.0f, 18.0f, -0.95f, 0.95f));
    const Shape speaker = Union(cone, waves);
    c.Fill([&](V2 p) { return speaker(p) - 14.0f; }, Hex(0x1B2A3A, 0.92f));
    c.Fill(speaker, kWhite);
    return c;
}

// A runner in strokes, running to the right, its feet at `feet`, `h` pixels tall.
Shape Runner(V2 feet, float h) {
    const float s = h / 100.0f;
    auto P = [&](float x, float y) { return V2{feet.x + x * s, feet.y - y * s}; };
    const float limb = 9.0f * s;
    const V2 hip = P(0, 48), neck = P(6, 78);
    Shape body = Segment(hip, neck, 11.0f * s);
    body = Union(body, Circle(P(10, 90), 9.0f * s));
    body = Union(body, Segment(hip, P(16, 28), limb));  // front thigh
    body = Union(body, Segment(P(16, 28), P(10, 3), limb));
    body = Union(body, Segment(hip, P(-10, 26), limb));  // back thigh
    body = Union(body, Segment(P(-10, 26), P(-26, 14), limb));
    body = Union(body, Segment(P(5, 74), P(20, 60), limb));  // front arm
    body = Union(body, Segment(P(20, 60), P(32, 70), limb));
    body = Union(body, Segment(P(5, 74), P(-10, 62), limb));  // back arm
    body = Union(body, Segment(P(-10, 62), P(-20, 50), limb));
    return body;
}

// The game's mark: a turning track ring with its dashed lane line and a runner on top,
// beside the game's name.
Canvas GameLogo(const stbtt_fontinfo* font) {
    Canvas c(1024, 512);
    const V2 centre{240.0f, 300.0f};
    const float r = 135.0f;
    c.Fill(Ring(centre, r, 52.0f), Hex(0xE26A00));
    c.Fill(Ring(centre, r + 38.0f, 12.0f), Hex(0xFFFF00));
    // Dashes of the lane line, as on the track.
    Shape dashes = [](V2) { return 1e9f; };
    for (int i = 0; i < 12; ++i) {
        const float a0 = i * 2.0f * kPi / 12.0f, a1 = a0 + kPi / 14.0f;
        dashes = Union(dashes, Arc(centre, r, 8.0f, a0, a1));
    }
    c.Fill(dashes, kWhite);
    // The runner on top of the ring, outlined so it reads on any background.
    const Shape runner = Runner({centre.x, centre.y - r - 40.0f}, 118.0f);
    c.Fill([&](V2 p) { return runner(p) - 4.0f; }, Hex(0x075E10));
    c.Fill(runner, Hex(0x33CC55));
    // A number inside the ring and the name beside it.
    if (font) {
        c.Text(*font, "7", {centre.x, centre.y + 6.0f}, 160.0f, kWhite);
        c.Text(*font, "Mirvane", {718.0f, 262.0f}, 138.0f, kWhite);
        c.Text(*font, "1 2 3", {718.0f, 378.0f}, 76.0f, Hex(0xFFFF00));
    } else {
        c.Fill(Circle(centre, 40.0f), kWhite);
    }
    return c;
}

// App marks: a rounded square in the app's colour with a white sign.
Canvas AppTile(unsigned colour) {
    Canvas c(256, 256);
    c.Fill(RoundBox({128.0f, 128.0f}, {120.0f, 120.0f}, 44.0f), Hex(colour));
    return c;
}

Canvas Caspiro() {
    Canvas c = AppTile(0x00948F);
    // An open ring and a dot: a "C" round a seed.
    c.Fill(Arc({128.0f, 128.0f}, 66.0f, 30.0f, 0.9f, 2.0f * kPi - 0.9f), kWhite);
    c.Fill(Circle({128.0f, 128.0f}, 20.0f), Hex(0xFFFF00));
    return c;
}

Shape TeeMark(V2 top, float s) {
    return Union(RoundBox({top.x, top.y}, {62.0f * s, 15.0f * s}, 10.0f * s),
                 RoundBox({top.x, top.y + 62.0f * s}, {15.0f * s, 60.0f * s}, 10.0f * s));
}

Canvas Tembrel() {
    Canvas c = AppTile(0x0C1EBE);
    c.Fill(TeeMark({128.0f, 76.0f}, 1.0f), kWhite);
    return c;
}

Canvas TembrelMulti() {
    Canvas c = AppTile(0x821682);
    c.Fill(TeeMark({108.0f, 76.0f}, 0.9f), kWhite);
    // Several players: three dots stacked beside the mark.
    for (int i = 0; i < 3; ++i) {
        c.Fill(Circle({190.0f, 78.0f + 50.0f * i}, 17.0f), i == 1 ? Hex(0xFFFF00) : kWhite);
    }
    return c;
}

// White rounded rectangles that the menus stretch and tint.
Canvas Background(int w, int h, float radius) {
    Canvas c(w, h);
    c.Fill(RoundBox({w * 0.5f, h * 0.5f}, {w * 0.5f, h * 0.5f}, radius), kWhite);
    return c;
}

// The app's icon: the game's sky over its sand, the dashed lane line running to the horizon,
// and a digit gate standing on the track, drawn on a 512 x 512 design. Canvas and SVG draw
// the same shapes from this one description.
struct IconDesign {
    static constexpr float kSize = 512.0f;
    static constexpr float kCorner = 112.0f;  // the plain icon's rounded corners
    static constexpr float kHorizon = 232.0f;
    static constexpr unsigned kSky = 0xB3D6F2, kSand = 0xF7E9C2, kTrack = 0xEFD9A4,
                              kDash = 0x333333, kOrange = 0xE26A00, kDark = 0xA34C00;
    // Drawn for 32 pixels and less: no lane line or posts, which would be a blur there, and a
    // bigger gate, so that the digit still reads.
    bool small = false;
    // The gate's scale and where its board's centre is; the posts stand under it.
    float scale = 1.0f;
    V2 board{256.0f, 220.0f};

    // The track and its dashes at `s` pixels per unit of the design.
    std::vector<V2> Track(float s) const {
        const float half = kSize * 0.5f * s, horizon = kHorizon * s;
        return {{half - 30.0f * s, horizon},
                {half + 30.0f * s, horizon},
                {half + 250.0f * s, kSize * s},
                {half - 250.0f * s, kSize * s}};
    }
    std::vector<std::vector<V2>> Dashes(float s) const {
        std::vector<std::vector<V2>> dashes;
        if (small)
            return dashes;
        const float half = kSize * 0.5f * s, horizon = kHorizon * s;
        for (int i = 0; i < 4; ++i) {
            const float t0 = 0.08f + 0.25f * i, t1 = t0 + 0.12f + 0.02f * i;
            const float y0 = horizon + (kSize * s - horizon) * t0 * t0;
            const float y1 = horizon + (kSize * s - horizon) * t1 * t1;
            dashes.push_back({{half - (2.0f + 10.0f * t0) * s, y0},
                              {half + (2.0f + 10.0f * t0) * s, y0},
                              {half + (2.0f + 10.0f * t1) * s, y1},
                              {half - (2.0f + 10.0f * t1) * s, y1}});
        }
        return dashes;
    }
    // A point of the gate's own drawing (board centre at 256, 220) where it stands.
    V2 Gate(float x, float y) const {
        return {board.x + (x - 256.0f) * scale, board.y + (y - 220.0f) * scale};
    }
    struct Post {
        V2 top, bottom;
        float width;
    };
    std::vector<Post> Posts() const {
        if (small)
            return {};
        return {{Gate(148, 250), Gate(148, 412), 22.0f * scale},
                {Gate(364, 250), Gate(364, 412), 22.0f * scale}};
    }
    struct Box {
        V2 centre, half;
        float radius;
    };
    Box Shadow() const { return {Gate(256, 228), V2{138.0f, 118.0f} * scale, 34.0f * scale}; }
    Box Board() const { return {Gate(256, 220), V2{134.0f, 112.0f} * scale, 32.0f * scale}; }
    V2 DigitCentre() const { return Gate(256, 222); }
    float DigitPixels() const { return 200.0f * scale; }

    // The plain icon; a maskable one keeps its gate inside the middle circle a launcher may cut
    // out; a small one is drawn for its few pixels.
    static IconDesign Plain() { return {}; }
    static IconDesign Maskable() {
        IconDesign d;
        d.scale = 0.78f;
        d.board = {256.0f, 256.0f + (220.0f - 256.0f) * 0.78f};
        return d;
    }
    static IconDesign Small() {
        IconDesign d;
        d.small = true;
        d.scale = 1.25f;
        d.board = {256.0f, 262.0f};
        return d;
    }
};

// The icon at `size` pixels square; a maskable icon fills the square, the others have rounded
// corners.
Canvas AppIcon(int size, const IconDesign& d, bool maskable, const stbtt_fontinfo* font) {
    Canvas c(size, size);
    const float s = size / IconDesign::kSize;
    const float half = size * 0.5f;
    const Shape tile = maskable ? Shape([](V2) { return -1e9f; })
                                : RoundBox({half, half}, {half, half}, IconDesign::kCorner * s);
    const auto Clip = [&](Shape a) { return [=](V2 p) { return std::max(a(p), tile(p)); }; };
    c.Fill(Clip([](V2) { return -1e9f; }), Hex(IconDesign::kSky));
    const float horizon = IconDesign::kHorizon * s;
    c.Fill(Clip([=](V2 p) { return horizon - p.y; }), Hex(IconDesign::kSand));
    c.Fill(Clip(Polygon(d.Track(s))), Hex(IconDesign::kTrack));
    for (const std::vector<V2>& dash : d.Dashes(s))
        c.Fill(Clip(Polygon(dash)), Hex(IconDesign::kDash));
    for (const IconDesign::Post& post : d.Posts())
        c.Fill(Segment(post.top * s, post.bottom * s, post.width * s), Hex(IconDesign::kDark));
    const IconDesign::Box shadow = d.Shadow(), board = d.Board();
    c.Fill(RoundBox(shadow.centre * s, shadow.half * s, shadow.radius * s), Hex(IconDesign::kDark));
    c.Fill(RoundBox(board.centre * s, board.half * s, board.radius * s), Hex(IconDesign::kOrange));
    if (font) {
        c.Text(*font, "7", d.DigitCentre() * s, d.DigitPixels() * s, kWhite);
    } else {
        c.Fill(Circle(d.DigitCentre() * s, 50.0f * s * d.scale), kWhite);
    }
    return c;
}

std::string SvgNumber(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    std::string t = text;
    while (t.back() == '0')
        t.pop_back();
    if (t.back() == '.')
        t.pop_back();
    return t == "-0" ? "0" : t;
}

std::string SvgColour(unsigned rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", rgb);
    return text;
}

std::string SvgPoints(const std::vector<V2>& pts) {
    std::string out;
    for (const V2& p : pts)
        out += (out.empty() ? "" : " ") + SvgNumber(p.x) + "," + SvgNumber(p.y);
    return out;
}

std::string SvgBox(const IconDesign::Box& b, unsigned colour) {
    return "  <rect x=\"" + SvgNumber(b.centre.x - b.half.x) + "\" y=\"" +
           SvgNumber(b.centre.y - b.half.y) + "\" width=\"" + SvgNumber(2.0f * b.half.x) +
           "\" height=\"" + SvgNumber(2.0f * b.half.y) + "\" rx=\"" + SvgNumber(b.radius) +
           "\" fill=\"" + SvgColour(colour) + "\"/>\n";
}

// The text's outline as an SVG path, placed as Canvas::Text places it.
std::string SvgText(const stbtt_fontinfo& font, char digit, V2 centre, float pixels) {
    const float scale = stbtt_ScaleForPixelHeight(&font, pixels);
    int ascent = 0, descent = 0, gap = 0, advance = 0, bearing = 0;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
    stbtt_GetCodepointHMetrics(&font, digit, &advance, &bearing);
    const float x0 = centre.x - advance * scale * 0.5f;
    const float baseline = centre.y + (ascent + descent) * 0.5f * scale;
    const auto P = [&](float x, float y) {
        return SvgNumber(x0 + x * scale) + "," + SvgNumber(baseline - y * scale);
    };
    stbtt_vertex* v = nullptr;
    const int n = stbtt_GetCodepointShape(&font, digit, &v);
    std::string d;
    for (int i = 0; i < n; ++i) {
        switch (v[i].type) {
            case STBTT_vmove:
                d += (d.empty() ? "M" : "Z M") + P(v[i].x, v[i].y);
                break;
            case STBTT_vline:
                d += " L" + P(v[i].x, v[i].y);
                break;
            case STBTT_vcurve:
                d += " Q" + P(v[i].cx, v[i].cy) + " " + P(v[i].x, v[i].y);
                break;
            case STBTT_vcubic:
                d += " C" + P(v[i].cx, v[i].cy) + " " + P(v[i].cx1, v[i].cy1) + " " +
                     P(v[i].x, v[i].y);
                break;
        }
    }
    stbtt_FreeShape(&font, v);
    return d.empty() ? d : d + "Z";
}

// The plain icon as a scalable SVG for the desktop (share/icons/hicolor/scalable).
std::string AppIconSvg(const stbtt_fontinfo* font) {
    const IconDesign d = IconDesign::Plain();
    const std::string size = SvgNumber(IconDesign::kSize);
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + size + "\" height=\"" +
                      size + "\" viewBox=\"0 0 " + size + " " + size + "\">\n";
    svg += "  <clipPath id=\"tile\"><rect width=\"" + size + "\" height=\"" + size + "\" rx=\"" +
           SvgNumber(IconDesign::kCorner) + "\"/></clipPath>\n";
    svg += "  <g clip-path=\"url(#tile)\">\n";
    svg += "    <rect width=\"" + size + "\" height=\"" + size + "\" fill=\"" +
           SvgColour(IconDesign::kSky) + "\"/>\n";
    svg += "    <rect y=\"" + SvgNumber(IconDesign::kHorizon) + "\" width=\"" + size +
           "\" height=\"" + SvgNumber(IconDesign::kSize - IconDesign::kHorizon) + "\" fill=\"" +
           SvgColour(IconDesign::kSand) + "\"/>\n";
    svg += "    <polygon points=\"" + SvgPoints(d.Track(1.0f)) + "\" fill=\"" +
           SvgColour(IconDesign::kTrack) + "\"/>\n";
    for (const std::vector<V2>& dash : d.Dashes(1.0f)) {
        svg += "    <polygon points=\"" + SvgPoints(dash) + "\" fill=\"" +
               SvgColour(IconDesign::kDash) + "\"/>\n";
    }
    svg += "  </g>\n";
    for (const IconDesign::Post& post : d.Posts()) {
        svg += "  <line x1=\"" + SvgNumber(post.top.x) + "\" y1=\"" + SvgNumber(post.top.y) +
               "\" x2=\"" + SvgNumber(post.bottom.x) + "\" y2=\"" + SvgNumber(post.bottom.y) +
               "\" stroke=\"" + SvgColour(IconDesign::kDark) + "\" stroke-width=\"" +
               SvgNumber(post.width) + "\" stroke-linecap=\"round\"/>\n";
    }
    svg += SvgBox(d.Shadow(), IconDesign::kDark);
    svg += SvgBox(d.Board(), IconDesign::kOrange);
    if (font) {
        svg += "  <path d=\"" + SvgText(*font, '7', d.DigitCentre(), d.DigitPixels()) +
               "\" fill=\"#FFFFFF\"/>\n";
    } else {
        svg += "  <circle cx=\"" + SvgNumber(d.DigitCentre().x) + "\" cy=\"" +
               SvgNumber(d.DigitCentre().y) + "\" r=\"50\" fill=\"#FFFFFF\"/>\n";
    }
    return svg + "</svg>\n";
}

std::vector<unsigned char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: make_pictures OUT_DIR [FONT.ttf] [ICON_DIR] [DESKTOP_ICON_DIR]\n");
        return 2;
    }
    const std::string out = argv[1];
    std::vector<unsigned char> fontData;
    stbtt_fontinfo font{};
    bool haveFont = false;
    if (argc > 2) {
        fontData = ReadFile(argv[2]);
        haveFont = !fontData.empty() && stbtt_InitFont(&font, fontData.data(), 0) != 0;
        if (!haveFont) {
            std::fprintf(stderr, "make_pictures: cannot read the font %s\n", argv[2]);
            return 1;
        }
    }

    const Canvas left = LeftArrow();
    const struct {
        const char* name;
        Canvas picture;
    } pictures[] = {
        {"icon_back", BackArrow()},
        {"icon_down", DownArrow()},
        {"icon_star", Star()},
        {"icon_speaker", Speaker()},
        {"logo", GameLogo(haveFont ? &font : nullptr)},
        {"arrow_left", left},
        {"arrow_right", left.Mirrored()},
        {"logo_caspiro", Caspiro()},
        {"logo_tembrel", Tembrel()},
        {"logo_tembrelmulti", TembrelMulti()},
        {"bg_panel", Background(256, 256, 28.0f)},
        {"bg_button", Background(256, 128, 40.0f)},
    };
    for (const auto& p : pictures) {
        const std::string path = out + "/" + p.name + ".png";
        if (!p.picture.Save(path)) {
            std::fprintf(stderr, "make_pictures: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    const stbtt_fontinfo* f = haveFont ? &font : nullptr;
    const auto save = [](const Canvas& picture, const std::string& path) {
        if (picture.Save(path))
            return true;
        std::fprintf(stderr, "make_pictures: cannot write %s\n", path.c_str());
        return false;
    };
    if (argc > 3) {
        const std::string icons = argv[3];
        const struct {
            const char* name;
            Canvas picture;
        } appIcons[] = {
            {"icon-192", AppIcon(192, IconDesign::Plain(), false, f)},
            {"icon-512", AppIcon(512, IconDesign::Plain(), false, f)},
            {"icon-maskable-512", AppIcon(512, IconDesign::Maskable(), true, f)},
        };
        for (const auto& p : appIcons) {
            if (!save(p.picture, icons + "/" + p.name + ".png"))
                return 1;
        }
        // The desktop's other sizes (share/icons/hicolor).
        for (const int size : {48, 64, 128, 256}) {
            if (!save(AppIcon(size, IconDesign::Plain(), false, f),
                      icons + "/icon-" + std::to_string(size) + ".png"))
                return 1;
        }
    }
    // The desktop's small sizes, drawn for them, and the scalable icon.
    if (argc > 4) {
        const std::string desktop = argv[4];
        for (const int size : {16, 24, 32}) {
            if (!save(AppIcon(size, IconDesign::Small(), false, f),
                      desktop + "/icon-" + std::to_string(size) + ".png"))
                return 1;
        }
        const std::string path = desktop + "/org.mirvane.Mirvane.svg";
        std::ofstream svg(path, std::ios::binary);
        svg << AppIconSvg(f);
        if (!svg.flush()) {
            std::fprintf(stderr, "make_pictures: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
