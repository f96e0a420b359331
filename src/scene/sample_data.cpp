// The sample data drawn by code (sample_data.h): pictures of lit shapes in the palette's ramps,
// and a ground of fractal noise, the same bytes on every machine.
#include "sample_data.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "zsprite/pic_writer.h"

namespace zsprite {
namespace {

// Only +, -, *, / and sqrt on doubles below (correctly rounded everywhere), and integer
// hashing for randomness, so every machine writes the same bytes.

uint32_t hash32(uint32_t x) {
  // Xor-shifts and multiplications by odd constants can each be undone modulo 2^32, so different
  // inputs give different results. Zero maps to zero.
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}

// A counter stepped by an odd constant and hashed: the draws depend on the seed alone. The drawing
// functions share one by reference, so adding, dropping or moving a draw changes everything drawn
// after it.
class Dice {
 public:
  explicit Dice(uint32_t seed) : state_(seed) {}
  uint32_t next() { return hash32(state_ += 0x9e3779b9u); }
  // Both ends are included: range(56, 96) takes the remainder by 41 and adds 0 to 40. hi must not
  // be lo - 1, which would divide by zero.
  int range(int lo, int hi) {
    return lo + static_cast<int>(next() % static_cast<uint32_t>(hi - lo + 1));
  }
  // The upper 24 bits over 2^24, exact in a double: from 0 up to, but not including, 1.
  double unit() { return (next() >> 8) / 16777216.0; }

