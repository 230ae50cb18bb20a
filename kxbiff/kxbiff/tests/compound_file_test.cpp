// The compound file a workbook is stored in, as the format lays it out (platform/storage).
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "storage/compound_file.h"
#include "testing/temp_dir.h"

namespace {

std::uint32_t U32(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

// One stream gives a directory of one 512-byte sector: the root, the stream and two unused
// entries. An unused entry is all zero but for its three links (left, right, child), which
// are "no stream" (0xFFFFFFFF), whether the stream lies in the mini stream, in sectors of its
// own, or in so many that the sector table outgrows the header's list of its sectors.
TEST(CompoundFile, UnusedDirectoryEntriesLinkToNoStream) {
  testing_support::TempDir dir;
  const struct {
    std::size_t size;
    bool tableBeyondHeader;
  } cases[] = {{100, false}, {5000, false}, {8'000'000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    std::string stream(c.size, '\0');
    for (std::size_t i = 0; i < stream.size(); ++i) stream[i] = static_cast<char>(i * 7 + i / 512);
    const auto file = dir / "book.xls";
    const storage::Status st = storage::WriteSingleStreamFile(file, "Workbook", [&](const storage::StreamSink& sink) {
      sink({reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size()});
    });
    ASSERT_TRUE(st) << st.message;
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GE(bytes.size(), 1024u);
    EXPECT_EQ(U32(bytes, 72) > 0, c.tableBeyondHeader) << "sectors of the sector table's list";
    const std::size_t directory = (std::size_t{U32(bytes, 48)} + 1) * 512;
    ASSERT_LE(directory + 512, bytes.size());
    EXPECT_EQ(bytes[directory + 66], 5) << "the root";
    EXPECT_EQ(bytes[directory + 128 + 66], 2) << "the stream";
    for (std::size_t e = 2; e < 4; ++e) {
      const std::string entry = bytes.substr(directory + e * 128, 128);
      std::string unused(128, '\0');
      unused.replace(68, 12, 12, '\xFF');
      EXPECT_EQ(entry, unused) << "entry " << e;
    }
    // The stream reads back whole.
    const auto streams = storage::ReadStreams(file);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].name, "Workbook");
    EXPECT_TRUE(streams[0].bytes == stream);
  }
}

}  // namespace
