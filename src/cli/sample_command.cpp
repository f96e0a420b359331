// zsprite sample DIR [--encoding A|C|M|Q|S|X]
#include <filesystem>
#include <ostream>
#include <system_error>

#include "cli.h"
#include "output_file.h"
#include "sample_data.h"

namespace zsprite::cli {

int sample_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const char* usage = "usage: zsprite sample DIR [--encoding A|C|M|Q|S|X]\n";
  std::string dir;
  char encoding = 'X';
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--encoding") {
      const std::string letters = "ACMQSX";
      if (i + 1 == args.size() || args[i + 1].size() != 1 ||
          letters.find(args[i + 1][0]) == std::string::npos) {
        err << "zsprite sample: --encoding needs one of A, C, M, Q, S, X\n" << usage;
        return exit_usage;
      }
      encoding = args[++i][0];
    } else if (dir.empty() && !args[i].empty() && args[i][0] != '-') {
      dir = args[i];
    } else {
      err << "zsprite sample: unexpected argument '" << args[i] << "'\n" << usage;
      return exit_usage;
    }
  }
  if (dir.empty()) {
    err << "zsprite sample: no directory given\n" << usage;
    return exit_usage;
  }

  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    err << "zsprite sample: " << dir << ": " << ec.message() << "\n";
    return exit_failure;
  }
  SampleData data = make_sample_data(encoding);
  const std::pair<const char*, const std::vector<uint8_t>*> files[] = {
      {"arab.gmx", &data.pic_set}, {"arab.p16", &data.palette}, {"ground.bmp", &data.background}};
  for (const auto& [name, bytes] : files) {
    std::string error;
    if (!write_bytes((std::filesystem::path(dir) / name).string(), *bytes, &error)) {
      err << "zsprite sample: " << error << "\n";
      return exit_failure;
    }
  }
  out << "wrote arab.gmx (" << sample_picture_count << " pictures, encoding '" << encoding
      << "'), arab.p16 and ground.bmp to " << dir << "\n";
  return exit_ok;
}

}  // namespace zsprite::cli
