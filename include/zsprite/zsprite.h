#pragma once
// The engine: surfaces, pictures, the writer and the instruction-set level. The benchmark's
// scene, timers and generator belong to the zsprite_scene library, with their headers in
// src/scene.
#include "zsprite/cpu.h"
#include "zsprite/encodings.h"
#include "zsprite/global.h"
#include "zsprite/pic_writer.h"
#include "zsprite/pictures.h"
#include "zsprite/set_file.h"
#include "zsprite/surfaces.h"
#include "zsprite/version.h"
