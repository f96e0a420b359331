// The benchmark scene: set-up of its surfaces and data, and the 30-frame run.
#include "benchmark.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "perf.h"
#include "random.h"
#include "zsprite/encodings.h"
#include "zsprite/global.h"
#include "zsprite/row_views.h"

namespace zsprite {
namespace {

constexpr const char* pic_set_file = "arab.gmx";
constexpr const char* palette_file = "arab.p16";
constexpr const char* background_file = "ground.bmp";

constexpr int32_t grass_size = 24;
constexpr int32_t obj_size = 100;
constexpr int ground_grass_stamps = 3000;
constexpr int grass_merges_per_frame = 20;

// Why a file cannot be read, in the words the set loader uses: "cannot open: No such file or
// directory".
std::string open_failure(const std::string& file_name) {
  errno = 0;
  if (std::FILE* file = std::fopen(file_name.c_str(), "rb")) {
    std::fclose(file);
    return "cannot open";
  }
  return std::string("cannot open: ") + std::strerror(errno);
}

std::string directory_prefix(const std::string& dir) {
  if (dir.empty() || dir.back() == '/') return dir;
  return dir + "/";
}

// A picture is drawn centred-ish into a layer: at (dx div 2, dy div 2 + 10). Into `target`, a
// row view of the layer from its row r0, it draws the same pixels in those rows.
void draw_into(TLayer* target, const TLayer& layer, int32_t r0, const TPicSet* pic_set,
               uint16_t pic_id, const TPalette16* palette) {
  draw_pic(target, layer.dx / 2, layer.dy / 2 + 10 - r0, pic_set, pic_id, palette);
}
void draw_into(TLayer* layer, const TPicSet* pic_set, uint16_t pic_id, const TPalette16* palette) {
  draw_into(layer, *layer, 0, pic_set, pic_id, palette);
}

// A picture number, 1 to pic_count, drawn from `random`; or from the generator's own state.
uint16_t random_pic_id(RandomSequence& random, const TPicSet* pic_set) {
  return static_cast<uint16_t>(random.next(pic_set->pic_count) + 1);
}
uint16_t random_pic_id(const TPicSet* pic_set) {
  RandomSequence random{random_state()};
  const uint16_t id = random_pic_id(random, pic_set);
  set_random_state(random.state);
  return id;
}

// Whether a sprite placed at row y, dy rows high, has rows in the band [y0, y0 + rows).
bool in_band(int32_t y, int32_t dy, int32_t y0, int32_t rows) {
  return int64_t{y} < int64_t{y0} + rows && int64_t{y} + dy > y0;
}

// A band whose sprites write within about this many rows of the band below it, while that
// band writes its first rows, slows those writes by a third (measured with the ground's stamps
// on two threads): the core of the band above fetches lines of the rows below ahead of its
// writes, and each line crosses back when the band below writes it.
constexpr int32_t edge_rows = 32;

// When a band [y0, y0 + rows) pastes a sprite over rows [y, y + dy) among the others of a stage:
// 0 (first) for one that reaches the band's last edge_rows rows, 2 (last) for one that reaches
// its first ones and not its last, 1 for the rest. A z-paste keeps the greater of each pixel's
// entries (depth, then colour), so the order of the pastes does not change the pixels; in this
// order a band writes near its lower edge at the start of the stage and near its upper edge at
// the end, and two bands do not write near the edge they share at the same time.
constexpr int paste_turns = 3;
int paste_turn(int32_t y, int32_t dy, int32_t y0, int32_t rows) {
  if (int64_t{y} + dy > int64_t{y0} + rows - edge_rows) return 0;
  if (y < int64_t{y0} + edge_rows) return 2;
  return 1;
}

size_t layer_bytes(const TLayer& layer) {
  return static_cast<size_t>(layer.pitch) * static_cast<size_t>(std::max(layer.dy, 0));
}

// Fills `layer` with `tile` repeated from its top-left corner.
void tile_layer(const TLayer& tile, TLayer& layer) {
  if (!tile.data || !layer.data) return;
  for (int32_t y = 0; y < layer.dy; ++y) {
    const uint16_t* from = tile.data + static_cast<size_t>(y % tile.dy) * (tile.pitch / 2);
    uint16_t* to = layer.data + static_cast<size_t>(y) * (layer.pitch / 2);
    for (int32_t x = 0; x < layer.dx; x += tile.dx)
      std::memcpy(to + x, from, static_cast<size_t>(std::min(tile.dx, layer.dx - x)) * 2);
  }
}

// The background as a layer of the screen's size: the image drawn unscaled at (0, 0) into the
// picture area the scene was made for (or the screen, when that is smaller), repeated across a
// screen larger than it.
std::unique_ptr<TLayer> ground_for(const BackgroundLoader& load_background,
                                   const std::string& file_name, int32_t width, int32_t height) {
  const int32_t tile_width = std::min(width, Benchmark::ground_tile_width);
  const int32_t tile_height = std::min(height, Benchmark::ground_tile_height);
  std::unique_ptr<Bitmap16> bitmap = load_background(file_name, tile_width, tile_height);
  auto tile = create_layer(tile_width, tile_height);
  std::unique_ptr<TWin> win = create_win(*bitmap);
  paste_win2layer(win.get(), tile.get());
  free_win(win);
  if (tile_width == width && tile_height == height) return tile;
  auto layer = create_layer(width, height);
  tile_layer(*tile, *layer);
  return layer;
}

}  // namespace

std::string encoding_letter_text(uint8_t letter) {
  if (letter >= 0x21 && letter < 0x7F) return std::string("'") + static_cast<char>(letter) + "'";
  return "byte " + std::to_string(letter);
}

Benchmark::Benchmark() { thread_counts_.push_back({std::make_unique<BandRunner>(1), {}}); }

Benchmark::~Benchmark() = default;

void Benchmark::set_threads(int32_t threads) {
  if (threads < 0) throw std::invalid_argument("Benchmark: threads < 0");
  if (threads == 0)
    threads = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  size_t index = 0;
  while (index < thread_counts_.size() && thread_counts_[index].runner->threads() != threads)
    ++index;
  if (index == thread_counts_.size())
    thread_counts_.push_back({std::make_unique<BandRunner>(threads), {}});
  current_ = index;
}

int32_t Benchmark::threads() const { return thread_counts_[current_].runner->threads(); }

void Benchmark::make_bands(int32_t bands) {
  for (auto band = static_cast<int32_t>(grass_draw_layers_.size()); band < bands; ++band) {
    for (int i = 0; i < objects_per_frame; ++i) {
      if (band == 0 && i + 1 == objects_per_frame) {
        obj_layers_.push_back(obj_layer.get());
        continue;
      }
      extra_layers_.push_back(create_layer(obj_size, obj_size));
      obj_layers_.push_back(extra_layers_.back().get());
    }
    if (band > 0) extra_layers_.push_back(create_layer(grass_size, grass_size));
    grass_draw_layers_.push_back(band == 0 ? grass_layer.get() : extra_layers_.back().get());
  }
  if (band_objects_.size() < static_cast<size_t>(bands)) {
    band_objects_.resize(static_cast<size_t>(bands));
    stage_ends_.resize(static_cast<size_t>(bands));
    band_stamps_.resize(static_cast<size_t>(bands), std::vector<GroundStamp>(ground_grass_stamps));
  }
}

TLayer* Benchmark::object_layer(size_t band, size_t i) const {
  return obj_layers_[band * objects_per_frame + i];
}

void Benchmark::set_up(Bitmap16& screen_bitmap, const BackgroundLoader& load_background) {
  warnings_.clear();
  refusal_.clear();
  screen_win = create_win(screen_bitmap);
  const int32_t width = screen_win->dx, height = screen_win->dy;
  scene_zlayer = create_zlayer(width, height);
  grass_zlayer = create_zlayer(grass_size, grass_size);
  obj_zlayer = create_zlayer(obj_size, obj_size);
  ground_zlayer = create_zlayer(width, height);
  frame_layer = create_layer(width, height);
  grass_layer = create_layer(grass_size, grass_size);
  obj_layer = create_layer(obj_size, obj_size);
  extra_layers_.clear();
  obj_layers_.clear();
  grass_draw_layers_.clear();

  data_path = directory_prefix(data_dir);
  no_data_files_ = true;
  for (const char* file : {pic_set_file, palette_file, background_file})
    if (std::filesystem::exists(data_path + file)) no_data_files_ = false;
  std::string error;
  pic_set = load_pics(pic_set_file, &error);
  if (!pic_set) warnings_.push_back(error);
  // Such a set loads, as it must, and the run fails at its first draw_pic with a message that
  // cannot name the file; this says which file and letter.
  if (pic_set && !find_encoding(pic_set->pic_type))
    warnings_.push_back(data_path + pic_set_file + ": encoding " +
                        encoding_letter_text(pic_set->pic_type) +
                        " is not one the engine draws (A, C, M, Q, S, X)");
  // No run can draw such a set (draw_pic would refuse every picture number, in words that
  // cannot name the file).
  if (pic_set && pic_set->pic_count == 0)
    refusal_ = data_path + pic_set_file + ": the set holds no pictures";
  palette = load_palette(palette_file);
  if (!palette)
    warnings_.push_back(data_path + palette_file + ": " + open_failure(data_path + palette_file));

  // The background goes through a bitmap in the screen's format and a window surface over it;
  // a file that cannot be loaded leaves ground_layer null, and the run stops at its first paste.
  try {
    ground_layer =
        ground_for(load_background, directory_prefix(data_dir) + background_file, width, height);
  } catch (const std::runtime_error& e) {
    warnings_.push_back(e.what());
  }
}

void Benchmark::lay_ground(uint32_t stamps_from, int32_t band) {
  const int32_t y0 = split().y0(band), dy = split().rows(band);
  TZLayer* scene = scene_zlayer.get();
  TLayer* grass = grass_layer.get();
  auto scene_band = row_view(*scene, y0, dy);
  auto ground_band = row_view(*ground_layer, y0, dy);
  paste_layer2zlayer(0, 0, &ground_band, 1, &scene_band);
  // The stamps' numbers (z, y, x each) from three strides of the generator side by side, the
  // band's stamps kept; then their pastes, in paste_turn's order.
  GroundStamp* stamps = band_stamps_[static_cast<size_t>(band)].data();
  RandomStride z_of{stamps_from, 1, 3}, y_of{stamps_from, 2, 3}, x_of{stamps_from, 3, 3};
  const int32_t y_range = scene->dy - grass->dy, x_range = scene->dx - grass->dx;
  size_t kept = 0;
  for (int i = 0; i < ground_grass_stamps; ++i) {
    const int32_t y = y_of.draw(y_range);
    stamps[kept] = {x_of.draw(x_range), y, static_cast<uint16_t>(z_of.draw(200))};
    kept += in_band(y, grass->dy, y0, dy);
    z_of.step();
    y_of.step();
    x_of.step();
  }
  for (int turn = 0; turn < paste_turns; ++turn)
    for (size_t i = 0; i < kept; ++i)
      if (paste_turn(stamps[i].y, grass->dy, y0, dy) == turn)
        paste_layer2zlayer(stamps[i].x, stamps[i].y - y0, grass, stamps[i].z, &scene_band);
  auto copy_band = row_view(*ground_zlayer, y0, dy);
  paste_zlayer2zlayer(0, 0, &scene_band, &copy_band);
}

void Benchmark::draw_object_rows(const BandObject& object, TLayer* layer, int32_t r0,
                                 int32_t r1) const {
  const TPicSet* pics = pic_set.get();
  const TPalette16* colours = palette.get();
  auto rows = row_view(*layer, r0, r1 - r0);
  clear_layer(&rows, 0);
  draw_into(&rows, *layer, r0, pics, object.pics[0], colours);
  draw_into(&rows, *layer, r0, pics, object.pics[1], colours);
}

// The frame's random draws, in the order one thread makes them: the merges' (y, x), then each
// object's two pictures, z, y and x.
constexpr uint64_t merge_draws = 2 * grass_merges_per_frame;
constexpr uint64_t frame_draws = merge_draws + 5 * Benchmark::objects_per_frame;

void Benchmark::merge_grass(int frame, int32_t y0, int32_t dy) const {
  TZLayer* scene = scene_zlayer.get();
  TZLayer* grass_z = grass_zlayer.get();
  auto scene_band = row_view(*scene, y0, dy);
  RandomSequence random{random_state_after(frames_from_, frame_draws * uint64_t(frame))};
  for (int i = 0; i < grass_merges_per_frame; ++i) {
    const int32_t y = random.next(scene->dy - grass_layer->dy);
    const int32_t x = random.next(scene->dx - grass_layer->dx);
    if (in_band(y, grass_z->dy, y0, dy)) paste_zlayer2zlayer(x, y - y0, grass_z, &scene_band);
  }
}

void Benchmark::draw_objects(int frame, int32_t band_number) {
  const int32_t y0 = split().y0(band_number), dy = split().rows(band_number);
  const int32_t obj_dy = obj_layer->dy;
  const auto band = static_cast<size_t>(band_number);
  BandObject* objects = band_objects_[band].objects;
  RandomSequence random{
      random_state_after(frames_from_, frame_draws * uint64_t(frame) + merge_draws)};
  // Every object's numbers, in order, whether or not it reaches the band: the pastes and the
  // run's end read them.
  for (size_t i = 0; i < objects_per_frame; ++i) {
    BandObject& object = objects[i];
    object.pics[0] = random_pic_id(random, pic_set.get());
    object.pics[1] = random_pic_id(random, pic_set.get());
    object.z = static_cast<uint16_t>(random.next(400));
    object.y = random.next(scene_zlayer->dy - obj_dy);
    object.x = random.next(scene_zlayer->dx - obj_layer->dx);
    const int32_t y = object.y;
    if (!in_band(y, obj_dy, y0, dy)) continue;
    draw_object_rows(object, object_layer(band, i), std::max(y0 - y, 0),
                     std::min(y0 + dy - y, obj_dy));
    // drawn over the stamp, by the band of the object's top row; the result is not used
    if (in_band(y, 1, y0, dy)) draw_into(grass_draw_layers_[band], pic_set.get(), 1, palette.get());
  }
}

void Benchmark::paste_objects(int32_t band_number) const {
  const int32_t y0 = split().y0(band_number), dy = split().rows(band_number);
  const auto band = static_cast<size_t>(band_number);
  const BandObject* objects = band_objects_[band].objects;
  auto scene_band = row_view(*scene_zlayer, y0, dy);
  for (size_t i = 0; i < objects_per_frame; ++i) {
    const BandObject& object = objects[i];
    if (in_band(object.y, obj_layer->dy, y0, dy))
      paste_layer2zlayer(object.x, object.y - y0, object_layer(band, i), object.z, &scene_band);
  }
}

void Benchmark::flatten(int32_t y0, int32_t dy) const {
  auto scene_band = row_view(*scene_zlayer, y0, dy);
  auto frame_band = row_view(*frame_layer, y0, dy);
  paste_zlayer2layer(0, 0, &scene_band, &frame_band);
}

void Benchmark::transfer_to_window(int32_t y0, int32_t dy) const {
  // The two transfers piece by piece, so that the second reads and writes rows the first has
  // just left in the core's own cache rather than a whole frame and window later.
  for (int32_t r = y0; r < y0 + dy; r += transfer_rows_) {
    const int32_t n = std::min(transfer_rows_, y0 + dy - r);
    auto frame_rows = row_view(*frame_layer, r, n);
    auto win_rows = row_view(*screen_win, r, n);
    paste_layer2win(&frame_rows, &win_rows);
    paste_layer2win(&frame_rows, &win_rows);
  }
}

void Benchmark::run_stage(int first, int32_t stage, int32_t band) {
  const int frame = first + stage / stages_per_frame;
  const int32_t y0 = split().y0(band), dy = split().rows(band);
  switch (stage % stages_per_frame) {
    case 0: merge_grass(frame, y0, dy); break;
    case 1: draw_objects(frame, band); break;
    case 2: paste_objects(band); break;
    case 3: flatten(y0, dy); break;
    default: transfer_to_window(y0, dy); break;
  }
}

namespace {

// The timers as stage `stage` of the frames (from 1) begins, at counter reading `at`.
void begin_stage(int32_t stage, uint64_t at) {
  switch (stage % Benchmark::stages_per_frame) {
    case 0:
      perf_stop_at("win", at);
      perf_start_at("grass", at);
      break;
    case 1:
      perf_stop_at("grass", at);
      perf_start_at("obj", at);
      perf_start_at("draw", at);
      break;
    case 2: perf_stop_at("draw", at); break;
    case 3:
      perf_stop_at("obj", at);
      perf_stop_at("frame", at);
      perf_start_at("copy", at);
      break;
    default:
      perf_stop_at("copy", at);
      perf_start_at("frame", at);
      perf_start("z-z");  // an empty stretch: the cost of a start and a stop
      perf_stop("z-z");
      perf_start_at("win", at);
      break;
  }
}

}  // namespace

uint64_t Benchmark::run_frames(int first, int count) {
  Benchmark* self = this;
  const int32_t stages = count * stages_per_frame;
  // Each band goes through the stages on its own: every stage of a band reads and writes only
  // the band's rows and its own layers, so no band waits for another between stages, and an
  // uneven cut of one frame's objects evens out over the frames. Each band notes the counter
  // as it ends each stage, on lines of its own.
  run_bands([self, first, stages](int32_t band) {
    BandStageEnds& notes = self->stage_ends_[static_cast<size_t>(band)];
    const uint64_t start = perf_counter();
    for (int32_t stage = 0; stage < stages; ++stage) {
      self->run_stage(first, stage, band);
      notes.at[stage] = perf_counter();
    }
    notes.busy += notes.at[stages - 1] - start;
  });
  // A stage's time runs from the moment the stage before it was done on every band to the
  // moment it is done on every band, as when the bands wait for each other between stages;
  // on one thread, the stage itself.
  const auto bands = static_cast<size_t>(split().bands());
  auto done_on_every_band = [&](int32_t stage) {
    uint64_t end = 0;
    for (size_t band = 0; band < bands; ++band) end = std::max(end, stage_ends_[band].at[stage]);
    return end;
  };
  for (int32_t stage = 1; stage < stages; ++stage) begin_stage(stage, done_on_every_band(stage - 1));
  const uint64_t last = done_on_every_band(stages - 1);
  perf_stop_at("win", last);
  return last;
}

void Benchmark::check_runnable() const {
  if (!refusal_.empty()) throw std::runtime_error(refusal_);
  if (!pic_set)
    throw std::runtime_error(std::string("run: no picture set (") + pic_set_file +
                             " was not loaded)");
  if (!palette && encoding_reads_palette(pic_set->pic_type))
    throw std::runtime_error(std::string("run: no palette (") + palette_file +
                             " was not loaded) for a palette-indexed picture set");
}

int32_t Benchmark::cut_bands() {
  const int32_t height = scene_zlayer->dy;
  // One band a thread (see run_bands), whose edges move between runs toward equal times.
  const int32_t bands = std::clamp(threads(), 1, std::max(height, 1));
  BandSplit& cut = split();
  if (cut.height() != height || cut.bands() != bands) cut.reset(height, bands);
  make_bands(bands);
  for (BandStageEnds& notes : stage_ends_) notes.busy = 0;
  // A piece of the window transfers: a row of the frame layer and one of the window.
  transfer_rows_ = band_rows(height, int64_t{scene_zlayer->dx} * 4, 1);
  return bands;
}

void Benchmark::make_stamps() {
  TPicSet* pics = pic_set.get();
  TPalette16* colours = palette.get();
  TLayer* grass = grass_layer.get();
  TLayer* obj = obj_layer.get();
  Benchmark* self = this;
  run_bands([self](int32_t band) {
    const int32_t y0 = self->split().y0(band), dy = self->split().rows(band);
    auto scene_band = row_view(*self->scene_zlayer, y0, dy);
    auto ground_band = row_view(*self->ground_zlayer, y0, dy);
    clear_zlayer(&scene_band, 0, 0, 0);
    clear_zlayer(&ground_band, 0, 0, 0);
  });
  clear_zlayer(grass_zlayer.get(), 0, 0, 0);
  clear_zlayer(obj_zlayer.get(), 0, 0, 0);
  draw_into(obj, pics, random_pic_id(pics), colours);
  clear_layer(grass, 0);
  draw_into(grass, pics, 1, colours);
  paste_layer2zlayer(0, 0, grass, 20, grass_zlayer.get());
  paste_layer2zlayer(0, 0, obj, 300, obj_zlayer.get());
  // The grass draws of the other bands go on from the stamp, each in its own layer.
  for (size_t band = 1; band < grass_draw_layers_.size(); ++band)
    if (TLayer* layer = grass_draw_layers_[band]; layer->data)
      std::memcpy(layer->data, grass->data, layer_bytes(*grass));
}

void Benchmark::lay_grounds() {
  perf_start("ground");
  if (!ground_layer) paste_layer2zlayer(0, 0, nullptr, 1, scene_zlayer.get());  // layer=nil
  // Each band draws the stamps' random numbers itself, the same ones from the same state, so
  // no array of them is written on one core and read on another.
  const uint32_t stamps_from = random_state();
  set_random_state(random_state_after(stamps_from, 3 * ground_grass_stamps));
  Benchmark* self = this;
  run_bands([self, stamps_from](int32_t band) {
    const uint64_t start = perf_counter();
    self->lay_ground(stamps_from, band);
    self->stage_ends_[static_cast<size_t>(band)].busy += perf_counter() - start;
  });
  perf_stop("ground");
}

void Benchmark::run_all_frames() {
  // Every band replays the frames' random draws from this state; the generator goes on from
  // where one thread leaves it.
  frames_from_ = random_state();
  set_random_state(random_state_after(frames_from_, frame_draws * frames_per_run));
  perf_start("frame");
  perf_start("grass");
  if (!after_frame) {
    perf_stop_at("frame", run_frames(0, frames_per_run));
    return;
  }
  // Frame by frame, so that the callback sees the frame with every thread at rest.
  for (int frame = 0; frame < frames_per_run; ++frame) {
    if (frame > 0) perf_start("grass");
    perf_stop_at("frame", run_frames(frame, 1));
    after_frame(frame + 1);
    perf_start("frame");
  }
  perf_stop("frame");
}

void Benchmark::end_run(int32_t bands) {
  if (bands == 1) return;
  // Each band drew only its rows of the last object; obj_layer ends the run holding the whole
  // of it, as one thread leaves it (untimed, as the scene's own steps after the frames).
  TLayer* obj = obj_layer.get();
  draw_object_rows(band_objects_[0].objects[objects_per_frame - 1], obj, 0, obj->dy);
  std::vector<uint64_t> busy(static_cast<size_t>(bands));
  for (size_t band = 0; band < busy.size(); ++band) busy[band] = stage_ends_[band].busy;
  split().even_out(busy);
}

std::string Benchmark::run() {
  check_runnable();
  const int32_t bands = cut_bands();
  make_stamps();
  lay_grounds();
  run_all_frames();
  end_run(bands);
  return perf_report();
}

}  // namespace zsprite
