// The reports on a generated Jet database (1,000,000 donors unless told otherwise: --donors=N):
// the first page of the Donor List over all donors (its keys, then the window of rows the grid
// shows first) through the report engine, against the same two statements run by hand on the
// engine in the same run (goal: at most 1.5 times); the list view's records per second over the
// Donor List's first 20,000 rows, window by window once the report is open, against the same
// window statements by hand (goal: at least 5,000 a second); and the HTML section templates'
// records per second over the first 20,000 donors, without and with one script call per record,
// against the same rows read by hand (goal: at least 2,500 a second).
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../../donors/bench/generator.h"
#include "com/error.h"
#include "../tests/fixture.h"
#include "reports/ReportRows.h"
#include "sql/translator.h"
#include "testing/bench_goal.h"
#include "testing/bench_timing.h"

namespace {

using Clock = std::chrono::steady_clock;

using testing_support::Median;

void ByHand(sqlite3* db, const std::string& jet) {
  const std::string sql = sql::Translate(jet, sql::Dialect::Jet, sql::Target::SQLite);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
  std::size_t bytes = 0;
  while (sqlite3_step(st) == SQLITE_ROW)
    for (int c = 0, n = sqlite3_column_count(st); c < n; ++c)
      if (const auto* t = sqlite3_column_text(st, c)) bytes += std::char_traits<char>::length(reinterpret_cast<const char*>(t));
  sqlite3_finalize(st);
  if (bytes == 0) throw std::runtime_error("no rows by hand");
}

// The grid's buffer for the window of 100 rows from `first`.
class Buffer : public com::Object {
 public:
  explicit Buffer(std::int32_t first = 0) : first_(first) {}
  std::int32_t FirstRow() const { return first_; }
  std::int32_t RowCount() const { return 100; }
  void SetValue(std::int32_t, const std::string&, const com::Variant& v) { cells += v.IsNull() ? 0 : 1; }
  std::size_t cells = 0;
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<Buffer>("RowBuffer")
                              .Get("FirstRow", &Buffer::FirstRow)
                              .Get("RowCount", &Buffer::RowCount)
                              .Method("SetValue", &Buffer::SetValue)
                              .Done();
    return t;
  }

 private:
  std::int32_t first_;
};

constexpr std::int32_t kListed = 20000;

class Bench : public reports::testing::ReportsFixture {
 public:
  void TestBody() override {}
};

constexpr const char* kSections = R"QVDF(<report caption="Directory" name="bench-directory">
  <data key="d.id" keyfield="donorid" from="donor_donors d" where="d.id &lt;= 20000" order="d.id">
    <field name="donorid">d.id</field><field name="donorname">d.[display]</field><field name="city">d.city</field>
  </data>
  <settings revision="1"><view index="1"/><columns><column field="donorname">Donor</column></columns></settings>
  <views>
    <view type="html" caption="Plain"><report-header>&lt;table&gt;</report-header><group-header/>
      <item-data><![CDATA[<tr><td><%=Field("donorname")%></td><td><%=Field("city")%></td></tr>]]></item-data>
      <group-footer/><report-footer>&lt;/table&gt;</report-footer><group-by/></view>
    <view type="html" caption="Scripted"><report-header/><group-header/>
      <item-data><![CDATA[<tr><td><%=Field("donorname")%></td><td><%=Script.s.upper%></td></tr>]]></item-data>
      <group-footer/><report-footer/><group-by/></view>
  </views>
  <scripts><script id="s"><![CDATA[function upper() { ReturnVal = String(Field.Fields.Item("city").Value).toUpperCase(); }]]></script></scripts>
</report>)QVDF";

}  // namespace

