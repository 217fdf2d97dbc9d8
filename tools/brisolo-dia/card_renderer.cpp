#include "brisolo-dia/card_renderer.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace brisolo {

namespace {

// splitmix64: the standard distributions differ between libraries, and a deck must come out
// the same wherever it is built.
class Rng {
  public:
    explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
    // Moves the state on by a fixed odd step and mixes a copy of it; the top 32 bits are handed
    // out. The unsigned arithmetic is meant to wrap.
    uint32_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return uint32_t((z ^ (z >> 31)) >> 32);
    }
    // Divides by 2^32, so the result can be 0 but never reaches 1.
    double Unit() { return Next() / 4294967296.0; }
    double Range(double a, double b) { return a + (b - a) * Unit(); }
    // Both ends can come up: Int(0, 99) takes Next() modulo 100. b must not be below a, as b = a -
    // 1 would divide by zero.
    int Int(int a, int b) { return a + int(Next() % uint32_t(b - a + 1)); }

  private:
    uint64_t state_;
};

// Depends only on position and seed and takes nothing from the Rng, so all pixels of one brick get
// the same value without a table.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return h;
}

// Smooth value noise in [0, 1]: a coarse random grid, bilinearly interpolated.
class Blotches {
  public:
    Blotches(int width, int height, int cell, Rng& rng) : cell_(cell) {
        // At() reads the grid points to the right and below as well. For 800 pixels and a cell of
        // 90, x = 799 lies in column 8 and needs column 9, so 800 / 90 + 2 = 10 columns are just
        // enough.
        cols_ = width / cell + 2;
        rows_ = height / cell + 2;
        grid_.resize(size_t(cols_) * size_t(rows_));
        for (float& v : grid_) v = float(rng.Unit());
    }
    float At(int x, int y) const {
        const float fx = float(x) / float(cell_), fy = float(y) / float(cell_);
        const int ix = int(fx), iy = int(fy);
        float tx = fx - float(ix), ty = fy - float(iy);
        // Smoothstep flattens the blend at the grid points, which keeps the cell borders from
        // showing as creases; 0.25 becomes 0.156, 0.5 stays.
        tx = tx * tx * (3 - 2 * tx);
        ty = ty * ty * (3 - 2 * ty);
        auto g = [&](int cx, int cy) { return grid_[size_t(cy) * size_t(cols_) + size_t(cx)]; };
        const float top = g(ix, iy) + (g(ix + 1, iy) - g(ix, iy)) * tx;
        const float bottom = g(ix, iy + 1) + (g(ix + 1, iy + 1) - g(ix, iy + 1)) * tx;
        return top + (bottom - top) * ty;
    }

  private:
    int cell_, cols_, rows_;
    std::vector<float> grid_;
};

enum class WallStyle { Brick, PaintedBrick, Concrete, Plaster };

struct Rgb {
    float r, g, b;
};

// t is not clamped: 0 gives a, 1 gives b. Channels may leave 0 to 255 on the way, as Clamp8() cuts
// them at the end.
Rgb Mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

struct WallPlan {
    WallStyle style;
    Rgb base;  // bricks, panels or plaster
    Rgb mortar;
    Rgb under;      // what shows where paint has flaked off
    int rowHeight;  // brick course or concrete panel height
    // Like rowHeight, this includes the joint: a course of 45 with a joint of 6 shows 39 pixels of
    // brick.
    int unitWidth;
    int joint;        // mortar or panel-joint width
    float variation;  // how much one brick differs from the next
    float grain;
    struct Patch {
        QRect rect;
        Rgb colour;
    };
    std::vector<Patch> patches;  // painted-over ("buffed") stretches of older graffiti
};

