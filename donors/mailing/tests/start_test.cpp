// Starting a mailing on the contact tests' host over a Jet file (and, built with
// BV_MAILING_PG, a SQL Server database): the start as a table of cases (source, function,
// rights, list type, conversion choice) giving the job, the session values and the page moved
// to, or the message; the receipts list rebuilt under its lock, with reissue ids checked first
// and the lock across two programs; the smart-list conversions and the recipients by source;
// the dialog-free job of one donor or one smart list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <tuple>
#include <thread>

#include "com/collection.h"
#include "com/enum.h"
#include "ado/row_reader.h"
#include "com/late.h"
#include "com/strings.h"
#include "mailing/MailingProcess.h"
#include "mailing_fixture.h"
#include "procedures/ListItems.h"
#include "procedures/accessors.h"
#include "procedures/clock.h"
#include "procedures/common.h"
#include "procedures/international.h"
#include "script/ScriptControl.h"
#include "services/CustomFields.h"
#include "services/UtilityMakers.h"
#include "testing/contenders.h"
#include "testing/fake.h"
#include "testing/page_scripts.h"
#include "utilities/Utils.h"
#include "start_host.h"
#include "../src/Sources.h"

namespace donors::mailing::starttest {

using com::Variant;
using donors::mailing::testing::MailingFixture;
using testing_support::Fake;
using testing_support::V;

class StartTest : public MailingFixture {
 protected:
  void SetUp() override {
    MailingFixture::SetUp();
    shell = com::MakeObject<StartShell>();
    shell->dialog = app->dialog;
    shell->pageHandlesStop = true;
    shell->history->Child("CurrentTask")->Set("Url", Variant("quorvane://donor/details-donor?id=1"));
    app->shell = shell;
    session = com::MakeObject<StartSession>();
    app->session = session;
    app->services->dialogs = dialogs;
    app->core->fields = com::MakeObject<benivo::CustomFields>();
    // A donor's sources read the donor whole through the donor manager, which keys its names by
    // their sound.
    benivo::InstallUtilityMakers();
    app->provider->utils = com::MakeObject<benivo::Utils>();
    app->modules->Register("sievra", sievra);
    sievra->manager->builtRows = [this](const BuiltList& b) { return BuiltRows(b); };
    app->modules->Register("Donation", donation);
    grace->userId = 9, grace->name = "Grace";
    app->security->users->users.push_back(grace);
    dialogs->On("NewDialog", [this](std::span<Variant> a) {
      const std::string key = a[0].Deref().ToDisplayString();
      asked.push_back(key);
      return V(key == "selectlist" ? selectList : conversion);
    });
    donation->Child("Dialogs")->On("NewDialog", [this](std::span<Variant>) { return V(receiptDialog); });
    OpenDocument("Start");
    ada = InsertDonor({{"display", "'Ada Byron'"}, {"lname", "'Byron'"}});
    Sql("UPDATE donor_donors SET FKEmail = " + std::to_string(InsertEmail(ada, "Home", "ada@example.org")) +
        " WHERE id = " + std::to_string(ada));
    bo = InsertDonor({{"display", "'Bo Carver'"}, {"lname", "'Carver'"}});
    const std::string both = std::to_string(ada) + ", " + std::to_string(bo);
    sievra->manager->lists[50] = {"Gala guests", "Donors",
                                  "SELECT id AS donor_queryid, id AS seq FROM donor_donors WHERE id IN (" + both + ")"};
    sievra->manager->lists[52] = {"Nobody", "donors", "SELECT id AS donor_queryid, id AS seq FROM donor_donors WHERE id < 0"};
    sievra->manager->lists[53] = {"Not mine", "donors", ""};
    // Payments: Ada's two received ones and one not received yet; Bo's one.
    giftA = Gift(ada), giftB = Gift(bo);
    p1 = Payment(giftA, true), p2 = Payment(giftA, true), pOpen = Payment(giftA, false), p3 = Payment(giftB, true);
    sievra->manager->lists[51] = {
        "Spring gifts", "Donations",
        "SELECT p.id AS payment_queryid, p.actualDate AS donation_payment_general_date, g.donorId AS donor_donorid, "
        "p.id AS seq FROM donor_gifts_payments p INNER JOIN donor_gifts g ON g.id = p.giftId WHERE p.id IN (" +
            std::to_string(p1) + ", " + std::to_string(p2) + ", " + std::to_string(pOpen) + ", " + std::to_string(p3) + ")"};
  }
  std::int32_t Gift(std::int32_t donor) {
    Sql("INSERT INTO donor_gifts (DonorId, deleted, pledge, notes) VALUES (" + std::to_string(donor) + ", 0, 0, '')");
    return Scalar("SELECT MAX(id) FROM donor_gifts").ToInt32();
  }
  std::int32_t Payment(std::int32_t gift, bool received) {
    Sql("INSERT INTO donor_gifts_payments (giftId, actualDate, actualAmount, receipt, receiptNumber) VALUES (" +
        std::to_string(gift) + ", " + (received ? std::string(kServer ? "'2024-03-05'" : "#3/5/2024#") : "NULL") +
        ", 25, " + True() + ", 0)");
    return Scalar("SELECT MAX(id) FROM donor_gifts_payments").ToInt32();
  }
  // What a new list's criteria select, written by hand over the tables: donors that are not
  // deleted; payments (received or not) and pledges of gifts that are not deleted; a receipt's
  // received payments; date ranges whose both days count.
  std::string BuiltRows(const BuiltList& b) {
    auto date = [](const std::string& us, double add) {
      return benivo::modCommon::VToSQL(Variant(com::Date{benivo::modInternational::USStringToDate(us).days + add}),
                                       benivo::icDATE);
    };
    auto parts = [](const std::string& data) {
      std::vector<std::string> out(1);
      for (char ch : data) {
        if (ch == ':') out.emplace_back();
        else out.back().push_back(ch);
      }
      return out;
    };
    std::string sql = b.type == "donors" ? "SELECT id AS donor_queryid, id AS seq FROM donor_donors d WHERE d.deleted = 0"
                      : b.type == "pledges"
                          ? "SELECT g.id AS donation_queryid, g.id AS seq FROM donor_gifts g WHERE g.deleted = 0 AND g.pledge <> 0"
                          : "SELECT p.id AS payment_queryid, p.id AS seq FROM donor_gifts_payments p INNER JOIN donor_gifts g "
                            "ON g.id = p.giftId WHERE g.deleted = 0";
    for (const auto& [key, data] : b.criteria) {
      const auto v = parts(data);
      if (key == "donor-id") {
        sql += b.type == "donors" ? " AND d.id = " + data : " AND g.donorId = " + data;
      } else if (key == "details-entitytype" && data == "all") {
        continue;
      } else if (key == "pledge-id") sql += " AND g.id = " + data;
      else if (key == "donation-id") sql += " AND p.id = " + data;
      else if (key == "donation-receipt-number" && v.size() == 3 && v[0] == "2")
      {
        sql += " AND p.actualDate IS NOT NULL AND p.receiptNumber >= " + v[1] + " AND p.receiptNumber <= " + v[2];
      } else if ((key == "payment-date" || key == "pledge-date") && v.size() == 4 && v[0] == "3" && v[3] == "0") {
        const std::string column = key == "payment-date" ? "p.actualDate" : "g.created";
        sql += " AND " + column + " >= " + date(v[1], 0) + " AND " + column + " < " + date(v[2], 1);
      } else {
        ADD_FAILURE() << "no such criterion in the builder schema: " << key << " " << data;
      }
    }
    return sql;
  }
  std::string Count(const std::string& from) { return Scalar("SELECT Count(*) FROM " + from).ToDisplayString(); }
  std::vector<std::string> Column(const std::string& sql) { return ContactFixture::Column(sql); }
  // A saved donor list with its letter template and one member; its id (0 when not saved).
  std::int32_t DonorList(const std::string& name, std::int32_t templateId, std::int32_t member) {
    auto l = com::MakeObject<mailinglists::MailingList>();
    l->isNew = true, l->name = name, l->order = 1, l->contentType = -1, l->visible = true, l->fkTemplate = templateId;
    const std::int32_t list = lists->InsertMailingList(Variant(l), Variant::Missing(), Variant::Missing());
    Variant show(false);
    if (list > 0) mailing->AddToMailingList(Variant(member), list, Variant(false), show, Variant(""));
    return list;
  }

  Variant Start(std::int32_t function, Variant source, Variant sourceId = Variant::Missing(),
                Variant convertTo = Variant::Missing(), bool prompt = false, const std::string& reissue = "") {
    return mailing->StartMailingProcess(Variant(function), source, sourceId, convertTo, Variant(prompt), Variant(reissue),
                                        Variant(""), Variant::Missing(), Variant::Missing(), Variant(""), Variant(""),
                                        Variant(""));
  }
  Variant SessionJob() {
    auto at = session->values.find("mailing-process-list");
    return at == session->values.end() ? Variant() : at->second;
  }
  MailingProcess* Job(const Variant& v) {
    return v.IsObject() && !v.IsNothing() ? dynamic_cast<MailingProcess*>(v.RawDispatch()) : nullptr;
  }
  std::vector<std::string> ItemIds(MailingProcess& job) {
    std::vector<std::string> out;
    com::ForEach(job.Items(), [&](const Variant& i) { out.push_back(com::Get(i, "FKEntityId").ToDisplayString()); });
    return out;
  }
  std::string LastBox() const { return shell->messageBoxes.empty() ? "" : shell->messageBoxes.back().title + ": " + shell->messageBoxes.back().message; }

  com::ComPtr<StartShell> shell;
  com::ComPtr<StartSession> session;
  com::ComPtr<Fake> dialogs = com::MakeObject<Fake>("dialogs"), donation = com::MakeObject<Fake>("donation");
  com::ComPtr<Fake> selectList = com::MakeObject<Fake>("selectlist"), conversion = com::MakeObject<Fake>("conversion");
  com::ComPtr<Fake> receiptDialog = com::MakeObject<Fake>("receipts");
  com::ComPtr<FakeSievra> sievra = com::MakeObject<FakeSievra>();
  com::ComPtr<hostdouble::User> grace = com::MakeObject<hostdouble::User>();
  std::int32_t ada = 0, bo = 0, giftA = 0, giftB = 0, p1 = 0, p2 = 0, pOpen = 0, p3 = 0;
  std::vector<std::string> asked;  // the module dialogs' keys, in the order asked for
};

// The progress window opens for a list's recipients, never for one record, nor for a list
// dialog the user cancelled.
TEST_F(StartTest, TheProgressWindowOpensOnlyForAListOfRecipients) {
  selectList->On("Create", [](std::span<Variant>) { return Variant(false); });
  const struct {
    const char* what;
    Variant source, id;
    bool progress;
  } cases[] = {{"a cancelled list dialog", Variant(0), Variant::Missing(), false},
               {"one donor", Variant(3), Variant(ada), false},
               {"one payment", Variant(5), Variant(p3), false},
               {"a saved smart list", Variant(1), Variant(50), true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    asked.clear();
    Start(2, c.source, c.id);
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "savemailing-progress") > 0, c.progress);
  }
}