int main(int argc, char** argv) {
  donors::bench::Size size;
  size.gifts = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--donors=", 0) == 0) size.donors = std::stoll(a.substr(9));
  }
  int status = 0;
  Bench host;
  host.beforeLoad = [&](const std::string& path) { donors::bench::GenerateJet(path, size); };
  try {
    host.SetUp();
    sqlite3* raw = nullptr;
    sqlite3_open((host.dir / "reports.bds").c_str(), &raw);
    std::printf("jet  %lld donors\n", static_cast<long long>(size.donors));
    // The first page of the Donor List over every donor.
    auto grid = com::MakeObject<testing_support::Fake>("Grid");
    grid->Set("Control", com::Variant(static_cast<com::IDispatch*>(grid->Child("Control").get())));
    std::size_t cells = 0;
    auto firstPage = [&] {
      auto e = host.Engine("[module]/donor-list.rpt", "donor-list");
      e->SharpGrid = com::Variant(static_cast<com::IDispatch*>(grid.get()));
      e->Recordset = reports::ReportRows::OpenList(*e, std::nullopt, std::nullopt);
      e->RenderReport(std::nullopt, std::nullopt);
      auto buffer = com::MakeObject<Buffer>();
      e->VirtualReadData(com::Variant(static_cast<com::IDispatch*>(buffer.get())));
      cells = buffer->cells;
      if (e->RowCount() < size.donors * 9 / 10) throw std::runtime_error("the list lacks donors");
    };
    firstPage();
    const double engine = Median(5, firstPage);
    // The same reads by hand: the keys in order, then the first window's rows.
    const std::string keys = "SELECT d.id FROM donor_donors d WHERE (d.deleted = 0) ORDER BY d.[display], d.id";
    std::vector<std::int64_t> listed;  // the first kListed keys in the list's order
    {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(raw, sql::Translate(keys, sql::Dialect::Jet, sql::Target::SQLite).c_str(), -1, &st, nullptr);
      while (sqlite3_step(st) == SQLITE_ROW && listed.size() < static_cast<std::size_t>(kListed))
        listed.push_back(sqlite3_column_int64(st, 0));
      sqlite3_finalize(st);
    }
    // The window statement of the 100 keys from `from`.
    auto window = [&](std::size_t from) {
      std::string ids;
      for (std::size_t i = from; i < std::min(from + 100, listed.size()); ++i) ids += (ids.empty() ? "" : ",") + std::to_string(listed[i]);
      return "SELECT d.id AS donorid, d.[display] AS donorname, d.address1 AS address1, d.city AS city, "
             "d.state AS state, d.zip AS zip, d.phone AS phone, d.email AS email, t.[value] AS category, "
             "d.dateEntered AS dateentered FROM donor_donors d LEFT JOIN donor_list_donortypes t ON "
             "t.id = d.FKdonortype WHERE d.id IN (" + ids + ")";
    };
    const double hand = Median(5, [&] {
      ByHand(raw, keys);
      ByHand(raw, window(0));
    });
    const double ratio = engine / hand;
    std::printf("jet  %-50s %9.1f ms   by hand %9.1f ms   ratio %5.2f   (%zu cells)\n",
                "first page of the Donor List over all donors", engine, hand, ratio, cells);
    testing_support::GoalAtMost("jet  first page of the Donor List against its reads by hand", ratio, 1.5, "x");
    // The list view's windows over the first kListed rows, the report open.
    {
      auto e = host.Engine("[module]/donor-list.rpt", "donor-list");
      e->SharpGrid = com::Variant(static_cast<com::IDispatch*>(grid.get()));
      e->Recordset = reports::ReportRows::OpenList(*e, std::nullopt, std::nullopt);
      e->RenderReport(std::nullopt, std::nullopt);
      const double windows = Median(3, [&] {
        std::size_t seen = 0;
        for (std::int32_t first = 0; first < kListed; first += 100) {
          auto buffer = com::MakeObject<Buffer>(first);
          e->VirtualReadData(com::Variant(static_cast<com::IDispatch*>(buffer.get())));
          seen += buffer->cells;
        }
        if (seen == 0) throw std::runtime_error("the list's windows are empty");
      });
      const double windowsByHand = Median(3, [&] {
        for (std::size_t from = 0; from < listed.size(); from += 100) ByHand(raw, window(from));
      });
      const double rate = kListed / (windows / 1000);
      std::printf("jet  %-50s %9.0f records/s   by hand %9.0f records/s   ratio %5.2f\n",
                  "the Donor List's first 20,000 rows, window by window", rate, kListed / (windowsByHand / 1000),
                  windows / windowsByHand);
      testing_support::GoalAtLeast("jet  records listed", rate, 5000, " records/s");
    }
    // Section templates over 20,000 donors.
    const std::string url = host.Definition("bench.rpt", kSections);
    const double sectionRowsByHand =
        Median(3, [&] { ByHand(raw, "SELECT d.id, d.[display], d.city FROM donor_donors d WHERE d.id <= 20000 ORDER BY d.id"); });
    for (const auto& [view, what] : {std::pair{1, "section templates, fields only"},
                                     std::pair{2, "section templates, one script call per record"}}) {
      auto e = host.Engine(url, "bench");
      com::Variant buffer, err;
      const auto start = Clock::now();
      e->Recordset = reports::ReportRows::Open(*e, view, 1);
      if (e->RenderReportRTF(buffer, err, view, 1) != 0) throw std::runtime_error(err.ToString());
      const double s = std::chrono::duration<double>(Clock::now() - start).count();
      std::printf("jet  %-50s %9.0f records/s (%d records, %.2f s)   their rows by hand %.3f s   ratio %5.2f\n", what,
                  e->RowCount() / s, e->RowCount(), s, sectionRowsByHand / 1000, s * 1000 / sectionRowsByHand);
      testing_support::GoalAtLeast(std::string("jet  ") + what + " as HTML", e->RowCount() / s, 2500, " records/s");
    }
    sqlite3_close(raw);
    host.TearDown();
  } catch (const com::ComError& e) {
    std::fprintf(stderr, "jet: %s: %s\n", e.source().c_str(), e.description().c_str());
    status = 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "jet: %s\n", e.what());
    status = 1;
  }
  return status;
}
