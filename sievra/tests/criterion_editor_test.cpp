// The criterion editor's panels over the real builder schema, engine and a seeded database:
// what a user sets in each kind of panel (checked list, text match, amount and number ranges, a
// gift's amount, date ranges with and without a count, typed dates, yes or no) becomes the criterion
// the engine reads and the list holds the donors it should; bad input in each panel is named
// in words before anything is stored.
#include <functional>
#include <optional>

#include "bvcontrols/QueryBuilderDetails.h"
#include "com/convert.h"
#include "com/late.h"
#include "list_cases.h"
#include "procedures/international.h"

namespace sievra::testing {
namespace {

using Panel = bvcontrols::QueryBuilderDetails;
using com::Variant;

class CriterionEditorTest : public SievraFixture {
 protected:
  void SetUp() override {
    SievraFixture::SetUp();
    OpenJet();
    Seed(*this, false);
    // The literal helper, as the core's provider offers it to controls.
    provider->On("VToSQL", [](std::span<Variant> a) {
      return Variant(benivo::modCommon::VToSQL(a[0].Deref(), a[1].Deref().ToInt32()));
    });
  }
  com::ComPtr<Panel> Editor(const std::string& categoryId) {
    auto q = com::MakeObject<Panel>();
    q->Initialize(AsVariant(app), Variant("donors"));
    Variant dom = com::Get(com::Get(ServicesVariant(), "Schema"), "Dom");
    Variant node = com::Call(dom, "selectSingleNode", "/builder/action/type[@id='donors']/category[@id='" + categoryId + "']");
    EXPECT_TRUE(node.IsObject() && !node.IsNothing()) << categoryId;
    q->SetCategory(node);
    return q;
  }
  static void In(Panel& q, const std::string& name, int index = 0, Variant value = Variant()) {
    q.UserInput(name, Variant(std::int32_t{index}), value);
  }
  static void Check(Panel& q, const std::string& text) {
    auto& items = q.Children().list;
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].text == text) return In(q, "ListList", static_cast<int>(i), Variant(std::int32_t{0}));
    ADD_FAILURE() << "no item " << text;
  }
  static void Preset(Panel& q, const std::string& caption) {
    auto& presets = q.Children().presets;
    for (std::size_t i = 0; i < presets.size(); ++i)
      if (presets[i].first == caption) return In(q, "Combobox1", static_cast<int>(i));
    ADD_FAILURE() << "no preset " << caption;
  }
  static std::string DaysAgo(double days) {
    return benivo::modInternational::DateToUSString(com::Date{benivo::clock::Now() - days});
  }
};

