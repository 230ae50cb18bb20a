// A temporary folder and the entry object, for the library's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "FileSystemLib.h"
#include "Interfaces.h"
#include "com/error.h"
#include "com/late.h"

namespace qvfsl::testing {

// Gives each test a new temporary folder and its own entry object, and removes the folder
// afterwards. A derived fixture that overrides SetUp or TearDown has to call these too, and must
// stop whatever uses the folder before TearDown deletes it.
class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "qvfsl-XXXXXX").string();
    // mkdtemp writes the final name over the X's in `pattern`, so root_ can be taken from it only
    // afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs_ = com::Variant(com::MakeObject<FileSystemLib>());
  }
  void TearDown() override {
    std::error_code ec;
    // A test may have taken rights away from the folder, which would keep remove_all from emptying
    // it. The error_code forms do not throw, so a failed cleanup fails no test.
    std::filesystem::permissions(root_, std::filesystem::perms::all, ec);
    std::filesystem::remove_all(root_, ec);
  }

  std::string At(const std::string& relative) const { return root_ + "/" + relative; }
  void Write(const std::string& relative, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(At(relative)).parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the test goes on.
    std::ofstream(At(relative), std::ios::binary) << bytes;
  }
  // A missing file reads as an empty text, so an empty result does not prove that the file exists.
  std::string Read(const std::string& relative) const {
    std::ifstream in(At(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The HRESULT a late-bound call raises (S_OK when it raises nothing).
  template <class F>
  static com::HRESULT ErrorOf(F&& f) {
    try {
      f();
    } catch (const com::ComError& e) {
      return e.hr();
    }
    return com::S_OK;
  }

  std::string root_;
  com::Variant fs_;
};

// Each object, named by its shared interface, answers every member of that interface by name.
inline void ExpectAnswersEveryMember(const std::map<std::string_view, com::Variant>& implementations) {
  // With equal counts and `at` throwing on an unknown name, neither an interface without an object
  // nor a surplus object passes.
  ASSERT_EQ(SharedInterfaces().size(), implementations.size());
  for (const auto& shared : SharedInterfaces()) {
    const com::Variant& object = implementations.at(shared.name);
    ASSERT_TRUE(object.IsObject()) << shared.name;
    for (std::string_view member : shared.members) {
      com::DISPID id = 0;
      EXPECT_EQ(object.RawDispatch()->GetIDsOfNames(member, id), com::S_OK) << shared.name << "." << member;
    }
  }
}

inline constexpr com::HRESULT Win32(std::uint32_t code) { return static_cast<com::HRESULT>(0x80070000u + code); }

}  // namespace qvfsl::testing
