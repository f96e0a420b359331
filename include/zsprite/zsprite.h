#pragma once
// The engine: surfaces, pictures, the writer and the instruction-set level. The benchmark's
// scene, timers and generator (benchmark.h, perf.h, random.h) belong to the zsprite_scene
// library and are included on their own.
#include "zsprite/cpu.h"
#include "zsprite/encodings.h"
#include "zsprite/global.h"
#include "zsprite/memory_bitmap.h"
#include "zsprite/pic_writer.h"
#include "zsprite/pictures.h"
#include "zsprite/set_file.h"
#include "zsprite/surfaces.h"
#include "zsprite/version.h"