TEST_F(CriterionEditorTest, EachPanelGivesTheCriterionTheEngineReads) {
  struct Case {
    const char* what;
    std::string category;
    std::function<void(Panel&)> set;
    std::vector<std::string> donors;  // ids, by name
    std::string description;          // as the criteria page shows it
  } cases[] = {
      {"checked list", "donor-state", [](Panel& q) { Check(q, "MA"); Check(q, "NH"); }, {"1", "5", "2"},
       "State is 'MA' or 'NH'"},
      {"checked list of groups", "donor-group", [](Panel& q) { Check(q, "Board"); }, {"4", "2"}, "In group 'Board'"},
      {"text match", "donor-lastname", [](Panel& q) { In(q, "MatchEdit", 0, Variant("O'B*")); }, {"2"},
       "Last name matches \"O'B*\""},
      {"amount range", "total-given",
       [](Panel& q) {
         In(q, "CurrencyRadio", 2);
         In(q, "CurrencyEdit1", 0, Variant("$50"));
         In(q, "CurrencyEdit2", 0, Variant("200"));
       },
       {"1", "5"}, "Total given is between $50.00 and $200.00"},
      {"number range", "number-of-gifts",
       [](Panel& q) {
         In(q, "NumberRadio", 2);
         In(q, "NumberEdit1", 0, Variant("2"));
         In(q, "NumberEdit2", 0, Variant("5"));
       },
       {"1"}, "Number of gifts is between 2 and 5"},
      // The 500 came in two payments of 250: a gift's amount is what all of its payments brought.
      {"a gift's amount", "donor-gift-amount",
       [](Panel& q) {
         In(q, "CurrencyRadio", 1);
         In(q, "CurrencyEdit1", 0, Variant("300"));
       },
       {"2"}, "Gave a gift whose amount is greater than $300.00"},
      {"date range", "donor-gave", [](Panel& q) { Preset(q, "Last 12 Months"); }, {"1", "5", "2"},
       "Gave a gift whose date is 'Last 12 Months'"},
      {"date range with a count", "donor-gave",
       [](Panel& q) {
         Preset(q, "Last X Days");
         In(q, "UnitNumber", 0, Variant("60"));
         In(q, "GoButton");
       },
       {"1", "5"}, "Gave a gift whose date is 'Last X Days' (60 days)"},
      {"typed date", "donor-gave",
       [](Panel& q) {
         Preset(q, "Custom Dates");
         In(q, "DateRadio", 2);
         In(q, "DateEdit1", 0, Variant(DaysAgo(50)));
       },
       {"1", "5"}, ""},
      {"yes or no", "donor-has-email", [](Panel&) {}, {"1"}, "Has an e-mail address: Yes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto q = Editor(c.category);
    c.set(*q);
    EXPECT_EQ(q->InputProblem(), "");
    ASSERT_TRUE(q->IsComplete().ToBool());
    const std::string context = q->GetContext().ToString();
    ASSERT_EQ(context.rfind(c.category + ":", 0), 0u) << context;
    const std::string description =
        com::Call(com::Get(com::Get(com::Get(ServicesVariant(), "ListManager"), "Builder"), "Context"),
                  "ReplaceDescriptionMacros", q->GetFormattedDescription())
            .ToString();
    if (!c.description.empty()) EXPECT_EQ(description, c.description);
    ListCase list{"edited", "donors", {{{c.category, context.substr(c.category.size() + 1)}}}, {}, {"donor_display"},
                  Sort("donor_display", "ASC"), {}};
    auto stored = StoreList(ServicesVariant(), list);
    EXPECT_EQ(Ids(com::Get(stored->ItemList(), "Recordset"), "donor_id"), c.donors) << context;
  }
}

TEST_F(CriterionEditorTest, BadInputInEachPanelIsNamedInWords) {
  struct Case {
    const char* what;
    std::string category;
    std::function<void(Panel&)> set;
    std::string problem;
  } cases[] = {
      {"a word for an amount", "total-given", [](Panel& q) { In(q, "CurrencyEdit1", 0, Variant("lots")); },
       "\"lots\" is not an amount. Enter an amount such as 250 or 1,250.50."},
      {"a word in a range", "total-given",
       [](Panel& q) {
         In(q, "CurrencyRadio", 2);
         In(q, "CurrencyEdit1", 0, Variant("10"));
         In(q, "CurrencyEdit2", 0, Variant("1.2.3"));
       },
       "\"1.2.3\" is not an amount. Enter an amount such as 250 or 1,250.50."},
      // A thousands mark stands only between groups of three digits.
      {"a thousands mark out of place", "total-given", [](Panel& q) { In(q, "CurrencyEdit1", 0, Variant("5,0")); },
       "\"5,0\" is not an amount. Enter an amount such as 250 or 1,250.50."},
      {"a group of four digits", "total-given", [](Panel& q) { In(q, "CurrencyEdit1", 0, Variant("1,2345")); },
       "\"1,2345\" is not an amount. Enter an amount such as 250 or 1,250.50."},
      {"a mark among the cents", "total-given", [](Panel& q) { In(q, "CurrencyEdit1", 0, Variant("12.5,0")); },
       "\"12.5,0\" is not an amount. Enter an amount such as 250 or 1,250.50."},
      {"a range upside down", "total-given",
       [](Panel& q) {
         In(q, "CurrencyRadio", 2);
         In(q, "CurrencyEdit1", 0, Variant("200"));
         In(q, "CurrencyEdit2", 0, Variant("50"));
       },
       "The first amount is larger than the second: enter the smaller one first."},
      {"no amount", "donor-gift-amount", [](Panel&) {}, "Enter the amount for Gift Amount."},
      {"a fraction of a count", "number-of-gifts", [](Panel& q) { In(q, "NumberEdit1", 0, Variant("2.5")); },
       "\"2.5\" is not a whole number. Enter a whole number such as 12."},
      {"a day February lacks", "date-entered",
       [](Panel& q) {
         Preset(q, "Custom Dates");
         In(q, "DateEdit1", 0, Variant("2/30/2024"));
       },
       "\"2/30/2024\" is not a date. Enter a date as month/day/year, such as 3/15/2024."},
      {"dates upside down", "date-entered",
       [](Panel& q) {
         Preset(q, "Custom Dates");
         In(q, "DateRadio", 3);
         In(q, "DateEdit1", 0, Variant("12/31/2024"));
         In(q, "DateEdit2", 0, Variant("1/1/2024"));
       },
       "The first date is later than the second: enter the earlier date first."},
      {"a count not applied", "donor-gave",
       [](Panel& q) {
         Preset(q, "Last X Months");
         In(q, "UnitNumber", 0, Variant("3"));
       },
       "Enter the number of months (a whole number above 0) and click Go."},
      // An empty text would match every city there is.
      {"an empty match", "donor-city", [](Panel& q) { In(q, "MatchEdit", 0, Variant("  ")); },
       "Enter what City should match, such as Spring*."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto q = Editor(c.category);
    c.set(*q);
    EXPECT_EQ(q->InputProblem(), c.problem);
  }
}

// The date panel offers all fifty presets, in the order, with the captions and the expressions the
// engine recognises, in both dialects; "Custom Dates", the one with typed dates, among them.
TEST_F(CriterionEditorTest, TheDatePanelOffersTheFiftyPresetsTheEngineReadsInBothDialects) {
  for (bool sqlServer : {false, true}) {
    SCOPED_TRACE(sqlServer);
    provider->On("GetDocumentType", [sqlServer](auto) { return Variant(std::int32_t{sqlServer ? 1 : 0}); });
    auto q = Editor("date-entered");
    const auto& offered = q->Children().presets;
    const auto& read = DatePresets(sqlServer);
    ASSERT_EQ(offered.size(), 50u);
    ASSERT_EQ(read.size(), 50u);
    for (std::size_t i = 0; i < offered.size(); ++i) {
      EXPECT_EQ(read[i].position, static_cast<int>(i));
      EXPECT_EQ(offered[i].first, read[i].caption) << i;
      EXPECT_EQ(offered[i].second, read[i].from.empty() ? "999" : "5:" + read[i].from + ":" + read[i].to) << i;
    }
    EXPECT_EQ(offered[1], (std::pair<std::string, std::string>{"Custom Dates", "999"}));
  }
}

}  // namespace
}  // namespace sievra::testing