 private:
  uint32_t state_;
};

// Palette ramps: index = ramp * 16 + shade, shade 0 darkest .. 15 lightest.
enum Ramp : int {
  // The order is fixed by ramp_colours, which has one row for each ramp, and by the palette
  // indices in the pictures. Moving an entry recolours whatever uses it.
  grey,
  skin,
  wood,
  leaf,
  grass,
  red,
  blue,
  gold,
  sand,
  stone,
  purple,
  clay,
  cloth,
  teal,
  leather,
  rose
};
struct Rgb {
  int r, g, b;
};
constexpr Rgb ramp_colours[16] = {
    {200, 200, 200}, {224, 172, 128}, {150, 100, 56}, {54, 130, 50},
    {110, 180, 60},  {200, 44, 40},   {48, 86, 200},  {230, 190, 50},
    {220, 196, 140}, {140, 140, 150}, {130, 60, 170}, {200, 110, 60},
    {236, 230, 214}, {40, 160, 160},  {100, 64, 40},  {230, 120, 150}};

// Takes an index from 0 to 255; a larger one would read past ramp_colours.
Rgb shade_of(int index) {
  Rgb base = ramp_colours[index / 16];
  int shade = index % 16;
  // from a fifth of the colour (shade 0) to the full colour (12), then towards white
  auto channel = [shade](int c) {
    // Multiplying before dividing keeps the precision. For c = 200, shade 0 gives 200 * 3 / 15 =
    // 40, shade 12 gives 200, and shade 15 gives 200 + 55 * 3 / 5 = 233.
    int v = shade <= 12 ? c * (3 + shade) / 15 : c + (255 - c) * (shade - 12) / 5;
    return std::clamp(v, 0, 255);
  };
  return {channel(base.r), channel(base.g), channel(base.b)};
}

// The lower bound is 1, not 0, because shade 0 of the grey ramp is palette entry 0, which
// sample_palette leaves black instead of giving it a ramp colour.
int clamp_shade(double s) { return std::clamp(static_cast<int>(s), 1, 15); }

// An indexed picture being drawn: -1 is transparent.
struct Canvas {
  int w, h;
  // Row by row from the top, at y * w + x. 16 bits signed hold both the -1 and the indices 0 to
  // 255.
  std::vector<int16_t> px;
  Canvas(int width, int height)
      : w(width), h(height), px(static_cast<size_t>(width * height), -1) {}
  // Pixels outside the canvas are dropped, so shapes may overhang it. An earlier pixel is
  // overwritten: what is drawn last lies in front.
  void set(int x, int y, int ramp, int shade) {
    if (x >= 0 && y >= 0 && x < w && y < h)
      px[static_cast<size_t>(y * w + x)] = static_cast<int16_t>(ramp * 16 + shade);
  }
  // Outside the canvas counts as transparent, so callers can ask about the neighbours of a border
  // pixel without a check of their own.
  bool opaque(int x, int y) const {
    return x >= 0 && y >= 0 && x < w && y < h && px[static_cast<size_t>(y * w + x)] >= 0;
  }
};

// A lit ellipsoid: light from the upper left and the front.
void ellipse(Canvas& c, double cx, double cy, double rx, double ry, int ramp, double bias = 0) {
  // The box is a pixel wider than the ellipse on each side because the casts drop fractions; the
  // test of d decides what is really drawn.
  for (int y = static_cast<int>(cy - ry) - 1; y <= static_cast<int>(cy + ry) + 1; ++y)
    for (int x = static_cast<int>(cx - rx) - 1; x <= static_cast<int>(cx + rx) + 1; ++x) {
      // The pixel's centre in units of the radii, so that the ellipse becomes the unit circle.
      double nx = (x + 0.5 - cx) / rx, ny = (y + 0.5 - cy) / ry;
      double d = nx * nx + ny * ny;
      if (d > 1) continue;
      // The height of the unit sphere above this point, which makes (nx, ny, nz) its surface
      // normal. Skipping d > 1 keeps the root real.
      double nz = std::sqrt(1 - d);
      // The light direction has a length of about 1, so light stays below 1. Without bias the
      // middle gets 4 + 0.7 * 10 = shade 11, the brightest spot 13, and the lower right rim falls
      // below 1 and is clamped.
      double light = -0.45 * nx - 0.55 * ny + 0.7 * nz;
      c.set(x, y, ramp, clamp_shade(4 + light * 10 + bias));
    }
}

// A lit upright cylinder seen from the front (trunks, barrels, pillars).
void column(Canvas& c, double x0, double y0, double x1, double y1, int ramp, double bias = 0) {
  for (int y = static_cast<int>(y0); y < static_cast<int>(y1); ++y)
    for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x) {
      // Across the width, from about -1 at the left side to 1 at the right.
      double nx = 2 * (x + 0.5 - x0) / (x1 - x0) - 1;
      // Brightest left of the middle, at nx = -0.6: light 0.98, shade 4 + 7.84, cut to 11. At the
      // right side light is -0.3 and the shade 1.
      double light = 0.8 - 0.6 * nx - nx * nx * 0.5;
      c.set(x, y, ramp, clamp_shade(4 + light * 8 + bias));
    }
}

// A segment with round ends, shaded along its length from `shade0` to `shade1`.
void stroke(Canvas& c, double x0, double y0, double x1, double y1, double r, int ramp, int shade0,
            int shade1) {
  double lx = x1 - x0, ly = y1 - y0, len2 = lx * lx + ly * ly;
  int xa = static_cast<int>(std::min(x0, x1) - r) - 1,
      xb = static_cast<int>(std::max(x0, x1) + r) + 1;
  int ya = static_cast<int>(std::min(y0, y1) - r) - 1,
      yb = static_cast<int>(std::max(y0, y1) + r) + 1;
  for (int y = ya; y <= yb; ++y)
    for (int x = xa; x <= xb; ++x) {
      double px = x + 0.5 - x0, py = y + 0.5 - y0;
      // The nearest point of the segment, as a fraction of its length. Clamping it to the ends is
      // what rounds them. A segment of no length takes t = 0 and becomes a disc instead of
      // dividing by zero.
      double t = len2 > 0 ? std::clamp((px * lx + py * ly) / len2, 0.0, 1.0) : 0;
      double dx = px - t * lx, dy = py - t * ly;
      if (dx * dx + dy * dy > r * r) continue;
      c.set(x, y, ramp, clamp_shade(shade0 + (shade1 - shade0) * t));
    }
}

// A filled triangle, lighter towards its upper left.
void triangle(Canvas& c, double ax, double ay, double bx, double by, double qx, double qy, int ramp,
              int shade) {
  // Twice the signed area of the triangle made by the three points; the sign tells on which side
  // of the line the point lies.
  auto edge = [](double x0, double y0, double x1, double y1, double x, double y) {
    return (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0);
  };
  double area = edge(ax, ay, bx, by, qx, qy);
  // Three corners on one line enclose nothing, and the divisions below need a nonzero area.
  if (area == 0) return;
  int xa = static_cast<int>(std::min({ax, bx, qx})),
      xb = static_cast<int>(std::max({ax, bx, qx})) + 1;
  int ya = static_cast<int>(std::min({ay, by, qy})),
      yb = static_cast<int>(std::max({ay, by, qy})) + 1;
  for (int y = ya; y <= yb; ++y)
    for (int x = xa; x <= xb; ++x) {
      double px = x + 0.5, py = y + 0.5;
      // Dividing by the whole area cancels its sign, so the corners may be given in either
      // direction. All three shares are then 0 or more exactly for points inside or on an edge.
      double e0 = edge(ax, ay, bx, by, px, py) / area, e1 = edge(bx, by, qx, qy, px, py) / area,
             e2 = edge(qx, qy, ax, ay, px, py) / area;
      if (e0 < 0 || e1 < 0 || e2 < 0) continue;
      // Runs from near 0 at the upper left of the box to at most 1 at the lower right, so the
      // shade goes from about shade + 3 down to shade - 3.
      double gradient = ((px - xa) + (py - ya)) / ((xb - xa) + (yb - ya) + 1.0);
      c.set(x, y, ramp, clamp_shade(shade + 3 - gradient * 6));
    }
}

// A dark rim around every shape: the darkest shade of the neighbour's ramp.
void outline(Canvas& c) {
  // The rim is written to a copy while the tests read the old pixels. Written in place, new rim
  // pixels would count as opaque and the rim would spread.
  std::vector<int16_t> out = c.px;
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      if (c.opaque(x, y)) continue;
      // Left, right, above, below: where several neighbours are opaque, the first in this order
      // gives the ramp.
      const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
      for (int k = 0; k < 4; ++k)
        if (c.opaque(nx[k], ny[k])) {
          int ramp = c.px[static_cast<size_t>(ny[k] * c.w + nx[k])] / 16;
          out[static_cast<size_t>(y * c.w + x)] = static_cast<int16_t>(ramp * 16 + 1);
          break;
        }
    }
  c.px = std::move(out);
}

