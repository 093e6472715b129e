// Vector art of a display object: filled and stroked paths.
//
// Authored art and code-drawn lines both end up as primitives: a path with an
// optional fill and an optional stroke. The version number changes with every
// change, so a renderer can keep a raster of the art until it changes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zx {

struct Rect {
    double x = 0, y = 0, w = 0, h = 0;
    bool empty = true;
    void include(double px, double py);
    void include(const Rect& r);
    bool contains(double px, double py) const { return !empty && px >= x && py >= y && px <= x + w && py <= y + h; }
};

struct PathSeg {
    enum Op { Move, Line, Cubic, Close } op = Move;
    double x = 0, y = 0;              // end point
    double c1x = 0, c1y = 0, c2x = 0, c2y = 0;  // control points of a cubic
};

struct Fill {
    uint32_t color = 0;      // 0xRRGGBB
    double alpha = 1;
    bool gradient = false;   // vertical: color at the top, color2 at the bottom
    uint32_t color2 = 0;
    double alpha2 = 1;
};

enum class Caps { Round, Square, None };

struct Stroke {
    double width = 1;
    uint32_t color = 0;
    double alpha = 1;
    Caps caps = Caps::Round;
};

struct Picture;

// A picture file of the content that is decoded only while something shows
// it (see platform/shown_pictures.h): until then the art that names it
// draws without it, and nothing of its pixels is in memory.
struct PictureOnDemand {
    std::string path;
    int width = 0, height = 0;  // as its header declares them
    // The decoded picture, while a holder keeps it (read and written on the
    // game thread only).
    std::weak_ptr<const Picture> decoded;
};

struct Primitive {
    std::vector<PathSeg> path;
    std::optional<Fill> fill;
    std::optional<Stroke> stroke;
    // A picture painted inside the path: stretched over `imageBox`, or from
    // (0, 0) at its own size when the box is empty.
    std::shared_ptr<const Picture> image;
    Rect imageBox;
    // Where `image` comes from when it is decoded on demand; `image` is
    // null while that picture is not held.
    std::shared_ptr<PictureOnDemand> onDemand;
};

// Path builders for authored shapes.
std::vector<PathSeg> rectPath(double x, double y, double w, double h, double radius = 0);
std::vector<PathSeg> ellipsePath(double cx, double cy, double rx, double ry);
std::vector<PathSeg> polyPath(const std::vector<double>& xy, bool closed);
std::vector<PathSeg> starPath(double cx, double cy, double outer, double inner, int points);
// A subset of SVG path data: M L H V C S Q T Z, absolute and relative.
// Throws std::invalid_argument on text it cannot read.
std::vector<PathSeg> parseSvgPath(const std::string& d);

class Graphics {
public:
    // The drawing interface of code.
    void clear();
    void lineStyle(double thickness, uint32_t color = 0, double alpha = 1, Caps caps = Caps::Round);
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void beginFill(uint32_t color, double alpha = 1);
    void endFill();
    void drawRect(double x, double y, double w, double h);
    void drawRoundRect(double x, double y, double w, double h, double ellipse);
    void drawCircle(double x, double y, double r);
    void drawEllipse(double x, double y, double w, double h);

    // Authored art.
    void add(Primitive p);
    // Paints `picture` (or nothing, when null) in every primitive whose
    // picture is decoded on demand from `source`; true when that changed
    // the art.
    bool setPicture(const PictureOnDemand& source, std::shared_ptr<const Picture> picture);

    const std::vector<Primitive>& primitives() const { return prims_; }
    bool empty() const { return prims_.empty(); }
    Rect bounds() const;
    bool hitTest(double x, double y) const;
    uint64_t version() const { return version_; }

private:
    void addShape(std::vector<PathSeg> path);
    void touch() { ++version_; }

    std::vector<Primitive> prims_;
    std::optional<Stroke> line_;
    std::optional<Fill> fill_;
    int openLine_ = -1;  // index of the primitive that lineTo extends
    double penX_ = 0, penY_ = 0;
    bool penMoved_ = false;
    uint64_t version_ = 1;
};

// Flattens a path into polylines (one per subpath) for hit tests and bounds.
std::vector<std::vector<std::pair<double, double>>> flatten(const std::vector<PathSeg>& path);

}  // namespace zx
