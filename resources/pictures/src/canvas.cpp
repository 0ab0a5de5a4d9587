/*
 * Renders shapes given as signed distance functions into a buffer of premultiplied floats. Each
 * shape builder returns a distance lambda with a bounding box, and the combinators wrap those
 * lambdas and widen or keep the box. Fill visits only the pixels in the box plus the edge ramp. It
 * turns each pixel centre's distance into coverage and lays the paint's colour through Blend.
 * ToRgba8 converts the buffer to straight-alpha bytes at the end.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <thread>
#include <utility>

namespace zuvola::pictures {

namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

float Length(float x, float y) { return std::sqrt(x * x + y * y); }

float Dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }

Point Minus(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }

Box Around(Point centre, float reach) {
  return {centre.x - reach, centre.y - reach, centre.x + reach, centre.y + reach};
}

Box Join(Box a, Box b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

// Distance from p to the segment a-b (not signed).
float DistanceToSegment(Point p, Point a, Point b) {
  const Point ab = Minus(b, a);
  const Point ap = Minus(p, a);
  const float lengthSquared = Dot(ab, ab);
  // t is the projection of p onto the segment, clamped to its ends; a zero-length segment measures
  // to its start point.
  const float t = lengthSquared > 0 ? Clamp01(Dot(ap, ab) / lengthSquared) : 0.0f;
  return Length(ap.x - ab.x * t, ap.y - ab.y * t);
}

}  // namespace

Rgba Rgb(int red, int green, int blue, float alpha) {
  return {red / 255.0f, green / 255.0f, blue / 255.0f, alpha};
}

Rgba WithAlpha(Rgba colour, float alpha) {
  colour.a = alpha;
  return colour;
}

Rgba Mix(Rgba a, Rgba b, float t) {
  t = Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Shape RoundedRect(float left, float top, float width, float height, float radius) {
  const Point centre{left + width / 2, top + height / 2};
  const float halfWidth = width / 2;
  const float halfHeight = height / 2;
  // The radius is capped at half the smaller side, so a 20 by 10 rectangle gets at most 5.
  radius = std::min({radius, halfWidth, halfHeight});
  return {[=](Point p) {
            const float qx = std::abs(p.x - centre.x) - halfWidth + radius;
            const float qy = std::abs(p.y - centre.y) - halfHeight + radius;
            // q is p's offset beyond the inner rectangle shrunk by radius. Outside, the distance
            // is the length of q's positive part; inside, it is the larger, less negative
            // component.
            return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
          },
          {left, top, left + width, top + height}};
}

Shape Circle(Point centre, float radius) {
  return {[=](Point p) { return Length(p.x - centre.x, p.y - centre.y) - radius; }, Around(centre, radius)};
}

Shape Ring(Point centre, float radius, float strokeWidth) {
  return {[=](Point p) { return std::abs(Length(p.x - centre.x, p.y - centre.y) - radius) - strokeWidth / 2; },
          Around(centre, radius + strokeWidth / 2)};
}

Shape Segment(Point from, Point to, float strokeWidth) {
  const float half = strokeWidth / 2;
  return {[=](Point p) { return DistanceToSegment(p, from, to) - half; },
          {std::min(from.x, to.x) - half, std::min(from.y, to.y) - half, std::max(from.x, to.x) + half,
           std::max(from.y, to.y) + half}};
}

Shape Arc(Point centre, float radius, float strokeWidth, float startAngle, float sweep) {
  constexpr float kFullTurn = 2 * std::numbers::pi_v<float>;
  // A full turn or more has no ends to cap.
  if (sweep >= kFullTurn) return Ring(centre, radius, strokeWidth);
  const float endAngle = startAngle + sweep;
  const Point startCap{centre.x + radius * std::cos(startAngle), centre.y + radius * std::sin(startAngle)};
  const Point endCap{centre.x + radius * std::cos(endAngle), centre.y + radius * std::sin(endAngle)};
  const float half = strokeWidth / 2;
  return {[=](Point p) {
            const float dx = p.x - centre.x;
            const float dy = p.y - centre.y;
            // The angle of p is measured from the start and wrapped into 0..2π, so the sweep test
            // works across the atan2 seam at ±π.
            float along = std::fmod(std::atan2(dy, dx) - startAngle, kFullTurn);
            if (along < 0) along += kFullTurn;
            if (along <= sweep) return std::abs(Length(dx, dy) - radius) - half;
            // Beyond the ends the arc is closed by round caps.
            return std::min(Length(p.x - startCap.x, p.y - startCap.y), Length(p.x - endCap.x, p.y - endCap.y)) -
                   half;
          },
          Around(centre, radius + half)};
}

Shape Polygon(std::vector<Point> corners) {
  // corners must not be empty. The box starts at the first corner and grows to hold every other
  // one.
  Box bounds{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const Point& c : corners) bounds = Join(bounds, {c.x, c.y, c.x, c.y});
  return {[corners = std::move(corners)](Point p) {
            // The distance to the nearest edge, negative when an odd number of edges lie to the right of p.
            float nearest = Dot(Minus(p, corners[0]), Minus(p, corners[0]));
            float sign = 1;
            for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
              const float d = DistanceToSegment(p, corners[i], corners[j]);
              nearest = std::min(nearest, d * d);
              const Point edge = Minus(corners[j], corners[i]);
              const Point toP = Minus(p, corners[i]);
              const bool above = p.y >= corners[i].y;
              const bool below = p.y < corners[j].y;
              const bool left = edge.x * toP.y > edge.y * toP.x;
              // Each edge whose y span contains p's row and that has p on the one side flips the
              // sign. An odd count leaves the sign negative, meaning inside.
              if ((above && below && left) || (!above && !below && !left)) sign = -sign;
            }
            return sign * std::sqrt(nearest);
          },
          bounds};
}

Shape Union(Shape a, Shape b) {
  const Box bounds = Join(a.bounds, b.bounds);
  // The nearer of the two surfaces wins, so a point inside either shape is inside the union.
  return {[a = std::move(a.distance), b = std::move(b.distance)](Point p) { return std::min(a(p), b(p)); },
          bounds};
}

Shape Subtract(Shape from, Shape cut) {
  // Removing area cannot grow a shape, so the original box still holds.
  const Box bounds = from.bounds;
  // Inside the result means inside from and outside cut, hence the larger of from's distance and
  // cut's negated distance.
  return {[a = std::move(from.distance), b = std::move(cut.distance)](Point p) { return std::max(a(p), -b(p)); },
          bounds};
}

Shape Translate(Shape shape, float dx, float dy) {
  const Box b = shape.bounds;
  // Sampling at p moved back by dx and dy moves the shape forward by them.
  return {[d = std::move(shape.distance), dx, dy](Point p) { return d({p.x - dx, p.y - dy}); },
          {b.left + dx, b.top + dy, b.right + dx, b.bottom + dy}};
}

Shape Outline(Shape shape, float strokeWidth) {
  const float half = strokeWidth / 2;
  const Box b = shape.bounds;
  return {[d = std::move(shape.distance), half](Point p) { return std::abs(d(p)) - half; },
          {b.left - half, b.top - half, b.right + half, b.bottom + half}};
}

Paint Solid(Rgba colour) {
  return [colour](Point) { return colour; };
}

Paint LinearGradient(Point from, Rgba fromColour, Point to, Rgba toColour) {
  const Point direction = Minus(to, from);
  // The floor avoids dividing by zero when from equals to. t is p's projection as a fraction of
  // the axis, so a gradient from (0,0) to (0,10) puts (0,5) at 50/100 = 0.5. Mix clamps points
  // beyond either end.
  const float lengthSquared = std::max(Dot(direction, direction), 1e-6f);
  return [=](Point p) { return Mix(fromColour, toColour, Dot(Minus(p, from), direction) / lengthSquared); };
}

Paint RadialGradient(Point centre, float radius, Rgba inner, Rgba outer) {
  return [=](Point p) { return Mix(inner, outer, Length(p.x - centre.x, p.y - centre.y) / radius); };
}

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), premultiplied_(static_cast<std::size_t>(width) * height * 4, 0.0f) {}

void Canvas::Fill(const Shape& shape, const Paint& paint, float feather) {
  // Coverage ramps over distances from -feather/2 to +feather/2. The box is therefore widened by
  // that half-width plus one pixel of margin.
  const float reach = feather / 2 + 1;
  const int left = std::max(0, static_cast<int>(std::floor(shape.bounds.left - reach)));
  const int top = std::max(0, static_cast<int>(std::floor(shape.bounds.top - reach)));
  const int right = std::min(width_, static_cast<int>(std::ceil(shape.bounds.right + reach)));
  const int bottom = std::min(height_, static_cast<int>(std::ceil(shape.bounds.bottom + reach)));
  if (left >= right || top >= bottom) return;
  const auto fillRows = [&](int firstRow, int endRow) {
    for (int y = firstRow; y < endRow; ++y) {
      for (int x = left; x < right; ++x) {
        const Point centre{x + 0.5f, y + 0.5f};
        // Distance 0 gives coverage 0.5. With feather 1, -0.5 gives full coverage and +0.5 gives
        // none, while feather 18 fades over 18 pixels.
        const float coverage = Clamp01(0.5f - shape.distance(centre) / feather);
        if (coverage > 0) Blend(x, y, paint(centre), coverage);
      }
    }
  };
  // Large shapes are filled in bands of rows on several threads. Every pixel is computed from its own position
  // only, so the result is the same as a fill on one thread.
  constexpr long kPixelsPerThread = 200000;
  const long area = static_cast<long>(right - left) * (bottom - top);
  // There is one band per 200000 pixels, capped by the core count. A 1000 by 1000 fill gives 5
  // bands on a machine with at least 5 cores.
  const int bands = static_cast<int>(
      std::clamp<long>(area / kPixelsPerThread, 1, std::max(1u, std::thread::hardware_concurrency())));
  if (bands == 1) {
    fillRows(top, bottom);
    return;
  }
  std::vector<std::jthread> threads;
  // Ceiling division covers every row. The bands touch disjoint rows, so their Blend calls never
  // write the same pixel. The jthreads join when the vector goes out of scope at return.
  const int rowsPerBand = (bottom - top + bands - 1) / bands;
  for (int first = top; first < bottom; first += rowsPerBand)
    threads.emplace_back(fillRows, first, std::min(bottom, first + rowsPerBand));
}

void Canvas::Fill(const Shape& shape, Rgba colour, float feather) { Fill(shape, Solid(colour), feather); }

void Canvas::Blend(int x, int y, Rgba colour, float coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // Colour alpha and coverage multiply: alpha 0.5 at coverage 0.5 lays down 0.25 of the colour.
  const float alpha = Clamp01(colour.a) * Clamp01(coverage);
  if (alpha <= 0) return;
  float* pixel = &premultiplied_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  // This is source-over in premultiplied form: the new colour scaled by alpha, plus what lies
  // below scaled by 1 - alpha.
  const float keep = 1 - alpha;
  pixel[0] = colour.r * alpha + pixel[0] * keep;
  pixel[1] = colour.g * alpha + pixel[1] * keep;
  pixel[2] = colour.b * alpha + pixel[2] * keep;
  pixel[3] = alpha + pixel[3] * keep;
}

std::vector<unsigned char> Canvas::ToRgba8() const {
  std::vector<unsigned char> bytes(premultiplied_.size());
  const auto toByte = [](float v) { return static_cast<unsigned char>(std::lround(Clamp01(v) * 255.0f)); };
  for (std::size_t i = 0; i < premultiplied_.size(); i += 4) {
    const float alpha = premultiplied_[i + 3];
    if (alpha <= 0) continue;  // fully transparent pixels stay 0,0,0,0
    // Dividing by alpha undoes the premultiplication. Red 1 laid at alpha 0.5 is stored as 0.5 and
    // 0.5, and comes out as 255 with alpha 128.
    for (int c = 0; c < 3; ++c) bytes[i + c] = toByte(premultiplied_[i + c] / alpha);
    bytes[i + 3] = toByte(alpha);
  }
  return bytes;
}

}  // namespace zuvola::pictures