Canvas grass_tuft() {
  Canvas c(20, 20);
  Dice dice(7);
  for (int blade = 0; blade < 9; ++blade) {
    // The feet stand 1 pixel apart and the tips 2.2, so the blades fan out.
    double base = 6 + blade * 1.0;
    double tip_x = 1 + blade * 2.2 + dice.range(-1, 1);
    // The two outermost blades end 5 pixels lower, which rounds off the tuft.
    double tip_y = 1 + dice.range(0, 8) + (blade == 0 || blade == 8 ? 5 : 0);
    stroke(c, base, 19.4, tip_x, tip_y, 0.9, blade % 3 == 0 ? leaf : grass, 3, 13);
  }
  return c;
}

Canvas person(Dice& d) {
  // The declarations of one statement are evaluated from left to right, so several draws in one,
  // as in the functions below, still come in a fixed order.
  int h = d.range(56, 96), w = h / 2 + 6;
  Canvas c(w, h);
  // Sizes are given for a figure 80 pixels high and scaled by s: for h = 80, s is 1, w is 46 and
  // cx is 23.
  double cx = w / 2.0, s = h / 80.0;
  const int robes[] = {red, blue, purple, cloth, teal, gold, rose, clay};
  int robe = robes[d.range(0, 7)];
  // Painted from back to front: the robe hides the tops of the legs, and the head goes over the
  // shoulders.
  stroke(c, cx - 5 * s, h - 22 * s, cx - 7 * s, h - 2.5, 2.6 * s, leather, 3, 6);  // legs
  stroke(c, cx + 5 * s, h - 22 * s, cx + 7 * s, h - 2.5, 2.6 * s, leather, 3, 6);
  triangle(c, cx, 18 * s, cx - 16 * s, h - 12 * s, cx + 16 * s, h - 12 * s, robe, 7);  // robe
  ellipse(c, cx, 30 * s, 9 * s, 12 * s, robe);                                         // shoulders
  // Added on the left and subtracted on the right, so both hands move inwards or outwards
  // together. The hands below repeat these offsets to stay at the ends of the arms.
  double swing = d.range(-6, 6) * s;
  stroke(c, cx - 9 * s, 26 * s, cx - 15 * s + swing, 50 * s, 2.8 * s, robe, 9, 5);  // arms
  stroke(c, cx + 9 * s, 26 * s, cx + 15 * s - swing, 50 * s, 2.8 * s, robe, 9, 5);
  ellipse(c, cx - 15 * s + swing, 51 * s, 2.6 * s, 2.6 * s, skin);
  ellipse(c, cx + 15 * s - swing, 51 * s, 2.6 * s, 2.6 * s, skin);
  ellipse(c, cx, 13 * s, 6.5 * s, 7.5 * s, skin);  // head
  // Two results out of three add a head covering. The second draw is made only then, so the number
  // of draws differs between figures.
  if (d.range(0, 2) != 0) ellipse(c, cx, 7.5 * s, 8 * s, 4.5 * s, d.range(0, 1) ? cloth : robe, 1);
  outline(c);
  return c;
}

