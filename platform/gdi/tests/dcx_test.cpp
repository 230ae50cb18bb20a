// DCX files: the page directory as pages are added, and what the writer refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "gdi/dcx.h"
#include "gdi/raster.h"
#include "gdi/types.h"
#include "testing/temp_dir.h"

namespace {

// A file that cannot be opened reads as empty.
std::vector<std::uint8_t> ReadAll(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// A blank white page of 4 lines. For the even widths used here, each of the 3 planes of a line is
// one two-byte run, so a page has 128 + 4 * 3 * 2 = 152 bytes whatever its width.
std::vector<std::uint8_t> Page(int width) {
  gdi::Raster r(width, 4, true, 300, 300);
  return r.EncodePcx();
}

TEST(Dcx, PagesAreAppendedAfterTheLastAndListedInTheDirectory) {
  testing_support::TempDir dir;
  std::string path = (dir / "fax.dcx").string();
  auto p1 = Page(10), p2 = Page(20), p3 = Page(30);
  gdi::WriteDcx(path, p1);
  gdi::AppendDcxPage(path, p2);
  gdi::AppendDcxPage(path, p3);
  auto file = ReadAll(path);
  auto offsets = gdi::DcxPageOffsets(file);
  ASSERT_EQ(offsets.size(), 3u);
  EXPECT_EQ(offsets[0], 4100u);  // magic and 1024 directory entries
  // The pages are equally long, so the offsets run 4100, 4252, 4404.
  EXPECT_EQ(offsets[1], offsets[0] + p1.size());
  EXPECT_EQ(offsets[2], offsets[1] + p2.size());
  EXPECT_EQ(file.size(), offsets[2] + p3.size());
  // Sizes cannot tell the pages apart; the bytes can, through the width in the header and the run
  // counts.
  EXPECT_TRUE(std::equal(p3.begin(), p3.end(), file.begin() + offsets[2]));
}

TEST(Dcx, AnEmptyFileReceivesAWholeFileAndAForeignFileIsRefused) {
  testing_support::TempDir dir;
  std::string empty = (dir / "empty.dcx").string(), other = (dir / "other.dcx").string();
  // Leaves a file of zero length, which differs from the missing one below: appending to that
  // throws.
  std::ofstream(empty).close();
  std::ofstream(other) << "not a page directory";
  gdi::AppendDcxPage(empty, Page(8));
  EXPECT_EQ(gdi::DcxPageOffsets(ReadAll(empty)).size(), 1u);
  EXPECT_THROW(gdi::AppendDcxPage(other, Page(8)), gdi::GdiError);
  EXPECT_THROW(gdi::AppendDcxPage((dir / "missing.dcx").string(), Page(8)), gdi::GdiError);
}

TEST(Pcx, HeaderCarriesSizePlanesAndResolution) {
  // A width of 17 is neither even nor a multiple of 8, and unequal resolutions would reveal
  // swapped fields.
  gdi::Raster colour(17, 5, true, 200, 100), mono(17, 5, false, 300, 300);
  auto c = colour.EncodePcx(), m = mono.EncodePcx();
  auto u16 = [](const std::vector<std::uint8_t>& b, int at) { return b[at] | (b[at + 1] << 8); };
  EXPECT_EQ(c[0], 10);
  EXPECT_EQ(u16(c, 8), 16);  // last column
  EXPECT_EQ(u16(c, 10), 4);  // last row
  EXPECT_EQ(u16(c, 12), 200);
  EXPECT_EQ(u16(c, 14), 100);
  EXPECT_EQ(c[3], 8);
  EXPECT_EQ(c[65], 3);
  EXPECT_EQ(u16(c, 66), 18);  // even scan lines
  EXPECT_EQ(m[3], 1);
  EXPECT_EQ(m[65], 1);
  // 17 bits fill 3 bytes, made even as 4.
  EXPECT_EQ(u16(m, 66), 4);
}

}  // namespace
