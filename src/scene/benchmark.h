#pragma once
// The benchmark: its surfaces and data, the one-time set-up and the run that a press of the
// button performs. The window and the command line both drive this one object.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "band_split.h"
#include "zsprite/band_runner.h"
#include "zsprite/pictures.h"
#include "zsprite/surfaces.h"

namespace zsprite {

/// Loads the background image file_name and returns it drawn, unscaled at (0, 0), onto a new
/// width x height bitmap in the pixel format of the colour mode. Throws std::runtime_error with
/// a one-line message naming the file when it cannot be loaded.
using BackgroundLoader = std::function<std::unique_ptr<Bitmap16>(const std::string& file_name,
                                                                 int32_t width, int32_t height)>;

/// 'Z' for an encoding letter that prints, else "byte 0": how messages name a set's encoding.
std::string encoding_letter_text(uint8_t letter);

/// The benchmark's surfaces and data, its set-up and its run.
///
/// The run can use several threads: the stages that write the window-size surfaces (the
/// ground, the grass merges, the object pastes, the flatten and the window transfers) are cut
/// into horizontal bands, one a thread of a BandRunner, whose edges move between runs toward
/// equal times (BandSplit); each band draws its own rows through row views, and
/// each band draws its rows of the objects of a frame that reach into it, each into a layer of
/// its own, before it pastes them. No stage of a band reads another band's rows or layers, so
/// each band goes through the 30 frames' stages (five a frame) without waiting for the others,
/// and notes when it ends each one; a stage's timer then holds the time from the moment the
/// stage before was done on every band to the moment it was. Each band replays the random numbers it needs
/// from the state the stage starts from, the same numbers in the scene's order, and the
/// generator goes on as one thread leaves it; so every thread count paints the same pixels.
/// With one thread the stages run whole on the caller.
class Benchmark {
 public:
  static constexpr int frames_per_run = 30;
  static constexpr int objects_per_frame = 10;
  /// The picture area the scene was made for; a larger screen repeats the background at this
  /// size.
  static constexpr int32_t ground_tile_width = 800, ground_tile_height = 600;

  Benchmark();
  ~Benchmark();
  Benchmark(const Benchmark&) = delete;
  Benchmark& operator=(const Benchmark&) = delete;

  /// Threads that render each run: 1 (the default) draws everything on the calling thread, 0
  /// one per core. Starts the worker threads once, here; not to be called during a run.
  /// Throws std::invalid_argument for a negative count.
  void set_threads(int32_t threads);
  /// The threads a run uses, the caller included (0 resolved to the cores).
  int32_t threads() const;

  /// The set-up after the screen bitmap exists (sized and in the colour mode's format): the
  /// window surface over it, the z-layers and layers, the picture set, the palette and the
  /// background. An exception ends the set-up at that step, leaving later members null, as
  /// the window's start-up expects. Files that are missing or refused leave a warning; a set
  /// that no run can draw (one of no pictures) is refused (refusal()).
  void set_up(Bitmap16& screen_bitmap, const BackgroundLoader& load_background);

  /// One press of the button: renders the 30 frames into the screen bitmap and returns the
  /// timing report. Throws ELayerException, EPicException, or std::runtime_error when the
  /// picture set or palette is missing, or with refusal() when set_up refused the set.
  std::string run();

  /// What set_up found missing or refused, one line each.
  const std::vector<std::string>& warnings() const { return warnings_; }
  /// True when set_up found none of the data files (arab.gmx, arab.p16, ground.bmp) in the data
  /// directory: not a damaged set-up but no data at all, which `zsprite sample DIR` makes.
  bool no_data_files() const { return no_data_files_; }
  static constexpr const char* data_files_text = "arab.gmx, arab.p16 and ground.bmp";

  /// Why set_up refused the data, in one line naming the file ("DIR/arab.gmx: the set holds no
  /// pictures"); empty when runs may go.
  const std::string& refusal() const { return refusal_; }

  /// When set, called with the frame's number (1 to 30) each time a frame has reached the
  /// screen bitmap. "frame" is stopped around the call, so its own time is not counted, but
  /// what it does to the caches still shows in the next frame's timings.
  std::function<void(int frame)> after_frame;

  /// Where the data files are read: empty for the current directory (the program's own
  /// behaviour, with data_path emptied), else a directory; set before set_up.
  std::string data_dir;

  std::unique_ptr<TWin> screen_win;
  std::unique_ptr<TZLayer> scene_zlayer, grass_zlayer, obj_zlayer, ground_zlayer;
  std::unique_ptr<TLayer> frame_layer, grass_layer, obj_layer, ground_layer;
  std::unique_ptr<TPicSet> pic_set;
  std::unique_ptr<TPalette16> palette;

  static constexpr int stages_per_frame = 5;  ///< grass, draw, paste, copy, win