Canvas tree(Dice& d) {
  int h = d.range(70, 100), w = d.range(60, 96);
  Canvas c(w, h);
  double cx = w / 2.0;
  column(c, cx - 5, h * 0.45, cx + 5, h - 1, wood);
  for (int i = 0; i < 6; ++i) {
    double rx = w * (0.18 + d.unit() * 0.12), ry = rx * 0.85;
    // Keeps the ellipse 2 pixels clear of both sides: for w = 80 and rx = 20, x lies within 40 -
    // 18 and 40 + 18, and the leaves reach from 2 to 78 at most.
    double x = cx + (d.unit() - 0.5) * (w - 2 * rx - 4);
    double y = h * 0.2 + d.unit() * h * 0.3;
    ellipse(c, x, y, rx, ry, i % 2 ? leaf : grass, -1);
  }
  // Reaches from 0.08 h to 0.52 h, past the trunk's top at 0.45 h, so crown and trunk meet
  // wherever the random ellipses fell.
  ellipse(c, cx, h * 0.3, w * 0.3, h * 0.22, leaf);
  outline(c);
  return c;
}

Canvas palm(Dice& d) {
  int h = d.range(80, 100), w = d.range(70, 100);
  Canvas c(w, h);
  double lean = d.range(-10, 10), cx = w / 2.0;
  for (int i = 0; i < 14; ++i) {
    double t = i / 13.0;
    // The lean is full at the foot (t = 0) and gone at the top (t = 1), so the trunk ends at cx,
    // where the fronds begin. Its half-width shrinks from 4.5 to 3.5.
    ellipse(c, cx + lean * (1 - t) * (1 - t), h - 4 - t * (h * 0.72), 4.5 - t, 3.5,
            i % 2 ? wood : leather, 1);
  }
  double top_x = cx, top_y = h * 0.26;
  for (int f = 0; f < 7; ++f) {
    // The middle frond points straight up, to y = 2. The others end at -2, 4 and 10 from top_y,
    // the lower the further out.
    double ex = top_x + (f - 3) * w / 7.5,
           ey = top_y + (f == 3 ? -top_y + 2 : std::abs(f - 3) * 6 - 8);
    // The bend lies 6 pixels above the higher of the two ends, so each frond rises first and then
    // droops.
    double mx = (top_x + ex) / 2, my = std::min(top_y, ey) - 6;
    stroke(c, top_x, top_y, mx, my, 2.4, leaf, 5, 9);
    stroke(c, mx, my, ex, ey + 8, 1.8, leaf, 9, 12);
  }
  ellipse(c, top_x - 3, top_y + 3, 3, 3, leather);
  ellipse(c, top_x + 3, top_y + 4, 3, 3, leather);
  outline(c);
  return c;
}

Canvas rock(Dice& d) {
  // The percentage is multiplied in before the division: w = 50 and a draw of 70 give h = 35.
  int w = d.range(30, 80), h = w * d.range(55, 80) / 100;
  Canvas c(w, h);
  int ramp = d.range(0, 3) ? stone : sand;
  ellipse(c, w * 0.5, h * 0.6, w * 0.48, h * 0.38, ramp);
  ellipse(c, w * 0.38, h * 0.45, w * 0.3, h * 0.36, ramp, 1);
  ellipse(c, w * 0.66, h * 0.5, w * 0.25, h * 0.3, ramp, -1);
  outline(c);
  return c;
}