namespace sievra::testing {
namespace {

// Thousands marks between groups of three are amounts in either way of writing them, with the
// decimal mark of the settings; "12,5" where the comma is the decimal mark is twelve and a half.
TEST_F(CriterionEditorTest, AmountsWithTheirThousandsMarksReadInTheUsersSettings) {
  com::RegionalSettings de;
  de.decimalSeparator = de.currencyDecimalSeparator = ",";
  de.thousandsSeparator = de.currencyThousandsSeparator = ".";
  const struct {
    bool german;
    const char* typed;
    const char* stored;  // the start of the criterion's context
  } cases[] = {
      {false, "1,250.50", "total-given:1:1250.5:"}, {false, "$12,500", "total-given:1:12500:"},
      {false, "1,234,567", "total-given:1:1234567:"}, {true, "1.250,50", "total-given:1:1250.5:"},
      {true, "12,5", "total-given:1:12.5:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    std::optional<com::ScopedRegional> scope;
    if (c.german) scope.emplace(de);
    auto q = Editor("total-given");
    In(*q, "CurrencyRadio", 1);
    In(*q, "CurrencyEdit1", 0, Variant(c.typed));
    EXPECT_EQ(q->InputProblem(), "");
    EXPECT_EQ(q->GetContext().ToString().rfind(c.stored, 0), 0u) << q->GetContext().ToString();
  }
}

// A user whose regional settings write days first and money in pounds types as they read: the
// editor takes "£300" and "29/02/2024", keeps them in the criterion in its fixed forms, and says
// how to type a day in the user's own order.
TEST_F(CriterionEditorTest, TheEditorReadsAmountsAndDaysAsTheUsersRegionalSettingsWriteThem) {
  com::RegionalSettings uk;
  uk.currencySymbol = "£";
  uk.dateOrder = "DMY";
  com::ScopedRegional scope(uk);
  auto amount = Editor("donor-gift-amount");
  In(*amount, "CurrencyRadio", 1);
  In(*amount, "CurrencyEdit1", 0, Variant("£300"));
  EXPECT_EQ(amount->InputProblem(), "");
  EXPECT_EQ(amount->GetContext().ToString().rfind("donor-gift-amount:1:300:", 0), 0u) << amount->GetContext().ToString();

  auto day = Editor("donor-gave");
  Preset(*day, "Custom Dates");
  In(*day, "DateEdit1", 0, Variant("29/02/2024"));
  EXPECT_EQ(day->InputProblem(), "");
  EXPECT_EQ(day->GetContext().ToString(), "donor-gave:0:2/29/2024::0:0");
  In(*day, "DateEdit1", 0, Variant("30/02/2024"));
  const std::string problem = day->InputProblem();
  EXPECT_NE(problem.find("\"30/02/2024\" is not a date. Enter a date as day/month/year, such as 15"), std::string::npos)
      << problem;
}

}  // namespace
}  // namespace sievra::testing