 private:
  // An object of a frame as each band draws it from its replay of the random numbers.
  struct BandObject {
    int32_t x, y;
    uint16_t z;
    uint16_t pics[2];
  };
  // A band's objects of the frame, on lines of their own.
  struct alignas(64) BandObjects {
    BandObject objects[objects_per_frame];
  };
  // The layers and state of `bands` bands, made when a run needs more than there are.
  void make_bands(int32_t bands);
  // The layer band `band` draws object i into.
  TLayer* object_layer(size_t band, size_t i) const;
  // Rows [r0, r1) of an object, drawn into those rows of `layer` as they are when the whole
  // object is drawn.
  void draw_object_rows(const BandObject& object, TLayer* layer, int32_t r0, int32_t r1) const;
  // The ground for band `band` of split(): the background, the grass stamps whose numbers
  // follow `stamps_from` that reach into the band, and the copy into ground_zlayer.
  void lay_ground(uint32_t stamps_from, int32_t band);
  // The stages of a frame, for the band [y0, y0 + dy) or band `band` of split(): the grass
  // merges; the objects' draws (the band's rows of each object that reaches it); their pastes;
  // the flatten; the two window transfers.
  void merge_grass(int frame, int32_t y0, int32_t dy) const;
  void draw_objects(int frame, int32_t band);
  void paste_objects(int32_t band) const;
  void flatten(int32_t y0, int32_t dy) const;
  void transfer_to_window(int32_t y0, int32_t dy) const;
  // The steps of a run: its checks (throwing what run() throws); the bands cut for the thread
  // count (returning how many); the stamps of grass and object made and every band's z-layers
  // cleared; the ground of every band, timed as "ground"; the 30 frames, timed; and after
  // them, on several bands, the last object drawn whole and the band edges evened out.
  void check_runnable() const;
  int32_t cut_bands();
  void make_stamps();
  void lay_grounds();
  void run_all_frames();
  void end_run(int32_t bands);
  // Stage `stage` of the frames from `first` on (five a frame) for band `band` of split().
  void run_stage(int first, int32_t stage, int32_t band);
  // Frames first .. first + count - 1, "frame" and "grass" started before: every band goes
  // through their stages, then the stage timers are set from when each stage was done on every
  // band. Returns the counter at the end of the last stage, where "win" is stopped.
  uint64_t run_frames(int first, int count);

  std::vector<std::string> warnings_;
  std::string refusal_;
  bool no_data_files_ = false;
  // One runner per thread count asked for, kept so that switching back costs no thread starts,
  // with its cut into bands: one band a thread, for every stage. Smaller bands would let a
  // thread that is done early take rows of another's share, and each such row's lines would
  // then have to cross between the cores twice; the stages of scattered sprites would also
  // look at every sprite once more a band. So the bands are evened out between runs instead,
  // by their times.
  // Each goes on from the band edges its own runs moved to.
  struct ThreadCount {
    std::unique_ptr<BandRunner> runner;
    BandSplit split;
  };
  std::vector<ThreadCount> thread_counts_;
  size_t current_ = 0;  // the thread count set_threads chose
  BandSplit& split() { return thread_counts_[current_].split; }
  const BandSplit& split() const { return thread_counts_[current_].split; }
  // band(b) for every band b of split(), one a thread: the runner's bands are the split's by
  // number, one "row" each, so thread t takes band t.
  template <class Band>
  void run_bands(Band band) {
    thread_counts_[current_].runner->run(split().bands(), 1,
                                         [band](int32_t b, int32_t) { band(b); });
  }
  // Each band draws the rows of the objects that fall in its own rows into layers of its own,
  // one an object, and pastes them from there: an object across a band edge is drawn in part
  // by each band it reaches (a row view of the layer: the same pixels in those rows as the
  // whole object drawn). Sharing one layer an object would cost more than the cut: its lines
  // would cross between the cores twice a frame (read by the other band's paste, then taken
  // back by the next frame's clear). So every band pastes the object one thread would have,
  // and no layer is touched by two threads. Band 0's last object layer is obj_layer, which is
  // drawn whole at the end of a run on more threads, so it ends holding the last object as it
  // does on one thread; band 0's grass draws, whose result is not used, go into grass_layer,
  // each other band's into a copy of the stamp. The layers of a band are made at the first run
  // that has it.
  std::vector<std::unique_ptr<TLayer>> extra_layers_;  // every layer but obj_layer, grass_layer
  std::vector<TLayer*> obj_layers_;                    // objects_per_frame a band
  std::vector<TLayer*> grass_draw_layers_;             // one a band
  std::vector<BandObjects> band_objects_;              // one a band
  // The counter at the end of each stage of a run, as a band saw it, and the counter steps the
  // band was busy in the run (the ground and the frames).
  struct alignas(64) BandStageEnds {
    uint64_t at[frames_per_run * stages_per_frame];
    uint64_t busy;
  };
  std::vector<BandStageEnds> stage_ends_;  // one a band
  // A grass stamp of the ground that reaches into a band.
  struct GroundStamp {
    int32_t x, y;
    uint16_t z;
  };
  std::vector<std::vector<GroundStamp>> band_stamps_;  // room for every stamp, one a band
  uint32_t frames_from_ = 0;   // the random state the frames' draws start from
  int32_t transfer_rows_ = 1;  // rows a piece of the window transfers
};

}  // namespace zsprite
