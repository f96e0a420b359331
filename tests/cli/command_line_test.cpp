// The argument forms every command takes (--help and --version, --opt=value, joined short
// options, "--", "-" for the standard streams) and how outputs are written: through
// symlinks, devices and FIFOs, and whole or not at all when the disk fills.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "cli/image_fixture.h"
#include "cli/scene_fixture.h"
#include "command.h"
#include "perf.h"

namespace zsprite::testing {
namespace {

namespace fs = std::filesystem;

std::string expand(std::string text, const std::string& dir) {
  for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + dir.size()))
    text.replace(at, 1, dir);
  return text;
}

std::string file_bytes(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return "";
  return file.readAll().toStdString();
}

// A workspace holding img.png (3x2, alpha 0, 100, 200), an 'X' set with its palette
// (set.gmx, set.p16) and a sample data directory (sample/).
struct Files {
  Workspace ws;
  std::string dir;
  Files() {
    dir =
        ws.save("img.png", make_image(3, 2, [](int x, int) { return qRgba(10, 20, 30, x * 100); }));
    dir.erase(dir.rfind('/'));
    CliResult r = run_cli({"pack", "-e", "X", "--make-palette", dir + "/set.p16", "-o",
                           dir + "/set.gmx", dir + "/img.png"});
    if (r.status != 0) throw std::runtime_error(r.err);
    r = run_cli({"sample", dir + "/sample", "--encoding", "S"});
    if (r.status != 0) throw std::runtime_error(r.err);
  }
};

struct Form {
  std::vector<std::string> args;  // "@" stands for the workspace directory
  std::string input;              // standard input: "" or "@/FILE", that file's bytes
  std::string out_begins;         // what standard output starts with ("@" expanded)
  std::string made;               // a file the case must have written, or ""
};

TEST(CommandLine, CommonFormsWorkOnEveryCommand) {
  const std::string png = "\x89PNG\r\n";
  const Form forms[] = {
      // the version that project() states
      {{"--version"}, "", std::string("zsprite ") + ZSPRITE_PROJECT_VERSION + "\n", ""},
      {{"--help"}, "", "usage:\n  zsprite bench", ""},
      {{"-h"}, "", "usage:\n  zsprite bench", ""},
      {{"bench", "--help"}, "", "usage: zsprite bench [--data DIR]", ""},
      {{"sample", "--help"}, "", "usage: zsprite sample DIR", ""},
      {{"pack", "-h"}, "", "usage: zsprite pack -e A|C|M|Q|S|X", ""},
      {{"info", "--help"}, "", "usage: zsprite info SET.gmx", ""},
      {{"render", "--help"}, "", "usage: zsprite render SET.gmx", ""},
      {{"unpack", "--help"}, "", "usage: zsprite unpack SET.gmx", ""},
      {{"unpack", "-", "-p", "@/set.p16", "-o", "@/pics"},
       "@/set.gmx",
       "wrote 1 picture of standard input",
       "@/pics/00001.png"},
      // --opt=value and a short option joined to its value
      {{"sample", "--encoding=Q", "@/q"},
       "",
       "wrote arab.gmx (40 pictures, encoding 'Q')",
       "@/q/arab.gmx"},
      {{"pack", "-eS", "--output=@/s.gmx", "@/img.png"},
       "",
       "wrote @/s.gmx: 1 picture, encoding 'S'",
       "@/s.gmx"},
      {{"pack", "-e", "S", "--threshold=10", "-o@/t.gmx", "@/img.png"},
       "",
       "wrote @/t.gmx",
       "@/t.gmx"},
      {{"bench", "--data=@/sample", "--runs=1", "--dump-frame=@/f.raw"}, "", "ground:", "@/f.raw"},
      // "--" ends the options: names that begin with '-'
      {{"pack", "-e", "S", "-o", "@/d.gmx", "--", "@/img.png"}, "", "wrote @/d.gmx", "@/d.gmx"},
      {{"sample", "--encoding", "S", "--", "-dash"}, "", "wrote arab.gmx", "-dash/arab.gmx"},
      // "-": standard input, standard output
      {{"info", "-"}, "@/set.gmx", "standard input: ", ""},
      {{"render", "-", "-p", "@/set.p16", "-o", "@/from-stdin.bmp"},
       "@/set.gmx",
       "wrote @/from-stdin.bmp",
       "@/from-stdin.bmp"},
      {{"render", "@/set.gmx", "-o", "-"}, "", png, ""},
      {{"pack", "-e", "Q", "-p", "@/set.p16", "-o", "-", "-"}, "@/img.png", "ZSPS", ""},
      {{"bench", "--data", "@/sample", "--png", "-"}, "", png, ""},
  };
  for (const Form& form : forms) {
    Files files;
    std::vector<std::string> args;
    std::string trace;
    for (const std::string& arg : form.args) {
      args.push_back(expand(arg, files.dir));
      trace += arg + " ";
    }
    SCOPED_TRACE(trace);
    const bool relative = !form.made.empty() && form.made[0] != '@';
    if (relative) {
      ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(files.dir)));
    }
    CliResult r =
        run_cli(args, form.input.empty() ? "" : file_bytes(expand(form.input, files.dir)));
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string begins = expand(form.out_begins, files.dir);
    EXPECT_EQ(r.out.substr(0, begins.size()), begins) << r.out.substr(0, 200);
    if (!form.made.empty()) {
      EXPECT_TRUE(QFile::exists(QString::fromStdString(expand(form.made, files.dir))));
    }
    if (relative) {
      QDir::setCurrent(QDir::tempPath());
    }
  }
}

