// The manifest as the update module reads it, the rights and sizes it asks for, the version
// after a patch, and the check of an entry's place and digest.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "com/error.h"
#include "qvbase/Manifest.h"
#include "testing/temp_dir.h"

namespace qvbase {
namespace {

constexpr const char* kManifest = R"(<manifest><updates info="http://example.org/notes">
  <content>
    <set id="templates" version="3" base="http://h/c"><entry remote="a.txt" local="Data\a.txt"/></set>
    <set id="always" base="http://h/c"><entry remote="https://other/b.txt" local="b.txt"/></set>
  </content>
  <patch>
    <set id="p1" access="1" base="http://h/p">
      <entry remote="x.bin" local="x.bin" bytes="3000000000" script="TRUE"/>
      <entry remote="y.bin" local="y.bin" bytes="x" exec="true"/>
    </set>
    <set id="p2" access="x"><entry remote="z" local="z" bytes="12"/></set>
  </patch>
  <upgrade><set id="u1" access="4"><entry remote="u" local="u" bytes="5"/></set></upgrade>
</updates></manifest>)";

TEST(UpdateManifest, ReadsSetsEntriesAndTheirDefaults) {
  auto m = Manifest::Parse(kManifest);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->info.value_or(""), "http://example.org/notes");
  ASSERT_EQ(m->content.size(), 2u);
  EXPECT_EQ(m->content[0].version, 3);
  EXPECT_EQ(m->content[1].version, 0);  // missing
  EXPECT_EQ(m->content[0].entries[0].Address(m->content[0].base), "http://h/c/a.txt");
  EXPECT_EQ(m->content[1].entries[0].Address(m->content[1].base), "https://other/b.txt");  // absolute
  ASSERT_EQ(m->patch.size(), 2u);
  EXPECT_TRUE(m->patch[0].entries[0].script);
  EXPECT_FALSE(m->patch[0].entries[0].exec);
  EXPECT_TRUE(m->patch[0].entries[1].exec);
  EXPECT_EQ(m->patch[0].entries[0].bytes, 3000000000LL);
  EXPECT_EQ(m->patch[0].entries[1].bytes, 0);  // not a whole number
}

TEST(UpdateManifest, AnswersTheWizardsQuestions) {
  struct Case {
    const char* text;
    bool patches, upgrades;
    std::int32_t rights;
    std::int64_t patchBytes;
  };
  const Case cases[] = {
      {kManifest, true, true, 5, -1},  // access 1 | "x" (0) | 4; a size past 32 bits overflows
      {"<manifest><updates><patch></patch></updates></manifest>", false, false, 0, 0},
      {"<manifest><updates><patch><set id='a'/></patch></updates></manifest>", true, false, 0, 0},
      {"<manifest><updates><upgrade><note/></upgrade></updates></manifest>", false, true, 0, 0},
      {"not xml", false, false, 0, 0},
      {"", false, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(HasPatches(c.text), c.patches);
    EXPECT_EQ(HasUpgrades(c.text), c.upgrades);
    EXPECT_EQ(UpdatesAccessRights(c.text), c.rights);
    if (c.patchBytes < 0) {
      try {
        GetDownloadSize(c.text, "Patch");
        ADD_FAILURE() << "no overflow";
      } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), 6);
      }
    } else {
      EXPECT_EQ(GetDownloadSize(c.text, "Patch"), c.patchBytes);
    }
  }
  // Sums below 2^31 are answered whole; the one past it overflows.
  const std::string two = "<manifest><updates><patch><set id='a'><entry bytes='2147483000'/><entry bytes='647'/>"
                          "<entry bytes='x'/></set></patch></updates></manifest>";
  EXPECT_EQ(GetDownloadSize(two, "patch"), 2147483647);
  EXPECT_THROW(GetDownloadSize("<manifest><updates><patch><set id='a'><entry bytes='2147483647'/><entry bytes='1'/>"
                            "</set></patch></updates></manifest>", "patch"),
               com::ComError);
}

TEST(UpdateManifest, RightsTest) {
  struct Case {
    std::int32_t user, needed;
    bool passes;
  };
  const Case cases[] = {
      {8, 15, true}, {1 | 4, 8, false}, {1 | 4, 5, true}, {1, 5, false},
      {1, 1, true},  {2, 1, false},     {0, 0, true},     {1, 3, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HasInstallRights(c.user, c.needed), c.passes) << c.user << " for " << c.needed;
}

TEST(UpdateManifest, VersionAfterAPatch) {
  const std::pair<const char*, const char*> cases[] = {
      {"1.12.0.7", "1.12.0.08"}, {"1.12.0.09", "1.12.0.10"}, {"1.12.0.99", "1.12.0.100"},
      {"1.12.0", "?"},           {"2", "?"},  // fewer than four parts: none to raise
  };
  for (const auto& [before, after] : cases) EXPECT_EQ(NextPatchVersion(before).value_or("?"), after) << before;
  EXPECT_FALSE(NextPatchVersion("1.12.0.beta"));
}

TEST(UpdateManifest, VerificationOfAnEntry) {
  testing_support::TempDir dir;
  const auto app = dir.path() / "app";
  std::filesystem::create_directories(app / "Data");
  std::filesystem::create_directories(dir.path() / "elsewhere");
  std::filesystem::create_directory_symlink(dir.path() / "elsewhere", app / "linked");
  std::ofstream(dir.path() / "elsewhere" / "f") << "x";
  std::filesystem::create_symlink(dir.path() / "elsewhere" / "f", app / "link.txt");

  struct Case {
    const char* local;
    bool accepted;
  };
  const Case cases[] = {
      {"Data\\a.txt", true}, {"b.txt", true},          {"New\\c.txt", true},  {"", false},
      {"..\\x", false},      {"Data/../../x", false},  {"/etc/passwd", false}, {"\\abs", false},
      {"C:\\x", false},      {"linked\\f", false},     {"link.txt", false},
  };
  for (const Case& c : cases) {
    std::string why;
    auto target = ContainedTarget(app.string(), c.local, &why);
    EXPECT_EQ(target.has_value(), c.accepted) << c.local << ": " << why;
    if (target) EXPECT_EQ(target->rfind(std::filesystem::weakly_canonical(app).string(), 0), 0u);
  }

  const auto file = dir.path() / "payload";
  std::ofstream(file) << "abc";
  const std::string good = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  const std::pair<std::string, bool> digests[] = {
      {good, true}, {"BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD", true},
      {std::string(64, '0'), false}, {"", false}, {good.substr(0, 40), false},
  };
  for (const auto& [digest, matches] : digests) EXPECT_EQ(DigestMatches(file.string(), digest), matches) << digest;
  EXPECT_FALSE(DigestMatches((dir.path() / "missing").string(), good));
}

}  // namespace
}  // namespace qvbase
