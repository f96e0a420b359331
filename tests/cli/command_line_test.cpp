// The argument forms every command takes: --help and --version, --opt=value, joined short
// options, "--" before arguments that look like options.
#include <gtest/gtest.h>

#include <QFile>

#include "cli/image_fixture.h"
#include "command.h"
#include "zsprite/perf.h"

namespace zsprite::testing {
namespace {

struct Form {
  std::vector<std::string> args;  // "@" stands for the case's workspace directory
  int status;
  std::string out_begins;   // what standard output starts with ("@" expanded)
  std::string made;         // a file the case must have written, or ""
};

std::string expand(std::string text, const std::string& dir) {
  for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + dir.size()))
    text.replace(at, 1, dir);
  return text;
}

TEST(CommandLine, CommonFormsWorkOnEveryCommand) {
  const Form forms[] = {
      {{"--version"}, 0, cli::version_text() + "\n", ""},
      {{"--help"}, 0, "usage:\n  zsprite bench", ""},
      {{"-h"}, 0, "usage:\n  zsprite bench", ""},
      {{"bench", "--help"}, 0, "usage: zsprite bench [--data DIR]", ""},
      {{"sample", "--help"}, 0, "usage: zsprite sample DIR", ""},
      {{"pack", "-h"}, 0, "usage: zsprite pack -e A|C|M|Q|S|X", ""},
      {{"info", "--help"}, 0, "usage: zsprite info SET.gmx", ""},
      {{"render", "--help"}, 0, "usage: zsprite render SET.gmx", ""},
      // --opt=value and a short option joined to its value
      {{"sample", "--encoding=Q", "@/sample"}, 0, "wrote arab.gmx (40 pictures, encoding 'Q')", "@/sample/arab.gmx"},
      {{"pack", "-eS", "--output=@/s.gmx", "@/img.png"}, 0, "wrote @/s.gmx: 1 picture, encoding 'S'", "@/s.gmx"},
      {{"pack", "-e", "S", "--threshold=10", "-o@/t.gmx", "@/img.png"}, 0, "wrote @/t.gmx", "@/t.gmx"},
      // "--" ends the options: a file whose name begins with '-'
      {{"pack", "-e", "S", "-o", "@/d.gmx", "--", "@/img.png"}, 0, "wrote @/d.gmx", "@/d.gmx"},
      {{"sample", "--encoding", "S", "--", "-dash"}, 0, "wrote arab.gmx", "-dash/arab.gmx"},
  };
  for (const Form& form : forms) {
    Workspace ws;
    std::string dir = ws.save("img.png", make_image(3, 2, [](int x, int) { return qRgba(10, 20, 30, x * 100); }));
    dir.erase(dir.rfind('/'));
    std::vector<std::string> args;
    std::string trace;
    for (const std::string& arg : form.args) {
      args.push_back(expand(arg, dir));
      trace += arg + " ";
    }
    SCOPED_TRACE(trace);
    const bool relative = !form.made.empty() && form.made[0] != '@';
    if (relative) {
      ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir)));
    }
    CliResult r = run_cli(args);
    EXPECT_EQ(r.status, form.status) << r.err;
    const std::string begins = expand(form.out_begins, dir);
    EXPECT_EQ(r.out.substr(0, begins.size()), begins) << r.out;
    if (!form.made.empty()) {
      EXPECT_TRUE(QFile::exists(QString::fromStdString(expand(form.made, dir))));
    }
    if (relative) {
      QDir::setCurrent(QDir::tempPath());
    }
  }
}

// Only bench times anything, so only bench waits the second that the calibration takes.
TEST(CommandLine, OnlyBenchCalibratesTheTimers) {
  Workspace ws;
  const std::string image = ws.save("img.png", make_image(3, 2, [](int, int) { return qRgb(1, 2, 3); }));
  const std::string set = ws.path("s.gmx");
  const std::vector<std::vector<std::string>> quick = {
      {"--help"},
      {"--version"},
      {"bench", "--help"},
      {"pack", "-e", "S", "-o", set, image},
      {"info", set},
      {"render", set, "-o", ws.path("s.png")},
      {"sample", ws.path("sample"), "--encoding", "S"},
      {"info", ws.path("sample/arab.gmx")},
  };
  for (const auto& args : quick) {
    perf_reset();
    CliResult r = run_cli(args);
    EXPECT_EQ(r.status, 0) << args[0] << ": " << r.err;
    EXPECT_FALSE(perf_calibrated()) << args[0];
  }
  perf_reset();
  CliResult r = run_cli({"bench", "--data", ws.path("sample")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(perf_calibrated());
}

}  // namespace
}  // namespace zsprite::testing
