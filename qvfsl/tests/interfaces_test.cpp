// The shared interfaces: each local object the library hands out answers every member of its
// interface by name, and tells through IsSupported what it can carry out.
#include <map>

#include "Interfaces.h"
#include "fixture.h"

namespace qvfsl::testing {
namespace {

using InterfacesTest = LibraryTest;

TEST_F(InterfacesTest, LocalObjectsAnswerEveryMemberOfTheirInterface) {
  Write("folder/file.txt", "text");
  const com::Variant item = com::Call(fs_, "GetFolderItem", At("folder/file.txt"));
  const com::Variant stream = com::Call(item, "OpenStreamReader");
  const com::Variant listing = com::Call(fs_, "EnumFolder", At("folder"));
  ExpectAnswersEveryMember({
      {"IFolderItem", item},
      {"IFolderEnumerator", listing},
      {"IOpenFile", com::Get(stream, "OpenFile")},
      {"IFileStream", stream},
      {"IPath", com::Get(item, "Path")},
  });
  com::Call(stream, "CloseStream");
}

TEST_F(InterfacesTest, IsSupportedNamesWhatTheLocalObjectsCarryOut) {
  Write("file.txt", "text");
  const com::Variant item = com::Call(fs_, "GetFolderItem", At("file.txt"));
  for (std::int32_t member = ifiPath; member <= ifiEnumFolder; ++member)
    EXPECT_TRUE(com::Call(item, "IsSupported", member).ToBool()) << "item member " << member;
  const com::Variant stream = com::Call(item, "OpenStreamReader");
  const com::Variant file = com::Get(stream, "OpenFile");
  for (std::int32_t member = iofHandle; member <= iofObject; ++member)
    EXPECT_EQ(com::Call(file, "IsSupported", member).ToBool(), member != iofSetCreationTime) << "open-file member " << member;
  com::Call(stream, "CloseStream");
}

}  // namespace
}  // namespace qvfsl::testing
