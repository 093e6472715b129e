/*
 * Builds and queries the vector art of display objects. Shape builders and the SVG path parser
 * produce lists of moves, lines, cubics and closes, with quadratics and rounded corners turned
 * into cubics. Graphics gathers such paths into primitives, either from authored art or through a
 * pen that tracks the current fill and stroke, and bumps its version on each change to the art.
 * flatten turns paths into polylines, which bounds and hitTest then measure.
 */
#include "platform/graphics.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace zx {

// An empty rect takes the point as a zero-size box. Otherwise the far corner is computed from the
// old box before x and y move, so the box covers both. For example, {0,0,10,10} with (-5,20)
// becomes x=-5, y=0, w=15, h=20.
void Rect::include(double px, double py) {
    if (empty) {
        x = px;
        y = py;
        w = h = 0;
        empty = false;
        return;
    }
    double x2 = std::max(x + w, px), y2 = std::max(y + h, py);
    x = std::min(x, px);
    y = std::min(y, py);
    w = x2 - x;
    h = y2 - y;
}

void Rect::include(const Rect& r) {
    if (r.empty) return;
    include(r.x, r.y);
    include(r.x + r.w, r.y + r.h);
}

namespace {

constexpr double kKappa = 0.5522847498;  // cubic approximation of a quarter circle

PathSeg seg(PathSeg::Op op, double x, double y) {
    PathSeg s;
    s.op = op;
    s.x = x;
    s.y = y;
    return s;
}

PathSeg cubic(double c1x, double c1y, double c2x, double c2y, double x, double y) {
    PathSeg s;
    s.op = PathSeg::Cubic;
    s.c1x = c1x;
    s.c1y = c1y;
    s.c2x = c2x;
    s.c2y = c2y;
    s.x = x;
    s.y = y;
    return s;
}

// Distance from a point to a segment.
double segDistance(double px, double py, double ax, double ay, double bx, double by) {
    double dx = bx - ax, dy = by - ay;
    double len2 = dx * dx + dy * dy;
    // t is where the point projects onto the segment, as a fraction of its length, clamped to the
    // ends; a zero-length segment measures from its start. For example, A=(0,0), B=(10,0),
    // P=(15,3): t=1.5 is clamped to 1, and the distance from (10,0) is sqrt(34), about 5.83.
    double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    double cx = ax + t * dx - px, cy = ay + t * dy - py;
    return std::sqrt(cx * cx + cy * cy);
}

}  // namespace

std::vector<PathSeg> rectPath(double x, double y, double w, double h, double r) {
    std::vector<PathSeg> p;
    // The radius is clamped to between 0 and half the shorter side, so w=10, h=4, r=5 rounds with
    // r=2 and no straight edge goes negative.
    r = std::max(0.0, std::min(r, std::min(w, h) / 2));
    if (r <= 0) {
        p.push_back(seg(PathSeg::Move, x, y));
        p.push_back(seg(PathSeg::Line, x + w, y));
        p.push_back(seg(PathSeg::Line, x + w, y + h));
        p.push_back(seg(PathSeg::Line, x, y + h));
        p.push_back(seg(PathSeg::Close, x, y));
        return p;
    }
    // Each corner is a quarter circle whose two control points sit k along the tangents from the
    // corner's end points; the path starts just after the top-left corner and runs along the top
    // edge first.
    double k = r * kKappa;
    p.push_back(seg(PathSeg::Move, x + r, y));
    p.push_back(seg(PathSeg::Line, x + w - r, y));
    p.push_back(cubic(x + w - r + k, y, x + w, y + r - k, x + w, y + r));
    p.push_back(seg(PathSeg::Line, x + w, y + h - r));
    p.push_back(cubic(x + w, y + h - r + k, x + w - r + k, y + h, x + w - r, y + h));
    p.push_back(seg(PathSeg::Line, x + r, y + h));
    p.push_back(cubic(x + r - k, y + h, x, y + h - r + k, x, y + h - r));
    p.push_back(seg(PathSeg::Line, x, y + r));
    p.push_back(cubic(x, y + r - k, x + r - k, y, x + r, y));
    p.push_back(seg(PathSeg::Close, x + r, y));
    return p;
}

std::vector<PathSeg> ellipsePath(double cx, double cy, double rx, double ry) {
    double kx = rx * kKappa, ky = ry * kKappa;
    std::vector<PathSeg> p;
    p.push_back(seg(PathSeg::Move, cx + rx, cy));
    p.push_back(cubic(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry));
    p.push_back(cubic(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy));
    p.push_back(cubic(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry));
    p.push_back(cubic(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy));
    p.push_back(seg(PathSeg::Close, cx + rx, cy));
    return p;
}

