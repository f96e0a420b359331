#pragma once
// The cut of a height into one band a thread, moved after each run toward bands that take equal
// times: cores of one machine need not be equally fast (a virtual machine's processors, cores
// of two kinds, a band whose edge another core's writes disturb), and a run waits for its
// slowest band.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zsprite {

class BandSplit {
 public:
  /// `bands` bands over `height` rows (bands limited to 1 .. height), as even as rows allow.
  void reset(int32_t height, int32_t bands);
  int32_t height() const { return edges_.empty() ? 0 : edges_.back(); }
  int32_t bands() const { return static_cast<int32_t>(edges_.size()) - 1; }
  int32_t y0(int32_t band) const { return edges_[static_cast<size_t>(band)]; }
  int32_t rows(int32_t band) const { return y0(band + 1) - y0(band); }

  /// After a run in which band b was busy for busy[b] (any unit, the same for all): each band's
  /// rows move halfway toward the share it would have had to take an equal time at the rows a
  /// unit it showed, by at most an eighth of its rows and never below one row; so a band slowed
  /// once by something passing costs the next run little. Nothing moves when a band shows no
  /// time.
  void even_out(const std::vector<uint64_t>& busy);

 private:
  std::vector<int32_t> edges_;  // bands + 1 of them, from 0 to the height
};

}  // namespace zsprite
