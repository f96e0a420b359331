#pragma once
// Reading the files the commands take as input, with one-line errors naming the file.
#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace zsprite::cli {

// The whole of the file at path, or of standard_input when path is "-". False with *error one
// line naming the input ("FILE: cannot open: reason", "FILE: cannot read: reason").
bool read_input(const std::string& path, std::istream& standard_input, std::vector<uint8_t>* bytes,
                std::string* error);

// How messages name an input: "standard input" for "-", else the path.
std::string input_name(const std::string& path);

// A .p16 palette as stored: 256 little-endian 5-6-5 colours. Refuses a file shorter than 512
// bytes rather than guess the missing colours. "-" reads it from standard_input.
bool read_palette_file(const std::string& path, std::istream& standard_input,
                       std::array<uint16_t, 256>* colours565, std::string* error);

// The palette of an indexed set: `given` (-p), else the .p16 of the same name beside the set.
// False with *problem (a usage error) when neither is there.
bool palette_file_for(const std::string& set_path, const std::string& given, uint8_t pic_type,
                      std::string* path, std::string* problem);

}  // namespace zsprite::cli