std::vector<PathSeg> polyPath(const std::vector<double>& xy, bool closed) {
    std::vector<PathSeg> p;
    // Reads x,y pairs and ignores a trailing odd value. The first pair moves and the rest draw
    // lines; Close repeats the first point.
    for (size_t i = 0; i + 1 < xy.size(); i += 2)
        p.push_back(seg(i == 0 ? PathSeg::Move : PathSeg::Line, xy[i], xy[i + 1]));
    if (closed && !p.empty()) p.push_back(seg(PathSeg::Close, p[0].x, p[0].y));
    return p;
}

std::vector<PathSeg> starPath(double cx, double cy, double outer, double inner, int points) {
    std::vector<double> xy;
    // At least two points. Vertices alternate outer and inner radius, pi/points apart, starting at
    // angle -pi/2, which is straight up when y grows downward. For example, 5 points give 10
    // vertices 36 degrees apart.
    points = std::max(points, 2);
    for (int i = 0; i < points * 2; ++i) {
        double a = -M_PI / 2 + i * M_PI / points;
        double r = (i % 2 == 0) ? outer : inner;
        xy.push_back(cx + r * std::cos(a));
        xy.push_back(cy + r * std::sin(a));
    }
    return polyPath(xy, true);
}

std::vector<PathSeg> parseSvgPath(const std::string& d) {
    std::vector<PathSeg> p;
    size_t i = 0;
    auto skip = [&] {
        while (i < d.size() && (std::isspace(static_cast<unsigned char>(d[i])) || d[i] == ',')) ++i;
    };
    // Commas count as spaces. strtod also reads exponents, and a missing number throws with the
    // offset reached.
    auto number = [&]() -> double {
        skip();
        const char* start = d.c_str() + i;
        char* end = nullptr;
        double v = std::strtod(start, &end);
        if (end == start) throw std::invalid_argument("path: number expected at " + std::to_string(i));
        i += static_cast<size_t>(end - start);
        return v;
    };
    auto hasNumber = [&] {
        skip();
        // Decides whether the last command repeats; a number may start with a digit, a sign or a
        // dot.
        return i < d.size() && (std::isdigit(static_cast<unsigned char>(d[i])) || d[i] == '-' || d[i] == '+' || d[i] == '.');
    };
    double cx = 0, cy = 0, sx = 0, sy = 0;  // current point and subpath start
    double lastCx = 0, lastCy = 0;          // last control point, for S and T
    char prev = 0;
    char cmd = 0;
    while (true) {
        skip();
        if (i >= d.size()) break;
        // A letter sets the command. Otherwise the numbers repeat the last command, which is an
        // error when there is none.
        if (std::isalpha(static_cast<unsigned char>(d[i]))) {
            cmd = d[i++];
        } else if (!cmd) {
            throw std::invalid_argument("path: command expected");
        }
        bool rel = std::islower(static_cast<unsigned char>(cmd));
        char up = static_cast<char>(std::toupper(static_cast<unsigned char>(cmd)));
        // Relative commands offset every coordinate by the current point as it was before this
        // command.
        double ox = rel ? cx : 0, oy = rel ? cy : 0;
        switch (up) {
            case 'M': {
                double x = number() + ox, y = number() + oy;
                p.push_back(seg(PathSeg::Move, x, y));
                cx = sx = x;
                cy = sy = y;
                cmd = rel ? 'l' : 'L';  // further pairs are lines
                break;
            }
            case 'L': {
                double x = number() + ox, y = number() + oy;
                p.push_back(seg(PathSeg::Line, x, y));
                cx = x;
                cy = y;
                break;
            }
            case 'H': {
                double x = number() + ox;
                p.push_back(seg(PathSeg::Line, x, cy));
                cx = x;
                break;
            }
            case 'V': {
                double y = number() + oy;
                p.push_back(seg(PathSeg::Line, cx, y));
                cy = y;
                break;
            }
            case 'C': {
                double x1 = number() + ox, y1 = number() + oy, x2 = number() + ox, y2 = number() + oy;
                double x = number() + ox, y = number() + oy;
                p.push_back(cubic(x1, y1, x2, y2, x, y));
                lastCx = x2;
                lastCy = y2;
                cx = x;
                cy = y;
                break;
            }
            case 'S': {
                double x1 = cx, y1 = cy;
                // S reflects the previous cubic's second control point about the current point;
                // after any other command the first control point is the current point. For
                // example, current (10,0) with last control (8,-2) gives (12,2).
                if (prev == 'C' || prev == 'S') {
                    x1 = 2 * cx - lastCx;
                    y1 = 2 * cy - lastCy;
                }
                double x2 = number() + ox, y2 = number() + oy, x = number() + ox, y = number() + oy;
                p.push_back(cubic(x1, y1, x2, y2, x, y));
                lastCx = x2;
                lastCy = y2;
                cx = x;
                cy = y;
                break;
            }
            case 'Q':
            case 'T': {
                double qx, qy;
                if (up == 'Q') {
                    qx = number() + ox;
                    qy = number() + oy;
                } else if (prev == 'Q' || prev == 'T') {
                    qx = 2 * cx - lastCx;
                    qy = 2 * cy - lastCy;
                } else {
                    qx = cx;
                    qy = cy;
                }
                double x = number() + ox, y = number() + oy;
                // A quadratic with control q becomes a cubic whose controls lie two thirds of the
                // way from each end toward q. For example, from (0,0) to (6,0) with q=(3,3) the
                // controls are (2,2) and (4,2).
                p.push_back(cubic(cx + 2.0 / 3 * (qx - cx), cy + 2.0 / 3 * (qy - cy), x + 2.0 / 3 * (qx - x),
                                  y + 2.0 / 3 * (qy - y), x, y));
                // Keeps the quadratic control rather than the cubic ones, so a following T
                // reflects the right point.
                lastCx = qx;
                lastCy = qy;
                cx = x;
                cy = y;
                break;
            }
            case 'Z':
                p.push_back(seg(PathSeg::Close, sx, sy));
                cx = sx;
                cy = sy;
                break;
            default: throw std::invalid_argument(std::string("path: unknown command ") + cmd);
        }
        prev = up;
        // With the command cleared after Z, a bare number that follows throws "command expected".
        if (up == 'Z') {
            cmd = 0;
            continue;
        }
        if (!hasNumber()) cmd = 0;
    }
    if (!p.empty() && p[0].op != PathSeg::Move) throw std::invalid_argument("path: must start with M");
    return p;
}

