// draw.h -- painting cut-out pictures: shapes as signed distances, shaded fills, outlines.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "painting/geom.h"
#include "painting/palette.h"

// A picture of colour indices; 0 is see-through.
struct Canvas {
    int w = 0, h = 0;
    std::vector<std::uint8_t> px;

    Canvas() = default;
    Canvas(int width, int height) : w(width), h(height), px(static_cast<std::size_t>(width) * height, 0) {}
    std::uint8_t at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
    void set(int x, int y, int v)
    {
        if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(v);
    }
};

// A drawn picture with named points in its own pixel coordinates: the pivot it turns about and
// the anchors where other pieces attach.
struct Picture {
    Canvas img;
    std::map<std::string, Vec2> points;

    Vec2 point(const std::string& name) const;
};

// Axis-aligned bounds of a shape's inside, in pixels.
struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// A region given by its signed distance (negative inside) and the bounds of its inside. The
// distance only needs to be right near the edge: painting reads it for outlines and shading.
struct Shape {
    std::function<double(Vec2)> d;
    Box box;
};

Shape circle(Vec2 c, double r);
Shape ellipse(Vec2 c, double rx, double ry);
// A segment from a to b thickened to radius ra at a and rb at b.
Shape capsule(Vec2 a, Vec2 b, double ra, double rb);
Shape capsule(Vec2 a, Vec2 b, double r);
// A box of the given half size about c, corners rounded by r, turned by angle (1/256 turns).
Shape rounded_box(Vec2 c, Vec2 half, double r, double angle = 0);
// A closed polygon (any winding), grown outward by round pixels.
Shape polygon(const std::vector<Vec2>& points, double round = 0);
// A thick polyline through the points with round joints.
Shape stroke(const std::vector<Vec2>& points, double r);
Shape unite(const Shape& a, const Shape& b);
Shape unite(const std::vector<Shape>& shapes);
Shape intersect(const Shape& a, const Shape& b);
Shape subtract(const Shape& a, const Shape& b);
Shape translate(const Shape& a, Vec2 by);
// The shape enlarged k times about the origin.
Shape scaled(const Shape& a, double k);

// How a shape is filled. Shades come from the ramp around `shade`: lighter toward `light_dir`
// across the shape's bounds, darker within rim_width of the edge, with an optional gloss spot.
// A fixed_index paints one colour. outline < 0 draws no outline.
struct Material {
    int ramp = 0;
    int shade = ramp_mid;
    double light = 2.5;
    double rim = 2.0;
    double rim_width = 5.0;
    double gloss = 0.0;
    Vec2 light_dir{-0.55, -0.85};
    int fixed_index = -1;
    int outline = ink;
    double outline_width = 2.0;
};

Material mat(int ramp, int shade = ramp_mid);
Material flat(int index, int outline = -1);
Material no_outline(Material m);

void paint(Canvas& canvas, const Shape& shape, const Material& material);

// Crops to the non-zero pixels, moving the named points with the picture.
Picture crop(Picture picture);
// Mirrored left to right, points included.
Picture mirror_x(const Picture& picture);
