// The progress line of long work: on a terminal one line rewritten in place and erased at the
// end or before a failure's line; nothing at all when stderr is not a terminal.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_compare.h"
#include "cli/image_fixture.h"
#include "perf.h"
#include "progress_line.h"

namespace zsprite::testing {
namespace {

// The lines a terminal shows after receiving `bytes`: a carriage return goes back to the start
// of the line, ESC [ K erases from there to its end, a newline starts the next line.
std::vector<std::string> screen_of(const std::string& bytes) {
  std::vector<std::string> lines(1);
  size_t column = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::string& line = lines.back();
    if (bytes[i] == '\r') {
      column = 0;
    } else if (bytes.compare(i, 3, "\x1b[K") == 0) {
      line.erase(column);
      i += 2;
    } else if (bytes[i] == '\n') {
      lines.emplace_back();
      column = 0;
    } else {
      if (column < line.size())
        line[column] = bytes[i];
      else
        line += bytes[i];
      ++column;
    }
  }
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

TEST(ProgressLine, RewritesOneLineOnATerminalAndNothingElsewhere) {
  for (bool terminal : {false, true}) {
    std::ostringstream out;
    {
      cli::ProgressLine progress(out, terminal);
      progress.update("reading image", 1, 12);
      progress.update("reading image", 12, 12);
      EXPECT_EQ(screen_of(out.str()), terminal ? std::vector<std::string>{"reading image 12 of 12"}
                                               : std::vector<std::string>{});
      progress.show("making the palette");
      EXPECT_EQ(screen_of(out.str()), terminal ? std::vector<std::string>{"making the palette"}
                                               : std::vector<std::string>{});
    }  // erased at the end
    EXPECT_EQ(out.str().find('\n'), std::string::npos);
    EXPECT_TRUE(screen_of(out.str()).empty()) << out.str();
    if (!terminal) {
      EXPECT_EQ(out.str(), "");
    }
  }

  // Of many steps, about one a hundredth of the work is written, the last one always.
  std::ostringstream out;
  cli::ProgressLine progress(out, true);
  for (size_t step = 1; step <= 12345; ++step) progress.update("run", step, 12345);
  const std::string written = out.str();
  EXPECT_LE(std::count(written.begin(), written.end(), '\r'), 101);
  EXPECT_EQ(screen_of(written), std::vector<std::string>{"run 12345 of 12345"});
}

struct TerminalRun {
  int status;
  std::string out, err;
};
TerminalRun run_on_terminal(const std::vector<std::string>& args) {
  std::istringstream in;
  std::ostringstream out, err;
  const int status = cli::run(args, in, out, err, true);
  return {status, out.str(), err.str()};
}

// The commands of long work: the progress line on a terminal, gone when the work ends, and
// before a failure's line; nothing of it when stderr is a file or a pipe.
TEST(ProgressLine, LongCommandsShowItOnlyOnATerminal) {
  perf_calibrate_with(3000000000u);
  Workspace ws;
  std::vector<std::string> images;
  for (int n = 0; n < 20; ++n)
    images.push_back(
        ws.save("img" + std::to_string(n) + ".png",
                make_image(5, 4, [n](int x, int y) { return qRgb(n * 9, x * 40, y); })));
  std::vector<std::string> pack = {"pack", "-e", "A", "-o", ws.path("set.gmx")};
  pack.insert(pack.end(), images.begin(), images.end());

  CliResult plain = run_cli(pack);
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.err, "");  // no progress in a log

  TerminalRun shown = run_on_terminal(pack);
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.err.find("\rzsprite pack: reading image 20 of 20"), std::string::npos);
  EXPECT_NE(shown.err.find("\rzsprite pack: encoding picture 20 of 20"), std::string::npos);
  EXPECT_TRUE(screen_of(shown.err).empty()) << shown.err;
  EXPECT_EQ(shown.out, plain.out);

  TerminalRun unpacked = run_on_terminal({"unpack", ws.path("set.gmx"), "-o", ws.path("pics")});
  ASSERT_EQ(unpacked.status, 0) << unpacked.err;
  EXPECT_NE(unpacked.err.find("\rzsprite unpack: drawing picture 20 of 20"), std::string::npos);
  EXPECT_TRUE(screen_of(unpacked.err).empty()) << unpacked.err;

  // A failure's line stands alone on the terminal.
  std::vector<std::string> broken = pack;
  broken.back() = ws.path("missing.png");
  TerminalRun failed = run_on_terminal(broken);
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(screen_of(failed.err),
            std::vector<std::string>{"zsprite pack: " + ws.path("missing.png") +
                                     ": cannot open: No such file or directory"});

  // bench --runs: the report lines, each after the progress line is erased.
  TerminalRun bench = run_on_terminal({"bench", "--data", sample_dir('X'), "--runs", "3"});
  ASSERT_EQ(bench.status, 0) << bench.err;
  EXPECT_NE(bench.err.find("\rzsprite bench: run 3 of 3"), std::string::npos);
  const std::vector<std::string> screen = screen_of(bench.err);
  ASSERT_EQ(screen.size(), 1u) << bench.err;
  EXPECT_EQ(screen[0].rfind("zsprite bench: zsprite ", 0), 0u);  // what ran, and nothing more
  EXPECT_EQ(screen_of(bench.out).size(), 3u);
  CliResult bench_plain = run_cli({"bench", "--data", sample_dir('X'), "--runs", "3"});
  EXPECT_EQ(screen_of(bench_plain.err), screen);
  EXPECT_EQ(bench_plain.err.find('\r'), std::string::npos);

  // bench --compare counts the runs it is made of, every variant's in every round.
  TerminalRun compared =
      run_on_terminal({"bench", "--data", sample_dir('X'), "--compare", "--rounds", "1"});
  ASSERT_EQ(compared.status, 0) << compared.err;
  const std::string last = "zsprite bench: comparing, run " +
                           std::to_string(cli::level_variants().size()) + " of " +
                           std::to_string(cli::level_variants().size());
  EXPECT_NE(compared.err.find("\r" + last), std::string::npos) << compared.err;
  EXPECT_EQ(screen_of(compared.err).size(), 1u) << compared.err;
}

}  // namespace
}  // namespace zsprite::testing
