#pragma once
// The check of a level's masked-row kernel (forms/masked_rows.h) against the plain rule, shared
// by the levels' test and the AVX-512 model's: random masks and colours, every count of visible
// columns, every cut at the left and every room of the clip window on either side; the whole
// destination, the pixels around the clip window included, must be the rule's. A level that
// loads and stores whole vectors leaves pixels outside the clip window as they were even when
// it touches them, so each case is also drawn as one row between two PROT_NONE pages, the clip
// window touching one of them: a load or store outside the window faults.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

#include "engine/forms/masked_rows.h"

namespace zsprite::test {

// One page of pixels between two PROT_NONE pages.
class GuardedPage {
 public:
  GuardedPage() : page_(size_t(sysconf(_SC_PAGESIZE))) {
    void* m = mmap(nullptr, 3 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) throw std::runtime_error("mmap failed");
    base_ = static_cast<uint8_t*>(m);
    mprotect(base_, page_, PROT_NONE);
    mprotect(base_ + 2 * page_, page_, PROT_NONE);
  }
  ~GuardedPage() { munmap(base_, 3 * page_); }
  GuardedPage(const GuardedPage&) = delete;
  GuardedPage& operator=(const GuardedPage&) = delete;
  uint16_t* begin() { return reinterpret_cast<uint16_t*>(base_ + page_); }
  uint16_t* end() { return reinterpret_cast<uint16_t*>(base_ + 2 * page_); }

 private:
  size_t page_;
  uint8_t* base_ = nullptr;
};

inline void expect_masked_rows_match_plain(detail::MaskedRowsFn kernel, const char* name) {
  using detail::masked_row_width;
  constexpr int32_t rows = 3, width = 64, pitch = width * 2;
  std::mt19937 random(37);
  std::vector<uint16_t> masks(rows);
  // A row of padding before and after, as a slot's masked colours have.
  std::vector<uint16_t> colours(size_t(rows + 2) * masked_row_width);
  std::vector<uint16_t> background(size_t(rows) * width);
  GuardedPage guarded;
  for (int trial = 0; trial < 4; ++trial) {
    for (uint16_t& m : masks) m = uint16_t(trial == 0 ? 0xFFFF : random());
    for (uint16_t& c : colours) c = uint16_t(random());
    for (uint16_t& p : background) p = uint16_t(random());
    for (int32_t left = 0; left < masked_row_width; ++left)
      for (int32_t columns = 1; left + columns <= masked_row_width; ++columns)
        for (int32_t before = 0; before <= masked_row_width; ++before)
          for (int32_t after = 0; after <= masked_row_width; ++after) {
            // The clip window is [16 - before, 16 + columns + after) of each row.
            std::vector<uint16_t> want = background, got = background;
            auto draw = [&](std::vector<uint16_t>& pixels, detail::MaskedRowsFn fn) {
              detail::MaskedRowsDraw d;
              d.masks = masks.data();
              d.colours = colours.data() + masked_row_width + left;
              d.dest = reinterpret_cast<uint8_t*>(pixels.data() + 16);
              d.pitch = pitch;
              d.rows = rows;
              d.left = left;
              d.columns = columns;
              d.room_before = before;
              d.room_after = after;
              fn(d);
            };
            draw(want, detail::copy_masked_rows_plain);
            draw(got, kernel);
            // One row, its clip window at the page's start, then at its end.
            bool inside = true;
            for (uint16_t* clip_start : {guarded.begin(), guarded.end() - (before + columns + after)}) {
              std::memcpy(clip_start, background.data() + 16 - before, size_t(before + columns + after) * 2);
              detail::MaskedRowsDraw d;
              d.masks = masks.data();
              d.colours = colours.data() + masked_row_width + left;
              d.dest = reinterpret_cast<uint8_t*>(clip_start + before);
              d.pitch = pitch;
              d.rows = 1;
              d.left = left;
              d.columns = columns;
              d.room_before = before;
              d.room_after = after;
              kernel(d);
              inside = inside && std::memcmp(clip_start, want.data() + 16 - before,
                                             size_t(before + columns + after) * 2) == 0;
            }
            if (got != want || !inside) {
              ADD_FAILURE() << name << ": left " << left << ", columns " << columns
                            << ", room before " << before << ", after " << after << ", trial "
                            << trial;
              return;
            }
          }
  }
}

}  // namespace zsprite::test
