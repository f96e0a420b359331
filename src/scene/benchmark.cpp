// The benchmark scene: set-up of its surfaces and data, and the 30-frame run.
#include "benchmark.h"

#include <stdexcept>

#include "perf.h"
#include "random.h"
#include "zsprite/encodings.h"
#include "zsprite/global.h"

namespace zsprite {
namespace {

constexpr const char* pic_set_file = "arab.gmx";
constexpr const char* palette_file = "arab.p16";
constexpr const char* background_file = "ground.bmp";

constexpr int32_t grass_size = 24;
constexpr int32_t obj_size = 100;
constexpr int frames_per_run = Benchmark::frames_per_run;
constexpr int ground_grass_stamps = 3000;
constexpr int grass_merges_per_frame = 20;
constexpr int objects_per_frame = 10;

std::string directory_prefix(const std::string& dir) {
  if (dir.empty() || dir.back() == '/') return dir;
  return dir + "/";
}

// A picture is drawn centred-ish into a layer: at (dx div 2, dy div 2 + 10).
void draw_into(TLayer* layer, const TPicSet* pic_set, uint16_t pic_id, const TPalette16* palette) {
  draw_pic(layer, layer->dx / 2, layer->dy / 2 + 10, pic_set, pic_id, palette);
}

uint16_t random_pic_id(const TPicSet* pic_set) {
  return static_cast<uint16_t>(random_int(pic_set->pic_count) + 1);
}

// 'Z', or "byte 0" for a letter that does not print.
std::string encoding_name(uint8_t letter) {
  if (letter >= 0x21 && letter < 0x7F) return std::string("'") + static_cast<char>(letter) + "'";
  return "byte " + std::to_string(letter);
}

}  // namespace

void Benchmark::set_up(Bitmap16& screen_bitmap, const BackgroundLoader& load_background) {
  warnings_.clear();
  screen_win = create_win(screen_bitmap);
  const int32_t width = screen_win->dx, height = screen_win->dy;
  scene_zlayer = create_zlayer(width, height);
  grass_zlayer = create_zlayer(grass_size, grass_size);
  obj_zlayer = create_zlayer(obj_size, obj_size);
  ground_zlayer = create_zlayer(width, height);
  frame_layer = create_layer(width, height);
  grass_layer = create_layer(grass_size, grass_size);
  obj_layer = create_layer(obj_size, obj_size);

  data_path = directory_prefix(data_dir);
  std::string error;
  pic_set = load_pics(pic_set_file, &error);
  if (!pic_set) warnings_.push_back(error);
  // Such a set loads, as it must, and the run fails at its first draw_pic with a message that
  // cannot name the file; this says which file and letter.
  if (pic_set && !find_encoding(pic_set->pic_type))
    warnings_.push_back(data_path + pic_set_file + ": encoding " +
                        encoding_name(pic_set->pic_type) +
                        " is not one the engine draws (A, C, M, Q, S, X)");
  palette = load_palette(palette_file);
  if (!palette) warnings_.push_back(data_path + palette_file + ": cannot open the file");

  // The background goes through a bitmap in the screen's format and a window surface over it;
  // a file that cannot be loaded leaves ground_layer null, and the run stops at its first paste.
  std::unique_ptr<Bitmap16> ground_bitmap;
  try {
    ground_bitmap = load_background(directory_prefix(data_dir) + background_file, width, height);
  } catch (const std::runtime_error& e) {
    warnings_.push_back(e.what());
    return;
  }
  ground_layer = create_layer(width, height);
  std::unique_ptr<TWin> ground_win = create_win(*ground_bitmap);
  paste_win2layer(ground_win.get(), ground_layer.get());
  free_win(ground_win);
}

std::string Benchmark::run() {
  if (!pic_set)
    throw std::runtime_error(std::string("run: no picture set (") + pic_set_file +
                             " was not loaded)");
  if (!palette && encoding_reads_palette(pic_set->pic_type))
    throw std::runtime_error(std::string("run: no palette (") + palette_file +
                             " was not loaded) for a palette-indexed picture set");
  TPicSet* pics = pic_set.get();
  TPalette16* colours = palette.get();
  TZLayer* scene = scene_zlayer.get();
  TLayer* grass = grass_layer.get();
  TLayer* obj = obj_layer.get();

  clear_zlayer(scene, 0, 0, 0);
  clear_zlayer(ground_zlayer.get(), 0, 0, 0);
  clear_zlayer(grass_zlayer.get(), 0, 0, 0);
  clear_zlayer(obj_zlayer.get(), 0, 0, 0);
  draw_into(obj, pics, random_pic_id(pics), colours);
  clear_layer(grass, 0);
  draw_into(grass, pics, 1, colours);
  paste_layer2zlayer(0, 0, grass, 20, grass_zlayer.get());
  paste_layer2zlayer(0, 0, obj, 300, obj_zlayer.get());

  perf_start("ground");
  paste_layer2zlayer(0, 0, ground_layer.get(), 1, scene);
  for (int i = 0; i < ground_grass_stamps; ++i) {
    int32_t z = random_int(200);
    int32_t y = random_int(scene->dy - grass->dy);
    int32_t x = random_int(scene->dx - grass->dx);
    paste_layer2zlayer(x, y, grass, static_cast<uint16_t>(z), scene);
  }
  paste_zlayer2zlayer(0, 0, scene, ground_zlayer.get());
  perf_stop("ground");

  perf_start("frame");
  for (int frame = 0; frame < frames_per_run; ++frame) {
    perf_start("grass");
    for (int i = 0; i < grass_merges_per_frame; ++i) {
      int32_t y = random_int(scene->dy - grass->dy);
      int32_t x = random_int(scene->dx - grass->dx);
      paste_zlayer2zlayer(x, y, grass_zlayer.get(), scene);
    }
    perf_stop("grass");

    perf_start("obj");
    for (int i = 0; i < objects_per_frame; ++i) {
      perf_start("draw");
      clear_layer(obj, 0);
      draw_into(obj, pics, random_pic_id(pics), colours);
      draw_into(obj, pics, random_pic_id(pics), colours);
      draw_into(grass, pics, 1, colours);  // drawn over the stamp; the result is not used
      perf_stop("draw");
      int32_t z = random_int(400);
      int32_t y = random_int(scene->dy - obj->dy);
      int32_t x = random_int(scene->dx - obj->dx);
      paste_layer2zlayer(x, y, obj, static_cast<uint16_t>(z), scene);
    }
    perf_stop("obj");
    perf_stop("frame");

    perf_start("copy");
    paste_zlayer2layer(0, 0, scene, frame_layer.get());
    perf_stop("copy");

    perf_start("frame");
    perf_start("z-z");  // an empty stretch: the cost of a start and a stop
    perf_stop("z-z");
    perf_start("win");
    paste_layer2win(frame_layer.get(), screen_win.get());
    paste_layer2win(frame_layer.get(), screen_win.get());
    perf_stop("win");
    if (after_frame) {
      perf_stop("frame");
      after_frame(frame + 1);
      perf_start("frame");
    }
  }
  perf_stop("frame");
  return perf_report();
}

}  // namespace zsprite
