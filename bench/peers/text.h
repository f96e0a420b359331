#pragma once
// draw_text against Allegro 4's textout_ex and SDL2_gfx's stringRGBA (text.cpp).

namespace peers {

// Checks that every contender draws the same pixels, then registers the text benchmarks;
// false (with a line on stderr) when a contender's pixels differ. Call after Allegro started.
bool register_text_benchmarks();

}  // namespace peers
