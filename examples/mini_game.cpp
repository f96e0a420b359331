// A small game written with zsprite alone: a character you walk about with the arrow keys, who
// turns round to face the way he walks; gems to pick up, pulsing in size; a saw blade that
// turns as it sweeps across the field and costs health where it touches; a faded ghost drifting
// about; a HUD with a health bar, the score and the frames a second. The world moves in fixed
// steps of 1/60 s, whatever the frame rate, and the window shows at most 60 frames a second.
// Only the rectangles that changed are redrawn, copied and sent each frame.
//
//   mini_game [--data DIR] [--frames N] [--script FILE] [--fps N | --uncapped] [--out FILE.bmp]
//
// The pictures are drawn by the program itself into a picture set in memory; the HUD's text is
// in DIR/sans.zfont (`zsprite sample DIR` writes it; default: the current directory).
// --script FILE plays the key presses of FILE instead of waiting for the keyboard: one
// event a line, "STEP KEY down" or "STEP KEY up" (KEY left, right, up, down or escape; STEP the
// world step it happens at; '#' starts a comment), fed through SDL's event queue as the keyboard
// would. With a script the world takes one step a frame and the clock is the steps', so a run
// gives the same frames on every machine (the HUD then counts frames a second of the steps'
// clock): with SDL_VIDEODRIVER=dummy it runs without a display.
// At the end the program prints the score, the health, the last frame's checksum, whether the
// window shows exactly the frame the engine drew and whether that frame is the one drawn whole
// from nothing (exit status 1 when not), and the bytes sent a frame.
#include <SDL.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <zsprite/zsprite.h>

#include "checksum.h"

