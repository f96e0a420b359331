// The sample set drawn and composited every frame into an SDL2 window. The engine flattens each
// frame into a layer, and only the rectangles that changed (each picture's box where it was and
// where it is, and the frame counter's) go on: a zsprite::DirtyRegion merges them, and
// paste_layer2win_rects copies them straight into the pixels of an RGB565 SDL_Surface, seen by
// the engine as a zsprite::MemoryBitmap16 over the same memory; SDL then blits those rectangles
// to the window and sends them with SDL_UpdateWindowSurfaceRects. The frame counter is drawn
// into the picture and shown in the window's title; at the end the program prints the bytes sent
// a frame beside those of whole frames.
//
//   sdl_window [--data DIR] [--frames N] [--fps N | --uncapped] [--whole] [--out FILE.bmp]
//              [--no-window]
//
// DIR holds arab.gmx and arab.p16 (`zsprite sample DIR` writes them; default: the current
// directory). --frames N stops after N frames (default: when the window is closed or Esc is
// pressed). The window shows at most 60 frames a second (--fps N another rate); --uncapped
// draws as fast as it can. --out writes the last frame as a BMP file, read back from the
// window's own surface. --no-window draws the same frames into a layer without calling SDL at
// all, as fast as it can, and writes the last one: the two files are the same picture. --whole
// sends every frame whole, for comparison.
#include <SDL.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <zsprite/zsprite.h>

#include "checksum.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480, kSprites = 24;
// The window's rows are padded, as a framebuffer's often are: the engine writes none of it.
constexpr int32_t kPitch = (kWidth + 16) * 2;

struct Options {
  std::string data = ".";
  long frames = -1;  // until closed
  long fps = 60;     // the most frames a second the window shows; 0: no limit
  const char* out = nullptr;
  bool window = true;
  bool whole = false;  // send whole frames instead of the changed rectangles
};

constexpr const char* usage =
    "usage: sdl_window [--data DIR] [--frames N] [--fps N | --uncapped] [--whole] "
    "[--out FILE.bmp] [--no-window]\n"
    "       sdl_window --help\n";
constexpr const char* about =
    "Draws the sample set (DIR/arab.gmx and DIR/arab.p16, from `zsprite sample DIR`) moving\n"
    "about, composited by depth, into a 640x480 SDL2 window until it is closed or Esc is\n"
    "pressed, sending only the rectangles that changed, and prints the frames drawn, the last\n"
    "one's checksum and the bytes sent a frame beside a whole frame's.\n"
    "  --data DIR      where the set and the palette are (default: here)\n"
    "  --frames N      stop after N frames\n"
    "  --fps N         show at most N frames a second (default 60)\n"
    "  --uncapped      draw frames as fast as the machine can\n"
    "  --whole         send every frame whole instead of its changed rectangles\n"
    "  --out FILE.bmp  write the last frame, read back from the window, as a BMP file\n"
    "  --no-window     draw the frames without SDL (needs --frames), for comparison\n";

// The scene: a background, the set's pictures moving on their own paths, sorted by depth
// (lower on the screen is nearer), and the frame counter on top.
class Scene {
 public:
  Scene(const zsprite::TPicSet& set, const zsprite::TPalette16& palette)
      : set_(set), palette_(palette) {
    background_ = zsprite::create_layer(kWidth, kHeight);
    for (int32_t y = 0; y < kHeight; ++y) {
      auto* row = reinterpret_cast<uint16_t*>(reinterpret_cast<unsigned char*>(background_->data) +
                                              y * background_->pitch);
      for (int32_t x = 0; x < kWidth; ++x)  // a dark 5-6-5 gradient with a faint grid
        row[x] = static_cast<uint16_t>((y * 8 / kHeight + 2) << 11 | (x * 16 / kWidth + 8) << 5 |
                                       ((x % 40 == 0 || y % 40 == 0) ? 14 : 8));
    }
    int32_t largest_dx = 1, largest_dy = 1;
    for (const zsprite::TPic& pic : set_.pics) {
      largest_dx = std::max<int32_t>(largest_dx, pic.dx);
      largest_dy = std::max<int32_t>(largest_dy, pic.dy);
    }
    sprite_ = zsprite::create_layer(largest_dx, largest_dy);
    digit_segment_ = zsprite::create_layer(3, 3);
    zsprite::clear_layer(digit_segment_.get(), 0xFFE0);  // yellow
    scene_ = zsprite::create_zlayer(kWidth, kHeight);
    frame_ = zsprite::create_layer(kWidth, kHeight);
  }