WallPlan PlanWall(Rng& rng, QSize size) {
    WallPlan plan{};
    const int pick = rng.Int(0, 99);
    plan.style = pick < 40   ? WallStyle::Brick
                 : pick < 65 ? WallStyle::PaintedBrick
                 : pick < 85 ? WallStyle::Concrete
                             : WallStyle::Plaster;
    switch (plan.style) {
        case WallStyle::Brick: {
            static constexpr std::array<Rgb, 4> bricks = {
                {{148, 62, 44}, {128, 58, 42}, {160, 82, 52}, {112, 50, 40}}};
            plan.base = bricks[size_t(rng.Int(0, 3))];
            plan.mortar = {150, 144, 132};
            plan.under = plan.base;
            plan.rowHeight = rng.Int(40, 50);
            plan.unitWidth = int(plan.rowHeight * rng.Range(2.1, 2.5));
            plan.joint = rng.Int(5, 7);
            plan.variation = 20;
            plan.grain = 22;
            break;
        }
        case WallStyle::PaintedBrick: {
            static constexpr std::array<Rgb, 5> paints = {{{226, 222, 208},
                                                           {186, 204, 214},
                                                           {196, 210, 184},
                                                           {222, 204, 170},
                                                           {214, 190, 196}}};
            plan.base = paints[size_t(rng.Int(0, 4))];
            plan.mortar = Mix(plan.base, {90, 90, 90}, 0.25f);
            plan.under = Mix(plan.base, {104, 96, 88}, 0.55f);
            plan.rowHeight = rng.Int(38, 48);
            plan.unitWidth = int(plan.rowHeight * rng.Range(2.1, 2.5));
            plan.joint = rng.Int(4, 6);
            plan.variation = 6;
            plan.grain = 12;
            break;
        }
        case WallStyle::Concrete: {
            const float v = float(rng.Range(118, 150));
            plan.base = {v, v, v * 0.98f};
            plan.mortar = {v * 0.55f, v * 0.55f, v * 0.55f};
            plan.under = plan.base;
            plan.rowHeight = rng.Int(180, 230);
            plan.unitWidth = rng.Int(260, 330);
            plan.joint = 3;
            plan.variation = 8;
            plan.grain = 30;
            break;
        }
        case WallStyle::Plaster: {
            static constexpr std::array<Rgb, 3> plasters = {
                {{204, 184, 150}, {190, 188, 178}, {214, 176, 140}}};
            plan.base = plasters[size_t(rng.Int(0, 2))];
            plan.mortar = plan.base;
            plan.under = {120, 112, 100};
            plan.rowHeight = size.height() + 1;
            plan.unitWidth = size.width() + 1;
            plan.joint = 0;
            plan.variation = 0;
            plan.grain = 26;
            break;
        }
    }
    const int patches = rng.Int(0, 2);
    for (int i = 0; i < patches; ++i) {
        const int w = rng.Int(size.width() / 5, size.width() / 2);
        const int h = rng.Int(size.height() / 6, size.height() / 2);
        const QRect r(rng.Int(-40, size.width() - w + 40), rng.Int(-40, size.height() - h + 40), w,
                      h);
        // Buffing paint is bought to match the wall, and never quite does.
        const float shade = float(rng.Range(-28, 22)) * 0.6f;
        Rgb c = plan.style == WallStyle::Brick ? Mix(plan.base, {96, 84, 76}, 0.3f) : plan.base;
        c = {c.r + shade, c.g + shade, c.b + shade * 0.8f};
        plan.patches.push_back({r, c});
    }
    return plan;
}

// Converting a float outside the range of uint8_t is undefined in C++, so the clamp has to come
// first.
inline uint8_t Clamp8(float v) { return uint8_t(std::clamp(v, 0.0f, 255.0f)); }

float SmoothStep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// The light falls off towards the corners and the foot of the wall.
float Light(int x, int y, int w, int h) {
    const float cx = w / 2.0f, cy = h / 2.0f;
    const float dx = float(x) - cx, dy = float(y) - cy;
    float light = 1.0f - 0.42f * (dx * dx + dy * dy) / (cx * cx + cy * cy);
    if (y > h * 0.72f) light -= 0.22f * (float(y) - h * 0.72f) / (h * 0.28f);
    return light;
}

// Grain in 2 x 2 cells: as rough to the eye, far cheaper for the JPEG encoder.
uint32_t GrainHash(int x, int y, uint32_t seed) {
    return Hash(uint32_t(x >> 1), uint32_t(y >> 1), seed ^ 0xA5A5u);
}

