// The drawing chosen before WebKit starts: plain processor drawing where the machine has no
// render node (its GL would be the software rasteriser), WebKit's own choice where it has one,
// and a value the user set is never replaced.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "drawing_choice.h"

namespace gtk::testing {
namespace {

namespace fs = std::filesystem;
constexpr const char* kVariable = "WEBKIT_DISABLE_DMABUF_RENDERER";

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

// Keeps the variable as the test found it.
class VariableKept {
 public:
  VariableKept() {
    if (const char* v = std::getenv(kVariable)) saved_ = v;
  }
  ~VariableKept() {
    if (saved_) setenv(kVariable, saved_->c_str(), 1);
    else unsetenv(kVariable);
  }

 private:
  std::optional<std::string> saved_;
};

struct Case {
  const char* name;
  std::optional<std::vector<std::string>> entries;
  bool renderNode;
};

TEST(DrawingChoiceTest, ARenderNodeIsWhatCountsAsAGraphicsProcessor) {
  const Case cases[] = {
      {"no folder", std::nullopt, false},
      {"empty folder", std::vector<std::string>{}, false},
      {"a display card only", std::vector<std::string>{"card0"}, false},
      {"a render node", std::vector<std::string>{"card0", "renderD128"}, true},
      {"a second render node only", std::vector<std::string>{"renderD129"}, true},
  };
  for (const Case& c : cases) {
    DriFolder dri(c.entries);
    EXPECT_EQ(HasRenderNode(dri.Path()), c.renderNode) << c.name;
  }
}

TEST(DrawingChoiceTest, WithoutARenderNodeWebKitDrawsOnTheProcessor) {
  VariableKept kept;
  unsetenv(kVariable);
  DriFolder dri(std::vector<std::string>{"card0"});
  ChooseDrawing(dri.Path());
  ASSERT_NE(std::getenv(kVariable), nullptr);
  EXPECT_STREQ(std::getenv(kVariable), "1");
}

TEST(DrawingChoiceTest, WithARenderNodeWebKitKeepsItsOwnChoice) {
  VariableKept kept;
  unsetenv(kVariable);
  DriFolder dri(std::vector<std::string>{"renderD128"});
  ChooseDrawing(dri.Path());
  EXPECT_EQ(std::getenv(kVariable), nullptr);
}

TEST(DrawingChoiceTest, TheUsersOwnSettingStays) {
  VariableKept kept;
  setenv(kVariable, "0", 1);
  DriFolder dri(std::nullopt);
  ChooseDrawing(dri.Path());
  EXPECT_STREQ(std::getenv(kVariable), "0");
}

}  // namespace
}  // namespace gtk::testing
