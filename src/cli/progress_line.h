#pragma once
// One line of progress for long work ("zsprite pack: reading images 12 of 20"), rewritten in
// place on a terminal and erased when the work is done; nothing at all when the stream is not
// a terminal, so that a log or a pipe gets only the results.
#include <cstddef>
#include <ostream>
#include <string>

namespace zsprite::cli {

class ProgressLine {
 public:
  // terminal: whether `out` shows on a terminal (isatty of its descriptor); the caller says,
  // so that a test can ask for either.
  ProgressLine(std::ostream& out, bool terminal) : out_(out), terminal_(terminal) {}
  ~ProgressLine() { clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // "WHAT STEP of TOTAL" in place of the line shown, STEP counting from 1 (0: not begun). Of
  // many steps, only those that move the hundredths of the work (and the first and last) are
  // written.
  void update(const std::string& what, size_t step, size_t total);
  // A step without a count ("zsprite pack: making the palette") in place of the line shown.
  void show(const std::string& text);
  // Erases the line, before other output or at the end of the work; the next update writes it
  // again.
  void clear();

 private:
  std::ostream& out_;
  bool terminal_;
  bool shown_ = false;
  std::string what_;
  size_t hundredths_ = 0;
};

}  // namespace zsprite::cli