void PaintWallPixels(QImage& img, const WallPlan& plan, uint32_t seed, Rng& rng) {
    const int w = img.width(), h = img.height();
    const Blotches coarse(w, h, 90, rng);
    const Blotches fine(w, h, 17, rng);
    const Blotches flakes(w, h, 41, rng);
    const bool bricks = plan.style == WallStyle::Brick || plan.style == WallStyle::PaintedBrick;

    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        const int row = y / plan.rowHeight;
        const int ly = y % plan.rowHeight;
        const int shift = (bricks && (row & 1)) ? plan.unitWidth / 2 : 0;
        for (int x = 0; x < w; ++x) {
            const int xs = x + shift;
            const int col = xs / plan.unitWidth;
            const int lx = xs % plan.unitWidth;
            const bool joint = plan.joint > 0 && (lx < plan.joint || ly < plan.joint);

            const uint32_t unitHash = Hash(uint32_t(col), uint32_t(row), seed);
            const float unitShade = (float(unitHash & 255) / 255.0f - 0.5f) * plan.variation;
            Rgb c = joint ? plan.mortar
                          : Rgb{plan.base.r + unitShade, plan.base.g + unitShade * 0.9f,
                                plan.base.b + unitShade * 0.8f};

            // Edges of a brick or panel catch less light.
            if (!joint && plan.joint > 0) {
                const int d = std::min({lx - plan.joint, plan.unitWidth - 1 - lx, ly - plan.joint,
                                        plan.rowHeight - 1 - ly});
                if (d < 4) c = Mix(c, {0, 0, 0}, float(4 - d) * 0.035f);
            }
            if (plan.style == WallStyle::PaintedBrick || plan.style == WallStyle::Plaster) {
                const float f = flakes.At(x, y) * 0.75f + fine.At(x, y) * 0.25f;
                if (f > 0.83f) c = Mix(c, plan.under, std::min(0.85f, (f - 0.83f) * 14.0f));
            }
            const float blot = (coarse.At(x, y) - 0.5f) * 46.0f + (fine.At(x, y) - 0.5f) * 18.0f;
            const uint32_t g = GrainHash(x, y, seed);
            const float grain = (float(g & 255) / 255.0f - 0.5f) * plan.grain * 0.6f;
            // Occasional dark pores, more of them in concrete.
            const float pore =
                ((g >> 8) & 1023) < (plan.style == WallStyle::Concrete ? 9u : 3u) ? -40.0f : 0.0f;
            const float d = blot + grain + pore;
            c = {c.r + d, c.g + d, c.b + d * 0.95f};

            const float light = Light(x, y, w, h);
            line[x] = qRgb(Clamp8(c.r * light), Clamp8(c.g * light), Clamp8(c.b * light));
        }
    }
}

// Old graffiti rolled over with paint near the wall's colour: vertical roller strokes that
// each start and stop a little apart, soft and ragged at the edges, streaked along the
// strokes, thin enough that the wall and the old paint still show faintly through. A patch
// with hard edges and a flat colour reads as a fault of the picture, not as paint.
void PaintBuffedPatches(QImage& img, const WallPlan& plan, uint32_t seed) {
    if (plan.patches.empty()) return;
    // Its own generator, so the rest of the card draws as it always did.
    Rng rng(seed ^ 0x5EEDB0FFu);
    const int w = img.width(), h = img.height();
    const Blotches ragged(w, h, 13, rng);
    // Sampled six times faster across than down: streaks that run with the roller.
    const Blotches streaks(w * 6, h / 3 + 1, 30, rng);
    for (size_t i = 0; i < plan.patches.size(); ++i) {
        const WallPlan::Patch& patch = plan.patches[i];
        const QRect& r = patch.rect;
        const uint32_t salt = Hash(uint32_t(i), 0x6A09E667u, seed);
        const int roller = 56 + int(salt % 40);
        const QRect area = r.adjusted(-12, -24, 12, 24) & img.rect();
        for (int y = area.top(); y <= area.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = area.left(); x <= area.right(); ++x) {
                const int stroke = int(std::floor(float(x - r.left()) / float(roller)));
                const uint32_t s = Hash(uint32_t(stroke + 4096), salt, 0x3C6EF372u);
                const int top = r.top() + int(s & 31) - 12;
                const int bottom = r.bottom() - int((s >> 5) & 31) + 12;
                const float inside =
                    float(std::min({x - r.left(), r.right() - x, y - top, bottom - y})) +
                    (ragged.At(x, y) - 0.5f) * 18.0f;
                if (inside <= -4.0f) continue;
                const float opacity =
                    std::clamp(0.84f + (streaks.At(x * 6, y / 3) - 0.5f) * 0.3f, 0.0f, 0.97f);
                const float cover = SmoothStep(-4.0f, 7.0f, inside) * opacity;
                const float grain = (float(GrainHash(x, y, seed) & 255) / 255.0f - 0.5f) * 7.0f;
                const float stripe = float(int((s >> 10) & 15) - 8) * 0.6f;
                const float light = Light(x, y, w, h);
                const QRgb under = line[x];
                auto blend = [&](int was, float paint) {
                    return Clamp8(float(was) +
                                  ((paint + grain + stripe) * light - float(was)) * cover);
                };
                line[x] =
                    qRgb(blend(qRed(under), patch.colour.r), blend(qGreen(under), patch.colour.g),
                         blend(qBlue(under), patch.colour.b));
            }
        }
    }
}

