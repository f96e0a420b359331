#include <unistd.h>

#include <QtGlobal>
#include <iostream>

#include "cli.h"

int main(int argc, char** argv) {
  // Qt's own warnings (an image reader's complaint, ...) would add lines to the one-line
  // errors; every failure is reported by the command itself.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  return zsprite::cli::run(std::vector<std::string>(argv + 1, argv + argc), std::cin, std::cout,
                           std::cerr, ::isatty(STDERR_FILENO) == 1);
}