// What went to standard output is the file itself: the rendered image, and the set packed
// from an image read from standard input.
// docs/cli.md opens with the usage block that `zsprite --help` prints, word for word, so the
// reference cannot drift from the options as the program declares them.
TEST(CommandLine, TheReferencesUsageBlockIsWhatHelpPrints) {
  std::ifstream file(std::string(ZSPRITE_SOURCE_DIR) + "/docs/cli.md");
  ASSERT_TRUE(file) << ZSPRITE_SOURCE_DIR "/docs/cli.md";
  const std::string doc((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const size_t open = doc.find("```\n");
  ASSERT_NE(open, std::string::npos);
  const size_t close = doc.find("```\n", open + 4);
  ASSERT_NE(close, std::string::npos);
  std::string block = doc.substr(open + 4, close - open - 4);
#ifndef ZSPRITE_FREETYPE
  // A build without FreeType has no `font` command, and its help no line for it.
  const size_t font = block.find("  zsprite font ");
  if (font != std::string::npos) block.erase(font, block.find('\n', font) + 1 - font);
#endif

  CliResult help = run_cli({"--help"});
  ASSERT_EQ(help.status, 0);
  const std::string usage = help.out.substr(0, help.out.find("\n\n") + 1);
  EXPECT_EQ(block, usage) << "docs/cli.md's first block should be the usage lines of "
                             "`build/bin/zsprite --help`";
}

TEST(CommandLine, StandardStreamsCarryTheFiles) {
  Files files;
  CliResult r = run_cli({"render", files.dir + "/set.gmx", "-o", "-"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.rfind("wrote -: ", 0), 0u) << r.err;
  ASSERT_EQ(run_cli({"render", files.dir + "/set.gmx", "-o", files.dir + "/file.png"}).status, 0);
  EXPECT_EQ(r.out, file_bytes(files.dir + "/file.png"));

  r = run_cli({"pack", "-e", "S", "-o", "-", "-"}, file_bytes(files.dir + "/img.png"));
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(
      run_cli({"pack", "-e", "S", "-o", files.dir + "/file.gmx", files.dir + "/img.png"}).status,
      0);
  EXPECT_EQ(r.out, file_bytes(files.dir + "/file.gmx"));
}

// Reads a FIFO to its end on a thread of its own, since opening it for writing waits for a reader.
class FifoReader {
 public:
  explicit FifoReader(const std::string& path)
      : thread_([this, path] { bytes_ = file_bytes(path); }) {}
  std::string bytes() {
    thread_.join();
    return bytes_;
  }

 private:
  std::string bytes_;
  std::thread thread_;
};

// An output that is a symlink, a FIFO or a device is written through and stays what it is;
// the same bytes as a plain file would get.
TEST(CommandLine, OutputsThatAreNotRegularFilesAreWrittenThrough) {
  struct Case {
    std::vector<std::string> args;  // "OUT" stands for the output
  };
  const Case cases[] = {
      {{"pack", "-e", "S", "-o", "OUT", "@/img.png"}},
      {{"pack", "-e", "X", "--make-palette", "OUT", "-o", "@/other.gmx", "@/img.png"}},
      {{"render", "@/set.gmx", "-o", "OUT"}},
      {{"bench", "--data", "@/sample", "--dump-frame", "OUT"}},
      {{"bench", "--data", "@/sample", "--png", "OUT"}},
  };
  for (const Case& c : cases) {
    Files files;
    auto args_for = [&](const std::string& out) {
      std::vector<std::string> args;
      for (const std::string& arg : c.args)
        args.push_back(arg == "OUT" ? out : expand(arg, files.dir));
      return args;
    };
    SCOPED_TRACE(c.args[0] + " " + c.args[c.args[0] == "bench" ? 3 : 3]);
    ASSERT_EQ(run_cli(args_for(files.dir + "/plain")).status, 0);
    const std::string expected = file_bytes(files.dir + "/plain");
    ASSERT_FALSE(expected.empty());

    // a symlink to a file stays a symlink, and the file receives the bytes
    const std::string target = files.dir + "/target", link = files.dir + "/link";
    {
      QFile old(QString::fromStdString(target));
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("old, and longer than nothing");
    }
    fs::create_symlink(target, link);
    CliResult r = run_cli(args_for(link));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(file_bytes(target), expected);

    // a symlink to a name that is not there yet creates the file it names
    fs::create_symlink(files.dir + "/new", files.dir + "/dangling");
    EXPECT_EQ(run_cli(args_for(files.dir + "/dangling")).status, 0);
    EXPECT_TRUE(fs::is_symlink(files.dir + "/dangling"));
    EXPECT_EQ(file_bytes(files.dir + "/new"), expected);

    // a FIFO receives the bytes and stays a FIFO
    const std::string fifo = files.dir + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    FifoReader reader(fifo);
    r = run_cli(args_for(fifo));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(reader.bytes(), expected);
    EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);

    // a device
    r = run_cli(args_for("/dev/null"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fs::status("/dev/null").type(), fs::file_type::character);
  }
}

struct ChildResult {
  int status = -1;
  std::string err;
};

// Runs the zsprite program of the build with its files limited to `limit` bytes, as on a
// nearly full disk; SIGXFSZ is ignored, so a write past the limit fails with EFBIG. The
// program itself, so that what libraries print on its stderr shows.
ChildResult run_with_file_limit(const std::vector<std::string>& args, rlim_t limit) {
  const std::string program = fs::read_symlink("/proc/self/exe").parent_path() / "zsprite";
  int pipe_fds[2];
  if (!fs::exists(program) || ::pipe(pipe_fds) != 0) return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipe_fds[1], 2);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    if (!std::freopen("/dev/null", "w", stdout)) ::_exit(127);
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit rl{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &rl);
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  ChildResult result;
  char chunk[4096];
  ssize_t got;
  while ((got = ::read(pipe_fds[0], chunk, sizeof chunk)) > 0)
    result.err.append(chunk, static_cast<size_t>(got));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// A write that fails for want of space gives one line with the system's reason and leaves no
// file behind, not even the one of a pair that fitted.
TEST(CommandLine, FullDiskLeavesNothingBehindAndSaysWhy) {
  const std::vector<std::string> cases[] = {
      {"pack", "-e", "X", "--make-palette", "@/out.p16", "-o", "@/out.gmx",
       "@/big.png"},  // the palette fits
      {"render", "@/set.gmx", "--pic", "1", "-o", "@/out.bmp"},
      {"bench", "--data", "@/sample", "--png", "@/out.png", "--dump-frame", "@/out.raw"},
      {"sample", "@/new"},
  };
  for (const auto& c : cases) {
    Files files;
    files.ws.save("big.png", make_image(300, 100, [](int x, int y) {
                    return qRgb(x & 0xF0, y * 2, (x ^ y) & 0xF8);
                  }));
    std::vector<std::string> args;
    for (const std::string& arg : c) args.push_back(expand(arg, files.dir));
    SCOPED_TRACE(c[0]);
    const QStringList before = files.ws.files();
    ChildResult r = run_with_file_limit(args, 600);
    if (r.status == -1) GTEST_SKIP() << "the zsprite program was not built";
    EXPECT_EQ(r.status, 1) << r.err;
    // one line naming a file of the command and the system's reason (after bench's line that
    // says what ran)
    const std::string failure = without_status(r.err);
    EXPECT_EQ(std::count(failure.begin(), failure.end(), '\n'), 1) << r.err;
    EXPECT_EQ(failure.rfind("zsprite " + c[0] + ": " + files.dir + "/", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(std::string(": ") + std::strerror(EFBIG) + "\n"), std::string::npos)
        << r.err;
    QStringList after = files.ws.files();
    if (c[0] == "sample") after.removeOne("new");  // the directory is made first, and stays
    EXPECT_EQ(after, before);
    if (c[0] == "sample") {
      EXPECT_TRUE(QDir(QString::fromStdString(files.dir + "/new")).isEmpty());
    }
  }
}

// Only bench times anything, so only bench waits the second that the calibration takes.
TEST(CommandLine, OnlyBenchCalibratesTheTimers) {
  Files files;
  const std::vector<std::vector<std::string>> quick = {
      {"--help"},
      {"--version"},
      {"bench", "--help"},
      {"pack", "-e", "S", "-o", files.dir + "/s.gmx", files.dir + "/img.png"},
      {"info", files.dir + "/s.gmx"},
      {"render", files.dir + "/s.gmx", "-o", files.dir + "/s.png"},
      {"sample", files.dir + "/again", "--encoding", "S"},
  };
  for (const auto& args : quick) {
    perf_reset();
    CliResult r = run_cli(args);
    EXPECT_EQ(r.status, 0) << args[0] << ": " << r.err;
    EXPECT_FALSE(perf_calibrated()) << args[0];
  }
  perf_reset();
  CliResult r = run_cli({"bench", "--data", files.dir + "/sample"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(perf_calibrated());
}

}  // namespace
}  // namespace zsprite::testing
