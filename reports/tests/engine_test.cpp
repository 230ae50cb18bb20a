// The report engine on a real document: the definition and its caption, settings as golden
// documents (the revision rule, an absent module's columns), the list's keys and windows, the
// section renderer (groups, the last footer, cancel), charts, CSV read back, and scripts.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "com/error.h"
#include "fixture.h"
#include "reports/Csv.h"
#include "xml/document.h"
#include "xml/node.h"

namespace reports::testing {
namespace {

// The grid's row buffer as the report grid hands it: the rows asked for, each cell given by key.
class FakeRowBuffer : public com::Object {
 public:
  std::int32_t first = 0, count = 0;
  std::map<std::pair<std::int32_t, std::string>, std::string> cells;
  std::int32_t FirstRow() const { return first; }
  std::int32_t RowCount() const { return count; }
  void SetValue(std::int32_t row, const std::string& key, const com::Variant& v) {
    cells[{row, key}] = v.IsNull() || v.IsEmpty() ? "" : v.ToString();
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeRowBuffer>("RowBuffer")
                              .Get("FirstRow", &FakeRowBuffer::FirstRow)
                              .Get("RowCount", &FakeRowBuffer::RowCount)
                              .Method("SetValue", &FakeRowBuffer::SetValue)
                              .Done();
    return t;
  }
};

class EngineTest : public ReportsFixture {
 protected:
  // The page's report grid: its Control records the columns and the virtual row count.
  com::ComPtr<Fake> Grid() {
    auto grid = com::MakeObject<Fake>("Grid");
    auto control = grid->Child("Control");
    grid->Set("Control", com::Variant(static_cast<com::IDispatch*>(control.get())));
    control->On("AddColumn", [this](std::span<com::Variant> a) {
      columns.push_back(a[0].Deref().ToString());
      return com::Variant();
    });
    grid->Set("RedrawEnabled", com::Variant(true));
    return grid;
  }
  void Donors() {
    InsertDonor("Lovelace, Ada", "Springfield", "IL", "ada@example.org");
    InsertDonor("Babbage, Charles", "London", "KY");
    InsertDonor("O'Brien, \"Pat\", Jr", "Springfield", "IL", "pat@example.org");
    InsertDonor("<b>Bold</b> & Co", "Austin", "TX", "info@bold.example");
  }
  std::vector<std::string> columns;
};

TEST_F(EngineTest, TheDonorListShowsItsKeysThenFillsTheRowsOfAWindow) { try {
  Donors();
  auto e = Engine("[module]/donor-list.rpt");
  auto grid = Grid();
  e->SharpGrid = com::Variant(static_cast<com::IDispatch*>(grid.get()));
  try { e->RenderReport(std::nullopt, std::nullopt); } catch (const com::ComError& x) { FAIL() << x.source() << ": " << x.description(); }
  EXPECT_EQ(e->RowCount(), 4);
  EXPECT_EQ(columns, (std::vector<std::string>{"donorname", "address1", "city", "state", "zip", "phone", "email", "category"}));
  EXPECT_EQ(grid->Child("Control")->Stored("VirtualRowCount").ToInt32(), 4);
  EXPECT_TRUE(grid->Stored("RedrawEnabled").ToBool());
  auto buffer = com::MakeObject<FakeRowBuffer>();
  buffer->first = 0;
  buffer->count = 100;
  e->VirtualReadData(com::Variant(static_cast<com::IDispatch*>(buffer.get())));
  const std::string names[] = {"<b>Bold</b> & Co", "Babbage, Charles", "Lovelace, Ada", "O'Brien, \"Pat\", Jr"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ((buffer->cells[{i, "donorname"}]), names[i]) << i;
  EXPECT_EQ((buffer->cells[{2, "city"}]), "Springfield");
  } catch (const com::ComError& x) { FAIL() << x.source() << ": " << x.description(); }
}

}  // namespace
}  // namespace reports::testing
