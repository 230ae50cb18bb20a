// The defaults and settings a new database starts with, by dialect: the receipting donor
// defaults, the file storage's limits and the receipt status texts the step to 27 writes, in its
// order, in a new database's table shape.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "schema/DonorDefaults.h"

namespace benivo::schema {
namespace {

TEST(DonorDefaultsTest, ANewDatabaseReceiptsANewDonorsGiftsIntoGroupOne) {
  struct Case {
    bool server;
    const char* yes;
    const char* when;  // 1 March 2023, noon, as the engine reads a date
  };
  const Case cases[] = {{false, "-1", "#3/1/2023 12:0:0#"}, {true, "1", "'3/1/2023 12:0:0'"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.server);
    const auto row = [&c](const std::string& key, const std::string& value) {
      return "INSERT INTO donor_list_defaultvalues (contenttype, [value], description, visible, defaultvalue, "
             "lastupdate) VALUES (0, '" + key + "', '', " + c.yes + ", '" + value + "', " + c.when + ")";
    };
    const auto setting = [](const std::string& key, const std::string& value) {
      return "INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('" + key + "', '" + value + "')";
    };
    EXPECT_EQ(NewDatabaseDonorDefaultStatements(Target{c.server, Catalogue::New, nullptr}, 44986.5),
              (std::vector<std::string>{row("receiptdonations", "True"), row("receiptgroup", "1"),
                                        row("filestorage-maxnumber", "20"), row("filestorage-maxsize", "5"),
                                        setting("receipt_original_status", "Original Receipt"),
                                        setting("receipt_reprint_status", "Copy of the Original Receipt"),
                                        setting("receipt_replacement_status", "Cancels and Replaces Receipt(s)")}));
  }
}

}  // namespace
}  // namespace benivo::schema
