// The command table: one row per subcommand, so later commands are one line each here.
#include <ostream>

#include "cli.h"

namespace zsprite::cli {
namespace {

struct Command {
  const char* name;
  const char* usage;
  int (*run)(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
};

const Command commands[] = {
    {"bench", "bench [--data DIR] [--runs N] [--rgb565] [--simd LEVEL] [--per-run] [--png FILE] [--dump-frame FILE] [--frames DIR] [--json]\n  zsprite bench --compare [--rounds K] [--chart FILE.png|.svg] [--data DIR] [--rgb565] [--json]",
     bench_command},
    {"sample", "sample DIR [--encoding A|C|M|Q|S|X]", sample_command},
    {"pack", "pack -e A|C|M|Q|S|X [-p PALETTE.p16 | --make-palette OUT.p16] [--offset X,Y] -o SET.gmx IMAGE...",
     pack_command},
    {"info", "info SET.gmx", info_command},
    {"render", "render SET.gmx [-p PALETTE.p16] [--background RRGGBB] [--grid] [--pic N] -o OUT.png",
     render_command},
};

void print_usage(std::ostream& err) {
  err << "usage:\n";
  for (const Command& command : commands) err << "  zsprite " << command.usage << "\n";
}

}  // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    print_usage(args.empty() ? err : out);
    return args.empty() ? exit_usage : exit_ok;
  }
  for (const Command& command : commands) {
    if (args[0] == command.name)
      return command.run(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
  }
  err << "zsprite: unknown command '" << args[0] << "'\n";
  print_usage(err);
  return exit_usage;
}

}  // namespace zsprite::cli