// The start from each source, as a table: what the caller passes and the rights the user has,
// and what comes of it: the job's fields and the page moved to, or the message and no job.
TEST_F(StartTest, AStartFromEachSourceGivesItsJobOrItsMessage) {
  const std::int32_t gala = DonorList("Gala", 1, bo);
  ASSERT_GT(gala, 0);
  const std::int32_t honorarium = 31;  // an honorarium nobody is to be told of
  donation->Child("AttributeManage")->On("GetHonorarium", [&](std::span<Variant>) {
    auto h = com::MakeObject<Fake>("honorarium");
    h->Set("Title", Variant("In memory of Ann")).Set("ContentType", Variant(std::int32_t{-1}));
    return V(h);
  });
  selectList->On("Create", [](std::span<Variant>) { return Variant(false); });
  // Honorarium 32 has its people to notify; two soft credits wait for their letters.
  for (std::int32_t donor : {ada, bo}) Sql("INSERT INTO donor_list_honorariums_notify (FKListId, FKContentId) VALUES (32, " +
                                           std::to_string(donor) + ")");
  donation->Child("Donations")->On("GetPaymentCredits", [](std::span<Variant> a) {
    auto credits = com::MakeObject<com::Collection>();
    if (a.size() < 2 || !a[1].Deref().ToBool()) return Variant(credits);  // only those to acknowledge are asked for
    for (std::int32_t id : {41, 40}) {
      auto credit = com::MakeObject<Fake>("credit");
      credit->Set("id", Variant(id));
      credits->Add(V(credit));
    }
    return Variant(credits);
  });

  struct Case {
    const char* what;
    std::int32_t function;
    Variant source, id, convertTo;
    std::vector<std::string> denied;
    // the job, or the message box (title: text) when none; an empty page: a job and no navigation
    const char* page;
    std::int32_t sourceType, contentType;
    std::string name, originalType, originalName, box;
    std::vector<std::string> items;
  };
  const std::string adaId = std::to_string(ada), boId = std::to_string(bo);
  const std::string p1Id = std::to_string(p1), p2Id = std::to_string(p2), p3Id = std::to_string(p3);
  const Case cases[] = {
      {"one donor, letters", 1, Variant(3), Variant(ada), Variant::Missing(), {}, "quorvane://donor/mailing-edit-options",
       3, -1, "Ada Byron", "3", "Ada Byron", "", {adaId}},
      {"a saved smart list, labels", 2, Variant(1), Variant(50), Variant::Missing(), {}, "quorvane://donor/mailing-labels",
       1, -1, "Gala guests", "1", "Gala guests", "", {adaId, boId}},
      {"a saved mailing list, envelopes", 3, Variant(2), Variant(gala), Variant::Missing(), {},
       "quorvane://donor/mailing-envelopes", 2, -1, "Gala", "2", "Gala", "", {boId}},
      {"a donations smart list mailed to its donors", 1, Variant(1), Variant(51), Variant(-1), {},
       "quorvane://donor/mailing-edit-options", 7, -1, "Spring gifts", "1", "Spring gifts", "", {adaId, boId}},
      {"a donations smart list into list 7", 1, Variant(1), Variant(51), Variant(2), {},
       "quorvane://donor/mailing-edit-options", 2, 2, "Spring gifts", "1", "Spring gifts", "", {p1Id, p2Id, p3Id}},
      {"one payment", 2, Variant(5), Variant(p3), Variant::Missing(), {}, "quorvane://donor/mailing-labels", 5, 2,
       "Bo Carver for Donation", "5", "Bo Carver for Donation", "", {p3Id}},
      {"an honorarium's people to notify", 2, Variant(6), Variant(32), Variant::Missing(), {},
       "quorvane://donor/mailing-labels", 6, -1, "In memory of Ann", "6", "In memory of Ann", "", {adaId, boId}},
      {"the soft credits to acknowledge", 2, Variant(9), Variant::Missing(), Variant::Missing(), {},
       "quorvane://donor/mailing-labels", 9, 5, "Soft-Credit Thank You Letters", "9", "Soft-Credit Thank You Letters", "",
       {"41", "40"}},
      {"labels without their right", 2, Variant(3), Variant(ada), Variant::Missing(), {"mailings/printlabels"}, nullptr, 0,
       0, "", "", "",
       "Not Authorized To Print Labels: Based on your current security settings, you are not authorized to print labels."
       "  Contact your database administrator",
       {}},
      {"letters without their right", 1, Variant(1), Variant(50), Variant::Missing(), {"mailings/send"}, nullptr, 0, 0, "",
       "", "",
       "Not Authorized To Send Mail: Based on your current security settings, you are not authorized to send mail.  "
       "Contact your database administrator",
       {}},
      {"a smart list without records", 2, Variant(1), Variant(52), Variant::Missing(), {}, nullptr, 0, 0, "", "", "",
       "Mailing: There are currently no items for this mailing.", {}},
      {"an honorarium without people to notify", 2, Variant(6), Variant(honorarium), Variant::Missing(), {}, nullptr, 0, 0,
       "", "", "",
       "Mailing: There are no donors to notify for this honorarium/memorial.  You may add donors to notify by editing the "
       "honorarium/memorial in the Settings area",
       {}},
      {"a list picked in a cancelled dialog", 1, Variant(0), Variant::Missing(), Variant::Missing(), {}, nullptr, 0, 0, "",
       "", "", "", {}},
      // Another kind of output asks no right and moves the host nowhere; its job still comes back.
      {"another kind of output, without any right", 4, Variant(3), Variant(ada), Variant::Missing(),
       {"mailings/send", "mailings/printlabels", "mailings/printenvelopes", "donations/edit"}, "", 3, -1, "Ada Byron", "3",
       "Ada Byron", "", {adaId}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app->security->allowAll = c.denied.empty();
    app->security->allowed.clear();
    if (!c.denied.empty())
      for (const char* r : {"mailings/send", "mailings/printlabels", "mailings/printenvelopes", "donations/edit"})
        if (std::find(c.denied.begin(), c.denied.end(), r) == c.denied.end()) app->security->allowed.insert(r);
    shell->navigations.clear();
    shell->messageBoxes.clear();
    session->values.clear();
    // The job of an earlier start stays in place until a job of this start replaces it.
    const auto earlier = com::MakeObject<MailingProcess>();
    session->values["mailing-process-list"] = Variant(earlier);
    // The host breathes once more after the letter's template is read, with the job in place.
    bool breathedWithJob = false;
    shell->onDoEvents = [&] {
      breathedWithJob = breathedWithJob || (Job(SessionJob()) && Job(SessionJob()) != earlier.get() && shell->navigations.empty());
    };
    const Variant got = Start(c.function, c.source, c.id, c.convertTo);
    shell->onDoEvents = nullptr;
    EXPECT_EQ(session->values["mailing-caller"].ToDisplayString(), "quorvane://donor/details-donor?id=1");
    EXPECT_TRUE(shell->errors.empty()) << shell->errors.front().message;
    shell->errors.clear();
    MailingProcess* job = Job(got);
    if (!c.page) {
      EXPECT_EQ(job, nullptr);
      EXPECT_EQ(Job(SessionJob()), earlier.get()) << "a start that stops leaves the earlier job";
      EXPECT_TRUE(shell->navigations.empty());
      EXPECT_EQ(LastBox(), c.box);
      continue;
    }
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(Job(SessionJob()), job) << "the session holds the job itself";
    EXPECT_EQ(shell->navigations, *c.page ? std::vector<std::string>{c.page} : std::vector<std::string>{});
    EXPECT_EQ(job->sourceType, c.sourceType);
    EXPECT_EQ(job->contentType, c.contentType);
    EXPECT_EQ(job->functionType, c.function);
    EXPECT_EQ(job->name, c.name);
    EXPECT_EQ(job->GetSettings(Variant("original-source-type")).ToDisplayString(), c.originalType);
    EXPECT_EQ(job->GetSettings(Variant("original-source-name")).ToDisplayString(), c.originalName);
    EXPECT_EQ(ItemIds(*job), c.items);
    EXPECT_EQ(job->activeCount, static_cast<std::int32_t>(c.items.size()));
    // A person to notify carries the honorarium's id as the item's list; a soft credit carries 0.
    if (c.sourceType == 6 || c.sourceType == 9)
      com::ForEach(job->Items(), [&](const Variant& i) {
        EXPECT_EQ(com::Get(i, "FKListId").ToInt32(), c.sourceType == 6 ? 32 : 0);
      });
    EXPECT_EQ(LastBox(), "");
    EXPECT_EQ(breathedWithJob, c.function == 1);
    if (c.function == 1) {
      EXPECT_GT(job->Template()->id, 0);
      EXPECT_FALSE(job->Template()->content.empty()) << "the template's text is read for the letter";
      EXPECT_FALSE(com::Get(job->Items(), "Item", std::int32_t{1}).IsEmpty());
    }
  }
}

// A saved list started under the caller's own name and description: the job and its
// "original-source-name" carry that name. A list without a template goes on to the options page
// without reading one (and without the breath that follows a template read).
TEST_F(StartTest, ASavedListTakesTheCallersNameAndALetterWithoutTemplateReadsNone) {
  const std::int32_t list = DonorList("Plain", 0, ada);
  ASSERT_GT(list, 0);
  bool breathedWithJob = false;
  shell->onDoEvents = [&] { breathedWithJob = breathedWithJob || !SessionJob().IsEmpty(); };
  const Variant got = mailing->StartMailingProcess(Variant(1), Variant(2), Variant(list), Variant::Missing(), Variant(false),
                                                   Variant(""), Variant(""), Variant::Missing(), Variant::Missing(),
                                                   Variant("Gala table"), Variant("Spring appeal"), Variant(""));
  shell->onDoEvents = nullptr;
  MailingProcess* job = Job(got);
  ASSERT_NE(job, nullptr) << (shell->errors.empty() ? LastBox() : shell->errors.front().message);
  EXPECT_EQ(job->name, "Spring appeal");
  EXPECT_EQ(job->GetSettings(Variant("original-source-name")).ToDisplayString(), "Spring appeal");
  EXPECT_EQ(job->originalSourceTypeDescription, "Gala table");
  EXPECT_EQ(job->Template()->id, 0);
  EXPECT_EQ(job->Template()->content, "");
  EXPECT_FALSE(breathedWithJob);
  EXPECT_EQ(shell->navigations, std::vector<std::string>{"quorvane://donor/mailing-edit-options"});
}

// Reissuing receipts asks both rights; a user who may send mail but not edit donations is told
// of the reissue, not of sending. The page to come back to is set all the same, and list 3 is
// neither locked nor touched.
TEST_F(StartTest, AReissueWithoutTheRightToEditDonationsIsRefusedAsAReissue) {
  app->security->allowAll = false;
  app->security->allowed = {"mailings/send"};
  app->security->asked.clear();
  session->values.clear();
  EXPECT_TRUE(Start(1, Variant(2), Variant(3), Variant::Missing(), false, std::to_string(p3)).IsNothing());
  EXPECT_EQ(LastBox(), "Not Authorized To Reissue Receipt: Based on your current security settings, you are not "
                       "authorized to reissue a receipt.  Contact your database administrator");
  EXPECT_EQ(app->security->asked, (std::set<std::string, com::NoCaseLess>{"donations/edit", "mailings/send"}));
  EXPECT_EQ(session->values["mailing-caller"].ToDisplayString(), "quorvane://donor/details-donor?id=1");
  EXPECT_EQ(Count("donor_mailing_lists WHERE FKListId = 3"), "0");
  EXPECT_TRUE(asked.empty()) << "no dialog";
}

// A saved list whose letter template was deleted still starts its letters: the host goes on to
// the options page with no template text, instead of failing on the template that is not there.
TEST_F(StartTest, AListWhoseTemplateIsGoneStillStartsItsLetters) {
  const std::int32_t list = DonorList("Orphans", 987654, bo);
  ASSERT_GT(list, 0);
  MailingProcess* job = Job(Start(1, Variant(2), Variant(list)));
  ASSERT_NE(job, nullptr) << (shell->errors.empty() ? LastBox() : shell->errors.front().message);
  EXPECT_TRUE(shell->errors.empty());
  EXPECT_EQ(shell->navigations, std::vector<std::string>{"quorvane://donor/mailing-edit-options"});
  EXPECT_EQ(job->Template()->content, "");
  EXPECT_EQ(Job(SessionJob()), job);
}

// A saved smart list the user may not use gives the engine no item list: the start stops with
// the recipients' failure report and no job.
TEST_F(StartTest, ASmartListTheUserMayNotUseGivesNoJob) {
  EXPECT_TRUE(Start(2, Variant(1), Variant(53)).IsNothing());
  ASSERT_FALSE(shell->errors.empty());
  EXPECT_EQ(shell->errors[0].message, "Error Source::GetListContents::Object variable or With block variable not set");
  EXPECT_TRUE(SessionJob().IsEmpty() || SessionJob().IsNothing());
}

// Sources that give no recipients still give a collection: an empty smart list (also on the way
// to the merge data), a source type the builder does not read, a pledge or a receipt number
// that is not there.
TEST_F(StartTest, SourcesWithoutRecordsGiveAnEmptyCollection) {
  struct Case {
    const char* what;
    std::int32_t sourceType, sourceId, contentType;
    bool populate;
    const char* name;
  } cases[] = {
      {"an empty smart list", mailSourceSmartList, 52, contentDonors, false, nullptr},
      {"an empty smart list with its merge data", mailSourceSmartList, 52, contentDonors, true, nullptr},
      {"source type 2", 2, 1, contentDonors, false, "kept"},
      {"source type 6", 6, 32, contentDonors, false, "kept"},
      {"a pledge that is not there", mailSourcePledge, 987654, contentPledges, false, "Single Pledge"},
      {"a receipt number no payment carries", mailSourceReceipt, 1042, contentDonations, false, "receipt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto job = com::MakeObject<MailingProcess>();
    job->sourceType = c.sourceType, job->sourceId = c.sourceId, job->contentType = c.contentType;
    job->name = "kept";
    const Variant got = GetListContents(*job, c.populate, Variant());
    EXPECT_TRUE(shell->errors.empty()) << shell->errors.front().message;
    shell->errors.clear();
    ASSERT_TRUE(got.IsObject());
    EXPECT_EQ(com::Get(got, "Count").ToInt32(), 0);
    if (c.name) EXPECT_EQ(job->name, c.name);
  }
}

// A saved smart list is loaded, never rebuilt: the job takes its name, only the donor id is
// selected whatever its content, and its rows come sorted by the content's record key, each
// item under that record's id.
TEST_F(StartTest, ASavedListSelectsTheDonorIdAndSortsByItsContentsRecordKey) {
  const struct {
    const char* what;
    std::int32_t list, contentType;
    const char* name;
    const char* sort;
    std::vector<std::int32_t> items;
  } cases[] = {
      {"a donors list", 50, contentDonors, "Gala guests", "donor_queryid", {ada, bo}},
      {"a donations list", 51, contentDonations, "Spring gifts", "payment_queryid", {p1, p2, pOpen, p3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sievra->manager->loaded.clear();
    auto job = com::MakeObject<MailingProcess>();
    job->sourceType = mailSourceSmartList, job->sourceId = c.list, job->contentType = c.contentType;
    const Variant got = GetListContents(*job, false, Variant());
    ASSERT_TRUE(shell->errors.empty()) << shell->errors.front().message;
    EXPECT_TRUE(sievra->manager->built.empty()) << "the saved list is not rebuilt";
    EXPECT_EQ(sievra->manager->loaded, (std::vector<std::string>{
                                           "SelectXML=<select><field key=\"donor_queryid\" /></select>",
                                           std::string("BaseSort=") + c.sort}));
    EXPECT_EQ(job->name, c.name);
    ASSERT_TRUE(got.IsObject());
    std::vector<std::int32_t> ids;
    com::ForEach(got, [&](const Variant& i) { ids.push_back(com::Get(i, "FKEntityId").ToInt32()); });
    EXPECT_EQ(ids, c.items);
    for (std::int32_t id : c.items)
      EXPECT_EQ(com::Get(com::Call(got, "ItemByKey", id), "FKEntityId").ToInt32(), id) << "keyed by its id";
  }
}

// One record, a receipt or a donor's records between two dates are read as a new, unsaved list
// of the smart-list engine: its type, one including set of the source's criteria in the
// engine's own form, its name, the donor id selected and the record key as the sort. The
// items are the rows those criteria select (written by hand in BuiltRows): a payment still
// expected counts, a deleted gift's does not, and both days of a range count.
TEST_F(StartTest, ASourceOfRecordsIsANewListWithTheCriteriaThatSelectThem) {
  Sql("UPDATE donor_gifts_payments SET receiptNumber = 1042 WHERE id IN (" + std::to_string(p1) + ", " + std::to_string(p2) +
      ")");
  const std::int32_t deletedGift = Gift(ada);
  Sql("UPDATE donor_gifts SET deleted = " + True() + " WHERE id = " + std::to_string(deletedGift));
  const std::int32_t deletedPayment = Payment(deletedGift, true);
  Sql("UPDATE donor_gifts_payments SET receiptNumber = 1042 WHERE id = " + std::to_string(deletedPayment));
  // Bo's pledges: one of the leap day, one of the day after, one of the leap day deleted since.
  auto pledge = [&](const char* created, bool deleted) {
    Sql("INSERT INTO donor_gifts (DonorId, deleted, pledge, notes, created) VALUES (" + std::to_string(bo) + ", " +
        (deleted ? True() : "0") + ", " + True() + ", '', " +
        benivo::modCommon::VToSQL(Variant(benivo::modInternational::USStringToDate(created)), benivo::icDATE) + ")");
    return Scalar("SELECT MAX(id) FROM donor_gifts").ToInt32();
  };
  const std::int32_t leapPledge = pledge("2/29/2024", false), nextPledge = pledge("3/1/2024", false);
  pledge("2/29/2024", true);
  const std::string a = std::to_string(ada), b = std::to_string(bo);
  const std::string donorKey = "SelectXML=<select><field key=\"donor_queryid\" /></select>";
  struct Case {
    const char* what;
    std::int32_t source, id, contentType;
    const char *from, *to;
    std::vector<std::string> calls, items;
  } cases[] = {
      {"one donor", mailSourceDonor, ada, contentDonors, nullptr, nullptr,
       {"ContentType=donors", "RemoveAll", "Add(True)", "donor-id=" + a, "details-entitytype=all", "Name=Ada Byron", donorKey,
        "BaseSort=donor_queryid"},
       {a}},
      {"one pledge", mailSourcePledge, leapPledge, contentPledges, nullptr, nullptr,
       {"ContentType=pledges", "RemoveAll", "Add(True)", "pledge-id=" + std::to_string(leapPledge),
        "Name=Bo Carver for Pledge", donorKey, "BaseSort=donation_queryid"},
       {std::to_string(leapPledge)}},
      {"one payment still expected", mailSourceDonation, pOpen, contentDonations, nullptr, nullptr,
       {"ContentType=donations", "RemoveAll", "Add(True)", "donation-id=" + std::to_string(pOpen),
        "Name=Ada Byron for Donation", donorKey, "BaseSort=payment_queryid"},
       {std::to_string(pOpen)}},
      {"a receipt number", mailSourceReceipt, 1042, contentDonations, nullptr, nullptr,
       {"ContentType=donations", "RemoveAll", "Add(True)", "donation-receipt-number=2:1042:1042", "Name=receipt", donorKey,
        "BaseSort=payment_queryid"},
       {std::to_string(p1), std::to_string(p2)}},
      {"a donor's payments", mailSourceDonorDonations, ada, contentDonations, "3/3/2024", "12/31/2024",
       {"ContentType=donations", "RemoveAll", "Add(True)", "donor-id=" + a, "payment-date=3:3/3/2024:12/31/2024:0",
        "Name=Ada Byron for Donations", donorKey, "BaseSort=payment_queryid"},
       {std::to_string(p1), std::to_string(p2)}},
      {"a donor's payments on the range's last day", mailSourceDonorDonations, ada, contentDonations, "1/1/2024", "3/5/2024",
       {"ContentType=donations", "RemoveAll", "Add(True)", "donor-id=" + a, "payment-date=3:1/1/2024:3/5/2024:0",
        "Name=Ada Byron for Donations", donorKey, "BaseSort=payment_queryid"},
       {std::to_string(p1), std::to_string(p2)}},
      {"a donor's pledges of the leap day", mailSourceDonorPledges, bo, contentPledges, "2/29/2024", "2/29/2024",
       {"ContentType=pledges", "RemoveAll", "Add(True)", "donor-id=" + b, "pledge-date=3:2/29/2024:2/29/2024:0",
        "Name=Bo Carver for Pledges", donorKey, "BaseSort=donation_queryid"},
       {std::to_string(leapPledge)}},
      {"a donor's pledges from the leap day on", mailSourceDonorPledges, bo, contentPledges, "2/29/2024", "3/1/2024",
       {"ContentType=pledges", "RemoveAll", "Add(True)", "donor-id=" + b, "pledge-date=3:2/29/2024:3/1/2024:0",
        "Name=Bo Carver for Pledges", donorKey, "BaseSort=donation_queryid"},
       {std::to_string(leapPledge), std::to_string(nextPledge)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sievra->manager->built.clear();
    auto job = com::MakeObject<MailingProcess>();
    job->sourceType = c.source, job->sourceId = c.id, job->contentType = c.contentType;
    if (c.from) {
      job->selectionFromDate = benivo::modInternational::USStringToDate(c.from);
      job->selectionToDate = benivo::modInternational::USStringToDate(c.to);
    }
    const Variant got = GetListContents(*job, false, Variant());
    EXPECT_TRUE(shell->errors.empty()) << shell->errors.front().message;
    shell->errors.clear();
    ASSERT_EQ(sievra->manager->built.size(), 1u) << "one new list, one statement of the engine";
    EXPECT_EQ(sievra->manager->built[0].calls, c.calls);
    ASSERT_TRUE(got.IsObject());
    std::vector<std::string> ids;
    com::ForEach(got, [&](const Variant& i) {
      ids.push_back(com::Get(i, "FKEntityId").ToDisplayString());
      EXPECT_EQ(com::Get(i, "FKListId").ToInt32(), c.id);
    });
    EXPECT_EQ(ids, c.items);
    EXPECT_EQ("Name=" + job->name, c.calls[c.calls.size() - 3]);
  }
}

// A converted list is read only as donors: for another content type its statement is empty, and
// its read fails through the recipients' failure report.
TEST_F(StartTest, AConvertedListOfAnotherContentTypeFailsItsRead) {
  auto job = com::MakeObject<MailingProcess>();
  job->sourceType = mailSourceCustomList;
  job->contentType = contentDonations;
  EXPECT_TRUE(GetListContents(*job, false, Variant()).IsEmpty());
  ASSERT_EQ(shell->errors.size(), 1u);
  EXPECT_EQ(shell->errors[0].message.rfind("Error Source::GetListContents::", 0), 0u) << shell->errors[0].message;
  EXPECT_EQ(shell->errors[0].message.find("donors"), std::string::npos) << shell->errors[0].message;
}

// A donor's sources name the job after the donor: one that is not there gives the donor manager
// no donor, and reading its name fails the recipients.
TEST_F(StartTest, ADonorThatIsNotThereFailsItsSources) {
  for (std::int32_t source : {mailSourceDonor, mailSourceDonorDonations, mailSourceDonorPledges}) {
    SCOPED_TRACE(source);
    auto job = com::MakeObject<MailingProcess>();
    job->sourceType = source, job->sourceId = 987654, job->contentType = contentDonors;
    EXPECT_TRUE(GetListContents(*job, false, Variant()).IsEmpty());
    ASSERT_EQ(shell->errors.size(), 1u);
    EXPECT_EQ(shell->errors[0].message, "Error Source::GetListContents::Object variable or With block variable not set");
    EXPECT_EQ(shell->errors[0].code, 1717);
    shell->errors.clear();
  }
}

// A donations smart list taken over into list 7 writes its received payments under the run's
// own tag and asks once about the unreceived one; the rows stay under their tag, after a stop,
// after the job and beside another run's.
TEST_F(StartTest, ADonationsListGoesIntoTheConversionListUnderItsRunsTag) {
  shell->promptAnswers = {7};  // no: do not go on without the unreceived payment
  EXPECT_TRUE(Start(1, Variant(1), Variant(51), Variant(2)).IsNothing());
  EXPECT_EQ(shell->prompts.size(), 1u);
  EXPECT_EQ(shell->prompts[0].title, "SmartList Mailing");
  EXPECT_EQ(Count("donor_mailing_lists WHERE FKListId = 7"), "0");

  shell->promptAnswers = {6};
  MailingProcess* job = Job(Start(1, Variant(1), Variant(51), Variant(2)));
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->sourceId, 7);
  EXPECT_FALSE(job->listGuid.empty());
  EXPECT_EQ(Count("donor_mailing_lists WHERE FKListId = 7 AND ListGuid = '" + job->listGuid + "'"), "3");
  EXPECT_EQ(ItemIds(*job), (std::vector<std::string>{std::to_string(p1), std::to_string(p2), std::to_string(p3)}));
  // A second run writes under a tag of its own and reads only its own rows; the first run's
  // rows stay when its job is replaced and when the session lets the second go.
  const std::string first = job->listGuid;
  shell->promptAnswers = {6};
  MailingProcess* second = Job(Start(1, Variant(1), Variant(51), Variant(2)));
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->listGuid, first);
  EXPECT_EQ(com::Get(second->Items(), "Count").ToInt32(), 3);
  const std::string last = second->listGuid;
  session->values.clear();
  for (const std::string& tag : {first, last})
    EXPECT_EQ(Count("donor_mailing_lists WHERE FKListId = 7 AND ListGuid = '" + tag + "'"), "3") << tag;

  // A start that stops after the rows were written (its recipients' merge data fail) leaves
  // them too.
  Sql("DROP TABLE donor_ext_aggregates");
  shell->promptAnswers = {6};
  EXPECT_TRUE(Start(1, Variant(1), Variant(51), Variant(2)).IsNothing());
  EXPECT_FALSE(shell->errors.empty());
  EXPECT_EQ(Count("donor_mailing_lists WHERE FKListId = 7"), "9");
}

// A pledges smart list mailed as pledges goes into list 8 under the field the pledges' list type
// registered, without any dialog.
TEST_F(StartTest, APledgesListGoesIntoThePledgeConversionList) {
  const std::int32_t pledgeA = Gift(ada), pledgeB = Gift(bo);
  Sql("UPDATE donor_gifts SET pledge = " + True() + " WHERE id IN (" + std::to_string(pledgeA) + ", " +
      std::to_string(pledgeB) + ")");
  sievra->manager->lists[54] = {"Open pledges", "Pledges",
                                "SELECT id AS donation_queryid, id AS seq FROM donor_gifts WHERE id IN (" +
                                    std::to_string(pledgeA) + ", " + std::to_string(pledgeB) + ")"};
  auto benivo = com::MakeObject<Fake>("benivo");
  auto pledgesType = com::MakeObject<Fake>("pledgestype");
  pledgesType->Set("RecordIdField", Variant("donation_queryid"));
  benivo->Child("Sievra")->Child("Types")->On("Item", [&](std::span<Variant>) { return V(pledgesType); });
  benivo->Child("Donors")->Set("DonorExtensions", Variant(com::MakeObject<com::Collection>()));
  app->modules->Register("Benivo", benivo);
  MailingProcess* job = Job(Start(2, Variant(1), Variant(54), Variant(4)));
  ASSERT_NE(job, nullptr) << (shell->errors.empty() ? LastBox() : shell->errors[0].message);
  EXPECT_EQ(job->sourceType, 2);
  EXPECT_EQ(job->sourceId, 8);
  EXPECT_EQ(job->contentType, 4);
  EXPECT_EQ(job->GetSettings(Variant("original-source-type")).ToDisplayString(), "1");
  EXPECT_EQ(ItemIds(*job), (std::vector<std::string>{std::to_string(pledgeA), std::to_string(pledgeB)}));
  EXPECT_TRUE(conversion->Stored("Title").IsEmpty()) << "a conversion by parameter asks nothing";
  EXPECT_EQ(Count("donor_mailing_lists WHERE FKListId = 8 AND ListGuid = '" + job->listGuid + "'"), "2");
}

// The conversion dialog asks about a donations list only: cancelled it stops the start, a choice
// of donations takes the list into list 7, a choice of donors converts the recipients.
TEST_F(StartTest, TheConversionDialogDecidesWhatADonationsListIsMailedAs) {
  conversion->On("Create", [](std::span<Variant>) { return Variant(false); });
  EXPECT_TRUE(Start(2, Variant(1), Variant(51), Variant::Missing(), true).IsNothing());
  EXPECT_EQ(conversion->Stored("Title").ToDisplayString(), "Choose Mailing Type");
  EXPECT_EQ(conversion->Stored("Heading").ToDisplayString(), "MAILING TYPE");
  EXPECT_EQ(conversion->Stored("SmartListType").ToDisplayString(), "2");
  conversion->On("Create", [](std::span<Variant>) { return Variant(true); });
  // Donations chosen: the received payments go into list 7 and the job runs from it, with its template.
  Sql("UPDATE donor_list_mailinglists SET FKtemplate = 17 WHERE id = 7");
  conversion->Set("MailingContentType", Variant(std::int32_t{2}));
  shell->promptAnswers = {6};  // go on without the unreceived payment
  MailingProcess* kept = Job(Start(1, Variant(1), Variant(51), Variant::Missing(), true));
  ASSERT_NE(kept, nullptr) << LastBox();
  EXPECT_EQ(kept->sourceType, 2);
  EXPECT_EQ(kept->sourceId, 7);
  EXPECT_EQ(kept->contentType, 2);
  EXPECT_EQ(kept->Template()->id, 17);
  EXPECT_EQ(kept->GetSettings(Variant("original-source-type")).ToDisplayString(), "1");
  EXPECT_EQ(Count("donor_mailing_lists WHERE FKListId = 7 AND ListGuid = '" + kept->listGuid + "'"), "3");
  // Donors chosen: the job is built from the smart list and its recipients converted to donors.
  conversion->Set("MailingContentType", Variant(std::int32_t{-1}));
  MailingProcess* job = Job(Start(2, Variant(1), Variant(51), Variant::Missing(), true));
  ASSERT_NE(job, nullptr) << LastBox();
  EXPECT_EQ(job->sourceType, 7);
  EXPECT_EQ(job->contentType, -1);
  EXPECT_EQ(job->Template()->id, mailing->GetDefaultTemplate(Variant("-1"), Variant(true)).ToInt32());
  EXPECT_EQ(ItemIds(*job), (std::vector<std::string>{std::to_string(ada), std::to_string(bo)}));
  EXPECT_TRUE(job->customTable.empty()) << "the converted donors' table went once read";
  // A donors list asks nothing.
  conversion->values.clear();
  ASSERT_NE(Job(Start(2, Variant(1), Variant(50), Variant::Missing(), true)), nullptr);
  EXPECT_TRUE(conversion->Stored("Title").IsEmpty());
}

// A list converted to another gift type: the conversion itself runs (its recipients are written
// as donors), the job becomes a converted list of the asked type, and reading it as gifts fails
// through the recipients' report: no job and no conversion message.
TEST_F(StartTest, AListConvertedToAnotherGiftTypeFailsAtItsRecipients) {
  const struct {
    const char* what;
    std::int32_t list, to;
  } cases[] = {{"donations to pledges", 51, 4}, {"pledges to donations", 54, 2}};
  sievra->manager->lists[54] = {"Open pledges", "Pledges", "SELECT id AS donation_queryid, donorId AS donor_donorid, "
                                                           "id AS seq FROM donor_gifts"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    shell->errors.clear();
    shell->messageBoxes.clear();
    EXPECT_TRUE(Start(1, Variant(1), Variant(c.list), Variant(c.to)).IsNothing());
    EXPECT_EQ(LastBox(), "");
    ASSERT_EQ(shell->errors.size(), 1u);
    EXPECT_EQ(shell->errors[0].message.rfind("Error Source::GetListContents::", 0), 0u) << shell->errors[0].message;
  }
}

// The receipts list: reissue ids checked before list 3 is touched, blanks skipped, a repeat told,
// the lock held by the job; a chosen selection replaces the list; a failing lock stops it.
TEST_F(StartTest, TheReceiptsListIsRebuiltOnlyUnderItsLock) {
  Sql("INSERT INTO donor_mailing_lists (FKListId, FKContentId, ListGuid) VALUES (3, " + std::to_string(p3) + ", '')");
  const std::string before = "donor_mailing_lists WHERE FKListId = 3 AND FKContentId = " + std::to_string(p3);

  // A part that is no 32-bit whole number ends the start through its error report.
  struct Bad {
    const char* part;
    const char* error;
  } bad[] = {
      {"12x", "Error Source::StartMailingProcess::Type mismatch"},
      {"99999999999", "Error Source::StartMailingProcess::Overflow"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.part);
    EXPECT_TRUE(Start(1, Variant(2), Variant(3), Variant::Missing(), false, std::to_string(p1) + "|" + b.part).IsNothing());
    ASSERT_EQ(shell->errors.size(), 1u);
    EXPECT_EQ(shell->errors[0].message, b.error);
    EXPECT_EQ(shell->errors[0].code, 1717);
    EXPECT_EQ(Count(before), "1") << "a bad id leaves list 3 as it was";
    EXPECT_TRUE(receiptDialog->calls.empty());
    shell->errors.clear();
  }

  const std::string ids = std::to_string(p1) + "||" + std::to_string(p2) + " |" + std::to_string(p1) + "|";
  MailingProcess* job = Job(Start(1, Variant(2), Variant(3), Variant::Missing(), false, ids));
  ASSERT_NE(job, nullptr) << (shell->errors.empty() ? LastBox() : shell->errors[0].message);
  EXPECT_EQ(job->name, "Reissue Receipt");
  EXPECT_TRUE(job->HoldsLock());
  EXPECT_EQ(ItemIds(*job), (std::vector<std::string>{std::to_string(p1), std::to_string(p2)}));
  EXPECT_EQ(Count(before), "0");
  EXPECT_TRUE(receiptDialog->calls.empty()) << "a reissue opens no selection";
  EXPECT_EQ(LastBox(), "Add to Mailing List: This donor/donation is already in the mailing list you have selected");

  // Without reissue ids the user chooses; a cancelled choice leaves the list and the lock.
  receiptDialog->On("Create", [](std::span<Variant>) { return Variant(false); });
  EXPECT_TRUE(Start(1, Variant(2), Variant(3)).IsNothing());
  EXPECT_EQ(Count("donor_mailing_lists WHERE FKListId = 3"), "2");
  receiptDialog->On("Create", [](std::span<Variant>) { return Variant(true); });
  receiptDialog->Set("DonationsRecordSet",
                     com::Call(app->document, "GetDataSet", "SELECT id FROM donor_gifts_payments WHERE id = " + std::to_string(p3)));
  job = Job(Start(1, Variant(2), Variant(3)));
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(ItemIds(*job), std::vector<std::string>{std::to_string(p3)});
  EXPECT_EQ(receiptDialog->Stored("Title").ToDisplayString(), "Donation Receipts Mailing");
  EXPECT_EQ(receiptDialog->Stored("Heading").ToDisplayString(), "Select Donations To Include");

  // Another user manages receipts: the host's last error tells it and is set back; the list
  // and that user's lock stay, and no selection opens.
  session->values.clear();
  const auto me = app->security->currentUser;
  app->security->currentUser = grace;
  Variant unused;
  const Variant theirs(app->document->real->GetLock("mailing", 3, unused, Variant(false)));
  app->security->currentUser = me;
  receiptDialog->calls.clear();
  // An earlier job without the receipts lock stays in place when the start stops.
  const auto earlier = com::MakeObject<MailingProcess>();
  session->values["mailing-process-list"] = Variant(earlier);
  EXPECT_TRUE(Start(1, Variant(2), Variant(3)).IsNothing());
  EXPECT_EQ(Job(SessionJob()), earlier.get());
  EXPECT_EQ(LastBox(), "Donation Receipts Mailing: Receipts may only be managed by one user at a time.  Grace is currently "
                       "managing receipts.");
  ASSERT_FALSE(shell->errors.empty());
  EXPECT_EQ(shell->errors.back().code, 1000);
  EXPECT_EQ(shell->lastErrorCode, 0);
  EXPECT_TRUE(receiptDialog->calls.empty());
  EXPECT_EQ(Column("SELECT FKContentId FROM donor_mailing_lists WHERE FKListId = 3"),
            std::vector<std::string>{std::to_string(p3)});
  EXPECT_TRUE(com::Get(theirs, "Locked").ToBool());
  shell->errors.clear();

  // A lock that cannot be asked for stops the start before the list is touched.
  session->values.clear();
  app->document->lockFailure = "The database is read-only";
  EXPECT_TRUE(Start(1, Variant(2), Variant(3), Variant::Missing(), false, std::to_string(p1)).IsNothing());
  EXPECT_EQ(LastBox(), "Donation Receipts Mailing: The receipts could not be locked for this mailing: The database is read-only");
  EXPECT_EQ(Column("SELECT FKContentId FROM donor_mailing_lists WHERE FKListId = 3"),
            std::vector<std::string>{std::to_string(p3)});
}

// A receipts mailing that ends without a job lets go of the receipts lock at once: after a
// cancelled selection the list stays as it was, after an empty one list 3 is empty and the start
// tells there is nothing to mail; either way another user may manage receipts right after.
TEST_F(StartTest, AReceiptsStartWithoutAJobLetsGoOfTheLock) {
  Sql("INSERT INTO donor_mailing_lists (FKListId, FKContentId, ListGuid) VALUES (3, " + std::to_string(p3) + ", '')");
  struct Case {
    const char* what;
    bool chosen;
    const char* box;
    const char* members;
  } cases[] = {
      {"a cancelled selection", false, "", "1"},
      {"an empty selection", true, "Mailing: There are currently no items for this mailing.", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shell->messageBoxes.clear();
    receiptDialog->calls.clear();
    receiptDialog->On("Create", [&](std::span<Variant>) { return Variant(c.chosen); });
    receiptDialog->Set("DonationsRecordSet",
                       com::Call(app->document, "GetDataSet", std::string("SELECT id FROM donor_gifts_payments WHERE id < 0")));
    EXPECT_TRUE(Start(1, Variant(2), Variant(3)).IsNothing());
    EXPECT_FALSE(receiptDialog->calls.empty()) << "a receipts mailing without reissue ids asks for its selection";
    EXPECT_EQ(LastBox(), c.box);
    EXPECT_EQ(Count("donor_mailing_lists WHERE FKListId = 3"), c.members);
    const auto me = app->security->currentUser;
    app->security->currentUser = grace;
    Variant unused;
    const Variant theirs(app->document->real->GetLock("mailing", 3, unused, Variant(false)));
    app->security->currentUser = me;
    EXPECT_TRUE(com::Get(theirs, "Locked").ToBool());
  }
}

// A mailing's note as the agenda hands it: its save, which a test may make fail.
class Note : public com::Object {
 public:
  int saves = 0;
  std::function<void()> onSave;
  void Save() {
    ++saves;
    if (onSave) onSave();
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<Note>("Note").Method("Save", &Note::Save).Done();
    return t;
  }
};

// The mailing pages' script over this test's host, with `job` as `__job` and `note` as `__note`;
// with `merging`, the scripts the pages merge the letters with as well (the preview's).
com::ComPtr<script::ScriptControl> MailingPages(com::IDispatch* app, MailingProcess* job, com::IDispatch* note,
                                                bool merging = false) {
  auto page = com::MakeObject<script::ScriptControl>();
  page->SetLanguage("JavaScript");
  page->AddObject("__app", app, false);
  page->AddObject("__job", job, false);
  if (note) page->AddObject("__note", note, false);
  page->AddCode("var window = { external: __app };");
  const std::filesystem::path pages(BV_DONOR_PAGES);
  if (merging) {
    page->AddCode(testing_support::ReadText(pages / "../../../benivo/core/pages/provider.js"));
    for (const char* script : {"donor.js", "letter-templates.js", "mailing-dialogs.js", "mailing-pages.js"})
      page->AddCode(testing_support::ReadText(pages / script));
  } else {
    page->AddCode("function text(v) { return v === null || v === undefined ? '' : String(v); }");
    page->AddCode(testing_support::ReadText(pages / "mailing-dialogs.js"));
  }
  return page;
}

// Finishing a receipt mailing on its pages numbers and dates exactly the donations it mailed,
// after the highest number the database holds, in one transaction with the mailing's note; the
// letters were shown the same numbers; a second run finds nobody waiting. A note that fails to
// save leaves every receipt as it was.
TEST_F(StartTest, AFinishedReceiptMailingReceiptsItsDonationsOnce) {
  auto finish = [&](MailingProcess* job, com::IDispatch* note) {
    return MailingPages(app.get(), job, note)->Eval(note ? "finishMailing(__job, __note)" : "finishMailing(__job, null)").ToInt32();
  };
  Sql("UPDATE donor_gifts_payments SET receiptNumber = 41 WHERE id = " + std::to_string(pOpen));
  auto waiting = [&] { return Scalar("SELECT Count(*) FROM donor_gifts_payments WHERE receipt <> 0 AND receiptNumber = 0 "
                                     "AND receiptDate Is Null AND actualDate Is Not Null").ToInt32(); };
  auto receipts = [&] {
    const std::string from = " FROM donor_gifts_payments WHERE receiptNumber <> 0 ORDER BY receiptNumber";
    const auto ids = Column("SELECT id" + from), numbers = Column("SELECT receiptNumber" + from),
               dates = Column("SELECT receiptDate" + from);
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < ids.size(); ++i) rows.push_back(ids[i] + "|" + numbers[i] + "|" + dates[i]);
    return rows;
  };
  // The receipt dialog chooses every donation still waiting for its receipt.
  receiptDialog->On("Create", [](std::span<Variant>) { return Variant(true); });
  auto start = [&]() -> MailingProcess* {
    session->values.clear();
    receiptDialog->Set("DonationsRecordSet", mailing->GetDonationReceipts(false));
    MailingProcess* job = Job(Start(1, Variant(2), Variant(3)));
    // What the preparation does: the recipients with merge data become visible.
    if (job) com::ForEach(job->Items(), [](const Variant& i) { dynamic_cast<benivo::ListItem*>(i.RawDispatch())->SetVisible(true); });
    return job;
  };
  ASSERT_EQ(waiting(), 3);
  MailingProcess* job = start();
  ASSERT_NE(job, nullptr) << LastBox();
  EXPECT_TRUE(IsReceiptMailing(*job));
  // Bo's donation is switched off: it is not mailed, so it stays waiting.
  job->ActivateItem(Variant(std::to_string(p3)), Variant(false));

  auto failing = com::MakeObject<Note>();
  failing->onSave = [&] {
    Sql("UPDATE donor_gifts_payments SET receiptNumber = 99 WHERE id = " + std::to_string(p3));
    com::Raise(5, "Note", "The note could not be saved");
  };
  EXPECT_EQ(finish(job, failing.get()), -1);
  ASSERT_EQ(shell->errors.size(), 1u);
  EXPECT_EQ(shell->errors[0].message, "The mailing could not be finished: The note could not be saved");
  EXPECT_EQ(waiting(), 3) << "a failed note leaves the receipts unmarked";
  EXPECT_EQ(receipts().size(), 1u) << "and undoes what the note's save wrote";
  // Inside a transaction its caller opened, finishing ends none: the caller's rollback takes it back.
  ASSERT_TRUE(com::Call(app->document, "BeginTrans").ToBool());
  EXPECT_EQ(finish(job, nullptr), 2);
  com::Call(app->document, "RollbackTrans");
  EXPECT_EQ(waiting(), 3);

  MailingPages(app.get(), job, nullptr)->ExecuteStatement("showReceiptNumbers(__job)");
  std::map<std::string, std::string> shown;
  com::ForEach(job->Items(), [&](const Variant& i) {
    auto* item = dynamic_cast<benivo::ListItem*>(i.RawDispatch());
    if (item->Active()) shown[std::to_string(item->FKEntityId())] = item->Info(Variant(std::string("receiptnumber")));
  });
  auto saved = com::MakeObject<Note>();
  EXPECT_EQ(finish(job, saved.get()), 2);
  EXPECT_EQ(shell->errors.size(), 1u) << shell->errors.back().message;
  EXPECT_EQ(saved->saves, 1);
  const std::string today = Variant(com::Date{std::floor(benivo::clock::Now())}).ToDisplayString();
  auto row = [&](std::int32_t id, int number) {
    return std::to_string(id) + "|" + std::to_string(number) + "|" + (number == 41 ? "<null>" : today);
  };
  EXPECT_EQ(receipts(), (std::vector<std::string>{row(pOpen, 41), row(p1, 42), row(p2, 43)}));
  EXPECT_EQ(shown, (std::map<std::string, std::string>{{std::to_string(p1), "42"}, {std::to_string(p2), "43"}}))
      << "the letters showed other numbers than the receipts got";
  EXPECT_EQ(waiting(), 1);
  // Finishing again gives no second number.
  EXPECT_EQ(finish(job, nullptr), 0);
  EXPECT_EQ(receipts().size(), 3u);

  // The next run: Bo's donation alone is waiting; after it, nobody.
  job = start();
  ASSERT_NE(job, nullptr) << LastBox();
  EXPECT_EQ(ItemIds(*job), std::vector<std::string>{std::to_string(p3)});
  EXPECT_EQ(finish(job, nullptr), 1);
  EXPECT_EQ(receipts().back(), row(p3, 44));
  EXPECT_EQ(waiting(), 0);
  session->values.clear();
  EXPECT_EQ(start(), nullptr) << "a third run found donations to receipt";
  EXPECT_EQ(receipts().size(), 4u);
}

// Before a mailing is prepared its recipients dialog names each recipient by the donor of the
// record its item carries, all read in one statement on either engine: a donor by itself, a
// payment and a pledge by their gift's donor, a soft credit by the donor it credits (not the
// gift's); a record deleted since the start, and a mailing of other records, name nobody.
TEST_F(StartTest, BeforePreparationEachRecipientIsNamedByItsRecordsDonor) {
  const std::int32_t zoe = InsertDonor({{"display", "'Ünal, Zoë'"}, {"lname", "'Ünal'"}});
  const std::int32_t pledge = Gift(zoe);
  Sql("UPDATE donor_gifts SET pledge = " + True() + " WHERE id = " + std::to_string(pledge));
  auto credit = [&](std::int32_t payment, std::int32_t donor) {
    Sql("INSERT INTO donor_gifts_payments_credits (FKPayment, CreditDonorId, CreditAmount) VALUES (" +
        std::to_string(payment) + ", " + std::to_string(donor) + ", 10)");
    return Scalar("SELECT MAX(id) FROM donor_gifts_payments_credits").ToInt32();
  };
  const std::int32_t toZoe = credit(p1, zoe), toAda = credit(p3, ada), gone = 987654;
  const struct {
    const char* what;
    std::int32_t contentType;
    std::vector<std::int32_t> ids;
    const char* names;  // by the ids' order
  } cases[] = {
      {"donors", contentDonors, {ada, bo, zoe, gone}, "Ada Byron|Bo Carver|Ünal, Zoë|"},
      {"donations", contentDonations, {p1, p3, pOpen, gone}, "Ada Byron|Bo Carver|Ada Byron|"},
      {"pledges", contentPledges, {pledge, giftB}, "Ünal, Zoë|Bo Carver"},
      {"soft credits", 5, {toZoe, toAda, gone}, "Ünal, Zoë|Ada Byron|"},
      {"other records", 7, {ada}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto job = com::MakeObject<MailingProcess>();
    job->contentType = c.contentType;
    auto items = com::MakeObject<benivo::ListItems>();
    std::string ids;
    for (std::int32_t id : c.ids) {
      auto item = com::MakeObject<benivo::ListItem>();
      item->SetFKEntityId(id);
      Variant key(id), sort(true);
      items->Add(Variant(item), key, sort);
      ids += (ids.empty() ? "" : ", ") + std::to_string(id);
    }
    job->SetItems(Variant(items));
    const std::string names = MailingPages(app.get(), job.get(), nullptr)
        ->Eval("var __n = recipientNames(__job); [" + ids + "].map(function (id) { return __n[id] || ''; }).join('|')")
        .ToDisplayString();
    EXPECT_EQ(names, c.names);
    EXPECT_TRUE(shell->errors.empty()) << shell->errors.front().message;
  }
}

// A receipts mailing started as the receipts page starts it (send mail from mailing list 3), on
// a new database with one gift to be receipted: its letter is a receipt letter of the library,
// read whole into the job, and the letter's receipt fields show that payment's receipt number
// and date as the letters are merged (the mailing pages' own merge).
TEST_F(StartTest, ANewDatabasesReceiptsMailingPrintsTheReceiptLetterWithItsNumberAndDate) {
  Sql("UPDATE donor_gifts_payments SET receipt = 0 WHERE id <> " + std::to_string(p1));
  receiptDialog->On("Create", [](std::span<Variant>) { return Variant(true); });
  receiptDialog->Set("DonationsRecordSet", mailing->GetDonationReceipts(false));
  MailingProcess* job = Job(Start(1, Variant(2), Variant(3)));
  ASSERT_NE(job, nullptr) << LastBox();
  ASSERT_EQ(ItemIds(*job), std::vector<std::string>{std::to_string(p1)});
  EXPECT_EQ(shell->navigations, (std::vector<std::string>{"quorvane://donor/mailing-edit-options"}));

  const Variant letter = mailing->GetMailingTemplate(job->Template()->id);
  ASSERT_TRUE(letter.IsObject() && !letter.IsNothing()) << "the receipts list names no letter: " << job->Template()->id;
  EXPECT_EQ(com::Get(letter, "ListId").ToInt32(), 3) << job->Template()->name << " is no receipt letter";
  EXPECT_EQ(com::Get(letter, "ContentType").ToInt32(), contentDonations);
  EXPECT_EQ(job->Template()->name, com::Get(letter, "Name").ToDisplayString());
  EXPECT_EQ(job->Template()->content, com::Get(letter, "Content").ToDisplayString());
  // The merge fields the letter names.
  std::set<std::string> fields;
  static const std::regex field(R"re(MERGEFIELD (?:\\[a-z0-9]+ )*([A-Za-z0-9-]+))re");
  const std::string content = job->Template()->content;
  for (std::sregex_iterator it(content.begin(), content.end(), field), end; it != end; ++it) fields.insert((*it)[1]);
  for (const char* receiptField : {"donation-receipt", "donation-receipt-receiptdatelong", "donation-receiptstatus"})
    EXPECT_TRUE(fields.count(receiptField)) << "the letter names no " << receiptField;

  // What the preparation does: the recipient with merge data becomes visible.
  com::ForEach(job->Items(), [](const Variant& i) { dynamic_cast<benivo::ListItem*>(i.RawDispatch())->SetVisible(true); });
  auto page = MailingPages(app.get(), job, nullptr, true);
  page->ExecuteStatement("showReceiptNumbers(__job)");
  const std::string merged =
      page->Eval("var __item = __job.Items.Item(1); mergeValue(__item, 'donation-receipt') + '|' + "
                 "mergeValue(__item, 'donation-receipt-receiptdatelong')").ToDisplayString();
  const std::string today = Variant(com::Date{std::floor(benivo::clock::Now())}).ToDisplayString();
  EXPECT_EQ(merged, "1|" + today) << "a new database's first receipt is number 1, dated the day it is printed";
}

// Two programs start a receipts mailing at once: one gets the job and keeps the lock while it
// holds the job; the other is told who manages the receipts, and list 3 is only the first's.
TEST_F(StartTest, TwoProgramsNeverRebuildTheReceiptsListTogether) {
#ifdef BV_MAILING_PG
  GTEST_SKIP() << "the contenders reopen the Jet file";
#else
  const std::string path = (dir / "contacts.bds").string();
  const std::vector<std::int32_t> payment = {p1, p2};
  const auto answers = testing_support::RunContenders(2, [&](int index) {
    auto mine = com::MakeObject<benivo::DocumentProvider>();
    mine->SetDocumentType(0, true);
    mine->Load(path, "Ada");
    mine->OpenDataStore();
    UseDocument(mine, 0);
    if (index == 1) app->security->currentUser = grace;
    const Variant job = Start(1, Variant(2), Variant(3), Variant::Missing(), false, std::to_string(payment[index]));
    if (job.IsNothing()) return "refused: " + LastBox();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the job, and its lock, live on a while
    return std::string("started");
  });
  ASSERT_EQ(answers.size(), 2u);
  const int started = (answers[0] == "started") + (answers[1] == "started");
  EXPECT_EQ(started, 1) << answers[0] << " / " << answers[1];
  const std::string refused = answers[0] == "started" ? answers[1] : answers[0];
  const std::string holder = answers[0] == "started" ? "Ada" : "Grace";
  EXPECT_EQ(refused, "refused: Donation Receipts Mailing: Receipts may only be managed by one user at a time.  " + holder +
                         " is currently managing receipts.");
  EXPECT_EQ(Count("donor_mailing_lists WHERE FKListId = 3"), "1");
  // Both programs are gone: the lock went with them, and this one may manage receipts.
  EXPECT_NE(Job(Start(1, Variant(2), Variant(3), Variant::Missing(), false, std::to_string(p3))), nullptr) << LastBox();
#endif
}

// The dialog-free job: one donor with its merge data, or a smart list's donors that have an
// e-mail address, one item each; only donors are a smart list's target.
TEST_F(StartTest, TheJobOfOneDonorOrOneSmartListNeedsNoDialog) {
  Sql("CREATE TABLE sl_rows (donor_queryid int, donor_email varchar(50), seq int)");
  for (const auto& [donor, email, seq] : std::vector<std::tuple<int, std::string, int>>{
           {4, "''", 1}, {4, "'a@x.org'", 2}, {4, "'b@x.org'", 3}, {9, "NULL", 4}, {11, "'c@x.org'", 5}})
    Sql("INSERT INTO sl_rows VALUES (" + std::to_string(donor) + ", " + email + ", " + std::to_string(seq) + ")");
  sievra->manager->lists[60] = {"Readers", "donors", "SELECT * FROM sl_rows"};
  Variant held = mailing->GetDonorMailingProcess(Variant(1), Variant(1), Variant(60), Variant(-1));
  MailingProcess* job = Job(held);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(ItemIds(*job), (std::vector<std::string>{"4", "11"}));
  EXPECT_EQ(job->name, "Readers");
  EXPECT_EQ(job->activeCount, 2);
  ASSERT_FALSE(shell->traces.empty());
  EXPECT_EQ(shell->traces.back().message, "MailingProcess Count: 2");

  EXPECT_TRUE(mailing->GetDonorMailingProcess(Variant(1), Variant(1), Variant(60), Variant(2)).IsNothing());
  EXPECT_EQ(LastBox(), "Error Converting: There was an error converting this list.");

  // No row with an address: an empty job, and the count traced last is 0.
  Sql("CREATE TABLE sl_none (donor_queryid int, donor_email varchar(50), seq int)");
  Sql("INSERT INTO sl_none VALUES (4, '', 1)");
  sievra->manager->lists[61] = {"Silent", "donors", "SELECT * FROM sl_none"};
  held = mailing->GetDonorMailingProcess(Variant(1), Variant(1), Variant(61), Variant(-1));
  job = Job(held);
  ASSERT_NE(job, nullptr) << (shell->errors.empty() ? LastBox() : shell->errors.back().message);
  EXPECT_EQ(com::Get(job->Items(), "Count").ToInt32(), 0);
  EXPECT_EQ(job->activeCount, 0);
  EXPECT_EQ(shell->traces.back().message, "MailingProcess Count: 0");

  // A source this member builds no recipients for: only the two settings.
  held = mailing->GetDonorMailingProcess(Variant(1), Variant(2), Variant(60), Variant(-1));
  job = Job(held);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->GetSettings(Variant("original-source-type")).ToDisplayString(), "2");
  EXPECT_EQ(job->GetSettings(Variant("original-source-name")).ToDisplayString(), "");
  EXPECT_EQ(job->activeCount, 0);
  EXPECT_EQ(job->sourceType, 0);

  held = mailing->GetDonorMailingProcess(Variant(1), Variant(3), Variant(ada), Variant::Missing());
  job = Job(held);
  ASSERT_NE(job, nullptr) << (shell->errors.empty() ? LastBox() : shell->errors.back().message);
  EXPECT_EQ(job->name, "Ada Byron");
  EXPECT_EQ(job->GetSettings(Variant("original-source-type")).ToDisplayString(), "3");
  const Variant item = com::Call(job->Items(), "ItemByKey", ada);
  ASSERT_TRUE(item.IsObject()) << ItemIds(*job).size();
  EXPECT_EQ(com::Get(item, "Info", std::string("display")).ToDisplayString(), "Ada Byron") << "with its merge data";
  EXPECT_EQ(com::Get(item, "Key").ToDisplayString(), std::to_string(ada));
  EXPECT_EQ(job->GetSettings(Variant("original-source-name")).ToDisplayString(), "Ada Byron");
  EXPECT_EQ(job->activeCount, 1);

  // A donor that is not there: the donor manager gives no donor, and reading its name fails.
  shell->errors.clear();
  EXPECT_TRUE(mailing->GetDonorMailingProcess(Variant(1), Variant(3), Variant(987654), Variant::Missing()).IsNothing());
  ASSERT_EQ(shell->errors.size(), 1u);
  EXPECT_EQ(shell->errors[0].message,
            "Error Source::GetDonorMailingProcess::Object variable or With block variable not set");

  app->security->allowAll = false;
  EXPECT_TRUE(mailing->GetDonorMailingProcess(Variant(1), Variant(3), Variant(ada), Variant::Missing()).IsNothing());
  EXPECT_EQ(LastBox(), "Not Authorized To Send Mail: Based on your current security settings, you are not authorized to "
                       "send mail.  Contact your database administrator");
}

// A saved list of donations has no donors of its own to convert to: the start says so and stops.
TEST_F(StartTest, ASavedDonationsListIsNotConvertedToItsDonors) {
  auto l = com::MakeObject<mailinglists::MailingList>();
  l->isNew = true, l->name = "Spring payments", l->order = 1, l->contentType = 2, l->visible = true;
  const std::int32_t list = lists->InsertMailingList(Variant(l), Variant::Missing(), Variant::Missing());
  ASSERT_GT(list, 0);
  Variant show(false);
  mailing->AddToMailingList(Variant(p1), list, Variant(false), show, Variant(""));
  shell->messageBoxes.clear();
  shell->errors.clear();
  EXPECT_EQ(Job(Start(1, Variant(2), Variant(list), Variant(-1))), nullptr);
  std::vector<std::string> boxes;
  for (const auto& b : shell->messageBoxes) boxes.push_back(b.title + ": " + b.message);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Not implemented: Not implemented",
                                             "Error Converting: There was an error converting this list."}));
  EXPECT_TRUE(shell->errors.empty()) << shell->errors[0].message;
  EXPECT_TRUE(SessionJob().IsEmpty() || SessionJob().IsNothing());
  EXPECT_TRUE(shell->navigations.empty());
}

// Only a smart list is converted: a saved mailing list or an honorarium says it is not, any other
// source passes silently; none counts as converted or makes a table.
TEST_F(StartTest, OnlyASmartListIsConvertedIntoATable) {
  const struct {
    std::int32_t source;
    std::vector<std::string> boxes;
  } cases[] = {
      {mailSourceMailingList, {"Not implemented: Not implemented"}},
      {mailSourceHonorarium, {"Not implemented: Not implemented"}},
      {mailSourceDonation, {}},
      {mailSourceDonor, {}},
  };
  for (const auto& c : cases) {
    auto job = com::MakeObject<MailingProcess>();
    job->sourceType = c.source;
    job->sourceId = 51;
    shell->messageBoxes.clear();
    shell->errors.clear();
    EXPECT_FALSE(ConvertList(*job)) << c.source;
    std::vector<std::string> boxes;
    for (const auto& b : shell->messageBoxes) boxes.push_back(b.title + ": " + b.message);
    EXPECT_EQ(boxes, c.boxes) << c.source;
    EXPECT_TRUE(job->customTable.empty()) << c.source;
    EXPECT_TRUE(shell->errors.empty()) << c.source;
  }
}

// A conversion that fails on the way reports itself once, under its own name and with the
// failure's description, answers False and keeps no table: not for a list that is not there
// (before any table), nor for one whose rows cannot be read (after its table was made).
TEST_F(StartTest, AFailedConversionReportsItselfAndKeepsNoTable) {
  sievra->manager->lists[57] = {"Unreadable", "Donors", "SELECT d.nosuchcolumn AS donor_donorid FROM donor_donors d"};
  const auto customTables = [&] {
#ifdef BV_MAILING_PG
    return std::vector<std::string>{};  // the server's catalogue is not read here
#else
    return Column("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'TEMP_CUSTOM_%'");
#endif
  };
  const std::vector<std::string> before = customTables();
  const struct {
    std::int32_t list;
    const char* message;  // the start of the report
  } cases[] = {{999, "Error Source::ConvertList::There is no SmartList 999."}, {57, "Error Source::ConvertList::"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    shell->errors.clear();
    auto job = com::MakeObject<MailingProcess>();
    job->sourceType = mailSourceSmartList, job->sourceId = c.list;
    EXPECT_FALSE(ConvertList(*job));
    ASSERT_EQ(shell->errors.size(), 1u);
    EXPECT_EQ(shell->errors[0].code, 1717);
    EXPECT_EQ(shell->errors[0].message.rfind(c.message, 0), 0u) << shell->errors[0].message;
    EXPECT_TRUE(job->customTable.empty());
    EXPECT_EQ(customTables(), before);
  }
}

// A smart list's type name gives the content type, in any letter case; any other name none.
TEST_F(StartTest, ASmartListsTypeNameGivesItsContentType) {
  const struct {
    const char* name;
    std::int32_t type;
  } cases[] = {{"donors", -1}, {"Donations", 2}, {"PLEDGES", 4}, {"", 0}, {"grants", 0}, {"donation", 0}};
  for (const auto& c : cases) EXPECT_EQ(GetMailingContentType(c.name), c.type) << c.name;
}

// A page that calls the copy by name and declines to go on without the unreceived payments
// learns it through its Canceled argument; nothing is added and the dialog closes as asked.
TEST_F(StartTest, ADeclinedCopyTellsAPageThroughCanceled) {
  const Variant list = sievra->manager->GetList(51);
  Variant canceled(false);
  shell->promptAnswers = {7};
  EXPECT_TRUE(com::Call(Variant(mailing), "LoadDonationMailingListFromSmartList", list, std::int32_t{7}, true,
                        com::Ref(canceled), std::string("T1"))
                  .ToBool());
  EXPECT_TRUE(canceled.ToBool());
  EXPECT_EQ(Count("donor_mailing_lists WHERE FKListId = 7"), "0");
  EXPECT_FALSE(app->dialog->isOpen);
}

// A page's list is read by the copy, not changed: it keeps its own columns whether the copy
// adds its payments or is declined.
TEST_F(StartTest, APagesListKeepsItsColumnsAfterTheCopy) {
  const std::string own = "<select><field key=\"donor_display\" /></select>";
  for (const std::int32_t answer : {6, 7}) {
    SCOPED_TRACE(answer);
    const Variant list = sievra->manager->GetList(51);
    com::Put(list, "SelectXML", own);
    shell->promptAnswers = {answer};
    Variant canceled(false);
    EXPECT_TRUE(mailing->LoadDonationMailingListFromSmartList(list, Variant(7), Variant(false), canceled,
                                                              Variant("K" + std::to_string(answer)))
                    .ToBool());
    EXPECT_EQ(com::Get(list, "SelectXML").ToString(), own);
  }
}

// The copy of a donations list asks about unreceived payments only when there is one, adds the
// received payments in the list's payment order, and closes the progress window only where it
// adds nothing and was asked to.
TEST_F(StartTest, TheCopyOfADonationsListAsksOnlyAboutUnreceivedPayments) {
  const std::string received = std::to_string(p3) + ", " + std::to_string(p1) + ", " + std::to_string(p2);
  sievra->manager->lists[55] = {"Received", "Donations",
                                "SELECT p.id AS payment_queryid, p.actualDate AS donation_payment_general_date, "
                                "p.id AS seq FROM donor_gifts_payments p WHERE p.id IN (" + received + ")"};
  sievra->manager->lists[56] = {"No payments", "Donations",
                                "SELECT p.id AS payment_queryid, p.actualDate AS donation_payment_general_date, "
                                "p.id AS seq FROM donor_gifts_payments p WHERE p.id < 0"};
  const std::vector<std::string> all = {std::to_string(p1), std::to_string(p2), std::to_string(p3)};
  const struct {
    std::int32_t list;
    bool closeOnExit;
    std::deque<std::int32_t> answers;
    std::size_t prompts;
    std::vector<std::string> added;
    bool canceled, open;  // open: the progress window is left open
  } cases[] = {
      {55, true, {}, 0, all, false, true},     // all received: no question, the window stays for the caller
      {51, false, {6}, 1, all, false, true},   // yes: the unreceived payment is skipped
      {51, false, {7}, 1, {}, true, true},     // no: nothing added, the window closes only when asked
      {51, true, {7}, 1, {}, true, false},
      {56, false, {}, 0, {}, false, true},     // no payments at all
      {56, true, {}, 0, {}, false, false},
  };
  int run = 0;
  for (const auto& c : cases) {
    const std::string guid = "C" + std::to_string(++run);
    shell->prompts.clear();
    shell->promptAnswers = c.answers;
    CloseProgressDialog();
    asked.clear();
    const int closes = app->dialog->closes;
    Variant canceled(false);
    EXPECT_TRUE(mailing->LoadDonationMailingListFromSmartList(sievra->manager->GetList(c.list), Variant(7),
                                                              Variant(c.closeOnExit), canceled, Variant(guid))
                    .ToBool());
    ASSERT_EQ(shell->prompts.size(), c.prompts) << guid;
    if (c.prompts) {
      EXPECT_EQ(shell->prompts[0].message,
                "There are unreceived payments in this SmartList which cannot be added to a mailing.\r\n\r\n"
                "Do you want to continue and ignore the unreceived payments?");
      EXPECT_EQ(shell->prompts[0].flags, 36);
      EXPECT_EQ(shell->prompts[0].title, "SmartList Mailing");
    }
    EXPECT_EQ(Column("SELECT FKContentId FROM donor_mailing_lists WHERE FKListId = 7 AND ListGuid = '" + guid +
                     "' ORDER BY Id"),
              c.added)
        << guid;
    EXPECT_EQ(canceled.ToBool(), c.canceled) << guid;
    EXPECT_EQ(asked, std::vector<std::string>{"savemailing-progress"}) << guid;
    EXPECT_EQ(app->dialog->closes == closes, c.open) << guid;
  }
}

// A smart list's donors go once each into a table of the job's own, keyed by a unique index; a
// second conversion makes a table under a new name.
TEST_F(StartTest, AConvertedSmartListHoldsEachDonorOnce) {
  auto job = com::MakeObject<MailingProcess>();
  job->sourceType = mailSourceSmartList;
  job->sourceId = 51;  // Ada's three payments and Bo's one
  ASSERT_TRUE(ConvertList(*job)) << LastBox();
  const std::string first = job->customTable;
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(Count(first), "2");
  EXPECT_EQ(Count(first + " WHERE Id = " + std::to_string(ada)), "1");
  EXPECT_THROW(Sql("INSERT INTO " + first + " (Id) VALUES (" + std::to_string(bo) + ")"), com::ComError);
  ASSERT_TRUE(ConvertList(*job)) << LastBox();
  EXPECT_NE(job->customTable, first);
  EXPECT_EQ(Count(job->customTable), "2");
  Sql("DROP TABLE " + first);
}

// A converted list's recipients are its table's donors in ascending id order, each under its
// donor id; the table goes once the call ends, whether its read gave donors or failed.
TEST_F(StartTest, AConvertedListIsReadInIdOrderAndItsTableGoesEitherWay) {
  const struct {
    const char* what;
    std::int32_t contentType;
    std::vector<std::int32_t> items;  // none: the read fails
  } cases[] = {{"donors", contentDonors, {ada, bo}}, {"donations", contentDonations, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    shell->errors.clear();
    auto job = com::MakeObject<MailingProcess>();
    job->sourceType = mailSourceSmartList, job->sourceId = 51;
    ASSERT_TRUE(ConvertList(*job)) << LastBox();
    const std::string table = job->customTable;
    // Ada's row written again after Bo's, so that the table's own order is not the ids'.
    Sql("DELETE FROM " + table + " WHERE Id = " + std::to_string(ada));
    Sql("INSERT INTO " + table + " (Id) VALUES (" + std::to_string(ada) + ")");
    job->sourceType = mailSourceCustomList, job->sourceId = 7, job->contentType = c.contentType;
    job->name = "kept";
    const Variant got = GetListContents(*job, false, Variant());
    if (c.items.empty()) {
      EXPECT_TRUE(got.IsEmpty());
      ASSERT_EQ(shell->errors.size(), 1u);
      EXPECT_EQ(shell->errors[0].message.rfind("Error Source::GetListContents::", 0), 0u) << shell->errors[0].message;
    } else {
      ASSERT_TRUE(shell->errors.empty()) << shell->errors.front().message;
      std::vector<std::int32_t> ids;
      com::ForEach(got, [&](const Variant& i) {
        ids.push_back(com::Get(i, "FKEntityId").ToInt32());
        EXPECT_EQ(com::Get(i, "FKListId").ToInt32(), 7);
      });
      EXPECT_EQ(ids, c.items);
      for (std::int32_t id : c.items) EXPECT_FALSE(com::Call(got, "ItemByKey", id).IsEmpty()) << id;
    }
    EXPECT_EQ(job->name, "kept") << "a converted list leaves the job's name";
    EXPECT_THROW(Count(table), com::ComError) << "the table is dropped";
  }
}

// The payments due for a receipt and an honorarium's payments; an extra condition only as one.
TEST_F(StartTest, ReceiptAndHonorariumSelectionsTakeOneConditionOnly) {
  auto ids = [&](const Variant& rs) {
    std::vector<std::string> out;
    ado::RowReader rows(rs);
    for (; !rows.AtEnd(); rows.MoveNext()) out.push_back(rows.Value(std::int32_t{0}).ToDisplayString());
    return out;
  };
  Sql("UPDATE donor_gifts_payments SET receiptNumber = 5 WHERE id = " + std::to_string(p2));
  EXPECT_EQ(ids(mailing->GetDonationReceipts(false)), (std::vector<std::string>{std::to_string(p1), std::to_string(p3)}));
  EXPECT_EQ(ids(mailing->GetDonationReceipts(true)), std::vector<std::string>{"2"});
  EXPECT_EQ(ids(mailing->GetDonationReceipts(false, "  ")).size(), 2u);
  EXPECT_EQ(ids(mailing->GetDonationReceipts(false, "donor_gifts.donorId = " + std::to_string(bo))),
            std::vector<std::string>{std::to_string(p3)});
  EXPECT_TRUE(mailing->GetDonationReceipts(false, "1 = 1; DELETE FROM donor_gifts").IsEmpty());
  EXPECT_EQ(Count("donor_gifts"), "2");
  // By name, no condition at all.
  EXPECT_TRUE(com::Call(Variant(mailing), "GetDonationReceipts", false, std::string("1 = 1")).IsEmpty());
  EXPECT_EQ(shell->errors.size(), 2u);

  Sql("UPDATE donor_gifts SET FKhonorarium = 4 WHERE id = " + std::to_string(giftA));
  EXPECT_EQ(ids(mailing->GetHonorariumDonations(4, false)), (std::vector<std::string>{std::to_string(p1), std::to_string(p2)}));
  EXPECT_EQ(ids(mailing->GetHonorariumDonations(4, true)), std::vector<std::string>{"2"});
}

// An honorarium's payments come from the oldest received to the newest, in the columns and
// order the letters read them; a payment not received yet, one of a deleted gift and one of
// another honorarium are left out. Nothing due for a receipt is one row with a count of 0.
TEST_F(StartTest, AnHonorariumsPaymentsGoFromTheOldestReceivedInTheirColumns) {
  auto date = [&](const char* iso) { return kServer ? "'" + std::string(iso) + "'" : "#" + std::string(iso) + "#"; };
  auto pay = [&](std::int32_t gift, const std::string& actual) {
    Sql("INSERT INTO donor_gifts_payments (giftId, actualDate, actualAmount, expectedAmount, receiptedAmount, receipt, "
        "receiptNumber) VALUES (" + std::to_string(gift) + ", " + actual + ", 40, 40, 0, 0, 0)");
    return Scalar("SELECT MAX(id) FROM donor_gifts_payments").ToDisplayString();
  };
  const std::int32_t honoured = Gift(ada), gone = Gift(bo), other = Gift(bo);
  Sql("UPDATE donor_gifts SET FKhonorarium = 9 WHERE id IN (" + std::to_string(honoured) + ", " + std::to_string(gone) + ")");
  Sql("UPDATE donor_gifts SET FKhonorarium = 10, notes = 'elsewhere' WHERE id = " + std::to_string(other));
  Sql("UPDATE donor_gifts SET deleted = " + True() + " WHERE id = " + std::to_string(gone));
  const std::string may = pay(honoured, date("2024-05-01")), january = pay(honoured, date("2024-01-15"));
  pay(honoured, "NULL");
  const std::string march = pay(honoured, date("2024-03-01"));
  // A leap day and the year before: the days sort as days, not as their texts.
  const std::string leapDay = pay(honoured, date("2024-02-29")), newYearsEve = pay(honoured, date("2023-12-31"));
  pay(gone, date("2024-02-01"));
  pay(other, date("2024-02-01"));

  ado::RowReader rows(mailing->GetHonorariumDonations(9, false));
  std::vector<std::string> names;
  const Variant fields = com::Get(rows.recordset(), "Fields");
  for (std::int32_t i = 0; i < com::Get(fields, "Count").ToInt32(); ++i)
    names.push_back(com::ToLower(com::Get(com::Call(fields, "Item", i), "Name").ToString()));
  EXPECT_EQ(names, (std::vector<std::string>{"paymentid", "actualdate", "actualamount", "expecteddate", "expectedamount",
                                             "donationtotal", "receiptedamount", "donationnote", "donorname",
                                             "donoraddresseeformal", "donoraddresseeinformal", "address1", "address2",
                                             "city", "state", "zip", "country"}));
  std::vector<std::string> ids;
  for (; !rows.AtEnd(); rows.MoveNext()) {
    ids.push_back(rows.Value("PaymentId").ToDisplayString());
    EXPECT_EQ(rows.Value("DonorName").ToDisplayString(), "Ada Byron");
  }
  EXPECT_EQ(ids, (std::vector<std::string>{newYearsEve, january, leapDay, march, may}));
  ado::RowReader count(mailing->GetHonorariumDonations(9, true));
  EXPECT_EQ(count.Value("donationHonorariumCount").ToInt32(), 5);

  Sql("UPDATE donor_gifts_payments SET receiptNumber = 5");
  ado::RowReader none(mailing->GetDonationReceipts(true));
  ASSERT_FALSE(none.AtEnd());
  EXPECT_EQ(none.Value("donationReceiptCount").ToInt32(), 0);
  none.MoveNext();
  EXPECT_TRUE(none.AtEnd());
  EXPECT_TRUE(shell->errors.empty());
}

// The payments waiting for a receipt, their ids and their count, are exactly those a statement
// written by hand finds: every other state of a payment and of its gift is passed over.
TEST_F(StartTest, TheReceiptsWaitingAreThoseAStatementByHandFinds) {
  const std::string received = kServer ? "'2024-03-05'" : "#3/5/2024#";
  const struct {
    const char* what;
    std::string receipt, number, date, actual;
    bool deleted, due;
  } cases[] = {
      {"waiting", True(), "0", "Null", received, false, true},
      {"not to be receipted", "0", "0", "Null", received, false, false},
      {"not received yet", True(), "0", "Null", "Null", false, false},
      {"numbered, not printed", True(), "7", "Null", received, false, false},
      {"printed, not numbered", True(), "0", received, received, false, false},
      {"no number at all", True(), "Null", "Null", received, false, false},
      {"its gift deleted", True(), "0", "Null", received, true, false},
  };
  std::vector<std::string> expected = {std::to_string(p1), std::to_string(p2), std::to_string(p3)};
  for (const auto& c : cases) {
    const std::int32_t gift = Gift(ada);
    if (c.deleted) Sql("UPDATE donor_gifts SET deleted = " + True() + " WHERE id = " + std::to_string(gift));
    Sql("INSERT INTO donor_gifts_payments (giftId, actualDate, actualAmount, receipt, receiptNumber, receiptDate) VALUES (" +
        std::to_string(gift) + ", " + c.actual + ", 25, " + c.receipt + ", " + c.number + ", " + c.date + ")");
    if (c.due) expected.push_back(Scalar("SELECT MAX(id) FROM donor_gifts_payments").ToDisplayString());
  }
  auto read = [](const Variant& rs) {
    std::vector<std::string> out;
    ado::RowReader rows(rs);
    for (; !rows.AtEnd(); rows.MoveNext()) out.push_back(rows.Value(std::int32_t{0}).ToDisplayString());
    return out;
  };
  const std::string byHand =
      "FROM donor_gifts_payments p WHERE p.receipt <> 0 AND p.receiptNumber = 0 AND p.receiptDate Is Null AND "
      "p.actualDate Is Not Null AND EXISTS (SELECT g.id FROM donor_gifts g WHERE g.id = p.giftId AND g.deleted = 0)";
  std::vector<std::string> ids = read(mailing->GetDonationReceipts(false));
  std::sort(ids.begin(), ids.end(), [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); });
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(ids, Column("SELECT p.id " + byHand + " ORDER BY p.id"));
  EXPECT_EQ(read(mailing->GetDonationReceipts(true)), (std::vector<std::string>{std::to_string(expected.size())}));
  EXPECT_EQ(read(mailing->GetDonationReceipts(true)), Column("SELECT Count(*) " + byHand));
}

// The soft credits to acknowledge become items of no list, one per credit in the credits' order,
// keyed by the credit's id; a credit without an id gives an item without one, and no credit to
// acknowledge gives an empty collection.
TEST_F(StartTest, SoftCreditItemsCarryNoListAndTheCreditsIds) {
  std::vector<Variant> ids;
  bool onlyToAcknowledge = false;
  donation->Child("Donations")->On("GetPaymentCredits", [&](std::span<Variant> a) {
    onlyToAcknowledge = a.size() >= 2 && a[0].Deref().IsMissing() && a[1].Deref().ToBool();
    auto credits = com::MakeObject<com::Collection>();
    for (const Variant& id : ids) {
      auto credit = com::MakeObject<Fake>("credit");
      credit->Set("id", id);
      credits->Add(V(credit));
    }
    return Variant(credits);
  });
  const struct {
    const char* what;
    std::vector<Variant> ids;
    std::vector<std::string> items;
  } cases[] = {
      {"two credits", {Variant(41), Variant(40)}, {"0/41/41", "0/40/40"}},
      {"a credit without an id", {Variant::Null()}, {"0/0/"}},
      {"none to acknowledge", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ids = c.ids;
    const Variant items = GetSoftCreditListContents(false, Variant(0));
    ASSERT_TRUE(items.IsObject());
    EXPECT_TRUE(onlyToAcknowledge);
    std::vector<std::string> seen;
    com::ForEach(items, [&](const Variant& item) {
      seen.push_back(com::Get(item, "FKListId").ToDisplayString() + "/" + com::Get(item, "FKEntityId").ToDisplayString() +
                     "/" + com::Call(item, "Info", std::string("guid")).ToDisplayString());
    });
    EXPECT_EQ(seen, c.items);
  }
}

}  // namespace donors::mailing::starttest
