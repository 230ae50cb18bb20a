// The report dialogs through the module kit's template, on the host double's dialog: the
// factory's keys, each controller's page, size and inputs as it opens, the refusals of missing
// inputs, the answers read back after True (and kept after anything else), a page shown as the
// next page of an open window, and the e-mail page coming back after its "configemail" child.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "com/error.h"
#include "com/late.h"
#include "host/Application.h"
#include "host/FakeDialog.h"
#include "modkit/DialogTemplate.h"
#include "procedures/accessors.h"
#include "reports/Dialogs.h"
#include "reports/Services.h"

namespace reports {
namespace {

using com::Variant;
using hostdouble::FakeDialog;
using hostdouble::FakeModuleContext;

class ReportDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app->shell->dialog = dialog;
    context->dialog = dialog;
    dialog->clipboard->logStores = true;
    benivo::modQuorvane::SetApplication(app);
    benivo::modQuorvane::SetModuleContext(context);
  }
  void TearDown() override {
    dialog->handler.reset();
    benivo::modQuorvane::SetModuleContext(nullptr);
    benivo::modQuorvane::SetApplication(nullptr);
  }
  Variant New(const std::string& key) { return com::Call(Variant(factory.get()), "NewDialog", key); }
  // The clipboard's stores before the page opened: "name=value" ("&" for a reference).
  std::vector<std::string> Stores() const {
    std::vector<std::string> out;
    for (const auto& s : dialog->clipboard->log)
      out.push_back(s.name + (s.byRef ? "&" : "=") + (s.value.IsObject() ? "object" : s.value.IsEmpty() ? "Empty" : s.value.ToDisplayString()));
    return out;
  }

  com::ComPtr<hostdouble::Application> app = com::MakeObject<hostdouble::Application>();
  com::ComPtr<FakeDialog> dialog = com::MakeObject<FakeDialog>();
  com::ComPtr<FakeModuleContext> context = com::MakeObject<FakeModuleContext>();
  com::ComPtr<Dialogs> factory = com::MakeObject<Dialogs>();
};

TEST_F(ReportDialogsTest, TheFactoryMakesTheControllerOfEachKeyAndNothingElse) {
  struct Case {
    const char* key;
    const char* made;  // the controller's class, "" for an empty answer
  } cases[] = {{"showprogress", "ShowProgressDialog"}, {"  ShowProgress ", "ShowProgressDialog"},
               {"SAVEREPORTFORMAT", "DialogSaveReport"}, {"email", "DialogEmail"},
               {"progress", ""}, {"", ""}, {"e-mail", ""}, {"reportchooser", ""}};
  for (const Case& c : cases) {
    const Variant d = New(c.key);
    std::string made;
    if (d.IsObject()) {
      if (dynamic_cast<ShowProgressDialog*>(d.RawDispatch())) made = "ShowProgressDialog";
      if (dynamic_cast<DialogSaveReport*>(d.RawDispatch())) made = "DialogSaveReport";
      if (dynamic_cast<DialogEmail*>(d.RawDispatch())) made = "DialogEmail";
    } else {
      EXPECT_TRUE(d.IsEmpty()) << c.key;
    }
    EXPECT_EQ(made, c.made) << "\"" << c.key << "\"";
  }
}

