// 10 MB of generated help pages in a temporary folder, shared by the engine's and the help
// library's benchmarks.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace helpbench {

class Folder {
 public:
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "derozav-bench-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    path_ += "/";
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// 10 MB of help pages: 20 files of 100 pages of about 5 KB, each page one record.
struct HelpText {
  Folder Dir;
  struct Page {
    std::string File;
    int Start, End;
  };
  std::vector<Page> Pages;
  size_t Bytes = 0;
  HelpText() {
    std::mt19937 random(42);
    const char* words[] = {"donor", "gift", "pledge", "print", "label", "mailing", "report", "batch", "fund",
                           "campaign", "receipt", "address", "export", "list", "search", "volunteer"};
    for (int f = 0; f < 20; ++f) {
      const std::string name = "help" + std::to_string(f) + ".qvc";
      std::string text;
      for (int p = 0; p < 100; ++p) {
        const int start = static_cast<int>(text.size());
        text += "<html><title>Page " + std::to_string(p) + "</title><keywords>gift print</keywords><content>";
        while (text.size() - static_cast<size_t>(start) < 5100) {
          text += words[random() % 16];
          text += random() % 9 ? " " : ". ";
        }
        text += "</content></html>\n";
        Pages.push_back({name, start, static_cast<int>(text.size()) - 1});
      }
      std::ofstream(Dir.Path() + name, std::ios::binary) << text;
      Bytes += text.size();
    }
  }
};

}  // namespace helpbench
