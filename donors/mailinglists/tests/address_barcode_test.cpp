// The Intelligent Mail barcode a label or an envelope prints for a donor's address, on the
// contact part's host double over a Jet file, or (built with BV_BARCODE_PG) a SQL Server
// database on the test run's PostgreSQL server: the mailer identifier saved as the settings
// page saves it, the donors' ZIP and ZIP+4 Codes read back from their rows, and the bars drawn
// compared with zint's own encoding of the same tracking and routing codes.
#include <gtest/gtest.h>
#include <zint.h>

#include <string>

#include "com/late.h"
#include "fixture.h"
#include "mailinglists/BarcodeDrawing.h"
#include "mailinglists/Register.h"
#include "services/DefaultValues.h"

#ifdef BV_BARCODE_PG
#include "fixture_pg.h"
#endif

namespace donors::mailinglists::testing {
namespace {

using com::Variant;

// zint's encoding of "tracking-routing" read as one letter per bar: its three rows are the
// ascenders, the trackers and the descenders, one bar on every second column.
std::string ZintBars(const std::string& tracking, const std::string& routing) {
  zint_symbol* symbol = ZBarcode_Create();
  symbol->symbology = BARCODE_USPS_IMAIL;
  const std::string data = tracking + "-" + routing;
  const int rc = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
  std::string bars;
  auto set = [&](int row, int column) { return (symbol->encoded_data[row][column >> 3] >> (column & 7)) & 1; };
  if (rc < ZINT_ERROR)
    for (int column = 0; column < symbol->width; column += 2) {
      const bool up = set(0, column), down = set(2, column);
      bars += up && down ? 'F' : up ? 'A' : down ? 'D' : 'T';
    }
  ZBarcode_Delete(symbol);
  return bars;
}

class AddressBarcodeTest : public contact::testing::ContactFixture {
 protected:
  void SetUp() override {
    ContactFixture::SetUp();
    static bool registered = (RegisterMailingListClasses(com::ClassRegistry::Instance()), true);
    (void)registered;
#ifdef BV_BARCODE_PG
    UseDocument(contact::testing::OpenServerDocument(*app, dir, "address barcode"), 1);
#else
    OpenJet();
#endif
    defaults = com::MakeObject<benivo::DefaultValueManage>();
    app->core->defaults = com::ComPtr<com::IDispatch>(static_cast<com::IDispatch*>(defaults.get()));
  }
  // The postal identifiers saved as the default values page saves them.
  void SavePostalIdentifiers(const std::string& mailer, const std::string& service) {
    const Variant all(static_cast<com::IDispatch*>(defaults->GetDefaultValues().get()));
    com::Put(com::Call(all, "ItemByKey", std::string("-2"), std::string("mailerid")), "DefaultValue", mailer);
    com::Put(com::Call(all, "ItemByKey", std::string("-2"), std::string("servicetypeid")), "DefaultValue", service);
    ASSERT_TRUE(defaults->UpdateDefaultValues(all));
  }
  // The drawing of the donor's address as its row holds it.
  std::string Draw(std::int32_t donor) {
    auto column = [&](const char* name) {
      const Variant v = Scalar(std::string("SELECT ") + name + " FROM donor_donors WHERE id = " + std::to_string(donor));
      return v.IsNull() || v.IsEmpty() ? std::string() : v.ToString();
    };
    return drawing->AddressBarcode(column("dpbc"), column("zip"));
  }
  com::ComPtr<benivo::DefaultValueManage> defaults;
  com::ComPtr<BarcodeDrawing> drawing = com::MakeObject<BarcodeDrawing>();
};

TEST_F(AddressBarcodeTest, AZipAndAZipPlus4CarryTheBarsZintGives) {
  ASSERT_NO_FATAL_FAILURE(SavePostalIdentifiers("123456", ""));
  const struct {
    const char *zip, *dpbc, *routing;
  } cases[] = {
      {"'04609'", "''", "04609"},               // a ZIP Code with a leading zero
      {"'04609-2210'", "''", "046092210"},      // ZIP+4
      {"'04609-2210'", "NULL", "046092210"},    // no delivery point digits at all
      {"'55301'", "'553011234012'", "55301123401"},  // the delivery point's digits come first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zip);
    const std::int32_t donor = InsertDonor({{"display", "'Quinn, Mara'"}, {"zip", c.zip}, {"dpbc", c.dpbc}});
    const std::string bars = ZintBars("00301123456000000000", c.routing);
    ASSERT_EQ(bars.size(), 65u);
    EXPECT_EQ(Draw(donor), IntelligentMailSvg(bars));
    EXPECT_EQ(drawing->Refusal(), "");
  }
  // A 9-digit mailer identifier and a service type of its own make the tracking code.
  ASSERT_NO_FATAL_FAILURE(SavePostalIdentifiers("123456789", "040"));
  const std::int32_t donor = InsertDonor({{"display", "'Quinn, Mara'"}, {"zip", "'04609-2210'"}});
  EXPECT_EQ(Draw(donor), IntelligentMailSvg(ZintBars("00040123456789000000", "046092210")));
}

TEST_F(AddressBarcodeTest, AnAddressWithoutABarcodeSaysWhy) {
  const std::int32_t zip = InsertDonor({{"display", "'Quinn, Mara'"}, {"zip", "'04609'"}});
  const std::string noMailer = "no mailer identifier is set (enter it under Settings, Organization options and setup, Default values)";
  EXPECT_EQ(Draw(zip), "");
  EXPECT_EQ(drawing->Refusal(), noMailer);
  ASSERT_NO_FATAL_FAILURE(SavePostalIdentifiers("0", ""));
  EXPECT_EQ(Draw(zip), "");
  EXPECT_EQ(drawing->Refusal(), noMailer);

  ASSERT_NO_FATAL_FAILURE(SavePostalIdentifiers("123456", ""));
  const struct {
    const char *zip, *refusal;
  } cases[] = {
      {"NULL", "no ZIP Code"},
      {"''", "no ZIP Code"},
      {"'04609-22'", "the ZIP Code 04609-22 is neither a ZIP Code of 5 digits nor a ZIP+4 Code of 9"},
      {"'SW1A 1AA'", "the ZIP Code SW1A 1AA is neither a ZIP Code of 5 digits nor a ZIP+4 Code of 9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zip);
    EXPECT_EQ(Draw(InsertDonor({{"display", "'Quinn, Mara'"}, {"zip", c.zip}})), "");
    EXPECT_EQ(drawing->Refusal(), c.refusal);
  }
  // The reason goes with the address: the next one with a ZIP Code has its bars again.
  EXPECT_NE(Draw(zip), "");
  EXPECT_EQ(drawing->Refusal(), "");
}

}  // namespace
}  // namespace donors::mailinglists::testing