// Each page opens at its size with its inputs in order; what a page needs and was not given is
// reported (the progress window opens all the same) or refused (a save without a report).
TEST_F(ReportDialogsTest, EachDialogOpensItsPageWithItsInputs) {
  struct Case {
    const char* key;
    std::function<void(const Variant&)> set;
    const char* page;  // "" when the page never opens
    std::int32_t width, height;
    std::vector<std::string> stores;
    std::string reported, raised;
  };
  auto engine = com::MakeObject<Dialogs>();  // any object stands for the report engine
  const Case cases[] = {
      {"showprogress",
       [](const Variant& d) {
         com::Put(d, "Title", std::string("Generate Report"));
         com::Put(d, "AllowCancel", true);
       },
       "dialog-show-progress.htm", 525, 260, {"title=Generate Report", "heading=Empty", "allowcancel=True"}, "", ""},
      {"showprogress", [](const Variant&) {}, "dialog-show-progress.htm", 525, 260,
       {"title=Empty", "heading=Empty", "allowcancel=Empty"},
       "The AllowCancel parameter must be specified before creating the dialog (1717)", ""},
      {"savereportformat",
       [&](const Variant& d) {
         com::Put(d, "Title", std::string("Save Report"));
         com::PutRef(d, "ReportEngine", Variant(engine.get()));
       },
       "dialog-save-report.htm", 550, 468, {"title=Save Report", "heading=Empty", "reportengine&object"}, "", ""},
      {"savereportformat", [](const Variant&) {}, "", 0, 0, {"title=Empty", "heading=Empty"}, "", "Object required"},
      {"email", [](const Variant&) {}, "dialog-email1.htm", 550, 425,
       {"title=Empty", "heading=Empty", "fromaddress=", "toaddress=", "subject=", "body=", "showTo=False",
        "showFormat=True", "format=0", "reports=False", "filename=", "style=0", "enableformat=True"},
       "", ""},
      {"email",
       [](const Variant& d) {
         com::Put(d, "Heading", std::string("Send"));
         com::Put(d, "Subject", std::string("Donor List"));
         com::Put(d, "Body", std::string("See <attached>"));
         com::Put(d, "Filename", std::string("donors.csv"));
         com::Put(d, "ShowTo", std::string("True"));  // the lets convert
         com::Put(d, "Reports", std::int32_t{1});
         com::Put(d, "ShowFormat", false);
         com::Put(d, "EnableFormat", false);
         com::Put(d, "Style", std::string("3"));
       },
       "dialog-email1.htm", 550, 425,
       {"title=Empty", "heading=Send", "fromaddress=", "toaddress=", "subject=Donor List", "body=See <attached>",
        "showTo=True", "showFormat=False", "format=0", "reports=True", "filename=donors.csv", "style=3",
        "enableformat=False"},
       "", ""},
  };
  app->shell->pageHandlesStop = true;  // the report goes on, as the page's host lets it
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.page + c.raised);
    context->loads.clear();
    dialog->clipboard->log.clear();
    app->shell->errors.clear();
    std::vector<std::string> seen;
    context->page = [&] { seen = Stores(); };
    const Variant d = New(c.key);
    c.set(d);
    std::string raised;
    try {
      com::Call(d, "Create");
    } catch (const com::ComError& e) {
      raised = e.description();
    }
    EXPECT_EQ(raised, c.raised);
    if (*c.page) {
      ASSERT_EQ(context->loads.size(), 1u);
      EXPECT_EQ(context->loads[0].file, c.page);
      EXPECT_EQ(context->loads[0].title, "");
      EXPECT_EQ(context->loads[0].width, c.width);
      EXPECT_EQ(context->loads[0].height, c.height);
      EXPECT_EQ(seen, c.stores);
    } else {
      EXPECT_TRUE(context->loads.empty());
      EXPECT_EQ(Stores(), c.stores);
    }
    std::string reported;
    for (const auto& e : app->shell->errors) reported += e.message + " (" + std::to_string(e.code) + ")";
    EXPECT_EQ(reported, c.reported);
  }
}

