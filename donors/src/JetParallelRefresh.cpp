// The Jet refresh on several connections (see JetParallelRefresh.h).
//
// Each range's connection opens the file, attaches a scratch file of its own and makes there the
// rows of its donors that differ from the stored ones (JetDifferingRows: the packed figures, the
// texts and the comparison with the stored row, which are the refresh's work). The scratch
// files are private to this process (a folder only its user may read), kept without a journal,
// and removed afterwards. The document's connection then attaches them — outside a
// transaction, where SQLite allows it — and in one transaction deletes the rows of donors that
// are gone and writes the rows made, through the table's money-rounding triggers as every
// write of the one-connection refresh.
#include "JetParallelRefresh.h"

#include <stdlib.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "AggregateStatements.h"
#include "ado/connection.h"
#include "ado/connection_values.h"
#include "ado/recordset.h"
#include "com/error.h"
#include "com/late.h"
#include "procedures/common.h"
#include "procedures/document_transaction.h"

namespace donors::aggregates {

namespace {

using com::Variant;

std::string Literal(const std::string& text) { return benivo::modCommon::VToSQL(Variant(text), benivo::icSTRING); }

void Run(ado::Connection& connection, const std::string& sql) {
  Variant affected;
  connection.Execute(sql, affected, com::Missing());
}

// The scratch folder and the files attached to the document's connection: detached and
// removed on every way out.
class Scratch {
 public:
  explicit Scratch(const com::Variant& document) : document_(document) {
    std::string pattern = (std::filesystem::temp_directory_path() / "bv-refresh-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw com::ComError(com::E_FAIL, "Donors", "No scratch folder for the refresh.");
    folder_ = pattern;
  }
  ~Scratch() {
    for (const std::string& name : attached_) {
      try {
        com::Call(document_, "Execute", "DETACH DATABASE " + name);
      } catch (const com::ComError&) {
        // the connection keeps the scratch file attached until it closes; nothing reads it
      }
    }
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  // The scratch file of range k, made empty (an empty file is an empty database; the
  // connections open files without making them).
  std::string Make(std::size_t k) const {
    const std::string path = File(k);
    if (!std::ofstream(path)) throw com::ComError(com::E_FAIL, "Donors", "No scratch file for the refresh.");
    return path;
  }
  std::string File(std::size_t k) const { return (folder_ / ("rows-" + std::to_string(k) + ".db")).string(); }
  // Attaches the file of range k to the document's connection; answers its schema name.
  std::string Attach(std::size_t k) {
    const std::string name = "bv_rows_" + std::to_string(k);
    com::Call(document_, "Execute", "ATTACH DATABASE " + Literal(File(k)) + " AS " + name);
    attached_.push_back(name);
    return name;
  }

 private:
  com::Variant document_;
  std::filesystem::path folder_;
  std::vector<std::string> attached_;
};

// Makes the rows of `range` into the scratch file `file` on a connection of its own; answers
// false when the file refuses the connection.
bool MakeRows(const std::string& path, const DonorRange& range, const std::string& file) {
  auto connection = com::MakeObject<ado::Connection>();
  try {
    connection->Open(Variant("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + ado::QuoteConnectionValue(path) + ";"), Variant(""),
                     Variant(""), com::Missing());
  } catch (const com::ComError&) {
    return false;
  }
  Run(*connection, "ATTACH DATABASE " + Literal(file) + " AS bv_rows");
  // The scratch file needs no journal and no syncs: a failure leaves it to be removed.
  Run(*connection, "PRAGMA bv_rows.journal_mode = OFF");
  Run(*connection, "PRAGMA bv_rows.synchronous = OFF");
  // The connection's work table of its range's rows stays in memory.
  Run(*connection, "PRAGMA temp.cache_size = -65536");
  for (const std::string& sql : JetDifferingRows(range, "temp.bv_made", "bv_rows.changed", "bv_rows.added"))
    Run(*connection, sql);
  connection->Close();
  return true;
}

}  // namespace

bool RefreshInParallel(const com::Variant& document, const ParallelRefreshOptions& options) {
  const std::string path = com::Call(document, "GetPath").ToString();
  if (path.empty()) return false;
  {
    // Level 1 is the document's outermost transaction: no caller has one open.
    const std::int32_t level = com::Call(document, "BeginTrans").ToInt32();
    com::Call(document, "RollbackTrans");
    if (level != 1) return false;
  }
  com::Variant bounds = com::Call(document, "Execute", "SELECT Min(id), Max(id), Count(*) FROM donor_donors");
  com::Variant fields = com::Get(bounds, "Fields");
  auto field = [&](std::int32_t k) { return com::Get(com::Call(fields, "Item", k), "Value"); };
  const Variant low = field(0), high = field(1);
  const std::int64_t donors = field(2).ToDouble();
  com::Call(bounds, "Close");
  if (low.IsNull() || donors < std::max<std::int64_t>(options.minDonors, 1)) return false;
  {
    com::Variant rs = com::Call(document, "Execute", JetGiftsToSummarise());
    const bool waiting = com::Get(com::Call(com::Get(rs, "Fields"), "Item", std::int32_t{0}), "Value").ToDouble() > 0;
    com::Call(rs, "Close");
    if (waiting) return false;
  }

  const auto from = static_cast<std::int64_t>(low.ToDouble()), to = static_cast<std::int64_t>(high.ToDouble()) + 1;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  // A connection attaches at most ten files; the document's takes one per range.
  constexpr std::int64_t kMostRanges = 8;
  const std::int64_t count = std::clamp<std::int64_t>(
      std::min<std::int64_t>({options.connections, static_cast<std::int64_t>(cores), kMostRanges}), 1, to - from);
  std::vector<DonorRange> ranges;
  for (std::int64_t k = 0; k < count; ++k)
    ranges.push_back({from + (to - from) * k / count, from + (to - from) * (k + 1) / count, false});

  Scratch scratch(document);
  std::vector<std::exception_ptr> failures(ranges.size());
  std::vector<char> opened(ranges.size(), 0);
  for (std::size_t k = 0; k < ranges.size(); ++k) scratch.Make(k);
  {
    std::vector<std::jthread> threads;
    for (std::size_t k = 0; k < ranges.size(); ++k)
      threads.emplace_back([&, k] {
        try {
          opened[k] = MakeRows(path, ranges[k], scratch.File(k));
        } catch (...) {
          failures[k] = std::current_exception();
        }
      });
  }
  for (const auto& failure : failures)
    if (failure) std::rethrow_exception(failure);
  // A file the document opened for itself alone, or with a password only it was given,
  // refuses a second connection: nothing was written, the one-connection refresh serves.
  if (std::find(opened.begin(), opened.end(), 0) != opened.end()) return false;

  std::vector<std::string> names;
  for (std::size_t k = 0; k < ranges.size(); ++k) names.push_back(scratch.Attach(k));
  benivo::InDocumentTransaction(document, [&] {
    com::Call(document, "Execute", kJetDeleteGone);
    for (const std::string& name : names) {
      com::Call(document, "Execute", JetUpdateRows(name + ".changed", false));
      com::Call(document, "Execute", JetInsertRows(name + ".added", false));
    }
  });
  return true;
}

}  // namespace donors::aggregates