std::vector<std::vector<std::pair<double, double>>> flatten(const std::vector<PathSeg>& path) {
    std::vector<std::vector<std::pair<double, double>>> out;
    double cx = 0, cy = 0;
    for (const auto& s : path) {
        switch (s.op) {
            case PathSeg::Move:
                out.push_back({{s.x, s.y}});
                break;
            case PathSeg::Line:
                // A line or cubic before any Move starts a polyline at the previous end point,
                // which is (0,0) at first.
                if (out.empty()) out.push_back({{cx, cy}});
                out.back().push_back({s.x, s.y});
                break;
            case PathSeg::Cubic: {
                if (out.empty()) out.push_back({{cx, cy}});
                // Each cubic becomes 12 chords sampled at t = 1/12 up to 1; the point at t=0 is
                // already the polyline's last point.
                const int n = 12;
                for (int k = 1; k <= n; ++k) {
                    double t = double(k) / n, u = 1 - t;
                    double x = u * u * u * cx + 3 * u * u * t * s.c1x + 3 * u * t * t * s.c2x + t * t * t * s.x;
                    double y = u * u * u * cy + 3 * u * u * t * s.c1y + 3 * u * t * t * s.c2y + t * t * t * s.y;
                    out.back().push_back({x, y});
                }
                break;
            }
            case PathSeg::Close:
                // Appends the polyline's first point; a Line that follows without a Move continues
                // the same polyline.
                if (!out.empty() && !out.back().empty()) out.back().push_back(out.back().front());
                break;
        }
        cx = s.x;
        cy = s.y;
    }
    return out;
}

void Graphics::clear() {
    prims_.clear();
    line_.reset();
    fill_.reset();
    openLine_ = -1;
    penX_ = penY_ = 0;
    penMoved_ = false;
    touch();
}

void Graphics::lineStyle(double thickness, uint32_t color, double alpha, Caps caps) {
    Stroke s;
    s.width = thickness;
    s.color = color;
    s.alpha = alpha;
    s.caps = caps;
    line_ = s;
    // A new style ends the open line, so the next lineTo starts a new primitive with this stroke.
    openLine_ = -1;
}

void Graphics::moveTo(double x, double y) {
    penX_ = x;
    penY_ = y;
    penMoved_ = true;
}