  // Frame number `n` (0 first) into frame(); boxes() are then the rectangles it drew into.
  void draw(long n) {
    boxes_.clear();
    zsprite::clear_zlayer(scene_.get(), 0, 0, 0);
    zsprite::paste_layer2zlayer(0, 0, background_.get(), 1, scene_.get());
    const double t = static_cast<double>(n) / 60.0;
    for (int i = 0; i < kSprites && set_.pic_count > 0; ++i) {
      const uint16_t id = static_cast<uint16_t>(i % set_.pic_count + 1);
      const zsprite::TPic& pic = set_.pics[id - 1];
      const int32_t x =
          kWidth / 2 +
          static_cast<int32_t>(std::lround((kWidth / 2 - 40) * std::sin(t * (0.7 + 0.1 * i) + i)));
      const int32_t y =
          kHeight / 2 + static_cast<int32_t>(std::lround((kHeight / 2 - 40) *
                                                         std::cos(t * (0.5 + 0.07 * i) + 2 * i)));
      stamp(pic, id, x, y, static_cast<uint16_t>(100 + y));
    }
    draw_counter(n);
    zsprite::paste_zlayer2layer(0, 0, scene_.get(), frame_.get());
  }

  zsprite::TLayer& frame() { return *frame_; }
  const std::vector<zsprite::TClip>& boxes() const { return boxes_; }

 private:
  // The picture drawn with its hot spot at (x, y) of the scene, at depth z. It is drawn into the
  // corner of the sprite layer first; pixel 0 there is transparent when stamped.
  void stamp(const zsprite::TPic& pic, uint16_t id, int32_t x, int32_t y, uint16_t z) {
    const bool key = set_.pic_type == 'C';  // 'C' draws only onto the key colour 0x001F
    zsprite::clear_layer(sprite_.get(), key ? 0x001F : 0);
    const bool offsets = set_.pic_type != 'M';  // draw_pic places masks without offsets
    zsprite::draw_pic(sprite_.get(), offsets ? -pic.ox : 0, offsets ? -pic.oy : 0, &set_, id,
                      &palette_);
    if (key) {
      for (int32_t r = 0; r < sprite_->dy; ++r) {
        auto* row = reinterpret_cast<uint16_t*>(reinterpret_cast<unsigned char*>(sprite_->data) +
                                                r * sprite_->pitch);
        std::replace(row, row + sprite_->dx, uint16_t{0x001F}, uint16_t{0});
      }
    }
    zsprite::paste_layer2zlayer(x + pic.ox, y + pic.oy, sprite_.get(), z, scene_.get());
    boxes_.push_back({x + pic.ox, y + pic.oy, pic.dx, pic.dy});
  }

  // The frame number in seven-segment digits in the top left corner, above everything.
  void draw_counter(long n) {
    static constexpr uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66,
                                              0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    // Segment a..g as (column, row, horizontal) of a 12x21 digit.
    static constexpr int kPlace[7][3] = {{0, 0, 1}, {9, 0, 0}, {9, 9, 0}, {0, 18, 1},
                                         {0, 9, 0}, {0, 0, 0}, {0, 9, 1}};
    const std::string digits = std::to_string(n);
    boxes_.push_back({8, 8, static_cast<int32_t>(digits.size()) * 16, 21});
    for (size_t d = 0; d < digits.size(); ++d) {
      const uint8_t on = kSegments[digits[d] - '0'];
      for (int s = 0; s < 7; ++s) {
        if (!(on >> s & 1)) continue;
        for (int k = 0; k < 4; ++k) {  // four 3x3 squares a segment
          const int32_t x =
              8 + static_cast<int32_t>(d) * 16 + kPlace[s][0] + (kPlace[s][2] ? 3 * k : 0);
          const int32_t y = 8 + kPlace[s][1] + (kPlace[s][2] ? 0 : 3 * k);
          zsprite::paste_layer2zlayer(x, y, digit_segment_.get(), 0xFFFF, scene_.get());
        }
      }
    }
  }

