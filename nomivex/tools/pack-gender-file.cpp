// pack-gender-file OUT SOURCE...: the engine's gender file OUT from the source lists.
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "GenderPacker.h"

// Gathers the rows of the sources in argument order into one list, then packs it and writes the
// result. OUT is opened only after every source has been read, parsed and packed, so an exception
// before that leaves an existing OUT as it was. Too few arguments exit with 2, a caught exception
// with 1.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: pack-gender-file OUT SOURCE...\n";
    return 2;
  }
  try {
    std::vector<nomivex::tools::GenderRow> rows;
    for (int i = 2; i < argc; ++i) {
      // Binary mode hands the parser the file's bytes unchanged, with no line-end translation.
      std::ifstream in(argv[i], std::ios::binary);
      if (!in) throw std::runtime_error(std::string(argv[i]) + ": cannot be read");
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      auto part = nomivex::tools::ParseGenderSource(text, argv[i]);
      rows.insert(rows.end(), part.begin(), part.end());
    }
    std::string file = nomivex::tools::PackGenderFile(std::move(rows));
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    if (!out) throw std::runtime_error(std::string(argv[1]) + ": cannot be written");
  } catch (const std::exception& e) {
    std::cerr << "pack-gender-file: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
