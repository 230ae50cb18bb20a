// The in-memory parts of the preparation: the donors' giving aggregates folded from one read of
// their payments and credits, the payments' fund splits as markup by payment id, the pledge
// schedules, the modules' contributions and the row writer that fills the merge items.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "com/variant.h"
#include "merge/MergeEngine.h"
#include "mailing/MergeItems.h"
#include "merge/MergeKeys.h"
#include "merge/Statements.h"

namespace ado {
class RowReader;
}
namespace benivo {
class ListItem;
class ListItems;
}
namespace donors::mailing {
class MailingProcess;
}

namespace donors::merge {

// A value's text as a merge key stores it: the empty text for Null, amounts as plain numbers.
std::string ValueText(const com::Variant& value);
// A value of the named column as it leaves the run: the card column's protected number (which
// the statements carry whole, the database being unable to read it) as its last four
// characters, any other value as it is.
com::Variant CardColumn(std::string_view column, const com::Variant& value);
// The column positions of one record set, by name, looked up once.
class Columns {
 public:
  std::optional<std::size_t> Find(ado::RowReader& rows, std::string_view name);
  com::Variant Value(ado::RowReader& rows, std::string_view name);  // Null when the column is absent

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::optional<std::size_t>, Hash, std::equal_to<>> at_;
};

class Aggregates {
 public:
  // zeroWhenAbsent: a figure the donor has no row for reads 0 (its date stays empty), as the
  // server's aggregate row gives it.
  Aggregates(com::Date fiscalStart, com::Date today, bool zeroWhenAbsent);
  void AddPayment(ado::RowReader& rows);
  void AddCredit(ado::RowReader& rows);
  // The 42 aggregate columns of a donor: Slot names the key's column once, Value gives a donor's
  // value of it. A set of figures the donor has no row in (no dated payment, no soft credit, no
  // overdue installment) gives the empty text for each of its columns, or 0 (see above).
  static int Slot(std::string_view key);
  std::string Value(std::int32_t donor, int slot) const;
  // For a user who may not see gifts: every value is the empty text, nothing folded shows.
  void Withhold() { withheld_ = true; }

 private:
  struct Stat {
    bool rows = false;  // a row qualified, with or without an amount
    com::Currency sum{};
    std::int64_t count = 0;
    std::optional<com::Currency> max;
  };
  struct Dated {
    double date = 0;
    std::int32_t id = 0;
    com::Currency amount{};
    bool known = true;  // the amount was not Null
  };
  struct Donor {
    Stat total, currYear, lastYear, currFiscal, lastFiscal, credits, overall;
    std::optional<Dated> firstPayment, lastPayment, firstCredit, lastCredit;
    // The donor's own payments that count in overall giving (net of the credits passed on); the
    // first and last overall gift is chosen from these and the soft credits when it is read.
    std::optional<Dated> firstGiven, lastGiven;
    std::int64_t overdueCount = 0;
    std::optional<com::Currency> overdueAmount;  // none while every overdue amount is Null
  };
  // A qualifying row; a Null amount is not counted.
  static void Add(Stat& s, const std::optional<com::Currency>& amount);
  // byAmount: rows of one payment on one date (a donor's several credits on it) give the first
  // the smallest amount and the last the largest; a row without an amount gives way to one with.
  static void FirstLast(std::optional<Dated>& first, std::optional<Dated>& last, const Dated& d, bool byAmount);
  static std::optional<Dated> Overall(const std::optional<Dated>& credit, const std::optional<Dated>& given, bool last);
  double yearStart_, lastYearStart_, fiscalStart_, lastFiscalStart_, nextYearStart_, nextFiscalStart_, today_;
  bool zeroWhenAbsent_;
  std::unordered_map<std::int32_t, Donor> donors_;
  bool withheld_ = false;
  Columns paymentColumns_, creditColumns_;
};

// The active fund splits of the run's payments, as the payment element's markup by id.
class Splits {
 public:
  // withDates: a recipient payment's markup carries each split's transactiondate (the donations
  // kind); server: the stamp is the server's (see Stamp).
  Splits(bool withDates, bool server) : withDates_(withDates), server_(server) {}
  void Add(ado::RowReader& rows);
  // dated: the recipient's own markup (with the dates when the kind has them); a pledge
  // schedule's rows take the markup without dates.
  const std::string* Markup(std::int32_t payment, bool dated) const;
  // The payment's split stamp. On the embedded database its splits are walked in order: an
  // undated split sets the stamp back to zeros, a dated one replaces zeros or a stamp it sorts
  // before (so with every split dated, the earliest: yyyymmddhhnnss). On the server it is
  // yymmddhhnnss of its first split in reading order, whatever the later ones hold. Fourteen
  // zeros without a dated one.
  std::string Stamp(std::int32_t payment) const;

 private:
  struct Payment {
    std::string body, datedBody;
    bool any = false;
    std::optional<double> earliest, first;
    mutable std::string markup, datedMarkup;
  };
  bool withDates_, server_;
  std::unordered_map<std::int32_t, Payment> payments_;
  Columns columns_;
};

// One pledge's schedule folded from its installments in their order: one row of nine fields
// each (ten with the installment's splits), joined by "##". Its sums, counts and next
// installment are the statements' (the pledge's output or pledge table row).
class Pledge {
 public:
  void Add(ado::RowReader& rows, const Splits& splits);
  const std::string& Table() const { return table_; }

