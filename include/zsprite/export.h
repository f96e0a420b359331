#pragma once
// ZSPRITE_API marks the declarations a shared engine exports; everything else in it is hidden.
#if defined(__GNUC__) || defined(__clang__)
#define ZSPRITE_API __attribute__((visibility("default")))
#else
#define ZSPRITE_API
#endif