// Faint strokes of older, half-removed paint: abstract curves, never letters.
void PaintOldScribbles(QPainter& p, QSize size, Rng& rng) {
    static constexpr std::array<QRgb, 6> inks = {0x202020, 0x2a5bd7, 0xc0304a,
                                                 0x2f9e44, 0x8a3fc4, 0xe07a10};
    const int n = rng.Int(2, 5);
    for (int i = 0; i < n; ++i) {
        QColor ink(inks[size_t(rng.Int(0, int(inks.size()) - 1))]);
        // The table holds no alpha and QColor makes such a value opaque, so this call is what
        // makes the strokes faint: 28 to 55 of 255.
        ink.setAlpha(rng.Int(28, 55));
        QPen pen(ink, rng.Range(5, 14), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        QPainterPath curve;
        QPointF at(rng.Range(0, size.width()), rng.Range(0, size.height()));
        curve.moveTo(at);
        const int segments = rng.Int(2, 4);
        for (int s = 0; s < segments; ++s) {
            QPointF c1 = at + QPointF(rng.Range(-180, 180), rng.Range(-120, 120));
            QPointF c2 = at + QPointF(rng.Range(-180, 180), rng.Range(-120, 120));
            at += QPointF(rng.Range(-220, 220), rng.Range(-120, 120));
            curve.cubicTo(c1, c2, at);
        }
        p.drawPath(curve);
    }
}

struct Ink {
    QColor fill;
    QColor edge;  // outline and block shadow
};

// Bright colours on dark walls, dark ones on pale walls, so the writing always stands out.
std::array<Ink, 2> ChooseInks(const WallPlan& plan, Rng& rng) {
    static const std::array<QColor, 8> bright = {
        QColor(250, 250, 244), QColor(255, 214, 0),  QColor(255, 70, 150), QColor(60, 210, 255),
        QColor(140, 240, 70),  QColor(255, 140, 40), QColor(255, 70, 60),  QColor(190, 150, 255)};
    static const std::array<QColor, 6> dark = {QColor(24, 24, 30),   QColor(190, 20, 34),
                                               QColor(22, 54, 150),  QColor(18, 110, 52),
                                               QColor(112, 30, 136), QColor(212, 84, 0)};
    const float lum = plan.base.r * 0.3f + plan.base.g * 0.59f + plan.base.b * 0.11f;
    // The paints and plasters above all come out over 165 (the darkest, 214, 176, 140, gives about
    // 183), while concrete stays at 150 or less. A new wall colour near the limit needs a look at
    // both palettes.
    const bool pale = lum > 165 && plan.style != WallStyle::Brick;
    auto pickTwo = [&](const auto& palette) {
        const int n = int(palette.size());
        const int a = rng.Int(0, n - 1);
        // Draws from one value fewer and steps over a, so the two colours differ without a retry:
        // with a = 3, a b of 3 becomes 4 and a b of 2 stays 2.
        int b = rng.Int(0, n - 2);
        if (b >= a) ++b;
        return std::array<QColor, 2>{palette[size_t(a)], palette[size_t(b)]};
    };
    if (pale) {
        auto c = pickTwo(dark);
        return {Ink{c[0], QColor(255, 255, 250, 230)}, Ink{c[1], QColor(255, 255, 250, 230)}};
    }
    if (plan.style == WallStyle::Brick) {
        // Red paint drowns in red brick.
        static const std::array<QColor, 6> onBrick = {bright[0], bright[1], bright[2],
                                                      bright[3], bright[4], bright[7]};
        auto c = pickTwo(onBrick);
        return {Ink{c[0], QColor(16, 16, 22)}, Ink{c[1], QColor(16, 16, 22)}};
    }
    auto c = pickTwo(bright);
    return {Ink{c[0], QColor(16, 16, 22)}, Ink{c[1], QColor(16, 16, 22)}};
}

// Greedy wrapping. A single word wider than width gets a line to itself and sticks out, which the
// caller has to check. Runs of spaces collapse, an empty paragraph stays as an empty line, and
// empty text gives one empty line, so the result is never empty.
QStringList WrapLines(const QString& text, const QFontMetricsF& fm, double width) {
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        const QStringList words = paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QString current;
        for (const QString& word : words) {
            const QString candidate = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
            if (!current.isEmpty() && fm.horizontalAdvance(candidate) > width) {
                lines << current;
                current = word;
            } else {
                current = candidate;
            }
        }
        lines << current;
    }
    return lines;
}

