// The recipients' merge data as a whole: every value PopulateMailingInfo leaves in the items of
// each content type, on a small database with accented names, a donor without an address, a
// household, custom fields of both kinds, a received, an unreceived and a pledged gift and a soft
// credit, against the reviewed dumps of tests/data (made by the copy that looked each column up
// by name in every row, before the copy by position).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <iterator>
#include <string>
#include <vector>

#include "com/enum.h"
#include "com/late.h"
#include "mailing_fixture.h"
#include "procedures/ListItems.h"
#include "services/CustomFields.h"

namespace donors::mailing::testing {
namespace {

using com::Variant;

// Every key the merge data of any content type can write, in the dump's order.
const char* const kKeys[] = {
    "guid", "recordDonorId", "display", "donotmail", "donotemail", "donotsolicit", "FKStatus", "address", "city", "state",
    "zip", "profile", "entitytype", "FKdonortype", "salutationFormal", "salutationInformal", "addresseeFormal",
    "addresseeInformal", "FKsource", "memberSince", "assignedTo", "renewalDate", "GroupNameString",
    "MailingListNameString", "email", "emailout", "tempdisplay", "tempaddress", "custom1", "FKcustom100", "custom2",
    "acknowledged", "PledgeTotal", "pledge", "DonationCampaign", "PledgeFund", "pledgeDate", "pledgeType",
    "FKdonationsource", "solicitor", "directedYesNo", "directedPurpose", "FKHonorarium", "FKHonorarium2",
    "donationanonymousYesNo", "closed", "pledgeacknowledgedYesNo", "pledgehowAcknowledged", "pledgeacknowledgeddate",
    "expectedamount", "actualamount", "actualdate", "DonationFund", "receiptedamount", "nonreceiptedamount",
    "donationType", "paymentType", "acknowledgedYesNo", "howAcknowledged", "acknowledgeddate",
    "donationrecurringprofilename", "fundraisingeventname", "fundraisingteamname", "fundraisername", "primarydisplay",
    "softcreditamount", "softcreditacknowledged", "softcreditacknowledgedYesNo", "softcredithowAcknowledged",
    "softcreditacknowledgeddate"};

class MergeDataTest : public MailingFixture {
 protected:
  void SetUp() override {
    MailingFixture::SetUp();
    OpenDocument("Merge data");
    app->core->fields = com::MakeObject<benivo::CustomFields>();
  }
  std::int32_t Last(const char* table) { return Scalar(std::string("SELECT MAX(Id) FROM ") + table).ToInt32(); }
  static std::string Id(std::int32_t id) { return std::to_string(id); }

