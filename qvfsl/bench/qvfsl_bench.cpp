// Speed of the library against the system's tools: CopyFolderItem of a large file against cp,
// and TextStream.ReadLine over a large text file against a std::getline loop. Sizes in MB from
// the arguments (default 1024 and 100); prints each time and the ratio.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "FileSystemLib.h"
#include "FolderItem.h"
#include "MFileSystemLib.h"
#include "TextStream.h"
#include "com/late.h"

namespace {

// Measures a file copy and a line reader against plain system counterparts. main makes a binary
// file and copies it with cp and with CopyFolderItem, then makes a text file and reads it with
// std::getline, with ReadLine called directly and with ReadLine called by name. Best and Seconds
// do the timing, and byte totals from the three readers are compared at the end.
template <class F>
double Seconds(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The fastest run is kept, as the one least disturbed by other work on the machine. The function
// is called several times, so it must reset its own counters.
template <class F>
double Best(F&& f, int runs = 3) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) best = std::min(best, Seconds(f));
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const long copyMb = argc > 1 ? std::atol(argv[1]) : 1024, textMb = argc > 2 ? std::atol(argv[2]) : 100;
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qvfsl-bench";
  std::filesystem::create_directories(dir);
  const std::string big = (dir / "big.bin").string(), copyA = (dir / "copy-cp.bin").string(),
                    copyB = (dir / "copy-lib.bin").string(), text = (dir / "lines.txt").string();
  {
    std::ofstream out(big, std::ios::binary);
    std::string block(1 << 20, '\0');
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 2654435761u) >> 24);
    for (long i = 0; i < copyMb; ++i) out << block;
  }
  auto fs = com::MakeObject<qvfsl::FileSystemLib>();
  const double cp = Best([&] {
    // The old copy is removed inside the timed part in both tests, so each side pays for it and
    // the destination never exists when the copy starts.
    std::filesystem::remove(copyA);
    // cp's time includes starting a shell and the process. A failed copy ends the program, so it
    // is never reported as a fast time.
    if (std::system(("cp '" + big + "' '" + copyA + "'").c_str()) != 0) std::abort();
  });
  const double lib = Best([&] {
    std::filesystem::remove(copyB);
    fs->CopyFolderItem(big, copyB, true);
  });
  std::printf("CopyFolderItem %ld MB: %.3f s, cp: %.3f s, ratio %.2f\n", copyMb, lib, cp, lib / cp);
  // Frees the three large files before the text test, about 3 GB at the default size.
  std::filesystem::remove(copyA);
  std::filesystem::remove(copyB);
  std::filesystem::remove(big);

  {
    std::ofstream out(text, std::ios::binary);
    std::string line;
    long written = 0, n = 0;
    while (written < textMb * (1 << 20)) {
      // Lines vary in length, with 40 to 99 x characters in a cycle of 60. The first is 6 + 40 + 2
      // = 48 bytes including CR LF.
      line = "line " + std::to_string(n) + std::string(40 + n % 60, 'x') + "\r\n";
      ++n;
      out << line;
      written += static_cast<long>(line.size());
    }
  }
  // a is expected to be larger than b by one CR for each line, and b equal to c. The first line
  // adds 47 to a and 46 to b.
  std::size_t a = 0, b = 0, c = 0;
  const double getline = Best([&] {
    std::ifstream in(text, std::ios::binary);
    std::string line;
    // Set back on each run, or three runs would add up to three times the total.
    a = 0;
    while (std::getline(in, line)) a += line.size();
  });
  const double readLine = Best([&] {
    auto stream = fs->NewTextStream(text);
    b = 0;
    while (!stream->AtEndOfStream()) b += stream->ReadLine().size();
    stream->CloseStream();
  });
  // The same reading with each member found by name through a Variant, so the gap to the direct
  // time is the cost of late binding.
  const double lateBound = Best([&] {
    const com::Variant stream = com::Call(com::Variant(fs), "OpenTextStream", text);
    c = 0;
    while (!com::Get(stream, "AtEndOfStream").ToBool()) c += com::Call(stream, "ReadLine").ToString().size();
    // The 1 that follows limits this variant to a single run, so its time is one sample and not
    // the best of three.
    com::Call(stream, "CloseStream");
  }, 1);
  std::printf("ReadLine %ld MB: %.3f s (late-bound %.3f s), std::getline: %.3f s, ratio %.2f (late-bound %.2f)\n", textMb,
              readLine, lateBound, getline, readLine / getline, lateBound / getline);
  // getline keeps the CR of each CR LF; ReadLine drops it.
  if (a <= b || b != c) std::printf("line bytes differ: %zu %zu %zu\n", a, b, c);
  std::filesystem::remove_all(dir);
  return 0;
}