  const zsprite::TPicSet& set_;
  const zsprite::TPalette16& palette_;
  std::unique_ptr<zsprite::TLayer> background_, sprite_, digit_segment_, frame_;
  std::unique_ptr<zsprite::TZLayer> scene_;
  std::vector<zsprite::TClip> boxes_;
};

// A whole number from low to high, else false.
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
    } else if (a == "--fps" && has_value) {
      if (!parse_count(argv[++i], 1, 10000, &o.fps)) return false;
    } else if (a == "--uncapped") {
      o.fps = 0;
    } else if (a == "--out" && has_value) {
      o.out = argv[++i];
    } else if (a == "--no-window") {
      o.window = false;
    } else if (a == "--whole") {
      o.whole = true;
    } else {
      return false;
    }
  }
  return o.window || o.frames > 0;  // without a window, nothing would end the run
}

int fail(const char* what) {
  std::fprintf(stderr, "sdl_window: %s: %s\n", what, SDL_GetError());
  return 1;
}

// Frames into the window until `frames` are shown or the window is closed; the last one read
// back from the window's surface into `out`.
int run_window(Scene& scene, const Options& o) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail("SDL_Init");
  SDL_Window* window = SDL_CreateWindow("zsprite", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                        kWidth, kHeight, 0);
  if (!window) return fail("SDL_CreateWindow");

  // One block of memory, two views: the engine's bitmap and SDL's surface.
  std::vector<uint16_t> pixels(static_cast<size_t>(kPitch / 2) * kHeight);
  zsprite::MemoryBitmap16 bitmap(pixels.data(), kWidth, kHeight, kPitch);
  std::unique_ptr<zsprite::TWin> win = zsprite::create_win(bitmap);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kWidth, kHeight, 16,
                                                            kPitch, SDL_PIXELFORMAT_RGB565);
  if (!surface) return fail("SDL_CreateRGBSurfaceWithFormatFrom");

  // What changed since the frame before: every box of that frame and of this one (the first
  // frame: all of it). The background never moves, so nothing else does.
  zsprite::DirtyRegion dirty;
  std::vector<zsprite::TClip> previous_boxes;
  std::vector<SDL_Rect> sent;
  double bytes_sent = 0;
  const double whole_frame = 2.0 * kWidth * kHeight;  // bytes of a frame in 16-bit pixels

  long shown = 0;
  const Uint64 start = SDL_GetPerformanceCounter();
  const double ticks_per_second = static_cast<double>(SDL_GetPerformanceFrequency());
  for (bool open = true; open && (o.frames < 0 || shown < o.frames);) {
    for (SDL_Event e; SDL_PollEvent(&e);)
      if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE))
        open = false;
    scene.draw(shown);
    dirty.clear();
    if (shown == 0 || o.whole) dirty.add(0, 0, kWidth, kHeight);
    for (const zsprite::TClip& b : previous_boxes) dirty.add(b.x, b.y, b.dx, b.dy);
    for (const zsprite::TClip& b : scene.boxes()) dirty.add(b.x, b.y, b.dx, b.dy);
    previous_boxes = scene.boxes();
    const std::vector<zsprite::TClip>& rects = dirty.rects();
    zsprite::paste_layer2win_rects(&scene.frame(), win.get(), rects.data(), rects.size());
    SDL_Surface* screen = SDL_GetWindowSurface(window);
    if (!screen) return fail("showing the frame");
    sent.clear();
    for (const zsprite::TClip& r : rects) {
      // Cut to the window: SDL_UpdateWindowSurfaceRects takes rectangles inside it.
      const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
      const int x1 = std::min(r.x + r.dx, kWidth), y1 = std::min(r.y + r.dy, kHeight);
      if (x0 >= x1 || y0 >= y1) continue;
      SDL_Rect at{x0, y0, x1 - x0, y1 - y0};
      if (SDL_BlitSurface(surface, &at, screen, &at) != 0) return fail("showing the frame");
      sent.push_back(at);
      bytes_sent += 2.0 * at.w * at.h;
    }
    if (!sent.empty() &&
        SDL_UpdateWindowSurfaceRects(window, sent.data(), static_cast<int>(sent.size())) != 0)
      return fail("showing the frame");
    ++shown;
    // The n-th frame's turn ends no sooner than n / fps seconds after the start: a steady rate
    // that one late frame does not push back, and no processor spent on frames nobody sees.
    if (o.fps > 0) {
      const double due = static_cast<double>(shown) / static_cast<double>(o.fps);
      for (;;) {
        const double now =
            static_cast<double>(SDL_GetPerformanceCounter() - start) / ticks_per_second;
        if (now >= due) break;
        SDL_Delay(static_cast<Uint32>(std::max(1.0, (due - now) * 1000)));
      }
    }
    if (shown % 30 == 0) {
      const double seconds = static_cast<double>(SDL_GetPerformanceCounter() - start) /
                             static_cast<double>(SDL_GetPerformanceFrequency());
      const std::string title = "zsprite: frame " + std::to_string(shown) + ", " +
                                std::to_string(std::lround(shown / seconds)) + " fps";
      SDL_SetWindowTitle(window, title.c_str());
    }
  }
  const double seconds = static_cast<double>(SDL_GetPerformanceCounter() - start) /
                         static_cast<double>(SDL_GetPerformanceFrequency());
  std::printf("sdl_window: %ld frames in %.2f s (%.1f fps), last frame checksum %016" PRIx64 "\n",
              shown, seconds, shown / seconds, example::checksum(scene.frame()));
  std::printf("sdl_window: %.0f bytes sent a frame, whole frames %.0f (%.1f%%)\n",
              bytes_sent / static_cast<double>(shown), whole_frame,
              100.0 * bytes_sent / static_cast<double>(shown) / whole_frame);

  int status = 0;
  if (o.out) {
    // What the window shows, converted back to 5-6-5 by SDL and seen as a bitmap of its rows.
    SDL_Surface* shown_565 =
        SDL_ConvertSurfaceFormat(SDL_GetWindowSurface(window), SDL_PIXELFORMAT_RGB565, 0);
    if (!shown_565) return fail("reading the window back");
    zsprite::MemoryBitmap16 shown_bitmap(shown_565->pixels, shown_565->w, shown_565->h,
                                         shown_565->pitch);
    std::string why;
    if (!zsprite::write_bmp(shown_bitmap, o.out, &why)) {
      std::fprintf(stderr, "sdl_window: %s\n", why.c_str());
      status = 1;
    }
    SDL_FreeSurface(shown_565);
  }
  SDL_FreeSurface(surface);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return status;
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
    std::fprintf(stderr, "sdl_window: bad arguments (--no-window needs --frames)\n%s", usage);
    return 2;
  }
  try {
    zsprite::rgb565 = true;  // the surface is RGB565; set before loading
    zsprite::data_path = o.data + "/";
    std::string error;
    std::unique_ptr<zsprite::TPicSet> set = zsprite::load_pics("arab.gmx", &error);
    if (!set) {
      std::fprintf(stderr, "sdl_window: %s\n", error.c_str());
      return 1;
    }
    std::unique_ptr<zsprite::TPalette16> palette = zsprite::load_palette("arab.p16");
    if (!palette) {
      std::fprintf(stderr, "sdl_window: %sarab.p16: cannot open\n", zsprite::data_path.c_str());
      return 1;
    }
    Scene scene(*set, *palette);
    if (o.window) return run_window(scene, o);

    for (long n = 0; n < o.frames; ++n) scene.draw(n);
    std::printf("sdl_window: %ld frames without a window, last frame checksum %016" PRIx64 "\n",
                o.frames, example::checksum(scene.frame()));
    if (std::string why; o.out && !zsprite::write_bmp(scene.frame(), o.out, &why)) {
      std::fprintf(stderr, "sdl_window: %s\n", why.c_str());
      return 1;
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sdl_window: %s\n", e.what());
    return 1;
  }
}