struct TextLayout {
    QFont font;
    QStringList lines;
    double pixelSize = 0;
};

// The largest size at which the text fits the box, wrapped at word boundaries.
TextLayout FitText(const QString& text, QFont font, const QRectF& box, int maxPixels) {
    // Unhinted outlines scale linearly, so one set of metrics at a reference size serves every
    // candidate size; a font engine per size would cost more than all the drawing.
    constexpr double kReference = 100.0;
    font.setPixelSize(int(kReference));
    const QFontMetricsF fm(font);
    int chosen = 14;
    QStringList lines;
    // The font stays at 100 and the box is scaled instead: for 50 pixels it counts as twice as
    // wide and high. If nothing fits, the smallest size tried is kept and the text overflows.
    // maxPixels must be at least 14, as the loop has to run once to fill lines.
    for (int px = maxPixels; px >= 14; px -= 2) {
        const double scale = kReference / px;
        const double width = box.width() * scale;
        lines = WrapLines(text, fm, width);
        bool fits = fm.lineSpacing() * lines.size() <= box.height() * scale;
        // The height alone would not do, because WrapLines() lets a long word exceed the width.
        for (const QString& l : lines) fits = fits && fm.horizontalAdvance(l) <= width;
        chosen = px;
        if (fits) break;
    }
    // Even out the lines: the narrowest width that still needs no extra line.
    const qsizetype count = lines.size();
    if (count > 1) {
        // Bisection: hi moves only to widths that need at most count lines. 14 halvings bring a
        // range of 1200 below 0.1.
        double lo = 0, hi = box.width() * kReference / chosen;
        for (int i = 0; i < 14; ++i) {
            const double mid = (lo + hi) / 2;
            if (WrapLines(text, fm, mid).size() <= count)
                hi = mid;
            else
                lo = mid;
        }
        const QStringList balanced = WrapLines(text, fm, hi);
        if (balanced.size() == count) lines = balanced;
    }
    font.setPixelSize(chosen);
    return {font, lines, double(chosen)};
}

