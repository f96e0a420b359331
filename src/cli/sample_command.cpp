// zsprite sample DIR [--encoding A|C|M|Q|S|X]: the benchmark's sample data (sample_data.h) and,
// when built with FreeType, the sample font, written into DIR together.
#include <filesystem>
#include <ostream>
#include <system_error>

#include "cli.h"
#include "command.h"
#include "output_file.h"
#include "sample_data.h"
#ifdef ZSPRITE_FREETYPE
#include "font_raster.h"
#include "input_file.h"
#endif

namespace zsprite::cli {

namespace {

#ifdef ZSPRITE_FREETYPE
// Builds sample pictures, a palette and a background in memory, then hands them to one write call.
// The command object only holds the parsed options; run passes them to write_sample, which creates
// the directory, generates the data, tries to add the font and writes last. Trouble with the font
// shortens the list of outputs and is told in the closing message, while a failed directory or
// write ends the command with an error.
const char* const sample_font_source = ZSPRITE_SAMPLE_FONT;
constexpr int sample_font_pixels = 14;
#endif

// The three files of the sample data in `encoding`, written together into dir.
int write_sample(const std::string& dir, char encoding, const Context& context) {
  std::ostream& out = context.out;
  std::ostream& err = context.err;
  std::error_code ec;
  // A directory that already exists leaves ec clear, so repeated runs into the same DIR get past
  // this step.
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    err << "zsprite sample: " << dir << ": " << ec.message() << "\n";
    return exit_failure;
  }
  // The outputs below hold pointers into data, so it must stay alive and unmoved until
  // write_outputs returns.
  SampleData data = make_sample_data(encoding);
  auto in_dir = [&](const char* name) { return (std::filesystem::path(dir) / name).string(); };
  std::string error;
  std::vector<Output> outputs = {{in_dir("arab.gmx"), &data.pic_set},
                                 {in_dir("arab.p16"), &data.palette},
                                 {in_dir("ground.bmp"), &data.background}};
  std::string font_note;
#ifdef ZSPRITE_FREETYPE
  // The sample font: DejaVu Sans, which the build installs, rasterised as `zsprite font` does.
  RasterisedFont font;
  std::vector<uint8_t> ttf;
  std::string why;
  // A failed read skips the rasteriser, and either failure leaves its reason in why. The 'A' is
  // fixed, so --encoding does not affect the font.
  if (!read_input(sample_font_source, context.in, &ttf, &why) ||
      !rasterise_font(ttf, sample_font_pixels, 'A', "sans.gmx", &font, &why)) {
    font_note = " (no sans.zfont: " + why + ")";
  } else {
    // font is declared outside this branch because these pointers are still used by write_outputs.
    outputs.push_back({in_dir("sans.gmx"), &font.pic_set});
    outputs.push_back({in_dir("sans.zfont"), &font.font_file});
    font_note = ", sans.zfont and sans.gmx (" + std::to_string(font.glyphs) +
                " glyphs of DejaVu Sans, " + std::to_string(sample_font_pixels) + " pixels)";
  }
#else
  font_note = " (no sans.zfont: built without FreeType)";
#endif
  if (!write_outputs(outputs, out, &error)) return context.failure(error);
  out << "wrote arab.gmx (" << sample_picture_count << " pictures, encoding '" << encoding
      << "'), arab.p16, ground.bmp" << font_note << " to " << dir << "\n";
  return exit_ok;
}

class SampleCommand : public Command {
 public:
  const char* name() const override { return "sample"; }
  const char* description() const override {
#ifdef ZSPRITE_FREETYPE
    return "Writes the deterministic sample data arab.gmx, arab.p16 and ground.bmp, and the font "
           "sans.zfont with sans.gmx, into DIR";
#else
    return "Writes the deterministic sample data arab.gmx, arab.p16 and ground.bmp into DIR (no "
           "font: built without FreeType)";
#endif
  }

  void define(CLI::App& app) override {
    app.add_option("DIR", dir_, "Directory written (made when missing)")->required()->type_name("");
    // The check admits only one-letter values, which is what lets run take encoding_[0]; without
    // the option, the default gives 'X'.
    app.add_option("--encoding", encoding_, "Encoding of the picture set")
        ->type_name("A|C|M|Q|S|X")
        ->check(CLI::IsMember({"A", "C", "M", "Q", "S", "X"}).description(""));
  }

  int run(const Context& context) override { return write_sample(dir_, encoding_[0], context); }

 private:
  std::string dir_;
  std::string encoding_ = "X";
};

}  // namespace

std::unique_ptr<Command> make_sample_command() { return std::make_unique<SampleCommand>(); }

}  // namespace zsprite::cli