  // The items of `ids`, as the recipient builders make them; an item may hold a value already.
  static com::ComPtr<benivo::ListItems> Items(const std::vector<std::int32_t>& ids) {
    auto items = com::MakeObject<benivo::ListItems>();
    for (std::int32_t id : ids) {
      auto item = com::MakeObject<benivo::ListItem>();
      item->SetFKEntityId(id);
      item->SetInfo(Variant("guid"), Variant(id));
      item->SetIsDirty(false);
      Variant key(id), sort(true);
      items->Add(Variant(item), key, sort);
    }
    return items;
  }
  // Each item's properties and every value it holds, one line each.
  static std::string Dump(const std::string& kind, benivo::ListItems& items) {
    std::string out;
    com::ForEach(Variant(com::ComPtr<benivo::ListItems>(&items)), [&](const Variant& v) {
      auto* item = dynamic_cast<benivo::ListItem*>(v.RawDispatch());
      out += kind + " " + std::to_string(item->FKEntityId()) + ": id=" + std::to_string(item->id()) +
             " EntityType=" + std::to_string(item->EntityType()) + " Display=" + item->Display() +
             " dirty=" + (item->IsDirty() ? "1" : "0") + "\n";
      for (const char* key : kKeys)
        if (item->HasInfo(key)) out += std::string("  ") + key + "=" + item->Info(Variant(key)) + "\n";
    });
    return out;
  }
};

TEST_F(MergeDataTest, EveryContentTypesValuesAreTheReviewedOnes) {
  // Every slot has its hidden definition; three are put to use, one of each kind and a gift's.
  Sql("UPDATE donor_field_metadata SET caption = 'Remarque', [type] = 1, visible = " + True() + " WHERE id = 1");
  Sql("UPDATE donor_field_metadata SET caption = 'Région', [type] = 2, visible = " + True() + " WHERE id = 100");
  Sql("UPDATE donor_field_gifts_metadata SET caption = 'Mémo', [type] = 1, visible = " + True() + " WHERE id = 2");
  const std::int32_t zoe = InsertDonor({{"display", "'Ærø, Zoë'"}, {"address", "'5 Rue de l''Église'"},
                                        {"city", "'São Paulo'"}, {"state", "'SP'"}, {"zip", "'01000'"},
                                        {"salutationFormal", "'Chère Zoë'"}, {"addresseeInformal", "'Zoë'"},
                                        {"custom1", "'Açaí ñandú'"}, {"FKcustom100", "7"}, {"FKstatus", "2"}});
  const std::int32_t bo = InsertDonor({{"display", "'Bo'"}});  // no address at all
  const std::int32_t household = InsertDonor({{"display", "'The Ørsteds'"}, {"profile", "3"}, {"address", "'9 Fjord Vej'"},
                                              {"city", "'Århus'"}, {"zip", "'8000'"}});
  const std::int32_t home = InsertEmail(zoe, "Home", "zoe@exämple.org");
  InsertEmail(zoe, "Work", "zoe@work.example.org");
  Sql("UPDATE donor_donors SET FKEmail = " + Id(home) + ", email = 'zoe@exämple.org' WHERE id = " + Id(zoe));
  Sql("INSERT INTO donor_funds ([value]) VALUES ('Fonds général')");
  const std::int32_t fund = Last("donor_funds");
  Sql("INSERT INTO donor_campaigns ([value]) VALUES ('Été 2026')");
  const std::int32_t campaign = Last("donor_campaigns");

  // A gift received and acknowledged, one still to come, and a pledge of two payments.
  Sql("INSERT INTO donor_gifts (DonorId, pledge, acknowledged, notes, FKcampaign, custom2, directed, directedpurpose) "
      "VALUES (" + Id(zoe) + ", 0, " + True() + ", '', " + Id(campaign) + ", 'Don d''été', " + True() + ", 'Bibliothèque')");
  const std::int32_t gift = Last("donor_gifts");
  Sql("INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, receiptedAmount, actualDate, acknowledged, "
      "FKFund) VALUES (" + Id(gift) + ", 120.5, 120.5, 100, '2026-07-14', " + True() + ", " + Id(fund) + ")");
  const std::int32_t received = Last("donor_gifts_payments");
  Sql("INSERT INTO donor_gifts (DonorId, pledge, acknowledged, notes) VALUES (" + Id(household) + ", 0, 0, '')");
  Sql("INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, receiptedAmount) VALUES (" +
      Id(Last("donor_gifts")) + ", 40, 0, 0)");
  const std::int32_t unreceived = Last("donor_gifts_payments");
  Sql("INSERT INTO donor_gifts (DonorId, pledge, acknowledged, notes, FKfund) VALUES (" + Id(household) + ", " + True() +
      ", 0, '', " + Id(fund) + ")");
  const std::int32_t pledge = Last("donor_gifts");
  for (const char* amount : {"25", "35"})
    Sql("INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, receiptedAmount) VALUES (" + Id(pledge) +
        ", " + amount + ", 0, 0)");
  Sql("INSERT INTO donor_gifts_payments_credits (FKPayment, CreditDonorId, CreditAmount) VALUES (" + Id(received) + ", " +
      Id(bo) + ", 20)");
  const std::int32_t credit = Last("donor_gifts_payments_credits");

  struct Case {
    const char* kind;
    std::int32_t type, flags;
    std::vector<std::int32_t> ids;
  } cases[] = {{"donors", -1, 4, {zoe, bo, household}},
               {"payments", 2, 0, {received, unreceived}},
               {"pledges", 4, 0, {pledge}},
               {"softcredits", 5, 0, {credit}}};
  std::string dump;
  for (const Case& c : cases) {
    auto items = Items(c.ids);
    // A Null column leaves what the item held before.
    if (c.type == -1) dynamic_cast<benivo::ListItem*>(items->ItemByKey(Variant(bo)).RawDispatch())->PutInfoQuiet("city", "Earlier");
    Variant list(items), flags(c.flags), show(false);
    ASSERT_TRUE(mailing->PopulateMailingInfo(Variant(c.type), list, flags, show).ToBool()) << Reports().front();
    dump += Dump(c.kind, *items);
  }
  EXPECT_TRUE(Reports().empty()) << Reports().front();
  const std::string file = std::string(BV_MAILING_DATA) + "/merge-data" + (kServer ? "-tsql" : "-jet") + ".txt";
  std::ifstream in(file);
  ASSERT_TRUE(in) << file;
  const std::string reviewed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(dump, reviewed) << file;
}

// The values stay the run's after its record set has gone and later statements ran, each read as
// the statement gave it (a date and a Yes/No field as their text read then, a custom field of
// each kind); what a page script stores replaces them, ClearInfo empties the item, and a second
// run over the same items replaces what its rows hold, a Null leaving what the item held.
TEST_F(MergeDataTest, ValuesReadLaterAreTheRunsAndWhatIsStoredAfterReplacesThem) {
  Sql("UPDATE donor_field_metadata SET caption = 'Note', [type] = 1, visible = " + True() + " WHERE id = 1");
  Sql("UPDATE donor_field_metadata SET caption = 'Region', [type] = 2, visible = " + True() + " WHERE id = 100");
  const std::int32_t ada = InsertDonor({{"display", "'Byron, Ada'"}, {"address", "'1 Elm'"}, {"city", "'Springfield'"},
                                        {"zip", "'62704'"}, {"custom1", "'Lace'"}, {"FKcustom100", "7"},
                                        {"memberSince", "'2020-03-15'"}, {"donotmail", True()}});
  const std::int32_t bo = InsertDonor({{"display", "'Bo'"}});
  auto items = Items({ada, bo});
  const Variant adaItem = items->ItemByKey(Variant(ada)), boItem = items->ItemByKey(Variant(bo));
  auto info = [](const Variant& item, const char* key) { return com::Get(item, "Info", std::string(key)).ToString(); };
  auto populate = [&] {
    Variant list(items), flags(0), show(false);
    ASSERT_TRUE(mailing->PopulateMailingInfo(Variant(-1), list, flags, show).ToBool()) << Reports().front();
  };
  populate();
  Scalar("SELECT COUNT(*) FROM donor_donors");
  const std::string since = Scalar("SELECT memberSince FROM donor_donors WHERE id = " + Id(ada)).ToString();
  const std::string noMail = Scalar("SELECT donotmail FROM donor_donors WHERE id = " + Id(ada)).ToString();
  struct Case {
    const char* key;
    std::string value;
  } first[] = {{"display", "Byron, Ada"}, {"city", "Springfield"},   {"custom1", "Lace"},
               {"FKcustom100", "7"},      {"memberSince", since},    {"donotmail", noMail},
               {"guid", Id(ada)},         {"tempaddress", "1 Elm, Springfield, 62704"}};
  for (const Case& c : first) EXPECT_EQ(info(adaItem, c.key), c.value) << c.key;
  EXPECT_EQ(info(boItem, "city"), "");

  // A page script's edits, then a second run after the donor changed.
  com::Put(adaItem, "Info", "city", "Lyon");
  com::Put(adaItem, "Info", "custom1", "Silk");
  com::Call(boItem, "ClearInfo");
  EXPECT_EQ(info(adaItem, "CITY"), "Lyon");
  EXPECT_EQ(info(boItem, "display"), "");
  Sql("UPDATE donor_donors SET display = 'Lovelace, Ada', city = NULL WHERE id = " + Id(ada));
  populate();
  const Case second[] = {{"display", "Lovelace, Ada"}, {"city", "Lyon"}, {"custom1", "Lace"}, {"guid", Id(ada)},
                         {"tempaddress", "1 Elm, Lyon, 62704"}};
  for (const Case& c : second) EXPECT_EQ(info(adaItem, c.key), c.value) << c.key;
  EXPECT_EQ(info(boItem, "display"), "Bo");
  EXPECT_EQ(info(boItem, "guid"), "");
  EXPECT_TRUE(Reports().empty()) << Reports().front();
}

// The validation of a printed mailing over recipients as their initialisation fills them from the
// database (a donor without a preference or a status, a deceased one, accented addresses, ZIP
// codes of every form and blanks around the values), against the ranks and flags worked out here
// from the donors' own columns, for each postal discount.
TEST_F(MergeDataTest, TheValidationRanksTheRecipientsAsTheirColumnsSay) {
  struct Donor {
    const char *display, *address, *city, *state, *zip, *donotmail, *donotsolicit, *status;
  };
  const Donor donors[] = {
      {"'Ærø, Zoë'", "'5 Rue de l''Église'", "'São Paulo'", "'SP'", "'01000'", "NULL", "NULL", "2"},
      {"'Bo'", "NULL", "NULL", "NULL", "NULL", "0", "0", "NULL"},
      {"'Núñez, Inés'", "' 9 Calle Mayor '", "'Sevilla'", "''", "'41001'", "1", "2", "1"},
      {"'Lind, Åsa'", "'Storgatan 1'", "'Malmö'", "'SK'", "'21120-1234'", "2", "0", "10"},
      {"'Leap, Day'", "'29 Feb St'", "'Leap'", "'IL'", "'6270'", "0", "NULL", "NULL"},
      {"'Zero'", "'1 A'", "'B'", "'NY'", "'00012'", "1", "NULL", "NULL"},
      {"'Nine'", "'1 A'", "'B'", "'NY'", "'627041234'", "NULL", "NULL", "NULL"},
      {"'Letters'", "'1 A'", "'B'", "'NY'", "'AB123-45678'", "NULL", "NULL", "NULL"},
      {"'Spaced'", "'1 A'", "'   '", "' NY '", "' 62704 '", "NULL", "NULL", "NULL"},
  };
  std::vector<std::int32_t> ids;
  for (const Donor& d : donors)
    ids.push_back(InsertDonor({{"display", d.display}, {"address", d.address}, {"city", d.city}, {"state", d.state},
                               {"zip", d.zip}, {"donotmail", d.donotmail}, {"donotsolicit", d.donotsolicit},
                               {"FKstatus", d.status}}));
  auto column = [&](std::int32_t id, const char* name) {
    const Variant v = Scalar(std::string("SELECT ") + name + " FROM donor_donors WHERE id = " + Id(id));
    std::string text = v.IsNull() || v.IsEmpty() ? std::string() : v.ToDisplayString();
    const auto first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
  };
  // The ZIP rule of each discount, over the trimmed code.
  auto zipHolds = [](const std::string& zip, int discount) {
    if (discount != 1 && discount != 2) return !zip.empty();
    const int digits = static_cast<int>(std::count_if(zip.begin(), zip.end(), [](char c) { return c >= '0' && c <= '9'; }));
    const bool leading = zip.size() >= 5 && std::all_of(zip.begin(), zip.begin() + 5, [](char c) { return c >= '0' && c <= '9'; }) &&
                         zip.compare(0, 3, "000") != 0;
    return leading && (discount == 1 ? digits >= 5 : digits == 9);
  };
  for (const int discount : {0, 1, 2}) {
    SCOPED_TRACE("discount " + std::to_string(discount));
    auto items = Items(ids);
    // Every recipient on, as the recipient builders hand them over.
    com::ForEach(Variant(com::ComPtr<benivo::ListItems>(items)),
                 [](const Variant& v) { dynamic_cast<benivo::ListItem*>(v.RawDispatch())->SetActive(true); });
    Variant list(items), flags(0), show(false);
    ASSERT_TRUE(mailing->PopulateMailingInfo(Variant(-1), list, flags, show).ToBool()) << Reports().front();
    auto job = com::MakeObject<MailingProcess>();
    job->SetItems(list);
    job->activeCount = static_cast<std::int32_t>(ids.size());
    job->discountType = discount;
    job->Validate();
    std::map<std::string, bool> want = {{"mailing-data-donotmail", false}, {"mailing-data-donotsolicit", false},
                                        {"mailing-data-invalidaddress", false}, {"mailing-data-acknowledged", false}};
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const std::string mail = column(ids[i], "donotmail");
      int rank = mail.empty() || mail == "0" ? 1 : mail == "1" ? 2 : mail == "2" ? 4 : 0;
      const bool incomplete = column(ids[i], "address").empty() || column(ids[i], "city").empty() ||
                              !zipHolds(column(ids[i], "zip"), discount) ||
                              ((discount == 1 || discount == 2) && column(ids[i], "state").empty());
      if (incomplete) rank |= 6;
      want["mailing-data-donotmail"] = want["mailing-data-donotmail"] || mail == "2";
      want["mailing-data-donotsolicit"] = want["mailing-data-donotsolicit"] || column(ids[i], "donotsolicit") == "2";
      want["mailing-data-invalidaddress"] = want["mailing-data-invalidaddress"] || incomplete;
      want["mailing-data-deceased"] = want["mailing-data-deceased"] || column(ids[i], "FKstatus") == "10";
      EXPECT_EQ(com::Call(items->ItemByKey(Variant(ids[i])), "Info", std::string("rank")).ToDisplayString(),
                std::to_string(rank))
          << donors[i].display;
    }
    for (const auto& [key, on] : want) EXPECT_EQ(job->GetSettings(Variant(key)).ToDisplayString(), on ? "True" : "False") << key;
    EXPECT_TRUE(job->HasBeenValidated());
    EXPECT_EQ(job->activeCount, static_cast<std::int32_t>(ids.size()));
  }
  EXPECT_TRUE(Reports().empty()) << Reports().front();
}

}  // namespace
}  // namespace donors::mailing::testing
