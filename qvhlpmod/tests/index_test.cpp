// The index's upkeep: its states, the rebuild, a changed help file indexed again once its marker
// goes, the other files of the help folder left alone, and a help folder the program may not
// write.
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "fakehost.h"
#include "qvhlpmod/HelpModule.h"

namespace qvhlpmod::testing {
namespace {

const std::string kPage = HelpRecord("donor", "donor-overview", "donor-overview", "donor list", "The Donor List", "<p>Find.</p>");

class HelpIndexTest : public ::testing::Test {
 protected:
  void SetUp() override { module->Attach(host); }
  HelpServices& Services() {
    com::ComPtr<com::IDispatch> dispatch;
    module->Services(dispatch);
    return *static_cast<HelpServices*>(dispatch.get());
  }
  std::string Search(const std::string& words) {
    host->query = {{"query", words}};
    module->Route("/search");
    return host->Shown();
  }
  std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
  com::ComPtr<HelpModuleStub> module = com::MakeObject<HelpModuleStub>();
};

TEST_F(HelpIndexTest, WithoutAHelpFolderNothingIsOutdatedOrIndexed) {
  fs::remove_all(host->HelpDir());
  EXPECT_FALSE(Services().IsIndexOutdated());
  // No help installed: the search service has no database to search, and says so.
  EXPECT_THROW(Search("donor"), com::ComError);
  EXPECT_EQ(host->created["QVHELP.Index"], 0);
  EXPECT_TRUE(host->shown.empty());
}

TEST_F(HelpIndexTest, MissingAndStaleIndexesAreOutdatedAReadyOneIsNot) {
  host->Write("donor.qvc", kPage);
  Services().UpdateIndex();
  ASSERT_FALSE(Services().IsIndexOutdated());
  const struct {
    const char* removed;
    bool outdated;
  } cases[] = {{"qvp.sta", true}, {"INDEXED", true}, {"", false}};
  for (const auto& c : cases) {
    Services().UpdateIndex();
    if (*c.removed) fs::remove(host->HelpDir() / c.removed);
    EXPECT_EQ(Services().IsIndexOutdated(), c.outdated) << c.removed;
  }
}

// Only the marker tells: a help file changed behind the index's back leaves it as it is until
// the marker goes, as the installers take it away with the files they change.
TEST_F(HelpIndexTest, AChangedHelpFileIsIndexedAgainOnceTheMarkerGoes) {
  host->Write("donor.qvc", kPage);
  EXPECT_NE(Search("zebra").find("No help found."), std::string::npos);
  std::ofstream(host->HelpDir() / "donor.qvc", std::ios::binary)
      << kPage + HelpRecord("donor", "zoo", "zoo", "zebra", "Zebras", "<p>Striped.</p>");
  EXPECT_FALSE(Services().IsIndexOutdated());
  EXPECT_NE(Search("zebra").find("No help found."), std::string::npos);
  fs::remove(host->HelpDir() / "INDEXED");
  EXPECT_TRUE(Services().IsIndexOutdated());
  EXPECT_NE(Search("zebra").find("Zebras"), std::string::npos);
  EXPECT_EQ(host->reindexes, 2);
  EXPECT_FALSE(Services().IsIndexOutdated());
}

TEST_F(HelpIndexTest, RebuildingLeavesTheHelpFoldersOtherFiles) {
  host->Write("donor.qvc", kPage);
  const std::vector<std::string> others{"picture.png", "guide.doc", "icon.ico", "style.css", "film.mp4", "notes.dat"};
  for (const auto& name : others) std::ofstream(host->HelpDir() / name) << "x";
  Services().UpdateIndex();
  Services().UpdateIndex();
  for (const auto& name : others) EXPECT_TRUE(fs::exists(host->HelpDir() / name)) << name;
  EXPECT_TRUE(fs::exists(host->HelpDir() / "donor.qvc"));
  EXPECT_TRUE(fs::exists(host->HelpDir() / "qvp.sta"));
}

// The folder made read-only for this process, even for the superuser (immutable); false when the
// file system cannot.
bool MakeReadOnly(const fs::path& folder, bool readOnly) {
  const auto permissions = readOnly ? fs::perms::owner_read | fs::perms::owner_exec : fs::perms::owner_all;
  if (readOnly) fs::permissions(folder, permissions);
  bool done = true;
  if (::geteuid() == 0) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = readOnly ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0) ::close(fd);
  }
  if (!readOnly) fs::permissions(folder, permissions);
  return done;
}

TEST_F(HelpIndexTest, AReadOnlyHelpFolderIsIndexedInTheMachinesFolder) {
  host->Write("donor.qvc", kPage);
  host->Write("old.qvc", kPage);
  if (!MakeReadOnly(host->HelpDir(), true)) {
    MakeReadOnly(host->HelpDir(), false);
    GTEST_SKIP() << "the file system cannot make a folder read-only";
  }
  // Writable again however the test ends, so that its folder can be removed.
  struct Writable {
    fs::path folder;
    ~Writable() { MakeReadOnly(folder, false); }
  } writable{host->HelpDir()};
  const fs::path machine = host->root / "machine" / "Help";
  fs::create_directories(machine);
  std::ofstream(machine / "gone.qvc") << kPage;  // installed no longer
  const std::string found = Search("donor");
  EXPECT_NE(found.find("The Donor List"), std::string::npos) << found;
  EXPECT_TRUE(fs::exists(machine / "donor.qvc"));
  EXPECT_TRUE(fs::exists(machine / "INDEXED"));
  EXPECT_TRUE(fs::exists(machine / "qvp.sta"));
  EXPECT_FALSE(fs::exists(machine / "gone.qvc"));
  EXPECT_FALSE(fs::exists(host->HelpDir() / "qvp.sta"));
  EXPECT_FALSE(Services().IsIndexOutdated());

  // An installed file changed: the copy takes it and its marker goes, so the next page indexes.
  MakeReadOnly(host->HelpDir(), false);
  std::ofstream(host->HelpDir() / "donor.qvc", std::ios::binary)
      << kPage + HelpRecord("donor", "zoo", "zoo", "zebra", "Zebras", "<p>Striped.</p>");
  fs::last_write_time(host->HelpDir() / "donor.qvc", fs::last_write_time(machine / "donor.qvc") + std::chrono::seconds(5));
  MakeReadOnly(host->HelpDir(), true);
  EXPECT_TRUE(Services().IsIndexOutdated());
  EXPECT_NE(Search("zebra").find("Zebras"), std::string::npos);
  EXPECT_TRUE(fs::exists(machine / "INDEXED"));
}

TEST_F(HelpIndexTest, AFailedBuildIsPassedOverAndTriedAgainOnTheNextPage) {
  host->Write("donor.qvc", kPage);
  // A folder where the database's information goes: the build cannot write it.
  fs::create_directories(host->HelpDir() / "qvp.dbi");
  std::ofstream(host->HelpDir() / "qvp.dbi" / "x") << "x";
  EXPECT_THROW(Search("donor"), com::ComError);  // the index that is not there cannot be searched
  EXPECT_FALSE(fs::exists(host->HelpDir() / "INDEXED"));
  EXPECT_TRUE(host->traces.empty()) << host->traces.front();  // nothing written of the failure
  EXPECT_EQ(host->redrawing.back(), true);
  EXPECT_THROW(Search("donor"), com::ComError);
  EXPECT_EQ(host->created["QVHELP.Index"], 2);
}

}  // namespace
}  // namespace qvhlpmod::testing