Canvas barrel(Dice& d) {
  int h = d.range(36, 60), w = h * 3 / 4;
  Canvas c(w, h);
  column(c, 1, 5, w - 1, h - 4, wood);
  ellipse(c, w / 2.0, h - 4.5, w / 2.0 - 1, 3.5, wood, -2);
  // Bands at a quarter and three quarters of the staves: for h = 49 the first runs from 13.5 to
  // 16.5, which column cuts to rows 13, 14 and 15.
  for (double band : {0.25, 0.75})
    column(c, 1, 5 + (h - 9) * band - 1.5, w - 1, 5 + (h - 9) * band + 1.5, grey, -4);
  // The top comes last: a light ellipse for the rim, then a smaller dark one that leaves 3 pixels
  // of it showing at the sides.
  ellipse(c, w / 2.0, 5.5, w / 2.0 - 1, 4, wood, 3);
  ellipse(c, w / 2.0, 5.5, w / 2.0 - 4, 2.5, leather, -1);
  outline(c);
  return c;
}

Canvas crate(Dice& d) {
  int s = d.range(30, 56);
  Canvas c(s, s);
  // The 3 empty pixels on each side leave room for the rim that outline adds.
  for (int y = 3; y < s - 3; ++y)
    for (int x = 3; x < s - 3; ++x) {
      bool frame = x < 7 || x >= s - 7 || y < 7 || y >= s - 7 || std::abs(x - y) < 3;
      int plank = (y / 7) % 2;
      // The frame and its diagonal fade from shade 11 at the upper left to 6 at the lower right;
      // the boards between alternate 6 and 7 every 7 rows.
      c.set(x, y, wood, frame ? 11 - (x + y) * 3 / s : 6 + plank);
    }
  outline(c);
  return c;
}

Canvas tent(Dice& d) {
  int w = d.range(70, 100), h = w * d.range(60, 80) / 100;
  Canvas c(w, h);
  const int cloths[] = {cloth, sand, red, blue, gold};
  int ramp = cloths[d.range(0, 4)];
  triangle(c, w / 2.0, 2, 1, h - 1, w - 1, h - 1, ramp, 8);
  // The opening goes over the cloth, with its foot on the same line.
  triangle(c, w / 2.0, h * 0.35, w * 0.36, h - 1, w * 0.64, h - 1, leather, 2);
  stroke(c, w / 2.0, 0, w / 2.0, 6, 1.2, wood, 6, 6);
  outline(c);
  return c;
}

Canvas pot(Dice& d) {
  int h = d.range(34, 64), w = h * 2 / 3;
  Canvas c(w, h);
  int ramp = d.range(0, 1) ? clay : gold;
  // The body's top at 0.22 h lies above the neck's lower end at 0.3 h, so the two join without a
  // gap.
  ellipse(c, w / 2.0, h * 0.6, w / 2.0 - 1, h * 0.38, ramp);
  column(c, w * 0.33, h * 0.08, w * 0.67, h * 0.3, ramp);
  ellipse(c, w / 2.0, h * 0.1, w * 0.24, 3, ramp, 2);
  stroke(c, w * 0.12, h * 0.55, w * 0.88, h * 0.55, 1.2, leather, 4, 4);
  outline(c);
  return c;
}

Canvas bush(Dice& d) {
  int w = d.range(36, 70), h = w * 2 / 3;
  Canvas c(w, h);
  // Each draw in a statement of its own: the order of a call's arguments is the compiler's
  // (GCC takes them last first on x86-64, first first on ARM), the sample's must not be.
  for (int i = 0; i < 7; ++i) {
    const double y = h * (0.4 + 0.3 * d.unit());
    const double x = w * (0.22 + 0.56 * d.unit());
    ellipse(c, x, y, w * 0.2, h * 0.28, i % 2 ? leaf : grass);
  }
  const int petals[] = {red, gold, rose, purple, cloth};
  // Drawn once, outside the loop: all flowers of a bush have the same colour.
  int flower = petals[d.range(0, 4)];
  for (int i = 0; i < 6; ++i) {
    const int y = d.range(4, h - 8);
    const int x = d.range(5, w - 6);
    ellipse(c, x, y, 2.2, 2.2, flower, 2);
  }
  outline(c);
  return c;
}

