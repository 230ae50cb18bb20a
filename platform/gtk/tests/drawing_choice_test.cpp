// The drawing chosen before GTK and WebKit start: plain processor drawing where the machine has
// no render node (their GL would be the software rasteriser), their own choice where it has
// one, and a value the user set is never replaced.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "drawing_choice.h"

namespace gtk::testing {
namespace {

namespace fs = std::filesystem;

// The variables the choice sets, with what it sets them to.
const std::pair<const char*, const char*> kChoices[] = {
    {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"},
    {"GDK_GL", "disable"},
};

// A stand-in for /dev/dri holding the named entries (none: no folder at all).
class DriFolder {
 public:
  explicit DriFolder(const std::optional<std::vector<std::string>>& entries)
      : path_(fs::temp_directory_path() / ("bv-dri-" + std::to_string(::getpid()))) {
    fs::remove_all(path_);
    if (!entries) return;
    fs::create_directories(path_);
    for (const std::string& name : *entries) std::ofstream(path_ / name).put('\0');
  }
  ~DriFolder() { fs::remove_all(path_); }
  std::string Path() const { return path_.string(); }

 private:
  fs::path path_;
};

// Keeps the variables as the test found them, and starts with them unset.
class VariablesKept {
 public:
  VariablesKept() {
    for (const auto& [name, value] : kChoices) {
      const char* v = std::getenv(name);
      saved_.emplace_back(v ? std::optional<std::string>(v) : std::nullopt);
      unsetenv(name);
    }
  }
  ~VariablesKept() {
    for (std::size_t i = 0; i < std::size(kChoices); ++i) {
      if (saved_[i]) setenv(kChoices[i].first, saved_[i]->c_str(), 1);
      else unsetenv(kChoices[i].first);
    }
  }

 private:
  std::vector<std::optional<std::string>> saved_;
};

std::optional<std::string> Get(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

TEST(DrawingChoiceTest, ARenderNodeIsWhatCountsAsAGraphicsProcessor) {
  const struct {
    const char* name;
    std::optional<std::vector<std::string>> entries;
    bool renderNode;
  } cases[] = {
      {"no folder", std::nullopt, false},
      {"empty folder", std::vector<std::string>{}, false},
      {"a display card only", std::vector<std::string>{"card0"}, false},
      {"a render node", std::vector<std::string>{"card0", "renderD128"}, true},
      {"a second render node only", std::vector<std::string>{"renderD129"}, true},
  };
  for (const auto& c : cases) {
    DriFolder dri(c.entries);
    EXPECT_EQ(HasRenderNode(dri.Path()), c.renderNode) << c.name;
  }
}

TEST(DrawingChoiceTest, WithoutARenderNodeGtkAndWebKitDrawOnTheProcessor) {
  VariablesKept kept;
  DriFolder dri(std::vector<std::string>{"card0"});
  ChooseDrawing(dri.Path());
  for (const auto& [name, value] : kChoices) EXPECT_EQ(Get(name), std::optional<std::string>(value)) << name;
}

TEST(DrawingChoiceTest, WithARenderNodeTheyKeepTheirOwnChoice) {
  VariablesKept kept;
  DriFolder dri(std::vector<std::string>{"renderD128"});
  ChooseDrawing(dri.Path());
  for (const auto& [name, value] : kChoices) EXPECT_EQ(Get(name), std::nullopt) << name;
}

TEST(DrawingChoiceTest, TheUsersOwnSettingsStay) {
  VariablesKept kept;
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "0", 1);
  setenv("GDK_GL", "always", 1);
  DriFolder dri(std::nullopt);
  ChooseDrawing(dri.Path());
  EXPECT_EQ(Get("WEBKIT_DISABLE_DMABUF_RENDERER"), std::optional<std::string>("0"));
  EXPECT_EQ(Get("GDK_GL"), std::optional<std::string>("always"));
}

}  // namespace
}  // namespace gtk::testing