void Graphics::lineTo(double x, double y) {
    if (line_) {
        // The first lineTo after a style change, a shape, add or clear opens a primitive that has
        // the current stroke and no fill, and forces a Move to the pen position.
        if (openLine_ < 0) {
            Primitive p;
            p.stroke = line_;
            prims_.push_back(std::move(p));
            openLine_ = static_cast<int>(prims_.size()) - 1;
            penMoved_ = true;
        }
        auto& path = prims_[static_cast<size_t>(openLine_)].path;
        if (penMoved_ || path.empty()) path.push_back(seg(PathSeg::Move, penX_, penY_));
        path.push_back(seg(PathSeg::Line, x, y));
        touch();
    }
    // Without a line style the pen still moves, so later lines start from here.
    penX_ = x;
    penY_ = y;
    penMoved_ = false;
}

void Graphics::beginFill(uint32_t color, double alpha) {
    Fill f;
    f.color = color;
    f.alpha = alpha;
    fill_ = f;
}

void Graphics::endFill() { fill_.reset(); }

// Shapes take the fill and stroke as they are now and end the open line.
void Graphics::addShape(std::vector<PathSeg> path) {
    Primitive p;
    p.path = std::move(path);
    p.fill = fill_;
    p.stroke = line_;
    prims_.push_back(std::move(p));
    openLine_ = -1;
    touch();
}

void Graphics::drawRect(double x, double y, double w, double h) { addShape(rectPath(x, y, w, h)); }

void Graphics::drawRoundRect(double x, double y, double w, double h, double ellipse) {
    addShape(rectPath(x, y, w, h, ellipse / 2));
}

void Graphics::drawCircle(double x, double y, double r) { addShape(ellipsePath(x, y, r, r)); }

void Graphics::drawEllipse(double x, double y, double w, double h) {
    addShape(ellipsePath(x + w / 2, y + h / 2, w / 2, h / 2));
}

void Graphics::add(Primitive p) {
    prims_.push_back(std::move(p));
    openLine_ = -1;
    touch();
}

bool Graphics::setPicture(const PictureOnDemand& source, std::shared_ptr<const Picture> picture) {
    bool changed = false;
    for (auto& p : prims_) {
        // Matches by the address of the source record, not by its path. A primitive that already
        // shows this picture counts as unchanged, so the version moves only on a real change.
        if (p.onDemand.get() != &source || p.image == picture) continue;
        p.image = picture;
        changed = true;
    }
    if (changed) touch();
    return changed;
}

Rect Graphics::bounds() const {
    Rect r;
    for (const auto& p : prims_) {
        // Pads each flattened point by half the stroke width on both axes, which gives an
        // axis-aligned approximation of the stroke outline.
        double pad = p.stroke ? p.stroke->width / 2 : 0;
        for (const auto& poly : flatten(p.path))
            for (const auto& [x, y] : poly) {
                r.include(x - pad, y - pad);
                r.include(x + pad, y + pad);
            }
    }
    return r;
}

bool Graphics::hitTest(double x, double y) const {
    for (const auto& p : prims_) {
        auto polys = flatten(p.path);
        // A picture on demand is painted area before it arrives too.
        if (p.fill || p.image || p.onDemand) {
            // Even-odd rule over all subpaths, each closed implicitly.
            bool inside = false;
            for (const auto& poly : polys) {
                size_t n = poly.size();
                // Ray-crossing test: each edge from poly[j] to poly[i], with j the previous point
                // and wrapping from the last, flips inside when it crosses the horizontal line
                // through y to the right of x. The first condition means yi differs from yj, so
                // the division never divides by zero. Crossings add up over all subpaths, so a
                // point inside an inner subpath tests outside.
                for (size_t i = 0, j = n ? n - 1 : 0; i < n; j = i++) {
                    auto [xi, yi] = poly[i];
                    auto [xj, yj] = poly[j];
                    if (((yi > y) != (yj > y)) && (x < (xj - xi) * (y - yi) / (yj - yi) + xi)) inside = !inside;
                }
            }
            if (inside) return true;
        }
        if (p.stroke) {
            // Strokes thinner than one unit still hit within 0.5 of the line.
            double half = std::max(p.stroke->width / 2, 0.5);
            for (const auto& poly : polys)
                for (size_t i = 1; i < poly.size(); ++i)
                    if (segDistance(x, y, poly[i - 1].first, poly[i - 1].second, poly[i].first, poly[i].second) <= half)
                        return true;
        }
    }
    return false;
}

}  // namespace zx
