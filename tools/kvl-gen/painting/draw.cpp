// draw.cpp -- signed-distance shapes and the painter that fills them with shaded ramps.
#include "painting/draw.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <memory>

Vec2 Picture::point(const std::string& name) const
{
    const auto it = points.find(name);
    // The name must be one of the picture's points.
    assert(it != points.end());
    return it->second;
}

namespace {

// Beyond this distance from a shape's bounds nobody needs the exact value: outlines and rim
// shading look only a few pixels past the edge.
constexpr double far_margin = 12.0;

Box grow(Box b, double r) { return {b.x0 - r, b.y0 - r, b.x1 + r, b.y1 + r}; }
Box join(Box a, Box b)
{
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
// True within far_margin of the box; unite uses it to skip evaluating shapes that are far from p.
bool near_box(const Box& b, Vec2 p)
{
    return p.x >= b.x0 - far_margin && p.x <= b.x1 + far_margin && p.y >= b.y0 - far_margin &&
           p.y <= b.y1 + far_margin;
}

// h is where p projects onto a-b, clamped to 0..1; e.g. p (5, 3) on a (0, 0), b (10, 0) gives h
// 0.5 and distance 3. A zero-length segment gives h 0 and the distance to a.
double segment_distance(Vec2 p, Vec2 a, Vec2 b, double* along)
{
    const Vec2 pa = p - a, ba = b - a;
    const double len2 = dot(ba, ba);
    const double h = len2 > 0 ? clamp01(dot(pa, ba) / len2) : 0.0;
    if (along) *along = h;
    return length(pa - ba * h);
}

}  // namespace

Shape circle(Vec2 c, double r)
{
    return {[c, r](Vec2 p) { return length(p - c) - r; }, {c.x - r, c.y - r, c.x + r, c.y + r}};
}

Shape ellipse(Vec2 c, double rx, double ry)
{
    // Scaling by the smaller radius makes the value exact across the short axis and smaller along
    // the long one: with rx 10 and ry 5, a point 2 px past the right end reads (1.2 - 1) * 5 = 1.
    const double k = std::min(rx, ry);
    return {[c, rx, ry, k](Vec2 p) {
                const Vec2 q{(p.x - c.x) / rx, (p.y - c.y) / ry};
                return (length(q) - 1.0) * k;
            },
            {c.x - rx, c.y - ry, c.x + rx, c.y + ry}};
}

Shape capsule(Vec2 a, Vec2 b, double ra, double rb)
{
    // The bounds use the larger radius at both ends, so they cover either taper.
    const double r = std::max(ra, rb);
    return {[a, b, ra, rb](Vec2 p) {
                double h = 0;
                const double dist = segment_distance(p, a, b, &h);
                // The radius is interpolated by the same projection, so the thickness tapers from
                // ra to rb.
                return dist - lerp(ra, rb, h);
            },
            {std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r, std::max(a.y, b.y) + r}};
}

Shape capsule(Vec2 a, Vec2 b, double r) { return capsule(a, b, r, r); }

Shape rounded_box(Vec2 c, Vec2 half, double r, double angle)
{
    // Once turned, the box can reach no farther than half's diagonal from c, so a square of half
    // side ext bounds any angle.
    const double ext = length(half) + r;
    return {[c, half, r, angle](Vec2 p) {
                const Vec2 q0 = rig_rotate(p - c, -angle);
                // Shrinking half by r and subtracting r at the end rounds the corners while the
                // sides still lie at half.
                const Vec2 q{std::fabs(q0.x) - half.x + r, std::fabs(q0.y) - half.y + r};
                const Vec2 outside{std::max(q.x, 0.0), std::max(q.y, 0.0)};
                return length(outside) + std::min(std::max(q.x, q.y), 0.0) - r;
            },
            angle == 0 ? Box{c.x - half.x, c.y - half.y, c.x + half.x, c.y + half.y}
                       : Box{c.x - ext, c.y - ext, c.x + ext, c.y + ext}};
}

Shape polygon(const std::vector<Vec2>& points, double round)
{
    assert(points.size() >= 3);
    Box box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const Vec2& v : points) box = join(box, {v.x, v.y, v.x, v.y});
    // The points sit behind a shared_ptr, so copying the Shape's function shares one vector.
    auto pts = std::make_shared<const std::vector<Vec2>>(points);
    return {[pts, round](Vec2 p) {
                const auto& v = *pts;
                const std::size_t n = v.size();
                double best = dot(p - v[0], p - v[0]);
                bool inside = false;
                // j trails i, so every edge is visited, including the closing edge from the last
                // point back to the first.
                for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
                    const Vec2 e = v[j] - v[i], w = p - v[i];
                    const Vec2 b = w - e * clamp01(dot(w, e) / dot(e, e));
                    best = std::min(best, dot(b, b));
                    const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
                    // The inside flag flips for each edge that crosses p's row with p on the
                    // matching side; the two mirrored cases make the test work for either winding.
                    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) inside = !inside;
                }
                // Subtracting round grows the polygon outward and rounds its corners; the box is
                // grown by the same amount.
                return (inside ? -1.0 : 1.0) * std::sqrt(best) - round;
            },
            grow(box, round)};
}