Canvas pillar(Dice& d) {
  int h = d.range(60, 100), w = d.range(22, 34);
  Canvas c(w, h);
  column(c, 4, 8, w - 4, h - 6, stone, 1);
  column(c, 1, 2, w - 1, 9, stone, 2);
  column(c, 1, h - 7, w - 1, h - 1, stone, -1);
  // Each groove is one pixel wide, so its only column has nx = 0 and the shade is 4 + 0.8 * 8 - 3
  // = 7.4, cut to 7, all the way down.
  for (int x = 7; x < w - 6; x += 4) column(c, x, 10, x + 1, h - 8, stone, -3);
  outline(c);
  return c;
}

Canvas picture(int number) {
  if (number == 1) return grass_tuft();
  // Each picture has its own dice, seeded by its number, so changing how one is drawn leaves the
  // others as they were.
  Dice dice(static_cast<uint32_t>(number) * 7919u);
  switch ((number - 2) % 10) {
    case 0: return person(dice);
    case 1: return tree(dice);
    case 2: return rock(dice);
    case 3: return barrel(dice);
    case 4: return person(dice);
    case 5: return palm(dice);
    case 6: return crate(dice);
    case 7: return tent(dice);
    case 8: return pot(dice);
    default: return number % 2 ? bush(dice) : pillar(dice);
  }
}

std::vector<uint8_t> silhouette(const Canvas& c) {
  std::vector<uint8_t> inside(c.px.size());
  for (size_t i = 0; i < inside.size(); ++i) inside[i] = c.px[i] >= 0;
  return inside;
}

// The shape cast on the ground: each row is pushed right and pressed down towards the base.
std::vector<uint8_t> shadow(const Canvas& c) {
  std::vector<uint8_t> inside(c.px.size(), 0);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      if (!c.opaque(x, y)) continue;
      int above = c.h - 1 - y;
      // For h = 40 the top row, 39 above the base, moves 19 to the right and lands in row 20. Two
      // rows fall onto one, and a pixel set by either stays set.
      int sx = x + above / 2, sy = c.h - 1 - above / 2;
      // Only the right side needs a check: sx is never below x, and sy stays between the middle
      // and the last row. What passes the right side is cut off, since the mask keeps the
      // picture's size.
      if (sx < c.w) inside[static_cast<size_t>(sy * c.w + sx)] = 1;
    }
  return inside;
}

EncodedPicture encode(const Canvas& c, char encoding, const std::array<uint16_t, 256>& colours) {
  EncodedPicture out;
  out.dx = static_cast<uint16_t>(c.w);
  out.dy = static_cast<uint16_t>(c.h);
  // Centred in the layer it is drawn into, at (dx div 2, dy div 2 + 10) of that layer.
  out.ox = static_cast<int16_t>(-(c.w / 2));
  // A picture of 46 by 80 gets the origin (-23, -50).
  out.oy = static_cast<int16_t>(-(c.h / 2) - 10);
  switch (encoding) {
    case 'X':
    case 'C':
    // 'X' and 'C' get the same stream here; they differ only in the encoding byte that
    // make_sample_data hands to write_pic_set.
    case 'Q': {
      IndexedPicture pic{out.dx, out.dy, c.px};
      out.stream = encoding == 'Q' ? encode_q(pic) : encode_x(pic);
      break;
    }
    case 'A': {
      // Holds 16-bit colours, not indices, hence the palette argument. Transparent pixels are
      // skipped below and keep the zeros from resize.
      ColourPicture pic{out.dx, out.dy, {}, {}};
      pic.colour.resize(c.px.size());
      pic.opacity.resize(c.px.size());
      for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
          size_t i = static_cast<size_t>(y * c.w + x);
          if (c.px[i] < 0) continue;
          pic.colour[i] = colours[static_cast<size_t>(c.px[i])];
          // A pixel on the canvas border counts as edge too, as opaque is false beyond it.
          bool edge = !c.opaque(x - 1, y) || !c.opaque(x + 1, y) || !c.opaque(x, y - 1) ||
                      !c.opaque(x, y + 1);
          pic.opacity[i] = edge ? 4 : 8;  // soft rim
        }
      out.stream = encode_a(pic);
      break;
    }
    case 'S': out.stream = encode_s(MaskPicture{out.dx, out.dy, shadow(c)}); break;
    case 'M': out.stream = encode_s(MaskPicture{out.dx, out.dy, silhouette(c)}); break;
    default: throw std::invalid_argument(std::string("unknown encoding '") + encoding + "'");
  }
  return out;
}

