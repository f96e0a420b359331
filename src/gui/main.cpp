// zsprite-gui [--data DIR]: the benchmark's window. DIR (default: the current directory) holds
// arab.gmx, arab.p16 and ground.bmp.
#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "main_window.h"
#include "perf.h"
#include "zsprite/cpu.h"
#include "zsprite/version.h"

namespace {

constexpr const char* usage_lines =
    "usage: zsprite-gui [--data DIR]\n"
    "       zsprite-gui --help | --version\n";

constexpr const char* headless_hint = "`zsprite bench` runs the benchmark headless";

std::string help() {
  return std::string(usage_lines) +
         "Each press of the window's button (or Enter, or Space) renders the next 30 frames of "
         "the\n"
         "scene. The caption shows the timing report, in seconds summed over every run so far; a\n"
         "label beside the button shows this run's own stages in milliseconds, or its error, and\n"
         "drop-downs choose the kernel level and the thread count of the next run.\n"
         "\n"
         "Options:\n"
         "  --data DIR       Directory of arab.gmx, arab.p16 and ground.bmp (default: here)\n"
         "  -h, --help       Print this help and exit (no display needed)\n"
         "  --version        Print the version and exit (no display needed)\n"
         "  -platform NAME   Qt's platform plugin (xcb, wayland, offscreen, ...); Qt's other\n"
         "                   options are taken as well\n"
         "\n"
         "Environment:\n"
         "  ZSPRITE_SIMD     The kernel level the window starts with (" +
         zsprite::simd_level_names +
         ")\n"
         "  DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM\n"
         "                   Where the window opens; without any of them zsprite-gui stops at\n"
         "                   once (" +
         headless_hint + ")\n";
}

int usage_error(const std::string& problem) {
  std::fprintf(stderr, "zsprite-gui: %s\n%s", problem.c_str(), usage_lines);
  return 2;
}

bool is_set(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

// A platform chosen on the command line (Qt takes -platform and --platform).
bool platform_argument(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
      return true;
  return false;
}

// While the application is made, Qt's platform plugin reports a display it cannot reach with a
// warning and then ends the process with a fatal message of several lines. Those become one
// line and exit status 1; the warnings of a start that succeeds are passed on afterwards.
struct PlatformStart {
  static inline QtMessageHandler previous = nullptr;
  static inline std::vector<std::pair<QtMsgType, QString>> held;
  static inline QString first_reason;

  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const bool platform = context.category && std::strncmp(context.category, "qt.qpa", 6) == 0;
    if (type == QtFatalMsg) {
      const QString reason = first_reason.isEmpty()
                                 ? QStringLiteral("no Qt platform plugin could be started")
                                 : first_reason;
      std::fprintf(stderr, "zsprite-gui: no display: %s; %s\n", reason.toLocal8Bit().constData(),
                   headless_hint);
      std::fflush(stderr);
      std::_Exit(1);
    }
    if (!platform) {
      if (previous) previous(type, context, message);
      return;
    }
    if (first_reason.isEmpty()) first_reason = message.trimmed();
    held.emplace_back(type, message);
  }

  PlatformStart() { previous = qInstallMessageHandler(handle); }
  ~PlatformStart() {
    qInstallMessageHandler(previous);
    for (const auto& [type, message] : held)
      if (previous)
        previous(type, QMessageLogContext(), message);
      else
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Answered before anything needs a display or the one-second calibration.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(help().c_str(), stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("zsprite-gui %s\n", zsprite::version());
      return 0;
    }
  }
  zsprite::SimdLevel level;
  if (const char* wanted = std::getenv("ZSPRITE_SIMD");
      wanted && !zsprite::simd_level_from_name(wanted, &level)) {
    std::fprintf(stderr, "zsprite-gui: ZSPRITE_SIMD '%s' is not a kernel level; allowed: %s\n",
                 wanted, zsprite::simd_level_names);
    return 2;
  }
  // Qt would pick xcb and abort the process with several lines of its own.
  if (!is_set("DISPLAY") && !is_set("WAYLAND_DISPLAY") && !is_set("QT_QPA_PLATFORM") &&
      !platform_argument(argc, argv)) {
    std::fprintf(stderr, "zsprite-gui: no display: DISPLAY and WAYLAND_DISPLAY are unset; %s\n",
                 headless_hint);
    return 1;
  }

  std::unique_ptr<QApplication> app;
  {
    PlatformStart start;
    app = std::make_unique<QApplication>(argc, argv);  // takes Qt's own options out of argv
  }
  const char* data_dir = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--data") == 0) {
      if (i + 1 >= argc) return usage_error("--data needs a directory");
      data_dir = argv[++i];
    } else if (std::strncmp(argv[i], "--data=", 7) == 0) {
      data_dir = argv[i] + 7;
    } else {
      return usage_error(std::string("unexpected argument '") + argv[i] + "'");
    }
  }
  if (data_dir && !QDir::setCurrent(QString::fromLocal8Bit(data_dir))) {
    std::fprintf(stderr, "zsprite-gui: %s: cannot change to this directory\n", data_dir);
    return 1;
  }

  zsprite::perf_calibrate();  // one second against a sleep, before anything is timed

  zsprite::gui::MainWindow window;
  window.show();
  return app->exec();
}
