// The component's shared string table through its face: indexes by first use (equal with case),
// the SST record's totals and strings byte for byte, an empty table's record, a table past its
// first hundred strings, and strings added after a Serialize.
#include <gtest/gtest.h>

#include "com/late.h"
#include "com/safearray.h"
#include "face_bytes.h"
#include "kxbiff/string_table.h"
#include "kxbiffrecords/writer.h"

namespace kxbiff {
namespace {

using com::Variant;

TEST(SharedStringTable, TextsAreIndexedByFirstUseWithCase) {
  const Variant table(com::ComPtr<com::IDispatch>(com::MakeObject<SharedStringTable>().get()));
  struct Case {
    const char* text;
    std::int32_t index;
  } cases[] = {{"Name", 0}, {"name", 1}, {"Name", 0}, {"", 2}, {"", 2}};
  for (const Case& c : cases) EXPECT_EQ(com::Call(table, "AddString", std::string(c.text)).ToInt32(), c.index) << c.text;
  // SST: 5 uses, 3 strings, each a count, the option byte and its characters.
  EXPECT_EQ(BytesOf(table), HexBytes("FC001900 05000000 03000000 0400004E616D65 0400006E616D65 000000"));
  // Serialize leaves the table as it was: the next text follows on.
  EXPECT_EQ(com::Call(table, "AddString", std::string("\xCE\xA3")).ToInt32(), 3);  // Σ, in UTF-16
  EXPECT_EQ(BytesOf(table), HexBytes("FC001E00 06000000 04000000 0400004E616D65 0400006E616D65 000000 010001A303"));
}

TEST(SharedStringTable, AnEmptyTableAndOneOfManyStrings) {
  const Variant empty(com::ComPtr<com::IDispatch>(com::MakeObject<SharedStringTable>().get()));
  EXPECT_EQ(BytesOf(empty), HexBytes("FC000800 00000000 00000000"));
  const Variant table(com::ComPtr<com::IDispatch>(com::MakeObject<SharedStringTable>().get()));
  for (int i = 0; i < 100; ++i) ASSERT_EQ(com::Call(table, "AddString", "s" + std::to_string(i)).ToInt32(), i);
  EXPECT_EQ(com::Call(table, "AddString", std::string("s100")).ToInt32(), 100);
  EXPECT_EQ(com::Call(table, "AddString", std::string("s42")).ToInt32(), 42);
  const Bytes b = BytesOf(table);
  EXPECT_EQ(b[4] | b[5] << 8, 102);  // every use
  EXPECT_EQ(b[8] | b[9] << 8, 101);  // every string once
}

}  // namespace
}  // namespace kxbiff