Shape stroke(const std::vector<Vec2>& points, double r)
{
    std::vector<Shape> parts;
    // Needs at least two points, because unite asserts that the list is not empty.
    for (std::size_t i = 1; i < points.size(); ++i) parts.push_back(capsule(points[i - 1], points[i], r));
    return unite(parts);
}

Shape unite(const Shape& a, const Shape& b) { return unite(std::vector<Shape>{a, b}); }

Shape unite(const std::vector<Shape>& shapes)
{
    assert(!shapes.empty());
    Box box = shapes[0].box;
    // Joining starts from the first box, so the default box at the origin never enters the bounds.
    for (const Shape& s : shapes) box = join(box, s.box);
    auto list = std::make_shared<const std::vector<Shape>>(shapes);
    return {[list](Vec2 p) {
                double best = std::numeric_limits<double>::max();
                for (const Shape& s : *list)
                    best = std::min(best, near_box(s.box, p) ? s.d(p) : far_margin);
                return best;
            },
            box};
}

Shape intersect(const Shape& a, const Shape& b)
{
    const Box box{std::max(a.box.x0, b.box.x0), std::max(a.box.y0, b.box.y0),
                  std::min(a.box.x1, b.box.x1), std::min(a.box.y1, b.box.y1)};
    return {[a, b](Vec2 p) { return std::max(a.d(p), b.d(p)); }, box};
}

Shape subtract(const Shape& a, const Shape& b)
{
    // The box is a's own, since cutting b away can only shrink a.
    return {[a, b](Vec2 p) { return std::max(a.d(p), -b.d(p)); }, a.box};
}

Shape translate(const Shape& a, Vec2 by)
{
    return {[a, by](Vec2 p) { return a.d(p - by); },
            {a.box.x0 + by.x, a.box.y0 + by.y, a.box.x1 + by.x, a.box.y1 + by.y}};
}

Shape scaled(const Shape& a, double k)
{
    // Sampling at p / k and multiplying by k keeps the distance in pixels: with k 2, a circle of
    // radius 3 at the origin gives d(5, 0) = 2 for p (10, 0), and 4 is the distance to the circle
    // of radius 6.
    return {[a, k](Vec2 p) { return a.d(p * (1.0 / k)) * k; }, {a.box.x0 * k, a.box.y0 * k, a.box.x1 * k, a.box.y1 * k}};
}

Material mat(int ramp, int shade)
{
    Material m;
    m.ramp = ramp;
    m.shade = shade;
    return m;
}

Material flat(int index, int outline)
{
    Material m;
    m.fixed_index = index;
    m.outline = outline;
    return m;
}

Material no_outline(Material m)
{
    // -1 is the value paint reads as no outline.
    m.outline = -1;
    return m;
}

