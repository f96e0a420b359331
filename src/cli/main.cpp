#include <iostream>

#include "cli.h"
#include "zsprite/perf.h"

int main(int argc, char** argv) {
  zsprite::perf_calibrate();  // one second against a sleep, before anything is timed
  return zsprite::cli::run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