// After True the fields take what the page left (an absent answer as empty, a format as a
// number); after anything else they keep what they held.
TEST_F(ReportDialogsTest, TheAnswersAreReadBackOnlyAfterTrue) {
  struct Case {
    const char* key;
    Variant returned;
    std::vector<std::pair<const char*, Variant>> pageWrites;
    std::vector<std::pair<const char*, std::string>> fields;  // "Empty" for an empty field
  };
  const Case cases[] = {
      {"savereportformat", Variant(true), {{"reportId", Variant(std::int32_t{7})}}, {{"ReportId", "7"}}},
      {"savereportformat", Variant(true), {}, {{"ReportId", "Empty"}}},
      {"savereportformat", Variant(false), {{"reportId", Variant(std::int32_t{7})}}, {{"ReportId", "Empty"}}},
      {"savereportformat", Variant(std::int32_t{-1}), {{"reportId", Variant(std::int32_t{8})}}, {{"ReportId", "8"}}},
      {"savereportformat", Variant(std::int32_t{1}), {{"reportId", Variant(std::int32_t{8})}}, {{"ReportId", "Empty"}}},
      {"email", Variant(true),
       {{"fromaddress", Variant("me@example.org")}, {"toaddress", Variant("a@example.org; b@example.org")},
        {"body", Variant("Hello")}, {"format", Variant("2")}, {"filename", Variant("out.csv")}},
       {{"FromAddress", "me@example.org"}, {"ToAddress", "a@example.org; b@example.org"}, {"Subject", "Donor List"},
        {"Body", "Hello"}, {"Format", "2"}, {"Filename", "out.csv"}}},
      {"email", Variant(true), {{"format", Variant("")}, {"subject", Variant()}},
       {{"Format", "0"}, {"Subject", ""}, {"ToAddress", ""}}},
      {"email", Variant(false), {{"toaddress", Variant("x@example.org")}, {"format", Variant("2")}},
       {{"ToAddress", ""}, {"Subject", "Donor List"}, {"Format", "0"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.returned.ToDisplayString());
    const Variant d = New(c.key);
    if (std::string(c.key) == "email") com::Put(d, "Subject", std::string("Donor List"));
    else com::PutRef(d, "ReportEngine", Variant(factory.get()));
    context->page = [&] {
      for (const auto& [name, value] : c.pageWrites) dialog->clipboard->values[name] = value;
      dialog->returnValue = c.returned;
    };
    const Variant answer = com::Call(d, "Create");
    EXPECT_EQ(answer.ToDisplayString(), c.returned.ToDisplayString());
    for (const auto& [field, expected] : c.fields) {
      const Variant v = com::Get(d, field);
      EXPECT_EQ(v.IsEmpty() && !v.IsString() ? std::string("Empty") : v.ToDisplayString(), expected) << field;
    }
    EXPECT_TRUE(dialog->clipboard->values.empty()) << "the clipboard was not emptied";
  }
  // A format that is no number fails the reading back; only the empty text reads as 0.
  for (const char* format : {"HTML", "   "}) {
    const Variant d = New("email");
    context->page = [&] {
      dialog->clipboard->values["format"] = Variant(format);
      dialog->returnValue = Variant(true);
    };
    EXPECT_THROW(com::Call(d, "Create"), com::ComError) << "\"" << format << "\"";
  }
}

TEST_F(ReportDialogsTest, LoadShowsThePageAsTheNextPageOfTheOpenWindow) {
  dialog->page = "../reports/report-show.htm";
  auto opener = com::MakeObject<modkit::DialogTemplate>();  // the report page's own dialog
  dialog->handler = com::ComPtr<com::IDispatch>(opener.get());
  const Variant d = New("savereportformat");
  com::PutRef(d, "ReportEngine", Variant(factory.get()));
  EXPECT_TRUE(com::Call(d, "Load").ToBool());
  EXPECT_EQ(dialog->wentTo, std::vector<std::string>{"dialog-save-report.htm"});
  ASSERT_EQ(dialog->restorePoints.count("subdialog"), 1u);
  EXPECT_EQ(dialog->restorePoints["subdialog"].page, "../reports/report-show.htm");
  EXPECT_TRUE(context->loads.empty());
  // Closing it goes back to the page that loaded it.
  dialog->returnValue = Variant(true);
  dialog->clipboard->values["reportId"] = Variant(std::int32_t{4});
  dialog->CloseByUser();
  EXPECT_EQ(dialog->page, "../reports/report-show.htm");
  EXPECT_EQ(com::Get(d, "ReportId").ToInt32(), 4);
  EXPECT_EQ(dialog->handler.get(), static_cast<com::IDispatch*>(opener.get()));
}

// The e-mail page loads the configuration of e-mail sending under "configemail": when that
// closes, the e-mail page comes back with its title, heading and flags and stays open; a child
// under another cookie lets the window close as usual.
TEST_F(ReportDialogsTest, TheEmailPageComesBackAfterItsConfigurationPage) {
  struct Case {
    const char* cookie;
    bool keptOpen;
  } cases[] = {{"configemail", true}, {"other", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cookie);
    dialog->wentTo.clear();
    const Variant email = New("email");
    com::Put(email, "Title", std::string("E-mail Report"));
    com::Put(email, "Heading", std::string("Send the report"));
    com::Put(email, "Style", std::int16_t{2});
    com::Put(email, "ShowTo", true);
    bool kept = false;
    std::vector<std::string> wentAfter;
    Variant titleAfter, styleAfter, showToAfter;
    context->page = [&] {
      // The e-mail page opens its child; the child's page overwrites what it likes and closes.
      const Variant child = New("savereportformat");
      com::PutRef(child, "ReportEngine", Variant(factory.get()));
      com::Call(child, "Load", std::string(c.cookie));
      dialog->clipboard->values["title"] = Variant("E-mail settings");
      dialog->clipboard->values["style"] = Variant(std::int16_t{9});
      dialog->clipboard->values.erase("showTo");
      dialog->returnValue = Variant(true);
      kept = dialog->CloseByUser();
      wentAfter = dialog->wentTo;
      titleAfter = dialog->Clip("title");
      styleAfter = dialog->Clip("style");
      showToAfter = dialog->Clip("showTo");
    };
    com::Call(email, "Create");
    EXPECT_EQ(kept, c.keptOpen);
    if (c.keptOpen) {
      EXPECT_EQ(wentAfter, (std::vector<std::string>{"dialog-save-report.htm", "../reports/dialog-email1.htm"}));
      EXPECT_EQ(titleAfter.ToString(), "E-mail Report");
      EXPECT_EQ(styleAfter.ToInt32(), 2);
      EXPECT_TRUE(showToAfter.ToBool());
    } else {
      EXPECT_EQ(wentAfter, std::vector<std::string>{"dialog-save-report.htm"});
      EXPECT_EQ(titleAfter.ToString(), "E-mail settings");
    }
  }
}

// The services' dialogs hand their values over on the clipboard, which is emptied after each:
// the favourites dialog names its content type only when given one, and the print headings come
// back whatever the page answered, as the caller gave them where the page left them alone.
TEST_F(ReportDialogsTest, TheServicesDialogsFillTheClipboardAndEmptyItAfterward) {
  auto services = com::MakeObject<Services>();
  context->closeAfterPage = false;  // these pages close without a handler of the module's
  std::vector<std::string> seen;
  context->Answer({}, true, &seen);
  for (const Variant& type : {Variant("events"), Variant::Missing()}) {
    context->Clear();
    EXPECT_TRUE(services->CustomizeReportFavorites(Variant("donor-lists"), type).ToBool());
    EXPECT_EQ(context->OneWindow(), "dialog-customize-reportfavorites.htm 580x380");
    EXPECT_EQ(context->loads.at(0).title, "Manage Favorite Reports");
    const std::vector<std::string> stored = type.IsMissing()
                                                ? std::vector<std::string>{"listname=donor-lists"}
                                                : std::vector<std::string>{"listname=donor-lists", "contenttype=events"};
    EXPECT_EQ(seen, stored);
    EXPECT_TRUE(dialog->clipboard->values.empty());
  }
  Variant heading("Donors"), sub("All"), fit(true), repeat(false), orientation(std::int32_t{1});
  context->Answer({{"heading", Variant("Donors by state")}}, false, &seen);
  context->Clear();
  EXPECT_FALSE(services->GetPrintHeadings(Variant(true), heading, sub, Variant(std::int32_t{2}), fit, repeat, orientation)
                   .ToBool());
  EXPECT_EQ(context->OneWindow(), "dialog-report-printheadings.htm 470x250");
  EXPECT_EQ(seen, (std::vector<std::string>{"preview=True", "heading=Donors", "subheading=All", "viewtype=2",
                                            "fittopage=True", "repeatheaders=False", "orientation=1"}));
  EXPECT_EQ(heading.ToString(), "Donors by state");
  EXPECT_EQ(sub.ToString(), "All");
  EXPECT_TRUE(fit.ToBool());
  EXPECT_FALSE(repeat.ToBool());
  EXPECT_EQ(orientation.ToInt32(), 1);
  EXPECT_TRUE(dialog->clipboard->values.empty());
}

}  // namespace
}  // namespace reports
