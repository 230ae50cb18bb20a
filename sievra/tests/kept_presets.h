// A kept statement's date presets on each opening again: a file's statements answer Date() with
// this computer's day, so presets that read only the day stand without a statement while the
// file's day is the one they were worked out on; a server's day is the server's, asked on every
// opening. Either way the next day's dates come as a first opening that day gives them, and a
// list another user saved with another preset gives that preset's dates once it is loaded again.
// Shared by the SQLite and the PostgreSQL tests.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "host.h"
#include "kept_statements.h"
#include "list_cases.h"
#include "sievra/Catalogue.h"

namespace sievra::testing {

inline void ExpectKeptPresetsWorkedOutAsTheirDayNeeds(SievraFixture& f, bool sql) {
  Seed(f, sql);
  if (!sql) EXPECT_EQ(host::FileToday(), f.Scalar("SELECT Date()").ToDate().days) << "the day the file's Date() gives";
  // The database's today moved on by `databaseDays` in the statements that work a date out.
  int databaseDays = 0;
  std::vector<std::string> executed;
  f.document->On("Execute", [&](std::span<com::Variant> a) {
    std::string text = a.back().ToString();
    executed.push_back(text);
    const std::string today = sql ? "GetDate()" : "Date()";
    const std::string moved = sql ? "DateAdd(d," + std::to_string(databaseDays) + ",GetDate())"
                                  : "DateAdd(\"d\"," + std::to_string(databaseDays) + ",Date())";
    for (std::size_t at = 0; databaseDays && (at = text.find(today, at)) != std::string::npos; at += moved.size())
      text.replace(at, today.size(), moved);
    return com::Call(com::Variant(com::ComPtr<com::IDispatch>(f.doc)), "Execute", text);
  });
  const auto nextDay = [&](int days) {
    databaseDays = days;
    host::SetFileTodayForTesting(days ? std::optional<double>(host::FileToday() + days) : std::nullopt);
  };
  // The statements an opening again the same day makes: none on a file, the presets' on a server.
  const std::size_t asked = sql ? 1 : 0;
  const std::string byName = "<params><orderby><field key=\"donor_display\" order=\"1\" direction=\"ASC\"/></orderby></params>";
  for (const char* preset : {"Last 12 Months", "Today"}) {
    SCOPED_TRACE(preset);
    KeptStatements::Instance().Clear();
    auto list = StoreList(f.ServicesVariant(),
                          ListCase{preset, "donors", {{{"donor-gave", Preset(sql, preset) + ":0:0"}}}, {}, {"donor_display"}, byName, {}});
    const auto open = [&] { return com::Get(list->ItemList(), "Sql").ToString(); };
    const std::string first = open();
    executed.clear();
    EXPECT_EQ(open(), first);
    EXPECT_EQ(executed.size(), asked);
    nextDay(1);
    executed.clear();
    const std::string later = open();
    EXPECT_EQ(executed.size(), 2u) << "the kept dates checked, then the statement made again";
    EXPECT_NE(later, first);
    KeptStatements::Instance().Clear();
    EXPECT_EQ(open(), later) << "as a first opening that day makes it";
    executed.clear();
    EXPECT_EQ(open(), later);
    EXPECT_EQ(executed.size(), asked) << "kept for the new day";
    nextDay(0);
  }
  // Another user saves the list with another preset the same day: opened again (loaded anew, as
  // a page loads it), it gives that preset's dates, never the statement kept for the one before.
  KeptStatements::Instance().Clear();
  const std::string lastYear = Preset(sql, "Last 12 Months"), today = Preset(sql, "Today");
  auto manager = com::ComPtr<ListManager>(dynamic_cast<ListManager*>(com::Get(f.ServicesVariant(), "ListManager").RawDispatch()));
  const auto load = [&](std::int32_t id) {
    auto list = manager->CreateList(com::Missing());
    list->Load(id);
    return list;
  };
  const std::int32_t id =
      StoreList(f.ServicesVariant(), ListCase{"shared", "donors", {{{"donor-gave", lastYear + ":0:0"}}}, {}, {"donor_display"}, byName, {}})->id;
  const auto open = [&] { return com::Get(load(id)->ItemList(), "Sql").ToString(); };
  const std::string kept = open();
  auto theirs = load(id);
  auto& set = *theirs->FilterSets().items.at(0);
  auto& criterion = *set.filters->items.at(0);
  criterion.context.replace(criterion.context.find(lastYear), lastYear.size(), today);
  set.isDirty = theirs->ownDirty = true;  // as the builder's save marks them
  theirs->Update();
  const std::string reloaded = open();
  EXPECT_NE(reloaded, kept);
  KeptStatements::Instance().Clear();
  EXPECT_EQ(open(), reloaded) << "as a first opening makes it";
}

}  // namespace sievra::testing