namespace {

constexpr int32_t kWidth = 480, kHeight = 320;  // a handheld's screen
constexpr int32_t kHudHeight = 24;              // the HUD's bar along the top
constexpr double kStep = 1.0 / 60.0;            // one step of the world, in seconds

// ---- the pictures: drawn here as colours with opacities, encoded as one 'A' set in memory

enum Picture : uint16_t { kHeroStand = 1, kHeroStride, kGem, kSaw, kGhost, kPictureCount };

uint16_t rgb(int r, int g, int b) {  // 8-bit channels to 5-6-5
  return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// A picture painted by `paint(x, y, colour)` returning the opacity in eighths (0: transparent),
// with its hot spot at (hot_x, hot_y) of the picture.
template <class Paint>
zsprite::EncodedPicture painted(int w, int h, int hot_x, int hot_y, Paint paint) {
  zsprite::ColourPicture p{uint16_t(w), uint16_t(h), {}, {}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint16_t colour = 0;
      const int eighths = paint(x, y, colour);
      p.colour.push_back(eighths ? colour : 0);
      p.opacity.push_back(static_cast<uint8_t>(std::clamp(eighths, 0, 8)));
    }
  return {uint16_t(w), uint16_t(h), int16_t(-hot_x), int16_t(-hot_y), zsprite::encode_a(p)};
}

// Eighths of opacity of a disc of radius r at distance d from its centre: a soft rim.
int disc(double d, double r) { return static_cast<int>(std::lround(std::clamp((r - d) * 8, 0.0, 8.0))); }

// The walker, facing right, hot spot between his feet; `stride` moves the legs apart.
zsprite::EncodedPicture hero(bool stride) {
  return painted(20, 30, 10, 29, [stride](int x, int y, uint16_t& c) {
    const double hx = x - 10.5, hy = y - 6.5;
    if (hx * hx + hy * hy < 20) {  // the head, an eye on the right
      c = (x == 13 && y == 5) ? rgb(20, 20, 40) : rgb(250, 205, 160);
      return 8;
    }
    if (y >= 2 && y <= 3 && x >= 6 && x <= 15) return c = rgb(200, 40, 40), 8;  // the cap
    if (y >= 11 && y <= 20 && x >= 6 && x <= 14) return c = rgb(40, 110, 220), 8;  // the coat
    if (y >= 13 && y <= 18 && x == 15) return c = rgb(250, 205, 160), 8;          // a hand
    if (y > 20) {  // the legs, apart or together
      const int spread = stride ? (y - 20) / 2 : 0;
      if (x == 8 - spread || x == 9 - spread || x == 11 + spread || x == 12 + spread)
        return c = rgb(60, 50, 40), 8;
    }
    return 0;
  });
}

zsprite::EncodedPicture gem() {
  return painted(16, 16, 8, 8, [](int x, int y, uint16_t& c) {
    const double d = std::abs(x - 7.5) + std::abs(y - 7.5);  // a diamond, lighter at the top
    c = rgb(255, 150 + 6 * (15 - y), 40 + 10 * (15 - y));
    return disc(d, 7.5);
  });
}

zsprite::EncodedPicture saw() {
  return painted(32, 32, 16, 16, [](int x, int y, uint16_t& c) {
    const double dx = x - 15.5, dy = y - 15.5, d = std::sqrt(dx * dx + dy * dy);
    const double teeth = 13 + 2.5 * std::sin(8 * std::atan2(dy, dx));
    c = d < 4 ? rgb(90, 90, 100) : rgb(200, 200, 215 - int(d) * 2);
    if (d > 6 && d < 8) c = rgb(120, 120, 135);  // a groove, so that the turning shows
    return disc(d, teeth);
  });
}

zsprite::EncodedPicture ghost() {
  return painted(24, 28, 12, 14, [](int x, int y, uint16_t& c) {
    const double dx = x - 11.5, dy = y - 10.5;
    c = ((x == 8 || x == 15) && y >= 8 && y <= 10) ? rgb(30, 30, 60) : rgb(235, 240, 255);
    if (y < 11) return disc(std::sqrt(dx * dx + dy * dy), 11.5);
    const bool hem = y > 22 && (x / 4) % 2 == (y > 25);  // a wavy hem
    return (x >= 1 && x <= 22 && !hem) ? 8 : 0;
  });
}

std::unique_ptr<zsprite::TPicSet> make_pictures() {
  std::vector<zsprite::EncodedPicture> pics = {hero(false), hero(true), gem(), saw(), ghost()};
  std::string error;
  auto set = zsprite::load_pics_from_memory(zsprite::write_pic_set('A', pics), "mini_game", &error);
  if (!set) throw std::runtime_error(error);
  return set;
}

// The box a picture drawn at (x, y) covers when it is turned and scaled by up to `scale`: the
// square around the hot spot through the picture's farthest corner, one pixel wider for
// rounding. (A flip or no transform stays inside it too.)
zsprite::TClip box_around(const zsprite::TPic& pic, int32_t x, int32_t y, double scale = 1.0) {
  double far = 0;
  for (double cx : {double(pic.ox), double(pic.ox + pic.dx)})
    for (double cy : {double(pic.oy), double(pic.oy + pic.dy)}) far = std::max(far, std::hypot(cx, cy));
  const auto r = static_cast<int32_t>(std::ceil(far * scale)) + 1;
  return {x - r, y - r, 2 * r + 1, 2 * r + 1};
}

bool overlap(const zsprite::TClip& a, const zsprite::TClip& b) {
  return a.x < b.x + b.dx && b.x < a.x + a.dx && a.y < b.y + b.dy && b.y < a.y + a.dy;
}

// ---- the world: what moves, one fixed step at a time

struct Keys {
  bool left = false, right = false, up = false, down = false;
};

// xorshift32: the same gems on every machine.
struct Random {
  uint32_t state = 2463534242u;
  int below(int n) {
    state ^= state << 13, state ^= state >> 17, state ^= state << 5;
    return static_cast<int>(state % static_cast<uint32_t>(n));
  }
};

struct World {
  double hero_x = 80, hero_y = 200;
  bool facing_left = false;
  int walked = 0;  // steps walked, for the stride
  struct Gem {
    int32_t x, y;
  };
  std::vector<Gem> gems = {{160, 200}, {240, 200}, {320, 200}};
  double saw_x = 60, saw_speed = 2.5;
  const int32_t saw_y = 120;
  double ghost_t = 0;
  int score = 0, health = 100;
  long steps = 0;
  Random random;

  void step(const Keys& k) {
    ++steps;
    const double speed = 2.0;
    const double dx = (k.right ? speed : 0) - (k.left ? speed : 0);
    const double dy = (k.down ? speed : 0) - (k.up ? speed : 0);
    if (dx < 0) facing_left = true;  // he turns round to face the way he walks
    if (dx > 0) facing_left = false;
    walked = (dx != 0 || dy != 0) ? walked + 1 : 0;
    hero_x = std::clamp(hero_x + dx, 12.0, kWidth - 12.0);
    hero_y = std::clamp(hero_y + dy, kHudHeight + 32.0, kHeight - 2.0);

    saw_x += saw_speed;  // back and forth across the field
    if (saw_x < 30 || saw_x > kWidth - 30) saw_speed = -saw_speed;
    ghost_t += kStep;

    // Picking up: a gem within reach of the hero's middle is worth 10 and comes back elsewhere.
    const double mid_y = hero_y - 14;
    for (Gem& g : gems) {
      if (std::hypot(g.x - hero_x, g.y - mid_y) < 16) {
        score += 10;
        g = {30 + random.below(kWidth - 60), kHudHeight + 30 + random.below(kHeight - kHudHeight - 60)};
      }
    }
    // The saw's teeth cost a point of health a step while they touch him.
    if (health > 0 && std::hypot(saw_x - hero_x, saw_y - mid_y) < 26) --health;
  }

  int32_t ghost_x() const { return int32_t(kWidth / 2 + 170 * std::sin(ghost_t * 0.7)); }
  int32_t ghost_y() const { return int32_t(kHeight / 2 + 70 * std::sin(ghost_t * 1.3)); }
  double gem_scale() const { return 1.0 + 0.35 * std::sin(steps * 0.15); }
  double saw_degrees() const { return std::fmod(steps * 9.0, 360.0); }
};

// ---- drawing: what the world looks like, only where it changed

class Screen {
  static constexpr uint16_t kHudColour = 3 << 11 | 6 << 5 | 5;  // a dark blue-grey

 public:
  Screen(const zsprite::TPicSet& pics, const zsprite::TFont& font) : pics_(pics), font_(font) {
    background_ = zsprite::create_layer(kWidth, kHeight);
    frame_ = zsprite::create_layer(kWidth, kHeight);
    paint_background();
  }

  // Draws the world into the frame where it changed since the last frame, with `fps` frames a
  // second in the HUD, and returns those rectangles.
  const std::vector<zsprite::TClip>& draw(const World& w, long fps, bool everything) {
    // What the world's things cover now; with what they covered a frame ago, all that changes.
    std::vector<zsprite::TClip> boxes;
    boxes.push_back(hero_box(w));
    for (const World::Gem& g : w.gems)
      boxes.push_back(box_around(pic(kGem), g.x, g.y, w.gem_scale()));
    boxes.push_back(box_around(pic(kSaw), int32_t(w.saw_x), w.saw_y));
    boxes.push_back(box_around(pic(kGhost), w.ghost_x(), w.ghost_y()));
    const bool hud_changed =
        everything || w.score != shown_score_ || w.health != shown_health_ || fps != shown_fps_;

    dirty_.clear();
    if (everything) dirty_.add(0, 0, kWidth, kHeight);
    // The things stay below the HUD: their boxes are cut to the field, so that the HUD is
    // redrawn only when what it shows changes.
    for (const zsprite::TClip& b : last_boxes_) add_in_field(b);
    for (const zsprite::TClip& b : boxes) add_in_field(b);
    last_boxes_ = boxes;

    // Each changed rectangle: the background back, then everything that reaches into it, drawn
    // with the rectangle as the layer's clip so that nothing outside it is drawn twice.
    for (zsprite::TClip r : dirty_.rects()) {
      r = cut_to_screen(r);
      if (r.dx <= 0 || r.dy <= 0) continue;
      copy_background(r);
      frame_->clip = &r;
      draw_things(w, r, boxes);
      frame_->clip = nullptr;
    }
    if (hud_changed) {
      // The HUD's draws add what they change themselves.
      zsprite::DirtyRecorder recorder(frame_.get(), dirty_);
      draw_hud(w, fps);
    }
    return dirty_.rects();
  }

  zsprite::TLayer& frame() { return *frame_; }

 private:
  const zsprite::TPic& pic(Picture id) const { return pics_.pics[id - 1]; }

  void add_in_field(const zsprite::TClip& b) {
    const int32_t top = std::max(b.y, kHudHeight);
    dirty_.add(b.x, top, b.dx, b.y + b.dy - top);
  }

  zsprite::TClip hero_box(const World& w) const {
    return box_around(pic(kHeroStand), int32_t(w.hero_x), int32_t(w.hero_y));
  }

  static zsprite::TClip cut_to_screen(const zsprite::TClip& r) {
    const int32_t x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    const int32_t x1 = std::min(r.x + r.dx, kWidth), y1 = std::min(r.y + r.dy, kHeight);
    return {x0, y0, x1 - x0, y1 - y0};
  }

  // Grass in two shades, a darker border and a path, painted once with the shapes; the HUD's
  // bar in its colour.
  void paint_background() {
    zsprite::TLayer* b = background_.get();
    zsprite::fill_rect(b, 0, 0, kWidth, kHudHeight, kHudColour);
    for (int32_t y = kHudHeight; y < kHeight; y += 16)
      for (int32_t x = 0; x < kWidth; x += 16)
        zsprite::fill_rect(b, x, y, 16, 16, ((x + y) / 16) % 2 ? rgb(70, 140, 60) : rgb(80, 150, 66));
    zsprite::fill_rect(b, 0, 190, kWidth, 14, rgb(170, 150, 110));  // the path the gems lie on
    zsprite::draw_hline(b, 0, 189, kWidth, rgb(120, 105, 80));
    zsprite::draw_hline(b, 0, 204, kWidth, rgb(120, 105, 80));
    zsprite::draw_line(b, 0, kHeight - 1, kWidth / 3, kHudHeight + 40, rgb(60, 120, 50));  // a ridge
    zsprite::draw_rect(b, 0, kHudHeight, kWidth, kHeight - kHudHeight, rgb(40, 80, 35));
  }

  void copy_background(const zsprite::TClip& r) {
    for (int32_t y = r.y; y < r.y + r.dy; ++y)
      std::memcpy(row(*frame_, y) + r.x, row(*background_, y) + r.x, size_t(r.dx) * 2);
  }

  static uint16_t* row(zsprite::TLayer& layer, int32_t y) {
    return reinterpret_cast<uint16_t*>(reinterpret_cast<unsigned char*>(layer.data) +
                                       int64_t{y} * layer.pitch);
  }

  // Back to front: the gems, the saw, the hero, the ghost over everything.
  void draw_things(const World& w, const zsprite::TClip& r, const std::vector<zsprite::TClip>& boxes) {
    zsprite::TLayer* f = frame_.get();
    size_t box = 1;
    for (const World::Gem& g : w.gems) {  // pulsing: scaled about their middle
      if (overlap(r, boxes[box++])) {
        zsprite::TDrawParams p;
        p.inverse = zsprite::transform_scale(w.gem_scale(), w.gem_scale());
        zsprite::draw_pic_ex(f, g.x, g.y, &pics_, kGem, nullptr, p);
      }
    }
    if (overlap(r, boxes[box++])) {  // turning as it goes
      zsprite::TDrawParams p;
      p.inverse = zsprite::transform_rotate(w.saw_degrees());
      zsprite::draw_pic_ex(f, int32_t(w.saw_x), w.saw_y, &pics_, kSaw, nullptr, p);
    }
    if (overlap(r, boxes[0])) {  // facing the way he walks, striding while he walks
      zsprite::TDrawParams p;
      p.inverse = zsprite::transform_flip(w.facing_left, false);
      const uint16_t id = (w.walked / 8) % 2 ? kHeroStride : kHeroStand;
      zsprite::draw_pic_ex(f, int32_t(w.hero_x), int32_t(w.hero_y), &pics_, id, nullptr, p);
    }
    if (overlap(r, boxes[box])) {  // faded and tinted blue
      zsprite::TDrawParams p;
      p.opacity = 12;
      p.modulate_r = 170;
      p.modulate_g = 200;
      zsprite::draw_pic_ex(f, w.ghost_x(), w.ghost_y(), &pics_, kGhost, nullptr, p);
    }
  }

  // The bar along the top: the health bar, a gem and the score, and the frames a second on the
  // right; the text in white glyphs, modulated to its colour.
  void draw_hud(const World& w, long fps) {
    zsprite::TLayer* f = frame_.get();
    zsprite::fill_rect(f, 0, 0, kWidth, kHudHeight, kHudColour);
    zsprite::draw_hline(f, 0, kHudHeight - 1, kWidth, rgb(90, 90, 120));
    zsprite::draw_rect(f, 8, 7, 104, 10, rgb(200, 200, 210));  // the health bar's frame
    zsprite::fill_rect(f, 10, 9, w.health, 6, w.health > 30 ? rgb(60, 200, 80) : rgb(220, 60, 40));
    zsprite::fill_rect(f, 10 + w.health, 9, 100 - w.health, 6, rgb(70, 30, 30));
    zsprite::TClip hud{0, 0, kWidth, kHudHeight - 1};
    f->clip = &hud;
    zsprite::TDrawParams small;
    small.inverse = zsprite::transform_scale(0.75, 0.75);
    zsprite::draw_pic_ex(f, 132, 12, &pics_, kGem, nullptr, small);
    // The baseline: the text's top (its ascent above the baseline) a few pixels from the top.
    const int32_t baseline = 4 + zsprite::font_ascent(&font_);
    zsprite::TDrawParams gold;
    gold.modulate_b = 80;
    zsprite::draw_text(f, 144, baseline, &font_, nullptr, std::to_string(w.score), gold);
    const std::string rate = std::to_string(fps) + " fps";
    zsprite::TDrawParams grey;
    grey.modulate_r = grey.modulate_g = grey.modulate_b = 170;
    zsprite::draw_text(f, kWidth - 8 - zsprite::text_width(&font_, rate), baseline, &font_,
                       nullptr, rate, grey);
    f->clip = nullptr;
    shown_score_ = w.score;
    shown_health_ = w.health;
    shown_fps_ = fps;
  }

  const zsprite::TPicSet& pics_;
  const zsprite::TFont& font_;
  std::unique_ptr<zsprite::TLayer> background_, frame_;
  zsprite::DirtyRegion dirty_;
  std::vector<zsprite::TClip> last_boxes_;
  int shown_score_ = -1, shown_health_ = -1;
  long shown_fps_ = -1;
};

// ---- input: the keyboard, or a script of key presses fed through SDL's event queue

struct ScriptedKey {
  long step;
  SDL_Scancode key;
  bool down;
};

bool read_script(const char* path, std::vector<ScriptedKey>* script, std::string* why) {
  std::ifstream in(path);
  if (!in) {
    *why = std::string(path) + ": cannot open";
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    long step;
    std::string key, state;
    if (!(words >> step)) continue;  // an empty line
    SDL_Scancode code = SDL_SCANCODE_UNKNOWN;
    words >> key >> state;
    if (key == "left") code = SDL_SCANCODE_LEFT;
    if (key == "right") code = SDL_SCANCODE_RIGHT;
    if (key == "up") code = SDL_SCANCODE_UP;
    if (key == "down") code = SDL_SCANCODE_DOWN;
    if (key == "escape") code = SDL_SCANCODE_ESCAPE;
    std::string rest;
    if (code == SDL_SCANCODE_UNKNOWN || (state != "down" && state != "up") || step < 0 ||
        (words >> rest)) {
      *why = std::string(path) + ":" + std::to_string(number) + ": not \"STEP KEY down|up\"";
      return false;
    }
    script->push_back({step, code, state == "down"});
  }
  std::stable_sort(script->begin(), script->end(),
                   [](const ScriptedKey& a, const ScriptedKey& b) { return a.step < b.step; });
  return true;
}

void push_key(SDL_Scancode code, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = code;
  e.key.keysym.sym = SDL_GetKeyFromScancode(code);
  SDL_PushEvent(&e);
}

// ---- the program

struct Options {
  std::string data = ".";
  long frames = -1;  // until closed
  long fps = 60;     // 0: no limit
  const char* script = nullptr;
  const char* out = nullptr;
};

constexpr const char* usage =
    "usage: mini_game [--data DIR] [--frames N] [--script FILE] [--fps N | --uncapped]\n"
    "                 [--out FILE.bmp]\n"
    "       mini_game --help\n";
constexpr const char* about =
    "A small game drawn with zsprite into a 480x320 SDL2 window: walk with the arrow keys,\n"
    "pick up the gems, keep away from the saw; Esc or closing the window ends it. Prints the\n"
    "score, the health, the last frame's checksum and the bytes sent a frame.\n"
    "  --data DIR      where the HUD's font sans.zfont is (`zsprite sample DIR`; default: here)\n"
    "  --frames N      stop after N frames\n"
    "  --script FILE   play the key presses of FILE (\"STEP KEY down|up\" a line), one world\n"
    "                  step a frame; with SDL_VIDEODRIVER=dummy it needs no display\n"
    "  --fps N         show at most N frames a second (default 60)\n"
    "  --uncapped      draw frames as fast as the machine can\n"
    "  --out FILE.bmp  write the last frame, read back from the window, as a BMP file\n";

bool parse_count(const char* text, long low, long high, long* value) {
  char* end = nullptr;
  *value = std::strtol(text, &end, 10);
  return *text && *end == '\0' && *value >= low && *value <= high;
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool has_value = i + 1 < argc;
    if (a == "--data" && has_value) {
      o.data = argv[++i];
    } else if (a == "--frames" && has_value) {
      if (!parse_count(argv[++i], 1, 1000000000, &o.frames)) return false;
    } else if (a == "--script" && has_value) {
      o.script = argv[++i];
    } else if (a == "--fps" && has_value) {
      if (!parse_count(argv[++i], 1, 10000, &o.fps)) return false;
    } else if (a == "--uncapped") {
      o.fps = 0;
    } else if (a == "--out" && has_value) {
      o.out = argv[++i];
    } else {
      return false;
    }
  }
  return true;
}

int fail(const char* what) {
  std::fprintf(stderr, "mini_game: %s: %s\n", what, SDL_GetError());
  return 1;
}

int run(const Options& o) {
  std::vector<ScriptedKey> script;
  if (std::string why; o.script && !read_script(o.script, &script, &why)) {
    std::fprintf(stderr, "mini_game: %s\n", why.c_str());
    return 1;
  }
  zsprite::rgb565 = true;  // the window's surface below is RGB565; set before loading
  zsprite::data_path = o.data + "/";
  std::string why;
  const std::unique_ptr<zsprite::TFont> font = zsprite::load_font("sans.zfont", &why);
  if (!font) {
    std::fprintf(stderr, "mini_game: %s (`zsprite sample DIR` writes a font)\n", why.c_str());
    return 1;
  }
  const std::unique_ptr<zsprite::TPicSet> pics = make_pictures();
  Screen screen(*pics, *font);
  World world;

  if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail("SDL_Init");
  SDL_Window* window = SDL_CreateWindow("zsprite mini game", SDL_WINDOWPOS_UNDEFINED,
                                        SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight, 0);
  if (!window) return fail("SDL_CreateWindow");
  // The engine's window over the pixels of an RGB565 surface: the changed rectangles are
  // copied into it, then blitted to the window's own surface and sent.
  std::vector<uint16_t> pixels(size_t(kWidth) * kHeight);
  zsprite::MemoryBitmap16 bitmap(pixels.data(), kWidth, kHeight, kWidth * 2);
  std::unique_ptr<zsprite::TWin> win = zsprite::create_win(bitmap);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kWidth, kHeight, 16,
                                                            kWidth * 2, SDL_PIXELFORMAT_RGB565);
  if (!surface) return fail("SDL_CreateRGBSurfaceWithFormatFrom");

