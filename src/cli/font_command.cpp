// zsprite font FONT.ttf --size N [-e A|C|X] -o NAME: an outline font rasterised by FreeType
// (font_raster.h) into NAME.gmx and NAME.zfont, and NAME.p16 for 'C' and 'X', written together.
#include <filesystem>
#include <ostream>

#include "cli.h"
#include "command.h"
#include "font_raster.h"
#include "input_file.h"
#include "output_file.h"

namespace zsprite::cli {
namespace {

// The parse writes straight into the members that define() binds, and run() reads them afterwards.
class FontCommand : public Command {
 public:
  const char* name() const override { return "font"; }
  const char* description() const override {
    return "Rasterises an outline font into a picture set and a font file (NAME.gmx, NAME.zfont)";
  }

  void define(CLI::App& app) override {
    // The empty type name keeps CLI11 from printing a type such as TEXT next to the argument's
    // name.
    app.add_option("FONT.ttf", font_, "The outline font (any format FreeType reads); - for standard input")
        ->required()
        ->type_name("");
    // Clearing the description of the range check keeps the usage line at "--size N"; CLI11 would
    // otherwise append the range to the type name.
    app.add_option("--size", size_, "The em in pixels (4..512)")
        ->type_name("N")
        ->required()
        ->check(CLI::Range(4, 512).description(""));
    // The membership check is case-sensitive and admits three one-letter values, which is why
    // run() can take encoding_[0] without looking at the length.
    app.add_option("-e,--encoding", encoding_,
                   "A anti-aliased (default), C or X: pixels of half coverage or more, palette "
                   "index 1 (NAME.p16 holds white there)")
        ->type_name("A|C|X")
        ->check(CLI::IsMember({"A", "C", "X"}).description(""));
    app.add_option("-o,--output", output_,
                   "NAME: writes NAME.gmx and NAME.zfont, and NAME.p16 for C and X")
        ->type_name("NAME")
        ->required();
    app.footer(
        "The glyphs of printable Latin-1, U+20AC and U+FFFD that the font has (the font's "
        "missing-glyph box as U+FFFD when it has none), each placed so that its hot spot is the "
        "pen position on the baseline, with FreeType's advances, kerning, line height and ascent.");
  }

  // Input is read, rasterised and written in that order, and the summary is printed after the
  // write has succeeded; any step that fails ends the command with its message.
  int run(const Context& context) override {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!read_input(font_, context.in, &bytes, &error)) return context.failure(error);
    // The font file names its picture set without a directory: "-o out/menu" stores "menu.gmx", so
    // the two files can be moved together.
    const std::string set_name = std::filesystem::path(output_ + ".gmx").filename().string();
    RasterisedFont font;
    if (!rasterise_font(bytes, size_, encoding_[0], set_name, &font, &error))
      return context.failure(input_name(font_) + ": " + error);
    // The outputs point into font's vectors, so font has to stay alive and unchanged until
    // write_outputs() returns.
    std::vector<Output> outputs = {{output_ + ".gmx", &font.pic_set},
                                   {output_ + ".zfont", &font.font_file}};
    // rasterise_font() fills the palette for 'C' and 'X' alone, so its being empty stands for
    // encoding 'A' here and in the summary below.
    if (!font.palette.empty()) outputs.push_back({output_ + ".p16", &font.palette});
    if (!write_outputs(outputs, context.out, &error)) return context.failure(error);
    context.out << "wrote " << output_ << ".gmx and " << output_ << ".zfont"
                << (font.palette.empty() ? "" : " and " + output_ + ".p16") << ": " << font.glyphs
                << " glyphs of " << size_ << " pixels, encoding '" << encoding_ << "', "
                << font.kerning_pairs << " kerning pairs"
                << (font.replacement_is_notdef ? ", the font's missing-glyph box as U+FFFD" : "")
                << "\n";
    return exit_ok;
  }

 private:
  std::string font_;
  int size_ = 0;
  // Stays "A" when -e is not given, as the parse then leaves the member untouched.
  std::string encoding_ = "A";
  std::string output_;
};

}  // namespace

std::unique_ptr<Command> make_font_command() { return std::make_unique<FontCommand>(); }

}  // namespace zsprite::cli