// Value noise: smoothly interpolated hashes of a square lattice of the given cell size.
double noise(int x, int y, int cell, uint32_t seed) {
  // x and y must not be negative: division rounds towards zero, which would break the lattice
  // there.
  int gx = x / cell, gy = y / cell;
  double fx = static_cast<double>(x % cell) / cell, fy = static_cast<double>(y % cell) / cell;
  auto at = [seed](int i, int j) {
    // The factors differ, so (i, j) and (j, i) hash differently. Dividing by 2^32 gives a value
    // from 0 to just under 1.
    return hash32(static_cast<uint32_t>(i) * 73856093u ^ static_cast<uint32_t>(j) * 19349663u ^
                  seed) /
           4294967296.0;
  };
  // The curve 3f^2 - 2f^3 is flat at 0 and 1, so neighbouring cells join without a crease. For f =
  // 0.25 it gives 0.156.
  double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  double top = at(gx, gy) + (at(gx + 1, gy) - at(gx, gy)) * sx;
  double bottom = at(gx, gy + 1) + (at(gx + 1, gy + 1) - at(gx, gy + 1)) * sx;
  return top + (bottom - top) * sy;
}

double fractal(int x, int y, uint32_t seed) {
  double sum = 0, weight = 0.5, total = 0;
  for (int cell : {128, 64, 32, 16, 8, 4}) {
    // The cell size is added to the seed so that each layer has a pattern of its own.
    sum += noise(x, y, cell, seed + static_cast<uint32_t>(cell)) * weight;
    total += weight;
    weight *= 0.55;
  }
  // The six weights add up to about 1.08; dividing by their sum keeps the result between 0 and 1.
  return sum / total;
}

// Lowest byte first: 54 in 4 bytes is 54, 0, 0, 0. bytes may be 4 at most, since shifting a 32-bit
// value by 32 is undefined.
void put_le(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Sandy earth with darker soil, patches of dry grass and scattered pebbles; a 24-bit BMP.
std::vector<uint8_t> ground_bmp() {
  const int w = sample_ground_width, h = sample_ground_height;
  std::vector<Rgb> px(static_cast<size_t>(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double soil = fractal(x, y, 11), patch = fractal(x, y, 23);
      double grain = hash32(static_cast<uint32_t>(y * w + x) ^ 0x5eedu) / 4294967296.0 - 0.5;
      // Pure sand up to soil = 0.35, full dark soil from 0.75; the colour goes from (196, 172,
      // 124) to (126, 104, 72).
      double t = std::clamp((soil - 0.35) * 2.5, 0.0, 1.0);
      double r = 196 - 70 * t, g = 172 - 68 * t, b = 124 - 52 * t;
      // Grass begins at patch = 0.56 and is capped at 0.8, so some of the earth's colour shows
      // through.
      double green = std::clamp((patch - 0.56) * 6, 0.0, 0.8);
      r += (112 - r) * green;
      g += (136 - g) * green;
      b += (62 - b) * green;
      // Brightens or darkens each pixel by up to 8 percent.
      double light = 1 + grain * 0.16;
      px[static_cast<size_t>(y * w + x)] = {std::clamp(static_cast<int>(r * light), 0, 255),
                                            std::clamp(static_cast<int>(g * light), 0, 255),
                                            std::clamp(static_cast<int>(b * light), 0, 255)};
    }
  Dice dice(99);
  for (int i = 0; i < 320; ++i) {
    int cx = dice.range(0, w - 1), cy = dice.range(0, h - 1), rad = dice.range(1, 4);
    int tone = dice.range(96, 150);
    for (int y = cy - rad - 1; y <= cy + rad + 1; ++y)
      for (int x = cx - rad - 1; x <= cx + rad + 1; ++x) {
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        int dx = x - cx, dy = y - cy, d2 = dx * dx + dy * dy;
        Rgb& p = px[static_cast<size_t>(y * w + x)];
        if (d2 <= rad * rad) {
          // Lit from the upper left: with tone 100, the pixel at (-1, -1) gets 124 and the one at
          // (1, 1) gets 76.
          int v = std::clamp(tone - (dx + dy) * 12, 40, 230);
          p = {v, v, v * 95 / 100};
        } else if (d2 <= (rad + 1) * (rad + 1) && dx + dy > 0) {
          p = {p.r * 3 / 4, p.g * 3 / 4, p.b * 3 / 4};  // shadow to the lower right
        }
      }
  }
  std::vector<uint8_t> out;
  // BMP rows are padded to a multiple of 4 bytes: a width of 101 takes 303 bytes, rounded up to
  // 304.
  const uint32_t row_bytes = static_cast<uint32_t>(w * 3 + 3) / 4 * 4;
  const uint32_t pixel_bytes = row_bytes * static_cast<uint32_t>(h);
  out.reserve(54 + pixel_bytes);
  out.push_back('B');
  out.push_back('M');
  // The file's size: 14 bytes of file header and 40 of info header, then the pixels.
  put_le(out, 54 + pixel_bytes, 4);
  put_le(out, 0, 4);
  put_le(out, 54, 4);  // pixel data offset
  put_le(out, 40, 4);  // BITMAPINFOHEADER
  put_le(out, static_cast<uint32_t>(w), 4);
  put_le(out, static_cast<uint32_t>(h), 4);  // positive: bottom row first
  put_le(out, 1, 2);
  put_le(out, 24, 2);
  put_le(out, 0, 4);  // uncompressed
  put_le(out, pixel_bytes, 4);
  put_le(out, 2835, 4);  // 72 dpi
  put_le(out, 2835, 4);
  put_le(out, 0, 4);
  put_le(out, 0, 4);
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const Rgb& p = px[static_cast<size_t>(y * w + x)];
      // A 24-bit BMP stores blue first.
      out.push_back(static_cast<uint8_t>(p.b));
      out.push_back(static_cast<uint8_t>(p.g));
      out.push_back(static_cast<uint8_t>(p.r));
    }
    for (uint32_t pad = static_cast<uint32_t>(w * 3); pad < row_bytes; ++pad) out.push_back(0);
  }
  return out;
}

