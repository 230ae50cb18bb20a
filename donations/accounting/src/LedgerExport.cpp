// The ledger export: the rows a page lists, written as a comma-separated file for a spreadsheet
// or an accounting package's import. The rows are read again by id in one statement (what the
// file holds is what is stored, whatever list the page handed over), the file goes only into
// the user's documents folder under a plain name, and it replaces an older one of that name
// only once it is complete.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "accounting/QBManage.h"

#include "Shared.h"
#include "grid/export.h"
#include "ledger/AccountingManage.h"
#include "tandrel/Conversions.h"
#include "win/system.h"

namespace donations::accounting {

using namespace shared;

namespace {

constexpr const char* kHeader =
    "Date,Gift Date,Payment,Fund,Class,Debit Account,Credit Account,Amount,Action,Payment Type,Check Number,Active,"
    "Posted,Posted Date";

// A text as a spreadsheet cell: quoted where needed, and kept a text where a leading sign would
// make a spreadsheet read it as a formula.
std::string TextCell(const std::string& text) {
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
    return grid::CsvField("'" + text);
  return grid::CsvField(text);
}

std::string DateCell(com::Date d) { return d.days == 0 ? std::string() : tandrel::DateToXml(d); }

std::string AccountCell(const Account* a) { return a ? TextCell(a->Name()) : std::string(); }

std::string NameOf(const std::map<std::int32_t, std::string>& names, std::int32_t id) {
  auto it = names.find(id);
  return it == names.end() ? std::string() : it->second;
}

}  // namespace

std::string LedgerExportFileName(const std::string& name) {
  const std::string trimmed = Trim(name);
  if (trimmed.empty() || trimmed.size() > 200 || trimmed == "." || trimmed == "..") return {};
  for (unsigned char c : trimmed)
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
        c == '>' || c == '|')
      return {};
  if (trimmed.front() == '.') return {};
  const std::string lower = Lower(trimmed);
  return lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".csv") == 0 ? trimmed : trimmed + ".csv";
}

com::Variant QBManage::ExportLedger(const com::Variant& LedgerList, const com::Variant& FileName) {
  if (!Allowed("Export The Ledger", "export the ledger")) return com::Variant("");
  const std::string name = LedgerExportFileName(Text(FileName));
  if (name.empty()) {
    host::MsgBox("Please enter a plain file name (no folder) for the ledger file, such as ledger.csv.", "Export Ledger");
    return com::Variant("");
  }
  std::string written;
  try {
    std::vector<std::int32_t> ids;
    if (LedgerList.IsObject() && !LedgerList.IsNothing()) {
      const std::int32_t n = com::Get(LedgerList, "Count").ToInt32();
      ids.reserve(static_cast<std::size_t>(n));
      for (std::int32_t i = 1; i <= n; ++i) ids.push_back(Int(com::Get(com::Call(LedgerList, "Item", i), "id")));
    }
    auto accounting = com::MakeObject<AccountingManage>();
    const auto rows = accounting->LoadTransactions(ids);
    const auto funds = NamesById(accounting->GetFunds());
    const auto classes = NamesById(accounting->GetClasses(com::Variant::Missing(), com::Variant::Missing()));
    const auto paymentTypes = PaymentTypeTexts();

    std::string folder;
    if (com::Failed(win::SHGetFolderPath(win::NullWindow, win::CSIDL_PERSONAL | win::CSIDL_FLAG_CREATE, folder)))
      com::Raise(76, "QBManage", "The documents folder cannot be found.");
    const std::filesystem::path target = std::filesystem::path(folder) / name;
    const std::filesystem::path partial = target.string() + ".part-" + std::to_string(::getpid());
    {
      std::ofstream out(partial, std::ios::binary | std::ios::trunc);
      if (!out) com::Raise(75, "QBManage", "The file " + target.string() + " cannot be written.");
      out << kHeader << "\r\n";
      for (std::int32_t id : ids) {  // in the list's order
        auto found = rows.find(id);
        if (found == rows.end()) continue;  // deleted since the page read it
        const Transaction& t = *found->second;
        out << DateCell(t.TransactionDate()) << ',' << DateCell(t.DonationPledgeDate()) << ',' << t.PaymentId() << ','
            << TextCell(NameOf(funds, t.FundId())) << ',' << TextCell(NameOf(classes, t.ClassId())) << ','
            << AccountCell(t.DebitAccount()) << ',' << AccountCell(t.CreditAccount()) << ','
            << tandrel::AmountToXml(t.Amount()) << ',' << TextCell(t.Action()) << ','
            << TextCell(NameOf(paymentTypes, t.PaymentTypeId())) << ',' << TextCell(t.checkNumber()) << ','
            << (t.Active() ? "yes" : "no") << ',' << (t.Posted() ? "yes" : "no") << ',' << DateCell(t.PostedDate())
            << "\r\n";
      }
      out.flush();
      if (!out) {
        out.close();
        std::filesystem::remove(partial);
        com::Raise(75, "QBManage", "The file " + target.string() + " cannot be written.");
      }
    }
    std::error_code ec;
    std::filesystem::rename(partial, target, ec);
    if (ec) {
      std::filesystem::remove(partial, ec);
      com::Raise(75, "QBManage", "The file " + target.string() + " cannot be written.");
    }
    written = target.string();
  } catch (const com::ComError& e) {
    ReportUnexpected("ExportLedger", e);
  }
  return com::Variant(written);
}

}  // namespace donations::accounting
