#!/bin/sh
# Builds the tests that use threads with ThreadSanitizer in build-tsan and runs them: the
# drawing-forms tests, which draw one set from two threads while palettes change, the band
# runner's, which run frames in bands on up to seven threads, and the scene's on several
# threads.
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZSPRITE_TSAN=ON \
  -DZSPRITE_BENCH=OFF -DZSPRITE_GUI=OFF ${CMAKE_CXX_COMPILER_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER=$CMAKE_CXX_COMPILER_LAUNCHER}
cmake --build build-tsan -j2 --target draw_forms_test band_runner_test scene_threads_test
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" build-tsan/bin/draw_forms_test "$@"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" build-tsan/bin/band_runner_test "$@"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" build-tsan/bin/scene_threads_test "$@"
