// A small drawing surface for the pictures the programs ship: shapes are described by their signed distance
// (negative inside), which gives every edge the same one-pixel anti-aliasing and lets a shadow be the same shape
// with a wide, soft edge.
#pragma once

#include <functional>
#include <vector>

namespace zuvola::pictures {

// A colour with straight (not premultiplied) alpha; every component runs from 0 to 1.
struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

// A colour from 8-bit components, as the window kit and the layouts give them.
Rgba Rgb(int red, int green, int blue, float alpha = 1.0f);
Rgba WithAlpha(Rgba colour, float alpha);
// The colour t of the way from a to b (t is clamped to 0..1).
Rgba Mix(Rgba a, Rgba b, float t);

struct Point {
  float x = 0, y = 0;
};

// The area a shape can touch, in pixels; left/top inclusive, right/bottom exclusive.
struct Box {
  float left = 0, top = 0, right = 0, bottom = 0;
};

struct Shape {
  std::function<float(Point)> distance;
  Box bounds;
};

using Paint = std::function<Rgba(Point)>;

// Shapes. Angles are in radians, measured clockwise from the positive x axis (y grows downwards).
Shape RoundedRect(float left, float top, float width, float height, float radius);
Shape Circle(Point centre, float radius);
Shape Ring(Point centre, float radius, float strokeWidth);
Shape Segment(Point from, Point to, float strokeWidth);
Shape Arc(Point centre, float radius, float strokeWidth, float startAngle, float sweep);
Shape Polygon(std::vector<Point> corners);
Shape Union(Shape a, Shape b);
Shape Subtract(Shape from, Shape cut);
Shape Translate(Shape shape, float dx, float dy);
// The band of the given width centred on the shape's edge.
Shape Outline(Shape shape, float strokeWidth);

// Paints.
Paint Solid(Rgba colour);
Paint LinearGradient(Point from, Rgba fromColour, Point to, Rgba toColour);
Paint RadialGradient(Point centre, float radius, Rgba inner, Rgba outer);

class Canvas {
 public:
  Canvas(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Lays the shape over what is drawn so far. feather is the width of the edge's ramp in pixels: 1 draws a
  // crisp anti-aliased edge, larger values a soft glow or shadow.
  void Fill(const Shape& shape, const Paint& paint, float feather = 1.0f);
  void Fill(const Shape& shape, Rgba colour, float feather = 1.0f);

  // Lays colour over one pixel with the given coverage (0..1); pixels outside the canvas are ignored.
  void Blend(int x, int y, Rgba colour, float coverage);

  // The picture as 8-bit RGBA rows, top row first.
  std::vector<unsigned char> ToRgba8() const;

 private:
  int width_;
  int height_;
  std::vector<float> premultiplied_;  // four floats a pixel
};

}  // namespace zuvola::pictures
