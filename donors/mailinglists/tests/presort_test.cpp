// Presort trays, their groups, the labelling lists and the barcode drawings, on a fake host.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "com/safearray.h"
#include "mailinglists/BarcodeDrawing.h"
#include "mailinglists/LabellingLists.h"
#include "mailinglists/Presort.h"
#include "procedures/ListItems.h"
#include "procedures/accessors.h"
#include "testing/fake.h"
#include "xml/classes.h"

namespace donors::mailinglists {
namespace {

using com::Variant;
using testing_support::Fake;

// The test's short form of a letter; an empty group stands for a letter that has none.
struct Letter {
  std::string key, group, zip;
};

// Builds the list item that the trays take as a letter, with its values under the info names
// "key", "group" and "recipientzip". For an empty group the info value is not set at all, so such
// a letter lacks the value instead of carrying an empty text.
Variant NewLetter(const Letter& l) {
  auto item = com::MakeObject<benivo::ListItem>();
  item->SetActive(true);
  item->SetVisible(true);
  item->SetInfo(Variant("key"), Variant(l.key));
  if (!l.group.empty()) item->SetInfo(Variant("group"), Variant(l.group));
  item->SetInfo(Variant("recipientzip"), Variant(l.zip));
  return Variant(item);
}

// Walks the collection by its enumerator, so the result shows the order a For Each would see, and
// reads the member late bound from each item.
std::vector<std::string> KeysOf(const Variant& collection, const char* member = "Key") {
  std::vector<std::string> out;
  com::ForEach(collection, [&](const Variant& v) { out.push_back(com::Get(v, member).ToDisplayString()); });
  return out;
}

// The counterpart of KeysOf for letters, whose key is an info value and not a member of its own.
std::vector<std::string> LetterKeys(const Variant& collection) {
  std::vector<std::string> out;
  com::ForEach(collection, [&](const Variant& v) { out.push_back(com::Get(v, "Info", std::string("key")).ToString()); });
  return out;
}

// Each test gets a new fake application, so the trace calls it records start from none. The XML
// classes are registered once for the suite, since the labelling list tests create their documents
// by ProgID.
class PresortTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { xml::RegisterXmlClasses(com::ClassRegistry::Instance()); }
  void SetUp() override {
    app = com::MakeObject<Fake>("App");
    benivo::modQuorvane::SetApplication(app);
  }
  // A tray through the automation members, as the pages make and fill one.
  Variant AddTray(MailingProcessTrays& trays, const std::string& key, const std::string& level, const std::string& zip) {
    Variant tray(com::MakeObject<MailingProcessTray>());
    com::Put(tray, "Key", key);
    com::Put(tray, "TrayLevel", level);
    com::Put(tray, "DestinationLineZip", zip);
    Variant k(key);
    // The arguments after the key are the flag for an entry in the sorted items, then the tray to
    // go before and the tray to go after. With all three missing the tray goes to the end and gets
    // its entry.
    trays.Add(tray, k, com::Missing(), com::Missing(), com::Missing());
    return tray;
  }
  com::ComPtr<Fake> app;
};

// ---- groups within a tray ----

TEST_F(PresortTest, LettersGoIntoTheirGroupsAndTheSortFollowsGroupThenZip) {
  struct Case {
    const char* name;
    std::vector<Letter> letters;
    std::vector<std::string> groups, sorted;
  };
  // In the first case group A holds letters 2 (06010) and 4 (55431), and b holds 3 (06010) and 1
  // (60601), which gives 2, 4, 3, 1. The ZIPs are compared within a group, so letter 3 stays
  // behind letter 4 despite its lower ZIP.
  const Case cases[] = {
      {"groups by ordinal name, letters by ZIP text",
       {{"1", "b", "60601"}, {"2", "A", "06010"}, {"3", "b", "06010"}, {"4", "A", "55431"}},
       {"A", "b"},
       {"2", "4", "3", "1"}},
      {"a group name in another case joins the group",
       {{"1", "A", "2"}, {"2", "a", "1"}},
       {"A"},
       {"2", "1"}},
      {"equal ZIPs keep their order of adding",
       {{"x", "G", "55431"}, {"y", "G", "55431"}, {"z", "G", "02134"}},
       {"G"},
       {"z", "x", "y"}},
      {"a letter without a group leaves the sorted tray",
       {{"1", "A", "2"}, {"2", "", "1"}, {"3", "A", "1"}},
       {"A"},
       {"3", "1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto tray = com::MakeObject<MailingProcessTray>();
    for (const Letter& l : c.letters) com::Call(Variant(tray), "AddLetter", NewLetter(l), l.key);
    // The count is taken before the sorts, because SortLetters drops the letters without a group:
    // the last case counts three here and keeps two.
    EXPECT_EQ(com::Call(Variant(tray), "LetterCount").ToInt32(), static_cast<std::int32_t>(c.letters.size()));
    com::Call(Variant(tray), "SortGroups");
    com::Call(Variant(tray), "SortLetters");
    EXPECT_EQ(KeysOf(Variant(tray->LetterGroups())), c.groups);
    EXPECT_EQ(LetterKeys(Variant(tray->Letters())), c.sorted);
  }
}

TEST_F(PresortTest, RemovingLettersEmptiesAndDropsTheirGroup) {
  auto tray = com::MakeObject<MailingProcessTray>();
  const Variant a = NewLetter({"1", "A", "1"}), b = NewLetter({"2", "A", "2"}), c = NewLetter({"3", "B", "3"});
  // Each letter is filed under its own "key" value, the same text that the duplicate below
  // repeats.
  for (const Variant* l : {&a, &b, &c}) tray->AddLetter(*l, Variant(com::Get(*l, "Info", std::string("key"))));
  EXPECT_THROW(tray->AddLetter(NewLetter({"1", "A", "9"}), Variant("1")), com::ComError);  // a duplicate key
  // An empty group argument means the letter's own group. Group A still holds letter 2 after this
  // call, so it must stay; it goes with its last letter.
  tray->RemoveLetter(a, Variant());
  EXPECT_EQ(KeysOf(Variant(tray->LetterGroups())), (std::vector<std::string>{"A", "B"}));
  tray->RemoveLetter(b, Variant());
  EXPECT_EQ(KeysOf(Variant(tray->LetterGroups())), (std::vector<std::string>{"B"}));
  // A named group is used even when the letter's own group differs: "A" is gone, so it fails.
  EXPECT_THROW(tray->RemoveLetter(c, Variant("A")), com::ComError);
  // The same letter goes once its real group is named, and the tray ends with neither letters nor
  // groups.
  tray->RemoveLetter(c, Variant("B"));
  EXPECT_EQ(tray->Letters()->Count(), 0);
  EXPECT_EQ(tray->LetterGroups()->Count(), 0);
}

// ---- the trays' order and numbers ----

TEST_F(PresortTest, TraysGoByLevelThenDestinationZipAndOtherLevelsLeave) {
  struct Tray {
    const char* key;
    const char* level;
    const char* zip;
  };
  struct Case {
    const char* name;
    std::vector<Tray> trays;
    std::vector<std::string> order;
  };
  // The first case gives the trays ZIPs that run against the level order: MAAD has the lowest and
  // still goes last. In the second, "06010" comes before "60601" within one level. The level is
  // matched exactly, so "aadc" counts as unknown.
  const Case cases[] = {
      {"the six levels in presort order, whatever the ZIPs",
       {{"m", "MAAD", "0"}, {"a", "AADC", "1"}, {"3", "3DG", "2"}, {"3s", "3DGS", "3"}, {"5", "5DG", "4"}, {"5s", "5DGS", "5"}},
       {"5s", "5", "3s", "3", "a", "m"}},
      {"ZIP text, not number, within a level",
       {{"chicago", "3DGS", "60601"}, {"bristol", "3DGS", "06010"}},
       {"bristol", "chicago"}},
      {"an unknown, empty or wrongly cased level leaves the trays",
       {{"ok", "AADC", "1"}, {"odd", "ADC", "1"}, {"none", "", "1"}, {"lower", "aadc", "1"}},
       {"ok"}},
      {"equal ZIPs keep their order", {{"x", "5DG", "55431"}, {"y", "5DG", "55431"}}, {"x", "y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto trays = com::MakeObject<MailingProcessTrays>();
    for (const Tray& t : c.trays) AddTray(*trays, t.key, t.level, t.zip);
    com::Call(Variant(trays), "SortByTrayLevel");
    EXPECT_EQ(trays->Keys(), c.order);
    // Trays that the sort leaves out are not recorded as deleted, unlike those that RemoveAll
    // takes out.
    EXPECT_EQ(trays->DeletedItems()->Count(), 0u);
  }
  // Each sort traces three lines: its start, the ZIP order and the level passes. Four cases on one
  // fake application make twelve, and index 1 is the ZIP line of the first case.
  EXPECT_EQ(app->Calls("App.shell.trace").size(), 3u * std::size(cases));
  EXPECT_EQ(app->Calls("App.shell.trace")[1], "App.shell.trace(MAILING, SortByTrayLevel() SortCollectionByDestinationZip)");
}

// The ZIP order takes every tray under its Key, one of no level too: two trays of one Key fail
// with the collection's error before the level passes, which the third line would announce, and
// leave the trays as they were.
TEST_F(PresortTest, TwoTraysOfOneKeyFailBeforeTheLevelPasses) {
  auto trays = com::MakeObject<MailingProcessTrays>();
  AddTray(*trays, "first", "AADC", "2");
  const Variant other = AddTray(*trays, "second", "", "1");
  // The Key is changed on the tray after it was filed, so the collection still has it under
  // "second" while the tray calls itself "FIRST". Keys ignore case, so it clashes with "first"
  // once the sort files the trays anew under their Key.
  com::Put(other, "Key", std::string("FIRST"));
  try {
    trays->SortByTrayLevel();
    ADD_FAILURE() << "two trays of one Key were sorted";
  } catch (const com::ComError& e) {
    // 457 is Visual Basic's run-time error for a key that is already associated with an element of
    // the collection.
    EXPECT_EQ(e.number(), 457);
  }
  // Keys reads the Key each tray has now, while Item still finds the second tray by the key it was
  // added under. Both trays are in their old order, although the second has the lower ZIP.
  EXPECT_EQ(trays->Keys(), (std::vector<std::string>{"first", "FIRST"}));
  EXPECT_EQ(com::Get(trays->Item(Variant("second")), "TrayLevel").ToString(), "");
  EXPECT_EQ(app->Calls("App.shell.trace"),
            (std::vector<std::string>{"App.shell.trace(MAILING, SortByTrayLevel())",
                                      "App.shell.trace(MAILING, SortByTrayLevel() SortCollectionByDestinationZip)"}));
}

TEST_F(PresortTest, NumberingFollowsTheCurrentOrder) {
  auto trays = com::MakeObject<MailingProcessTrays>();
  // An empty collection must pass without an error.
  trays->NumberTrays();  // nothing to number
  const Variant a = AddTray(*trays, "a", "AADC", "1"), b = AddTray(*trays, "b", "5DG", "2"), c = AddTray(*trays, "c", "3DG", "3");
  com::Call(Variant(trays), "NumberTrays");
  EXPECT_EQ((std::vector<std::int32_t>{com::Get(a, "TrayNumber").ToInt32(), com::Get(b, "TrayNumber").ToInt32(),
                                       com::Get(c, "TrayNumber").ToInt32()}),
            (std::vector<std::int32_t>{1, 2, 3}));
  // The level order is b (5DG), c (3DG), a (AADC). Numbering again replaces the earlier numbers: b
  // goes from 2 to 1 and a from 1 to 3.
  trays->SortByTrayLevel();
  trays->NumberTrays();
  EXPECT_EQ(KeysOf(Variant(trays)), (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_EQ(com::Get(b, "TrayNumber").ToInt32(), 1);
  EXPECT_EQ(com::Get(a, "TrayNumber").ToInt32(), 3);
}

TEST_F(PresortTest, AddPlacesTraysAndKeepsTheSortedItems) {
  auto trays = com::MakeObject<MailingProcessTrays>();
  AddTray(*trays, "A", "5DG", "1");
  Variant b(com::MakeObject<MailingProcessTray>()), c(com::MakeObject<MailingProcessTray>()), k("B"), kc("C");
  // The false flag adds B without an entry in the sorted items, which the checks further down rely
  // on.
  trays->Add(b, k, Variant(false), Variant("a"), Variant());   // before "A": keys ignore case
  trays->Add(c, kc, com::Missing(), Variant(), Variant("B"));  // after "B"
  EXPECT_EQ(trays->Keys().size(), 3u);
  // Positions count from 1. B went before A and C after B, so the order is B, C, A.
  EXPECT_EQ(com::Call(Variant(trays), "Item", std::int32_t{1}).RawDispatch(), b.RawDispatch());
  EXPECT_EQ(com::Call(Variant(trays), "Item", std::int32_t{2}).RawDispatch(), c.RawDispatch());
  Variant d(com::MakeObject<MailingProcessTray>()), kd("D");
  EXPECT_THROW(trays->Add(d, kd, Variant(), Variant("nowhere"), Variant()), com::ComError);
  EXPECT_THROW(trays->Add(d, k, Variant(), Variant(), Variant()), com::ComError);  // "B" again
  // An unknown key gives an empty value here, whereas Add fails on an unknown tray to go before.
  EXPECT_TRUE(trays->ItemByKey(Variant("nowhere")).IsEmpty());
  // The sorted items: bounds 0 to 101 from the first add; A at 1 (the count then), C at 3; B
  // was added without an entry.
  const Variant sorted = trays->SortedItems();
  EXPECT_EQ(sorted.RawArray()->UBound(), 101);
  EXPECT_TRUE(sorted.RawArray()->Get({2}).IsEmpty());
  EXPECT_TRUE(sorted.RawArray()->Get({1}).IsObject());
  EXPECT_EQ(sorted.RawArray()->Get({3}).RawDispatch(), c.RawDispatch());
  trays->RemoveAll();
  EXPECT_EQ(trays->Count(), 0);
  // A, B and C are kept as deleted items. D is not among them, as both attempts to add it were
  // refused.
  EXPECT_EQ(trays->DeletedItems()->Count(), 3u);
}

// The trays' members answer in their slot order, the collection's enumerator by the name
// NewEnum as well as for For Each.
TEST_F(PresortTest, TheTrayClassesAnswerTheirMembersInOrder) {
  // Lists the member names in table order and folds neighbours of the same name into one, so a
  // member with several entries in a row appears once. A name that came back later in the table
  // would appear again and fail the comparison.
  const auto names = [](const com::DispatchTable& table) {
    std::vector<std::string> out;
    for (const auto& m : table.members())
      if (out.empty() || out.back() != m.name) out.push_back(m.name);
    return out;
  };
  auto trays = com::MakeObject<MailingProcessTrays>();
  // The order is part of the check: a member moved or inserted in the middle fails it even when
  // all the names are there.
  EXPECT_EQ(names(trays->Table()),
            (std::vector<std::string>{"Add", "Item", "ItemByKey", "SortedItems", "Count", "Remove", "RemoveByKey",
                                      "RemoveAll", "NewEnum", "DeletedItems", "Sort", "SortByTrayLevel",
                                      "SortTrayContents", "NumberTrays"}));
  AddTray(*trays, "A", "5DG", "1");
  EXPECT_TRUE(com::Get(Variant(trays), "NewEnum").IsObject());
  EXPECT_EQ(KeysOf(Variant(trays)), (std::vector<std::string>{"A"}));
  EXPECT_EQ(names(com::MakeObject<MailingProcessTray>()->Table()),
            (std::vector<std::string>{"Key", "Display", "DestinationLine", "DestinationLineZip", "ContentLine",
                                      "OriginLine", "Barcode", "Minimum", "Maximum", "OptionItems", "OptionFilename",
                                      "TrayType", "TrayNumber", "TrayLevel", "TraySize", "TrayZip",
                                      "TrayPriceCategory", "Letters", "LetterGroups", "AddLetter", "RemoveLetter",
                                      "LetterCount", "SortLetters", "SortGroups"}));
}

// The sorts leave out a tray of no known level with its letters, and a letter of no group; the
// collection offers nothing beyond its own members (the pages compare what they filed).
TEST_F(PresortTest, SortingLeavesOutTheTraysOfNoLevelAndTheLettersOfNoGroup) {
  auto trays = com::MakeObject<MailingProcessTrays>();
  const Variant kept = AddTray(*trays, "k", "5DG", "1"), odd = AddTray(*trays, "o", "SCF", "1");
  // The kept tray gets one letter with a group and one without, and the tray of unknown level gets
  // a letter that would otherwise qualify. Each way of being left out is thus tried by itself.
  com::Call(kept, "AddLetter", NewLetter({"grouped", "A", "1"}), std::string("grouped"));
  com::Call(kept, "AddLetter", NewLetter({"ungrouped", "", "1"}), std::string("ungrouped"));
  com::Call(odd, "AddLetter", NewLetter({"in-odd-tray", "A", "1"}), std::string("in-odd-tray"));
  com::Call(Variant(trays), "SortByTrayLevel");
  // By now the odd tray has left the collection, so this sorts the letters of the tray that
  // remains.
  com::Call(Variant(trays), "SortTrayContents");
  EXPECT_EQ(trays->Keys(), std::vector<std::string>{"k"});
  EXPECT_EQ(LetterKeys(com::Get(kept, "Letters")), std::vector<std::string>{"grouped"});
  // Calling a name that the class does not have must fail, not answer with an empty value.
  for (const char* extra : {"LetterKeys", "LettersLeftOut"})
    EXPECT_THROW(com::Call(Variant(trays), extra), com::ComError) << extra;
}

// ---- the labelling lists ----

std::string ListsFolder() { return BV_PRESORT_LISTS; }

Variant LoadList(const std::string& name) {
  Variant doc(com::CreateObject("MSXML2.DOMDocument.3.0"));
  // A failed load is reported with EXPECT because the ASSERT macros return without a value and
  // cannot be used in a function that returns one. The test therefore goes on with the document as
  // it is.
  EXPECT_TRUE(com::Call(doc, "Load", ListsFolder() + "/" + name).ToBool()) << name;
  return doc;
}

TEST_F(PresortTest, TheInstalledListsFileLettersIntoTraysOfTheirLevel) {
  auto scheme = com::MakeObject<PresortScheme>();
  for (const char* f : {"mailing-schemeCS.xml", "mailing-L002A.xml", "mailing-L002B2.xml", "mailing-L002C.xml",
                        "mailing-L801B.xml", "mailing-L011A.xml"})
    com::Call(Variant(scheme), "Load", LoadList(f));
  struct Case {
    const char* zip;
    const char* level;
    const char* destination;
  };
  // The destination's ZIP need not be the letter's own: 60602 goes to the tray for 60601, and
  // 12345 to the one for 122. The first case also shows that a ZIP+4 with its hyphen is accepted.
  const Case cases[] = {
      {"60602-1234", "5DGS", "CHICAGO IL 60601"}, {"06010", "5DG", "BRISTOL CT 06010"},
      {"55320", "3DGS", "SCF MINNEAPOLIS MN 553"}, {"12345", "3DG", "SCF ALBANY NY 122"},
      {"06999", "AADC", "AADC HARTFORD CT 060"},   {"99501", "MAAD", "MXD AADC CHICAGO IL 606"},
  };
  auto trays = com::MakeObject<MailingProcessTrays>();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zip);
    // The collection starts empty, so FileLetter has to make the tray, fill in its level and
    // destination line, and return it. The counter gives each letter a key of its own.
    const Variant tray = com::Call(Variant(scheme), "FileLetter", Variant(trays), NewLetter({std::to_string(++n), "G", c.zip}));
    ASSERT_TRUE(tray.IsObject());
    EXPECT_EQ(com::Get(tray, "TrayLevel").ToString(), c.level);
    EXPECT_EQ(com::Get(tray, "DestinationLine").ToString(), c.destination);
  }
  // A second letter for the same destination shares the tray.
  com::Call(Variant(scheme), "FileLetter", Variant(trays), NewLetter({"again", "G", "06010"}));
  // Six destinations and seven letters: the second 06010 adds no tray. The letter count below
  // shows that it joined the first one and did not replace it.
  EXPECT_EQ(trays->Count(), 6);
  std::size_t letters = 0;
  com::ForEach(Variant(trays), [&](const Variant& tray) { letters += LetterKeys(com::Get(tray, "Letters")).size(); });
  EXPECT_EQ(letters, 7u);
}

TEST_F(PresortTest, AListWithoutAKnownLevelIsRefusedInWords) {
  auto scheme = com::MakeObject<PresortScheme>();
  Variant doc(com::CreateObject("MSXML2.DOMDocument.3.0"));
  // The document is well formed and has an id, so the level "SCF" is the reason for the refusal.
  com::Call(doc, "loadXML", std::string("<labellinglist id=\"L999\" level=\"SCF\"/>"));
  try {
    scheme->Load(doc);
    FAIL() << "a list of level SCF was taken";
  } catch (const com::ComError& e) {
    // The message has to name the list by its id, so that the user can tell which one was refused.
    EXPECT_NE(e.description().find("L999"), std::string::npos) << e.description();
  }
  // After the refusal the scheme still has no tray for a ZIP.
  EXPECT_FALSE(scheme->TrayFor("12345"));
}

// ---- barcodes ----

TEST(BarcodeDrawingTest, RoutingCodesDropTheDeliveryPointCheckDigit) {
  // The number of digits decides: 12, 10 and 6 lose the last one, while 11 stays whole. Separators
  // have to go before the digits are counted: "12345-6789" has ten characters but nine digits, and
  // judged by its characters it would lose the 9.
  const std::pair<const char*, const char*> cases[] = {
      {"123456789014", "12345678901"},  // ZIP+4, delivery point and check digit
      {"1234567895", "123456789"},      // ZIP+4 and check digit
      {"123455", "12345"},              // ZIP and check digit
      {"12345678901", "12345678901"},   // no check digit
      {"12345-6789", "123456789"},      // separators dropped
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(RoutingCodeOf(in), out) << in;
}

// Counts how often a text occurs; the tests use it to count the drawn bars.
int CountOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(BarcodeDrawingTest, Interleaved2of5HasStartPairsAndStop) {
  // Bars: 2 of the start, 5 per digit, 2 of the stop.
  const std::pair<const char*, int> cases[] = {{"1234", 2 + 10 + 2}, {"123", 2 + 10 + 2}, {" 1-2 ", 2 + 5 + 2}, {"", 4}};
  // Two digits share five bars, one digit in the bars and the other in the spaces. "1234" is two
  // pairs, so 2 + 10 + 2 = 14. "123" gives as many bars, its odd digit taking up a whole pair, and
  // " 1-2 " is one pair once the other characters are dropped. Empty data still draws start and
  // stop.
  for (const auto& [data, bars] : cases) EXPECT_EQ(CountOf(I2of5Svg(data), "<rect"), bars) << data;
  // "01": the start's two narrow bars, 0 in the bars (narrow narrow wide wide narrow), 1 in
  // the spaces between them, the stop's wide and narrow bar; 47 units with the quiet zones.
  const std::string svg = I2of5Svg("01");
  std::vector<std::string> widths;
  // The search starts at the first bar, so a width on the svg element itself is not read; 7 is the
  // length of the text before the number.
  for (std::size_t at = svg.find("width=\"", svg.find("<rect")); at != std::string::npos; at = svg.find("width=\"", at + 1))
    widths.push_back(svg.substr(at + 7, svg.find('"', at + 7) - at - 7));
  EXPECT_EQ(widths, (std::vector<std::string>{"1", "1", "1", "1", "3", "3", "1", "3", "1"})) << svg;
  // The start takes 4 units, the two digits 9 each (three narrow, two wide of 3) and the stop 5,
  // which makes 27. The quiet zones add 10 on each side, for 47.
  EXPECT_NE(svg.find("viewBox=\"0 0 47 40\""), std::string::npos) << svg;
}

TEST(BarcodeDrawingTest, IntelligentMailBarsByLetter) {
  // One letter makes one bar, and the bars stand 2 units apart, so A, D and T are at x 2, 4 and 6.
  // The tracker covers y 3 to 5; the ascender reaches up from there to 0 and the descender down to
  // 8. The full bar, F, is checked by the count alone.
  const std::string svg = IntelligentMailSvg("FADT");
  EXPECT_EQ(CountOf(svg, "<rect"), 4);
  EXPECT_NE(svg.find("<rect x=\"2\" y=\"0\" width=\"1\" height=\"5\"/>"), std::string::npos) << svg;   // ascender
  EXPECT_NE(svg.find("<rect x=\"4\" y=\"3\" width=\"1\" height=\"5\"/>"), std::string::npos) << svg;   // descender
  EXPECT_NE(svg.find("<rect x=\"6\" y=\"3\" width=\"1\" height=\"2\"/>"), std::string::npos) << svg;   // tracker
  // A letter other than F, A, D and T is an error, even after valid ones, so no partial barcode is
  // returned.
  EXPECT_THROW(IntelligentMailSvg("FAX"), com::ComError);
}

}  // namespace
}  // namespace donors::mailinglists