QFont SprayFont(bool reply) {
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    font.setWeight(QFont::Bold);
    font.setItalic(reply);
    font.setStyleStrategy(QFont::PreferAntialias);
    // FitText() depends on this: hinted glyphs would not scale in step with the size.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Lays the text out as one path, tilts it, then paints from back to front: haze, shadow, outline,
// letters, drips, dots. The fit is worked out before the tilt, which can push corners slightly
// past the box.
void SprayText(QPainter& p, const QString& text, const QRectF& box, int maxPixels, bool reply,
               const Ink& ink, Rng& rng) {
    const TextLayout layout = FitText(text, SprayFont(reply), box, maxPixels);
    const QFontMetricsF fm(layout.font);
    const double total = fm.lineSpacing() * layout.lines.size();
    double baseline = box.center().y() - total / 2 + fm.ascent();
    QPainterPath path;
    for (const QString& line : layout.lines) {
        const double lw = fm.horizontalAdvance(line);
        // A hand never writes quite straight: each line wanders a little.
        const double wobble = rng.Range(-0.04, 0.04) * box.width() * (layout.lines.size() > 1);
        path.addText(box.center().x() - lw / 2 + wobble, baseline, layout.font, line);
        baseline += fm.lineSpacing();
    }
    // QTransform applies the last call first: the text is moved to the origin, sheared, turned and
    // moved back, so it tilts about the centre of the box. A reply mostly rises to the right, as
    // negative angles turn anticlockwise.
    QTransform turn;
    turn.translate(box.center().x(), box.center().y());
    turn.rotate(reply ? rng.Range(-6, 2) : rng.Range(-3.5, 3.5));
    turn.shear(reply ? rng.Range(-0.06, 0.02) : 0, 0);
    turn.translate(-box.center().x(), -box.center().y());
    path = turn.map(path);

    const double px = layout.pixelSize;
    const QRectF bounds = path.boundingRect();

    // Outline, block shadow and haze all have the letters' silhouette: rasterise it once into
    // a layer and reuse that, since stroking a text path is by far the dearest step.
    const int margin = int(px * 0.5) + 8;
    const QRect area = bounds.toAlignedRect().adjusted(-margin, -margin, margin, margin);
    QImage silhouette(area.size(), QImage::Format_ARGB32_Premultiplied);
    silhouette.fill(Qt::transparent);
    {
        QPainter lp(&silhouette);
        lp.setRenderHint(QPainter::Antialiasing);
        lp.translate(-area.topLeft());
        lp.setPen(QPen(ink.edge, px * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        lp.setBrush(ink.edge);
        lp.drawPath(path);
    }

    // Overspray: the silhouette blurred by shrinking and growing it, in the paint's colour.
    QImage haze = silhouette.scaled(std::max(1, area.width() / 14), std::max(1, area.height() / 14),
                                    Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    {
        QPainter hp(&haze);
        // SourceIn keeps the alpha already in haze and replaces only the colour.
        hp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        hp.fillRect(haze.rect(), ink.fill);
    }
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(0.30);
    const int spread = int(px * 0.12);
    p.drawImage(QRectF(area.adjusted(-spread, -spread, spread, spread)), haze);
    // The block shadow, then the outline itself.
    const int depth = std::max(2, int(px * 0.07));
    p.setOpacity(0.75);
    // From the far end inwards, each copy one step up and to the left of the last; letters of 100
    // pixels get seven copies.
    for (int d = depth; d >= 1; --d) p.drawImage(area.topLeft() + QPoint(d, d), silhouette);
    p.setOpacity(1.0);
    p.drawImage(area.topLeft(), silhouette);
    p.restore();

    QLinearGradient sheen(bounds.topLeft(), bounds.bottomLeft());
    sheen.setColorAt(0, ink.fill.lighter(112));
    sheen.setColorAt(1, ink.fill.darker(118));
    p.setPen(Qt::NoPen);
    p.setBrush(sheen);
    // Covers the inner half of the stroke, which leaves a rim of half the pen width around the
    // letters.
    p.drawPath(path);

    // Drips run down from the lowest painted point under a few random columns.
    const int drips = rng.Int(3, 7);
    for (int i = 0; i < drips; ++i) {
        const int x = int(rng.Range(bounds.left() + 4, bounds.right() - 4)) - area.left();
        int y = area.height() - 1;
        while (y > 0 && qAlpha(silhouette.pixel(x, y)) < 128) --y;
        // A column through a gap has no paint, so the search runs up to 0 and this drip is left
        // out.
        if (y <= 0) continue;
        // Starts inside the outline so that no gap shows between letter and drip.
        const double top = y + area.top() - px * 0.06;
        const double len = rng.Range(px * 0.15, px * 0.7);
        const double width = rng.Range(2.0, std::max(2.5, px * 0.06));
        const double dx = x + area.left();
        QColor drip = ink.fill.darker(108);
        p.setPen(QPen(drip, width, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(dx, top), QPointF(dx, top + len));
        p.setPen(Qt::NoPen);
        p.setBrush(drip);
        p.drawEllipse(QPointF(dx, top + len), width * 0.8, width * 0.95);
    }

    // Spatter: fine dots that a can throws around its work.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 90; ++i) {
        QColor dot = ink.fill;
        dot.setAlpha(rng.Int(70, 170));
        p.setBrush(dot);
        const QPointF at(rng.Range(bounds.left() - px * 0.3, bounds.right() + px * 0.3),
                         rng.Range(bounds.top() - px * 0.3, bounds.bottom() + px * 0.3));
        p.drawEllipse(at, rng.Range(0.5, 1.8), rng.Range(0.5, 1.8));
    }
}

QImage BuildWall(uint32_t seed, QSize size, Rng& rng, WallPlan& plan) {
    plan = PlanWall(rng, size);
    QImage wall(size, QImage::Format_RGB32);
    PaintWallPixels(wall, plan, seed, rng);
    {
        QPainter p(&wall);
        p.setRenderHint(QPainter::Antialiasing);
        PaintOldScribbles(p, size, rng);
    }
    PaintBuffedPatches(wall, plan, seed);
    return wall;
}

}  // namespace

QImage RenderWall(uint32_t seed, QSize size) {
    // The same seed and size give the wall that RenderCardPictures() puts behind its text, since
    // both start with a fresh Rng and call BuildWall() first.
    Rng rng(seed);
    WallPlan plan;
    return BuildWall(seed, size, rng, plan);
}

std::vector<QRect> WallPatches(uint32_t seed, QSize size) {
    Rng rng(seed);
    std::vector<QRect> rects;
    for (const WallPlan::Patch& patch : PlanWall(rng, size).patches) rects.push_back(patch.rect);
    return rects;
}

CardPictures RenderCardPictures(const QString& opening, const QString& twist, uint32_t seed,
                                QSize size) {
    Rng rng(seed);
    WallPlan plan;
    QImage wall = BuildWall(seed, size, rng, plan);
    const std::array<Ink, 2> inks = ChooseInks(plan, rng);
    const uint32_t textSeed = rng.Next();

    const double w = size.width(), h = size.height();
    // Fractions of the picture, so the layout follows its size. For a height of 600, upper runs
    // from 30 to 306 and lower from 318 to 546, which leaves 12 pixels between the two.
    const QRectF whole(w * 0.08, h * 0.10, w * 0.84, h * 0.78);
    const QRectF upper(w * 0.07, h * 0.05, w * 0.86, h * 0.46);
    const QRectF lower(w * 0.10, h * 0.53, w * 0.82, h * 0.38);
    const int bigPx = int(h * 0.19), upperPx = int(h * 0.14), lowerPx = int(h * 0.12);

    // Each side uses its own fixed stream, so the opening looks the same on the question
    // and on the combined picture apart from its place.
    auto paint = [&](QImage& img, const QString& text, const QRectF& box, int maxPx, bool reply,
                     uint32_t streamSeed) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        Rng stream(streamSeed);
        SprayText(p, text, box, maxPx, reply, inks[reply ? 1 : 0], stream);
    };

    CardPictures out;
    out.question = wall.copy();
    paint(out.question, opening, whole, bigPx, false, textSeed);
    out.answer = wall.copy();
    paint(out.answer, twist, whole, bigPx, true, textSeed + 1);
    out.combined = wall;
    paint(out.combined, opening, upper, upperPx, false, textSeed);
    paint(out.combined, twist, lower, lowerPx, true, textSeed + 1);
    return out;
}

QByteArray EncodeJpeg(const QImage& image, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.setOptimizedWrite(true);  // optimised Huffman tables: smaller, the same picture
    // An empty array is the only sign of a failed write.
    if (!writer.write(image)) return {};
    return bytes;
}

}  // namespace brisolo
