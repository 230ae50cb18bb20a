// Makes the Benivo Manual from a help folder: qvhlpmod-manual <help folder> <manual.pdf>.
#include <cstdio>
#include <string>

#include "Manual.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <help folder> <manual.pdf>\n", argv[0]);
    return 2;
  }
  std::string error;
  if (!qvhlpmod::WriteManual(argv[1], argv[2], error)) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
    return 1;
  }
  return 0;
}
