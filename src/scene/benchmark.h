#pragma once
// The benchmark: its surfaces and data, the one-time set-up and the run that a press of the
// button performs. The window and the command line both drive this one object.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zsprite/pictures.h"
#include "zsprite/surfaces.h"

namespace zsprite {

/// Loads the background image file_name and returns it drawn, unscaled at (0, 0), onto a new
/// width x height bitmap in the pixel format of the colour mode. Throws std::runtime_error with
/// a one-line message naming the file when it cannot be loaded.
using BackgroundLoader = std::function<std::unique_ptr<Bitmap16>(const std::string& file_name,
                                                                 int32_t width, int32_t height)>;

/// The benchmark's surfaces and data, its set-up and its run.
class Benchmark {
 public:
  static constexpr int frames_per_run = 30;

  /// The set-up after the screen bitmap exists (sized and in the colour mode's format): the
  /// window surface over it, the z-layers and layers, the picture set, the palette and the
  /// background. An exception ends the set-up at that step, leaving later members null, as
  /// the window's start-up expects. Files that are missing or refused leave a warning.
  void set_up(Bitmap16& screen_bitmap, const BackgroundLoader& load_background);

  /// One press of the button: renders the 30 frames into the screen bitmap and returns the
  /// timing report. Throws ELayerException, EPicException, or std::runtime_error when the
  /// picture set or palette is missing.
  std::string run();

  /// What set_up found missing or refused, one line each.
  const std::vector<std::string>& warnings() const { return warnings_; }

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

 private:
  std::vector<std::string> warnings_;
};

}  // namespace zsprite