  Keys keys;
  long fps = 0, frames_this_second = 0;  // the HUD's rate: the frames of the last whole second
  double second_began = 0;
  size_t next_scripted = 0;
  double bytes_sent = 0, world_time = 0;
  long shown = 0;
  std::vector<SDL_Rect> sent;
  const double ticks_per_second = static_cast<double>(SDL_GetPerformanceFrequency());
  const Uint64 start = SDL_GetPerformanceCounter();
  auto seconds_since_start = [&] {
    return static_cast<double>(SDL_GetPerformanceCounter() - start) / ticks_per_second;
  };
  for (bool open = true; open && (o.frames < 0 || shown < o.frames);) {
    // Input: the script's presses for this step go through the same queue as the keyboard's.
    while (next_scripted < script.size() && script[next_scripted].step <= world.steps) {
      push_key(script[next_scripted].key, script[next_scripted].down);
      ++next_scripted;
    }
    for (SDL_Event e; SDL_PollEvent(&e);) {
      if (e.type == SDL_QUIT) open = false;
      if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) continue;
      const bool down = e.type == SDL_KEYDOWN;
      switch (e.key.keysym.scancode) {
        case SDL_SCANCODE_LEFT: keys.left = down; break;
        case SDL_SCANCODE_RIGHT: keys.right = down; break;
        case SDL_SCANCODE_UP: keys.up = down; break;
        case SDL_SCANCODE_DOWN: keys.down = down; break;
        case SDL_SCANCODE_ESCAPE: open = open && !down; break;
        default: break;
      }
    }
    // The world in fixed steps: as many as the time since the last frame holds (at most a
    // quarter of a second's, so that a stall is not made up all at once); with a script, one.
    if (o.script) {
      world.step(keys);
    } else {
      const double now = std::min(seconds_since_start(), world_time + 0.25);
      for (; world_time + kStep <= now; world_time += kStep) world.step(keys);
    }

