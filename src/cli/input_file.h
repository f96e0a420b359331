#pragma once
// Reading the files the commands take as input, with one-line errors naming the file.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zsprite::cli {

bool read_whole_file(const std::string& path, std::vector<uint8_t>* bytes, std::string* error);

// A .p16 palette as stored: 256 little-endian 5-6-5 colours. Refuses a file shorter than 512
// bytes rather than guess the missing colours.
bool read_palette_file(const std::string& path, std::array<uint16_t, 256>* colours565,
                       std::string* error);

}  // namespace zsprite::cli
