// Bad input to every command: wrong arguments exit with 2 and a usage line; files that cannot
// be read or written exit with 1 and one line naming the file; a failed output leaves neither
// a truncated file nor a temporary one behind. Also checked through the programs themselves.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/scene_fixture.h"
#include "perf.h"

namespace zsprite::testing {
namespace {

namespace fs = std::filesystem;

struct BadInput {
  std::vector<std::string> args;  // "@" stands for the case's scratch directory
  int status;
  std::string named;   // what the message must name ("@" expanded); "usage" for usage errors
  bool warns = false;  // a set-up warning comes before the failure's line
};

std::string expand(const std::string& text, const std::string& scratch) {
  std::string out = text;
  for (size_t at = out.find('@'); at != std::string::npos; at = out.find('@', at + scratch.size()))
    out.replace(at, 1, scratch);
  return out;
}

void write_text(const std::string& path, const std::string& text) {
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text.data(), static_cast<qint64>(text.size()));
}

// A scratch directory holding a good data set except where a case breaks it:
// @/bad holds a malformed picture set, @/dir is a directory, @/old.png an earlier output,
// @/img.png an image to pack.
std::string make_scratch(const QTemporaryDir& dir) {
  std::string scratch = dir.path().toStdString();
  for (const char* name : {"arab.gmx", "arab.p16", "ground.bmp"})
    fs::copy_file(sample_dir('X') + "/" + name, scratch + "/" + name);
  fs::create_directory(scratch + "/bad");
  fs::copy_file(sample_dir('X') + "/arab.p16", scratch + "/bad/arab.p16");
  fs::copy_file(sample_dir('X') + "/ground.bmp", scratch + "/bad/ground.bmp");
  write_text(scratch + "/bad/arab.gmx", "GMX\x01 truncated");
  fs::create_directory(scratch + "/dir");
  write_text(scratch + "/old.png", "an earlier output");
  QImage image(6, 5, QImage::Format_ARGB32);
  image.fill(QColor(200, 40, 90, 255));
  image.save(QString::fromStdString(scratch + "/img.png"));
  return scratch;
}

std::string read_file(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return "";
  return file.readAll().toStdString();
}

// Names of the files in a directory, so that a leftover temporary shows in a failure.
std::vector<std::string> listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class BadInputTest : public ::testing::Test {
 protected:
  void SetUp() override { perf_calibrate_with(3000000000u); }
};

TEST_F(BadInputTest, EveryCommandAnswersWithItsStatusAndNamesTheCulprit) {
  const BadInput cases[] = {
      // wrong, missing or contradictory arguments
      {{}, 2, "usage"},
      {{"render-all"}, 2, "usage"},
      {{"bench", "--runs", "-1"}, 2, "usage"},
      {{"bench", "--runs", "99999999999999999999"}, 2, "usage"},
      {{"bench", "--png"}, 2, "usage"},
      {{"bench", "--data", "@", "extra"}, 2, "usage"},
      {{"sample", "@/a", "@/b"}, 2, "usage"},
      {{"sample", "@", "--encoding"}, 2, "usage"},
      {{"sample", "@", "--encoding", "XX"}, 2, "usage"},
      {{"sample", "--encoding", "A"}, 2, "usage"},
      {{"pack"}, 2, "usage"},
      {{"pack", "-e", "A", "@/img.png"}, 2, "usage"},
      {{"pack", "-e", "Q", "-o", "@/o.gmx", "@/img.png"}, 2, "usage"},
      {{"pack", "-e", "X", "-p", "@/arab.p16", "--make-palette", "@/p.p16", "-o", "@/o.gmx",
        "@/img.png"},
       2,
       "usage"},
      {{"pack", "-e", "A", "--dither", "-o", "@/o.gmx", "@/img.png"}, 2, "usage"},
      {{"pack", "-e", "M", "--threshold", "255", "-o", "@/o.gmx", "@/img.png"}, 2, "usage"},
      {{"pack", "-e", "A", "--offset", "40000,0", "-o", "@/o.gmx", "@/img.png"}, 2, "usage"},
      {{"info"}, 2, "usage"},
      {{"info", "@/arab.gmx", "@/arab.gmx"}, 2, "usage"},
      {{"render", "@/arab.gmx"}, 2, "usage"},
      {{"render", "@/arab.gmx", "--pic", "one", "-o", "@/o.png"}, 2, "usage"},
      {{"render", "@/arab.gmx", "--background", "red", "-o", "@/o.png"}, 2, "usage"},
      {{"render", "@/arab.gmx", "-o", "@/o.xyz"}, 2, "usage"},  // no image format of that name
      {{"render", "-", "-o", "@/o.png"}, 2, "usage"},  // 'X' from stdin: no palette beside it
      {{"bench", "--data", "@", "--png", "@/frame.gmx"}, 2, "usage"},
      {{"bench", "--data", "@", "--png", "-", "--dump-frame", "-"}, 2, "usage"},
      {{"pack", "-e", "A", "--threshold", "5", "-o", "@/o.gmx", "@/img.png"},
       2,
       "usage"},  // 'A' keeps alpha
      {{"pack", "-e", "S", "-o", "@/o.gmx", "-", "-"}, 2, "usage"},
      {{"pack", "-e", "X", "--make-palette", "-", "-o", "-", "@/img.png"}, 2, "usage"},
      {{"unpack", "@/arab.gmx"}, 2, "usage"},
      {{"unpack", "-", "-o", "@/pics"}, 2, "usage"},  // 'X' from stdin: no palette beside it
      // files that cannot be read
      {{"bench", "--data", "@/missing"}, 1, "@/missing: No such file or directory"},
      {{"bench", "--data", "@/img.png"}, 1, "@/img.png: not a directory"},
      {{"info", "-"}, 1, "standard input: "},  // nothing on stdin
      {{"unpack", "@/bad/arab.gmx", "-o", "@/pics"}, 1, "@/bad/arab.gmx"},
      {{"unpack", "@/arab.gmx", "-p", "@/missing.p16", "-o", "@/pics"}, 1, "@/missing.p16"},
      {{"unpack", "@/arab.gmx", "-o", "@/old.png"}, 1, "@/old.png"},  // a file stands there
      {{"bench", "--data", "@/bad"}, 1, "@/bad/arab.gmx", true},
      {{"pack", "-e", "A", "-o", "@/o.gmx", "@/missing.png"}, 1, "@/missing.png"},
      {{"pack", "-e", "A", "-o", "@/o.gmx", "@/img.png", "@/old.png"}, 1, "@/old.png"},
      {{"pack", "-e", "X", "-p", "@/bad/arab.gmx", "-o", "@/o.gmx", "@/img.png"},
       1,
       "@/bad/arab.gmx"},
      {{"pack", "-e", "X", "-p", "@/dir", "-o", "@/o.gmx", "@/img.png"}, 1, "@/dir"},
      {{"info", "@/missing.gmx"}, 1, "@/missing.gmx"},
      {{"info", "@/bad/arab.gmx"}, 1, "@/bad/arab.gmx"},
      {{"info", "@/dir"}, 1, "@/dir"},
      {{"render", "@/bad/arab.gmx", "-o", "@/o.png"}, 1, "@/bad/arab.gmx"},
      {{"render", "@/arab.gmx", "-p", "@/missing.p16", "-o", "@/o.png"}, 1, "@/missing.p16"},
      {{"render", "@/arab.gmx", "-p", "@/arab.p16", "--pic", "999", "-o", "@/old.png"},
       1,
       "@/arab.gmx"},
      // outputs that cannot be written
      {{"bench", "--data", "@", "--png", "@/dir"}, 1, "@/dir"},
      {{"bench", "--data", "@", "--png", "@/no/such/dir/out.png"}, 1, "@/no/such/dir/out.png"},
      {{"bench", "--data", "@", "--dump-frame", "@/dir"}, 1, "@/dir"},
      {{"pack", "-e", "A", "-o", "@/dir", "@/img.png"}, 1, "@/dir"},
      {{"pack", "-e", "X", "--make-palette", "@/dir", "-o", "@/o.gmx", "@/img.png"}, 1, "@/dir"},
      {{"render", "@/arab.gmx", "-p", "@/arab.p16", "-o", "@/dir"}, 1, "@/dir"},
      {{"render", "@/arab.gmx", "-p", "@/arab.p16", "-o", "@/no/such/dir/o.png"},
       1,
       "@/no/such/dir/o.png"},
      {{"bench", "--data", "@/bad", "--png", "@/old.png"}, 1, "@/bad/arab.gmx", true},
      {{"sample", "@/old.png"}, 1, "@/old.png"},
      {{"sample", "/proc/zsprite-sample"}, 1, "/proc/zsprite-sample"},
  };
  for (const BadInput& c : cases) {
    QTemporaryDir dir;
    std::string scratch = make_scratch(dir);
    std::vector<std::string> args;
    for (const std::string& arg : c.args) args.push_back(expand(arg, scratch));
    std::string trace;
    for (const std::string& arg : c.args) trace += arg + " ";
    SCOPED_TRACE(trace);
    std::vector<std::string> before = listing(scratch);

    CliResult r = run_cli(args, !c.args.empty() && (c.args[0] == "render" || c.args[0] == "unpack")
                                    ? read_file(scratch + "/arab.gmx")
                                    : "");
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(expand(c.named, scratch)), std::string::npos) << r.err;
    if (c.status == 1) {
      // the last line is the failure, saying what failed after the command's name
      ASSERT_FALSE(r.err.empty());
      if (!c.warns) {
        const std::string failure = without_status(r.err);
        EXPECT_EQ(std::count(failure.begin(), failure.end(), '\n'), 1) << r.err;
      }
      std::string last = r.err.substr(r.err.rfind('\n', r.err.size() - 2) + 1);
      EXPECT_EQ(last.rfind("zsprite " + c.args[0] + ": ", 0), 0u) << last;
    }
    // no output appeared, none was replaced, no temporary was left
    EXPECT_EQ(listing(scratch), before);
    QFile old(QString::fromStdString(scratch + "/old.png"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("an earlier output"));
  }
}

// Messages that tell the user what to do: the whole of stderr (after bench's status line, and
// up to the usage line of a usage error).
TEST_F(BadInputTest, MessagesNameTheOptionAndWhatToDo) {
  struct Case {
    std::vector<std::string> args;  // "@" stands for the scratch directory
    int status;
    std::string message;
  };
  const Case cases[] = {
      {{"bench", "--data", "@/empty"},
       1,
       "zsprite bench: @/empty holds none of arab.gmx, arab.p16 and ground.bmp: run `zsprite "
       "sample @/empty` to make sample data\n"},
      // the files that are missing are worded one way
      {{"bench", "--data", "@/set-only"},
       1,
       "zsprite bench: warning: @/set-only/arab.p16: cannot open: No such file or directory\n"
       "zsprite bench: warning: @/set-only/ground.bmp: cannot open: No such file or directory\n"
       "zsprite bench: run: no palette (arab.p16 was not loaded) for a palette-indexed picture "
       "set\n"},
      {{"bench", "--runs", "abc"}, 2, "zsprite bench: --runs: 'abc' is not a whole number; give 1 or more\n"},
      {{"bench", "--runs", "0"}, 2, "zsprite bench: --runs: '0' is out of range; give 1 or more\n"},
      {{"bench", "--runs", "3000000000"},
       2,
       "zsprite bench: --runs: '3000000000' is out of range; give one from 1 to 2147483647\n"},
      {{"render", "@/arab.gmx", "--opacity", "33", "-o", "@/o.png"},
       2,
       "zsprite render: --opacity: '33' is out of range; give one from 0 to 32\n"},
      {{"render", "@/arab.gmx", "--pic", "one", "-o", "@/o.png"},
       2,
       "zsprite render: --pic: 'one' is not a whole number; give one from 1 to 65535\n"},
      {{"pack", "-e", "M", "--threshold", "x", "-o", "@/o.gmx", "@/img.png"},
       2,
       "zsprite pack: --threshold: 'x' is not a whole number; give one from 0 to 254\n"},
      // the encodings an option applies to, listed from the table of encodings
      {{"pack", "-e", "S", "--dither", "-o", "@/o.gmx", "@/img.png"},
       2,
       "zsprite pack: -p, --make-palette and --dither apply to the encodings C, Q and X, not 'S'\n"},
      {{"pack", "-e", "A", "--threshold", "5", "-o", "@/o.gmx", "@/img.png"},
       2,
       "zsprite pack: --threshold applies to the encodings C, M, Q, S and X, not 'A' (its alpha is "
       "kept in eighths)\n"},
      {{"render", "@/shadows.gmx", "--opacity", "16", "-o", "@/o.png"},
       1,
       "zsprite render: @/shadows.gmx: --opacity applies to sets with colours (A, C, Q, X), and "
       "this set's encoding is 'S'\n"},
      {{"render", "@/shadows.gmx", "--modulate", "FF8000", "-o", "@/o.png"},
       1,
       "zsprite render: @/shadows.gmx: --modulate applies to sets with colours (A, C, Q, X), and "
       "this set's encoding is 'S'\n"},
      {{"bench", "--data", "@", "--compare", "--chart", "@/c.txt"},
       2,
       "zsprite bench: --chart @/c.txt: the extension names no chart format that can be written "
       "(.svg, .png, .bmp, .jpg, .ppm, .tga)\n"},
  };
  QTemporaryDir dir;
  const std::string scratch = make_scratch(dir);
  fs::create_directory(scratch + "/empty");
  fs::create_directory(scratch + "/set-only");
  fs::copy_file(scratch + "/arab.gmx", scratch + "/set-only/arab.gmx");
  fs::copy_file(sample_dir('S') + "/arab.gmx", scratch + "/shadows.gmx");
  for (const Case& c : cases) {
    std::vector<std::string> args;
    for (const std::string& arg : c.args) args.push_back(expand(arg, scratch));
    SCOPED_TRACE(args[0] + " " + args[1] + " " + args[2]);
    CliResult r = run_cli(args);
    EXPECT_EQ(r.status, c.status);
    std::string err = without_status(r.err);
    if (c.status == 2) err = err.substr(0, err.find("usage: "));
    EXPECT_EQ(err, expand(c.message, scratch));
    EXPECT_FALSE(fs::exists(scratch + "/o.png"));
  }
}

// Runs a program of the build with the arguments; its exit status, or -1.
int run_program(const std::string& name, const std::vector<std::string>& args) {
  std::string self = fs::read_symlink("/proc/self/exe");
  std::string path = fs::path(self).parent_path() / name;
  if (!fs::exists(path)) return -1;
  pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<char*> argv = {path.data()};
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    ::execv(path.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The exit statuses reach the shell through the programs' main functions.
TEST_F(BadInputTest, ProgramsExitWithTheStatus) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {"zsprite", {}, 2},
      {"zsprite", {"bench", "--runs", "0"}, 2},
      {"zsprite", {"bench", "--data", "/nonexistent-zsprite-data"}, 1},
      {"zsprite-gui", {"--bogus"}, 2},
      {"zsprite-gui", {"--data"}, 2},
      {"zsprite-gui", {"--data", "/nonexistent-zsprite-data"}, 1},
  };
  for (const Case& c : cases) {
    int status = run_program(c.program, c.args);
    if (status == -1) {
      std::printf("%s was not built; skipped\n", c.program);
      continue;
    }
    EXPECT_EQ(status, c.status) << c.program << " " << (c.args.empty() ? "" : c.args[0]);
  }
}

}  // namespace
}  // namespace zsprite::testing
