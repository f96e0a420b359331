#pragma once
// The engine: surfaces and their row views, the band runner, pictures, the writers of set
// files and of BMP images, and the instruction-set level; shapes, the changed rectangles and
// text. The benchmark's scene, timers and generator belong to the zsprite_scene library, with
// their headers in src/scene.
#include "zsprite/band_runner.h"
#include "zsprite/bmp_writer.h"
#include "zsprite/cpu.h"
#include "zsprite/dirty_recorder.h"
#include "zsprite/dirty_region.h"
#include "zsprite/draw_params.h"
#include "zsprite/encodings.h"
#include "zsprite/global.h"
#include "zsprite/memory_bitmap.h"
#include "zsprite/pic_writer.h"
#include "zsprite/pictures.h"
#include "zsprite/row_views.h"
#include "zsprite/set_file.h"
#include "zsprite/shapes.h"
#include "zsprite/surfaces.h"
#include "zsprite/text.h"
#include "zsprite/version.h"
