// The private temporary folder and the files made for the user alone: the folder is the user's
// own (0700) and made again when it has gone, a folder swapped for a link is refused, and a new
// file never takes over what is already at its name.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fixture.h"
#include "com/error.h"
#include "win/private_files.h"

namespace win::test {
namespace {

namespace fs = std::filesystem;

fs::perms Mode(const fs::path& p) { return fs::symlink_status(p).permissions() & fs::perms::all; }

class PrivateTempTest : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("TMPDIR", base.Path().c_str(), 1); }
  void TearDown() override { ::unsetenv("TMPDIR"); }
  TempFolder base;
};

TEST_F(PrivateTempTest, TheFolderIsTheUsersOwnAndMadeAgainWhenItHasGone) {
  const fs::path folder = PrivateTempFolder();
  EXPECT_EQ(folder.parent_path(), fs::path(base.Path()));
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder)));
  EXPECT_EQ(Mode(folder), fs::perms::owner_all);
  EXPECT_EQ(PrivateTempFolder(), folder.string());  // one folder for the run
  fs::remove_all(folder);
  const fs::path remade = PrivateTempFolder();
  EXPECT_EQ(remade.parent_path(), fs::path(base.Path()));
  EXPECT_EQ(Mode(remade), fs::perms::owner_all);

  // Swapped for a link, or opened to others, it is refused.
  const fs::path elsewhere = base.File("elsewhere");
  fs::create_directory(elsewhere);
  fs::remove_all(remade);
  fs::create_directory_symlink(elsewhere, remade);
  auto refused = [&] {
    try {
      PrivateTempFolder();
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 75);
      EXPECT_EQ(e.description(), "The temporary folder " + remade.string() + " is not the user's own.");
      return true;
    }
    return false;
  };
  EXPECT_TRUE(refused()) << "a linked folder was used";
  fs::remove(remade);
  fs::create_directory(remade);
  fs::permissions(remade, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  EXPECT_TRUE(refused()) << "a folder others may enter was used";
  fs::remove(remade);
}

TEST_F(PrivateTempTest, NewFilesAreTheUsersAloneAndTakeNothingAtTheirName) {
  const std::string folder = PrivateTempFolder();
  const fs::path a = NewPrivateFile(folder, "BVD", ".jpg"), b = NewPrivateFile(folder, "BVD", ".jpg");
  EXPECT_NE(a, b);
  for (const fs::path& p : {a, b}) {
    EXPECT_EQ(p.parent_path(), fs::path(folder));
    EXPECT_TRUE(p.filename().string().starts_with("BVD")) << p;
    EXPECT_EQ(p.extension(), ".jpg");
    EXPECT_EQ(fs::file_size(p), 0u);
    EXPECT_EQ(Mode(p), fs::perms::owner_read | fs::perms::owner_write);
  }
  EXPECT_THROW(NewPrivateFile(base.File("missing"), "BVD", ""), com::ComError);

  const std::string victim = base.File("victim.txt");
  std::ofstream(victim) << "mine";
  const std::string fresh = base.File("fresh.htm");
  EXPECT_EQ(CreatePrivateFile(fresh), 0);
  EXPECT_EQ(Mode(fresh), fs::perms::owner_read | fs::perms::owner_write);
  // Whatever is at the name already, a file or a link to one or to nothing, stays as it is.
  const std::string linked = base.File("linked.htm"), dangling = base.File("dangling.htm");
  fs::create_symlink(victim, linked);
  fs::create_symlink(base.File("nowhere"), dangling);
  for (const std::string& taken : {victim, linked, dangling, fresh}) EXPECT_EQ(CreatePrivateFile(taken), EEXIST) << taken;
  EXPECT_EQ(fs::file_size(victim), 4u);
  EXPECT_FALSE(fs::exists(base.File("nowhere")));
  EXPECT_EQ(CreatePrivateFile(base.File("missing/x.htm")), ENOENT);
}

}  // namespace
}  // namespace win::test