void paint(Canvas& canvas, const Shape& shape, const Material& m)
{
    // Pixels with 0 <= d < reach take the outline index; with no outline only d < 0 is painted.
    const double reach = m.outline >= 0 ? m.outline_width : 0.0;
    // One extra pixel keeps the floor and ceil rounding inside the scanned area.
    const Box area = grow(shape.box, reach + 1.0);
    const int x0 = std::max(0, static_cast<int>(std::floor(area.x0)));
    const int y0 = std::max(0, static_cast<int>(std::floor(area.y0)));
    const int x1 = std::min(canvas.w - 1, static_cast<int>(std::ceil(area.x1)));
    const int y1 = std::min(canvas.h - 1, static_cast<int>(std::ceil(area.y1)));
    const Vec2 centre{(shape.box.x0 + shape.box.x1) / 2, (shape.box.y0 + shape.box.y1) / 2};
    // Shading uses a fake normal: the pixel's offset from the box centre, scaled to about -1..1.
    // The half sizes are at least 1 so thin shapes never divide by near zero.
    const Vec2 half{std::max(1.0, (shape.box.x1 - shape.box.x0) / 2),
                    std::max(1.0, (shape.box.y1 - shape.box.y0) / 2)};
    // light_dir is normalised, with a floor so that a zero direction does not divide by zero.
    const double dir_len = std::max(1e-9, length(m.light_dir));
    const Vec2 dir = m.light_dir * (1.0 / dir_len);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Distances are sampled at pixel centres.
            const Vec2 p{x + 0.5, y + 0.5};
            const double d = shape.d(p);
            if (d >= reach) continue;
            if (d >= 0) {
                canvas.set(x, y, m.outline);
                continue;
            }
            if (m.fixed_index >= 0) {
                canvas.set(x, y, m.fixed_index);
                continue;
            }
            const Vec2 n{(p.x - centre.x) / half.x, (p.y - centre.y) / half.y};
            const double lit = std::clamp(dot(n, dir), -1.0, 1.0);
            // e.g. with the defaults, shade 9, light 2.5 and lit 1 give 11.5, and lround makes it
            // 12.
            double shade = m.shade + m.light * lit;
            // The rim darkens up to rim near the edge and fades to nothing rim_width inside: at d
            // = -1 with width 5 and rim 2, the shade drops 1.6.
            if (m.rim_width > 0) shade -= m.rim * (1.0 - clamp01(-d / m.rim_width));
            // Gloss only lands where the light is strong and the pixel lies more than 2 px inside
            // the edge.
            if (m.gloss > 0 && lit > 0.72 && -d > 2.0) shade += m.gloss;
            // ramp_index clamps the shade into the ramp, so large light or gloss values cannot run
            // into the next ramp.
            canvas.set(x, y, ramp_index(m.ramp, static_cast<int>(std::lround(shade))));
        }
}

Picture crop(Picture picture)
{
    const Canvas& c = picture.img;
    // The bounds start inverted, so x1 stays -1 when no pixel is non-zero.
    int x0 = c.w, y0 = c.h, x1 = -1, y1 = -1;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            if (c.at(x, y)) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    assert(x1 >= 0 && "a picture with nothing painted");
    Canvas out(x1 - x0 + 1, y1 - y0 + 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) out.set(x - x0, y - y0, c.at(x, y));
    picture.img = std::move(out);
    // Points move by the crop origin so that they stay on the same painted pixels.
    for (auto& [name, p] : picture.points) p = p - Vec2{static_cast<double>(x0), static_cast<double>(y0)};
    return picture;
}

Picture mirror_x(const Picture& picture)
{
    Picture out;
    out.img = Canvas(picture.img.w, picture.img.h);
    for (int y = 0; y < picture.img.h; ++y)
        for (int x = 0; x < picture.img.w; ++x) out.img.set(picture.img.w - 1 - x, y, picture.img.at(x, y));
    // Points are continuous coordinates where pixel x spans x to x + 1, so x maps to w - x: pixel
    // 0's centre 0.5 becomes w - 0.5, the centre of pixel w - 1.
    for (const auto& [name, p] : picture.points) out.points[name] = {picture.img.w - p.x, p.y};
    return out;
}