 private:
  std::int32_t rows_ = 0;
  std::string table_;
  Columns columns_;
};

// A pledge's type from its balance: "Unfulfilled Pledge" while it is not 0, "Fulfilled Pledge"
// else, also without a balance (a Null sum).
std::string PledgeType(const com::Variant& balance);

std::string HonorariumRow(ado::RowReader& rows, bool server);

// The modules' contributions for the job's content type: select parts, joins, field mappings.
struct ModuleParts {
  struct Field {
    std::int32_t type = 0;
    std::string id, dataField, dataFormat;
  };
  std::vector<std::pair<std::string, std::string>> queries;  // select part, join
  std::vector<Field> fields;
  std::string Query(const std::string& base) const;
};
ModuleParts ReadModuleParts(std::int32_t contentType);
void FireMailingData();

// A pledge's installments or a consolidated donor's payments, folded before the merge rows are
// read: the key of its first row, and the texts all of its rows make.
struct GroupFold {
  std::int32_t firstRow = 0, lastRow = 0;
  std::string paymentTable, transactions;
  Pledge pledge;
  // The fold table's value of `column` (Statements::FoldColumns).
  com::Variant Column(std::string_view column) const;
};

class RowWriter {
 public:
  // server: "actualDateCYMD" is the server's six digits yymmdd, not yyyymmdd.
  RowWriter(Kind kind, std::int32_t contentType, bool server, const std::vector<const MergeKey*>& keys, const Aggregates& aggregates,
            const Splits& splits, const ModuleParts& modules, mailing::MailingProcess& job);
  void SetHonorarium(std::string table, std::string name) { honorariumTable_ = std::move(table), honorariumName_ = std::move(name); }
  // The pledges and consolidated kinds: each row of the kind's source in its order (RowOrder),
  // before the merge rows; then EndFold, and Folds for the output table.
  void Fold(ado::RowReader& rows);
  void EndFold();
  const std::vector<GroupFold>& Folds() const { return folds_; }
  // The modules whose gift columns a payment row carries (fields 36 to 38), asked once a run.
  const Statements::GiftModules& GiftModules() const { return loaded_; }
  // One merge row: its item filled, its modules' fields too.
  void Add(ado::RowReader& rows, benivo::ListItems& items);
  // The merge rows written: one a donor, payment, credit, pledge or consolidated donor, and
  // each further row a module's join gives it.
  std::int32_t Rows() const { return rows_; }
  // After the merge rows: the pledge keys of one row of the recipients that pay a pledge, joined
  // to its pledge's row, on the item of its ListId. They come last, after the rows' module fields;
  // a Null keeps what the item holds. An item no merge row of the run wrote (a module's join
  // dropped its letter) is left alone.
  void WritePledgeInformation(ado::RowReader& rows, benivo::ListItems& items);

 private:
  // A merge row begins: traced, counted (its overflow fails the run).
  void CountRow();
  std::string PaymentRow(ado::RowReader& rows);
  // Nothing when the mapping does not fill its field for this mailing (a table the template does
  // not use, a field type without a filling).
  std::optional<std::string> ModuleValue(ado::RowReader& rows, const ModuleParts::Field& field);
  void Flush();

  Kind kind_;
  std::int32_t contentType_;
  bool server_;
  const std::vector<const MergeKey*>& keys_;
  const Aggregates& aggregates_;
  const Splits& splits_;
  const ModuleParts& modules_;
  mailing::MailingProcess& job_;
  Statements::GiftModules loaded_;
  std::string honorariumTable_, honorariumName_, templateText_;
  mailing::PaymentTypeFields paymentTypes_;  // each payment type's detail fields, read once a run
  std::optional<mailing::ReceiptStatusWords> receiptWords_;  // read at the first receipt status of the run
  std::vector<int> slots_;  // the aggregate column of each key, by position
  std::vector<std::optional<std::size_t>> keyColumns_, keyColumns2_;  // each key's columns, by position
  std::unordered_map<const char*, std::optional<std::size_t>> rowColumns_;  // the payment row's, by its literal names
  com::Variant shell_;
  com::DISPID traceId_ = 0, doEventsId_ = 0;
  std::string rowTrace_, moduleTrace_, transactionTrace_;
  Columns columns_;
  std::int32_t rows_ = 0;
  std::unordered_set<const benivo::ListItem*> written_;  // the items a row of this run has filled
  std::vector<GroupFold> folds_;  // the pledges or consolidated donors, in their order
  std::unordered_map<std::int32_t, std::size_t> foldOf_;  // by gift (pledges) or donor (consolidated)
  Columns pledgeColumns_;  // the pledge information's record set

  // The merge row being written.
  struct Group {
    bool open = false;
    std::int32_t donor = 0, gift = 0, firstPayment = 0, receiptNumber = 0;
    com::Variant receiptDate;
    benivo::ListItem* item = nullptr;
    std::vector<std::optional<std::string>> values;  // by key position; nothing for a Null
    std::vector<std::pair<std::string, std::optional<std::string>>> moduleValues;
    GroupFold own;                   // a donation's own payment table
    const GroupFold* fold = nullptr;  // its pledge's or donor's rows, or `own`
    com::Variant pledgeBalance;       // a pledge's output row's balance
  } group_;
};

}  // namespace donors::merge
