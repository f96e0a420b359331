// The progress line (progress_line.h): rewritten in place with terminal control codes.
#include "progress_line.h"

namespace zsprite::cli {
namespace {

// Carriage return to the start of the line, and erase to its end (ECMA-48 EL).
constexpr const char* line_start = "\r";
constexpr const char* erase_rest = "\x1b[K";

}  // namespace

void ProgressLine::update(const std::string& what, size_t step, size_t total) {
  if (!terminal_) return;
  const size_t hundredths = total ? step * 100 / total : 100;
  if (shown_ && what == what_ && hundredths == hundredths_ && step != total) return;
  out_ << line_start << what << " " << step << " of " << total << erase_rest << std::flush;
  shown_ = true;
  what_ = what;
  hundredths_ = hundredths;
}

void ProgressLine::show(const std::string& text) {
  if (!terminal_) return;
  out_ << line_start << text << erase_rest << std::flush;
  shown_ = true;
  what_ = text;
  hundredths_ = 100;
}

void ProgressLine::clear() {
  if (!shown_) return;
  out_ << line_start << erase_rest << std::flush;
  shown_ = false;
}

}  // namespace zsprite::cli