// 8-bit channels to 5-6-5 with the low bits of each channel dropped: the sample files, and the
// frames drawn from them, stay the same only with this rounding.
constexpr uint16_t to565_truncated(unsigned r, unsigned g, unsigned b) {
  // Channels must be at most 255, as shade_of's clamp ensures, or one would spill into the next.
  // (200, 100, 50) becomes 25, 25 and 6, packed as 52006.
  return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
}

}  // namespace

std::array<uint16_t, 256> sample_palette() {
  std::array<uint16_t, 256> colours{};
  for (int i = 1; i < 256; ++i) {
    const Rgb c = shade_of(i);
    colours[static_cast<size_t>(i)] = to565_truncated(
        static_cast<unsigned>(c.r), static_cast<unsigned>(c.g), static_cast<unsigned>(c.b));
  }
  return colours;  // entry 0 stays black, the colour that never reaches the scene
}

SampleData make_sample_data(char encoding) {
  // One palette serves both the colours inside 'A' pictures and the palette file, so the two
  // agree.
  const std::array<uint16_t, 256> colours = sample_palette();
  std::vector<EncodedPicture> pics;
  for (int n = 1; n <= sample_picture_count; ++n)
    pics.push_back(encode(picture(n), encoding, colours));
  SampleData data;
  data.pic_set = write_pic_set(static_cast<uint8_t>(encoding), pics);
  data.palette = write_palette(colours);
  data.background = ground_bmp();
  return data;
}

std::string sample_data_hint(const std::string& dir) {
  std::string word = dir.empty() ? "." : dir;
  // strchr also finds the terminating zero, so the test of c keeps a zero byte from passing as
  // plain. isalnum needs the cast because a negative char is undefined for it.
  const bool plain = std::all_of(word.begin(), word.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || (c && std::strchr("_./-+,:=@%", c));
  });
  if (!plain) {
    std::string quoted = "'";
    // Inside single quotes a shell takes everything literally except the quote itself, so that one
    // closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    word = quoted + "'";
  }
  return "run `zsprite sample " + word + "` to make sample data";
}

}  // namespace zsprite