    // The frames a second: counted on the clock the world runs by (the steps', with a script).
    const double clock = o.script ? static_cast<double>(world.steps) * kStep : seconds_since_start();
    ++frames_this_second;
    if (clock - second_began >= 1.0) {
      fps = std::lround(static_cast<double>(frames_this_second) / (clock - second_began));
      frames_this_second = 0;
      second_began = clock;
    }
    const std::vector<zsprite::TClip>& rects = screen.draw(world, fps, shown == 0);
    zsprite::paste_layer2win_rects(&screen.frame(), win.get(), rects.data(), rects.size());
    SDL_Surface* shown_surface = SDL_GetWindowSurface(window);
    if (!shown_surface) return fail("showing the frame");
    sent.clear();
    for (const zsprite::TClip& r : rects) {
      const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
      const int x1 = std::min(r.x + r.dx, kWidth), y1 = std::min(r.y + r.dy, kHeight);
      if (x0 >= x1 || y0 >= y1) continue;
      SDL_Rect at{x0, y0, x1 - x0, y1 - y0};
      if (SDL_BlitSurface(surface, &at, shown_surface, &at) != 0) return fail("showing the frame");
      sent.push_back(at);
      bytes_sent += 2.0 * at.w * at.h;
    }
    if (!sent.empty() &&
        SDL_UpdateWindowSurfaceRects(window, sent.data(), static_cast<int>(sent.size())) != 0)
      return fail("showing the frame");
    ++shown;
    // The frame cap: the n-th frame's turn ends no sooner than n / fps seconds after the start.
    if (o.fps > 0 && !o.script) {
      const double due = static_cast<double>(shown) / static_cast<double>(o.fps);
      for (double now = seconds_since_start(); now < due; now = seconds_since_start())
        SDL_Delay(static_cast<Uint32>(std::max(1.0, (due - now) * 1000)));
    }
  }
  const double seconds = seconds_since_start();

  // What the window shows, converted back to 5-6-5 by SDL, against the frame the engine drew.
  SDL_Surface* back = SDL_ConvertSurfaceFormat(SDL_GetWindowSurface(window), SDL_PIXELFORMAT_RGB565, 0);
  if (!back) return fail("reading the window back");
  bool same = true;
  for (int32_t y = 0; y < kHeight; ++y)
    same &= std::memcmp(static_cast<const uint8_t*>(back->pixels) + y * back->pitch,
                        example::row_of(screen.frame(), y), size_t(kWidth) * 2) == 0;
  int status = 0;
  if (o.out) {
    zsprite::MemoryBitmap16 shown_bitmap(back->pixels, back->w, back->h, back->pitch);
    if (std::string why; !zsprite::write_bmp(shown_bitmap, o.out, &why)) {
      std::fprintf(stderr, "mini_game: %s\n", why.c_str());
      status = 1;
    }
  }
  SDL_FreeSurface(back);
  // The last frame drawn whole, from nothing: what the changed rectangles must have kept up with.
  Screen whole(*pics, *font);
  whole.draw(world, fps, true);
  bool kept_up = true;
  for (int32_t y = 0; y < kHeight; ++y)
    kept_up &= std::memcmp(example::row_of(whole.frame(), y), example::row_of(screen.frame(), y),
                           size_t(kWidth) * 2) == 0;
  std::printf("mini_game: %ld frames in %.2f s (%.1f fps), %ld steps, score %d, health %d\n", shown,
              seconds, shown / seconds, world.steps, world.score, world.health);
  std::printf("mini_game: last frame checksum %016" PRIx64 ", the window shows it: %s, drawn whole "
              "it is the same: %s\n",
              example::checksum(screen.frame()), same ? "yes" : "no", kept_up ? "yes" : "no");
  std::printf("mini_game: %.0f bytes sent a frame, whole frames %d (%.1f%%)\n",
              bytes_sent / static_cast<double>(shown), 2 * kWidth * kHeight,
              100.0 * bytes_sent / static_cast<double>(shown) / (2.0 * kWidth * kHeight));
  SDL_FreeSurface(surface);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return same && kept_up ? status : 1;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf("%s%s", usage, about);
      return 0;
    }
  }
  Options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr, "mini_game: bad arguments\n%s", usage);
    return 2;
  }
  try {
    return run(o);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mini_game: %s\n", e.what());
    return 1;
  }
}
