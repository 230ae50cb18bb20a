// The pages the module and the smart list view call into: each is installed where the module
// context "donation" finds it and defines the functions called on it (Init on every page, and
// HandleOptions on the widgets), with the shared scripts it loads installed beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(DonationListPages, AreInstalledWithTheFunctionsTheModuleCalls) {
  struct Page {
    const char* name;
    const char* init;  // the page's Init with its arguments
    bool widget;
  };
  const Page pages[] = {
      {"donation-list-edit.htm", "function Init()", false},
      {"widget-donors-donations.htm", "function Init(key, locationKey)", true},
      {"widget-donors-donationhistory.htm", "function Init(key, locationKey)", true},
      {"widget-donors-expectedpayments.htm", "function Init(key, locationKey)", true},
      {"widget-campaign-dollars.htm", "function Init(key, locationKey)", true},
      {"widget-campaign-analysis.htm", "function Init(key, locationKey)", true},
      {"widget-campaign-thermometer.htm", "function Init(key, locationKey, number)", true},
      {"widget-donations-preview-summary.htm", "function Init(paymentId)", false},
      {"widget-pledges-preview-summary.htm", "function Init(giftId)", false},
  };
  const std::filesystem::path installed = std::filesystem::path(BV_APP_DIR) / "Cache" / "1033" / "donation";
  for (const Page& p : pages) {
    ASSERT_TRUE(std::filesystem::exists(installed / p.name)) << p.name;
    const std::string text = Read(installed / p.name);
    EXPECT_NE(text.find(p.init), std::string::npos) << p.name;
    EXPECT_EQ(text.find("function HandleOptions(isAction, data)") != std::string::npos, p.widget) << p.name;
    for (const char* script : {"lists.js", "campaigns.js"}) {
      if (text.find(std::string("src=\"") + script + "\"") != std::string::npos)
        EXPECT_TRUE(std::filesystem::exists(installed / script)) << p.name << " loads " << script;
    }
  }
}

}  // namespace
