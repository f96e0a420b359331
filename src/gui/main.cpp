// zsprite-gui [--data DIR]: the benchmark's window. DIR (default: the current directory) holds
// arab.gmx, arab.p16 and ground.bmp.
#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "main_window.h"
#include "perf.h"
#include "zsprite/cpu.h"
#include "zsprite/version.h"

namespace {

// Serves both --help on standard output and the error for an unexpected argument on standard
// error.
std::string usage() {
  return std::string(
             "usage: zsprite-gui [--data DIR]\n"
             "       zsprite-gui --help | --version\n"
             "Each press of the window's button (or Enter, or Space) renders the next 30 frames of "
             "the\n"
             "scene and shows the timing report in the caption; drop-downs beside it choose the\n"
             "kernel level and the thread count of the next run, and a label shows the last run's\n"
             "stages in milliseconds, or its error.\n"
             "\n"
             "Options:\n"
             "  --data DIR       Directory of arab.gmx, arab.p16 and ground.bmp (default: here)\n"
             "  -h, --help       Print this help and exit (no display needed)\n"
             "  --version        Print the version and exit (no display needed)\n"
             "  -platform NAME   Qt's platform plugin (xcb, wayland, offscreen, ...); Qt's other\n"
             "                   options are taken as well\n"
             "\n"
             "Environment:\n"
             "  ZSPRITE_SIMD     The kernel level the window starts with (") +
         zsprite::simd_level_names + ")\n";
}

}  // namespace

// Exit codes: 0 after --help or --version, 2 for a bad argument or ZSPRITE_SIMD value, 1 when the
// data directory cannot be entered, otherwise the event loop's result.
int main(int argc, char** argv) {
  // Answered before anything needs a display or the one-second calibration.
  for (int i = 1; i < argc; ++i) {
    // The scan looks at every position, so "--data --help" prints the help instead of naming a
    // directory.
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(usage().c_str(), stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("zsprite-gui %s\n", zsprite::version());
      return 0;
    }
  }
  zsprite::SimdLevel level;
  // An unset variable passes. The name is only checked here; the parsed level is not read again in
  // main.
  if (const char* wanted = std::getenv("ZSPRITE_SIMD");
      wanted && !zsprite::simd_level_from_name(wanted, &level)) {
    std::fprintf(stderr, "zsprite-gui: ZSPRITE_SIMD '%s' is not a kernel level; allowed: %s\n",
                 wanted, zsprite::simd_level_names);
    return 2;
  }

  zsprite::perf_calibrate();  // one second against a sleep, before anything is timed

  QApplication app(argc, argv);  // takes Qt's own options (-platform, ...) out of argv
  const char* data_dir = nullptr;
  for (int i = 1; i < argc; ++i) {
    // A --data in last place has no value and is rejected like an unknown argument. The value is
    // consumed by ++i below, and when the option is repeated the last directory wins.
    if (std::strcmp(argv[i], "--data") != 0 || i + 1 >= argc) {
      std::fprintf(stderr, "zsprite-gui: unexpected argument '%s'\n%s", argv[i], usage().c_str());
      return 2;
    }
    data_dir = argv[++i];
  }
  // Has to happen before the window is built, because its constructor already sets up the
  // benchmark and loads the background.
  if (data_dir && !QDir::setCurrent(QString::fromLocal8Bit(data_dir))) {
    std::fprintf(stderr, "zsprite-gui: %s: cannot change to this directory\n", data_dir);
    return 1;
  }

  // Declared after app, so the widgets are destroyed while the application object still exists.
  zsprite::gui::MainWindow window;
  window.show();
  return app.exec();
}
