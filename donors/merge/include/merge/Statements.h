// The statements of the merge-data preparation, one provider per dialect: Jet texts for the
// embedded database (translated for SQLite by the data layer), SQL Server texts for the server
// (translated for PostgreSQL). The preparation engine (MergeEngine.h) is written once over this
// interface; only the texts differ. Every value from a record enters through the literal helper.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/variant.h"
#include "merge/MergeKeys.h"

namespace donors::merge {

// The run's tables. On the embedded database they are private to the connection (TEMP tables);
// on the server they are ordinary tables under names of their own run (user id and GUID). Every
// one is dropped at the end of the run, also when a step fails.
struct RunTables {
  std::string recipients;  // Id: the FKEntityId of every active merge item
  // The run's donors, one row each, under `donorKey`: the donor table once it is written.
  std::string donors;
  std::string donorKey = "DonorId";
  // The merge query's base table of the donors, pledges and consolidated kinds: a donors
  // mailing's rows; a pledge's or consolidated donor's first row with its folded values.
  std::string output;
  // The pledges' schedules and consolidated donors' payment tables, keyed by their first row
  // (FoldColumns).
  std::string folds;
  // The pledges' and consolidated kinds' rows with their donors' and custom columns (`tempDonors`),
  // which the payment tables are folded from; indexed on GiftId, PaymentId and DonorId.
  std::string joined;
  // The row table of the pledges, donations and consolidated kinds (`tempPrep`): one row per
  // installment (33 columns), payment or credit (75 columns) of the recipients with its gift's
  // columns and lookups and its donor's id (`donorId`), indexed on it (but in the consolidated kind).
  std::string rows;
  // The donor table (`tempPrep` of a donors mailing, keyed DonorId; `tempPrepTwo` of the other
  // kinds, keyed DonorId2): one row per donor with its columns and looked-up texts.
  std::string donorInfo;
  // The custom-field tables of donors (`tempPrepCustom`, `tempPrepCustoma`) and of gifts
  // (`tempPrepCustom2`, `tempPrepCustom2a`): one row per record, the second table holding the
  // fields from the eleventh list field on (or only its key).
  std::string donorCustom, donorCustomA, giftCustom, giftCustomA;
  // The gift kinds' pledges (`tempPledge`): one row per pledge that a row of the row table pays
  // (`GiftId`) with its sums, counts, next installment and schedule, indexed on GiftId; the
  // pledges' splits and installments are read through it.
  std::string pledges;
  // The pledges' schedules folded from their installments (`tempSchedule`: GiftId and
  // PledgePaymentTable), which one UPDATE writes into the pledge table.
  std::string schedules;
};

// One statement that writes a run table and the statements that follow it (its indexes).
struct TableFill {
  std::string table, fill;
  std::vector<std::string> indexes;
};

// A column of a run table made by CREATE TABLE, by the kind of value it holds. Texts are long
// texts: a stored value never exceeds its column (a campaign's 255 characters in a column of 50
// would fail the write on the server).
enum class ColumnType { Integer, Money, Date, Double, LongText };
struct OutputColumn {
  std::string name;
  ColumnType type;
};

// The custom fields that have a stored column, by id; a list field reads its list's text.
struct CustomField {
  std::int32_t id = 0;
  bool list = false;
};
struct CustomFieldSet {
  std::vector<CustomField> donor, gift;
};

class Statements {
 public:
  enum class Dialect { Jet, Server };
  explicit Statements(Dialect dialect) : dialect_(dialect) {}
  Dialect dialect() const { return dialect_; }
  bool Server() const { return dialect_ == Dialect::Server; }

  // A run table's name from its prefix, the user's id and a fresh GUID (32 hexadecimal digits),
  // cut so that the name and any index on it stay within 63 bytes.
  std::string RunTableName(const std::string& prefix, const std::string& user, const std::string& guid) const;
  std::string CreateKeyTable(const std::string& table, const std::string& column) const;
  std::string CreateIndex(const std::string& index, const std::string& table, const std::string& column) const;
  // The filled run table's statistics, so that the server plans the reads by the run's own
  // rows (a temporary table gets none by itself); empty on the embedded database, whose reads
  // look the run's ids up by their keys whatever it knows.
  std::string Analyze(const std::string& table) const;
  std::string DropTable(const std::string& table) const;
  // The target of a SELECT … INTO that makes a run table: the embedded database's temporary
  // schema (its unqualified reads and index then find the table there), the name on the server.
  std::string Into(const std::string& table) const;

  // The donor table of the run's donors (`tables.donorInfo`): the donor's own columns, its coded
  // columns as texts and its lookups; a donors mailing leaves deleted donors out.
  TableFill DonorInfo(Kind kind, const RunTables& tables) const;
  // The custom-field tables of one group (`gifts` or donors), the first and then the second.
  std::vector<TableFill> CustomTables(Kind kind, const RunTables& tables, const CustomFieldSet& custom, bool gifts) const;
  // The row table (`tables.rows`) of a kind other than the donors mailing.
  TableFill GiftRows(Kind kind, std::int32_t contentType, const RunTables& tables) const;

  // The merge source of a kind: one row per donor, pledge installment, payment or credit of the
  // recipients (the donor table's or the row table's) with the donor table's columns and the
  // custom fields from their tables; the order the rows of a pledge or a consolidated donor are
  // folded in.
  std::string Rows(Kind kind, std::int32_t contentType, const RunTables& tables, const CustomFieldSet& custom = {}) const;
  // A donors mailing's rows written into `tables.output`, which the merge query then reads as its
  // base; the table gets no index (the merge query reads it whole).
  TableFill DonorOutput(const RunTables& tables, const CustomFieldSet& custom) const;
  // The pledges' or consolidated kind's rows written into `tables.joined`.
  TableFill JoinedRows(Kind kind, const RunTables& tables, const CustomFieldSet& custom) const;
  std::string RowOrder(Kind kind) const;
  // The pledges and consolidated kinds write one merge row per pledge or donor: the columns of its
  // first row (by RowOrder), its sums and counts over all of its rows, and its schedule or its
  // payment table and transactions. The texts are folded in memory from the ordered rows and
  // written into the fold table, keyed by the first row's `PaymentId` (pledges) or `ListId`
  // (consolidated), the key column first.
  static const std::vector<OutputColumn>& FoldColumns(Kind kind);
  std::string CreateFoldTable(Kind kind, const std::string& table) const;
  std::string Literal(ColumnType type, const com::Variant& value) const;
  // The output table's columns: the row table's (33 or 75), each custom table's key and fields,
  // the donor's columns with its group and mailing-list texts, then PledgePaymentTable and
  // PledgeBalance (pledges) or PaymentTable and Transactions (consolidated).
  static std::vector<OutputColumn> OutputColumns(Kind kind, const CustomFieldSet& custom);
  // The donor's columns among them, its key left out, its group and mailing-list texts in place.
  static std::vector<OutputColumn> DonorOutputColumns(Kind kind);
  // The output table made empty by CREATE TABLE with those columns, and its indexes on GiftId,
  // DonorId and PaymentId (consolidated: DonorId and GiftId), before the rows are folded.
  TableFill OutputTable(Kind kind, const RunTables& tables, const CustomFieldSet& custom) const;
  // Its rows: one INSERT … SELECT of the first rows of `tables.joined` with their folded texts,
  // then the sums and counts over each pledge's or donor's rows, one UPDATE for them all, and
  // the pledges' balance.
  std::vector<std::string> FillOutput(Kind kind, const RunTables& tables) const;
  // `rows` (a derived table's text) as T1 with the columns a consolidated payment row takes from
  // the gift's grant, membership and event, each only while its module is loaded.
  struct GiftModules {
    bool grants = false, memberships = false, events = false;
  };
  std::string WithGiftModules(const std::string& rows, const GiftModules& loaded) const;
  // Every payment of the run's donors (their own gifts, deleted gifts left out) with the amount of
  // its credits excluded from overall giving: the aggregates are folded from it in one pass.
  std::string DonorPayments(const RunTables& tables) const;
  // Every soft credit given to the run's donors on a dated payment of a gift not deleted.
  std::string DonorCredits(const RunTables& tables) const;
  // The active fund splits of the recipients' payments (or of the installments of the recipient
  // pledges).
  std::string Transactions(Kind kind, std::int32_t contentType, const RunTables& tables) const;
  // The gift kinds' pledge table (`tables.pledges`) from the pledge payments of the row table (the
  // consolidated kind's output table: one row per donor, so the pledge of its first row): each
  // pledge's sums and counts over all of its installments and its next unpaid one, a blank
  // schedule until the schedules are written.
  TableFill PledgeTable(Kind kind, const RunTables& tables) const;
  // The active fund splits of every installment of the pledge table's pledges, and those
  // installments, paid or not, in or out of the mailing.
  std::string PledgeTransactions(const RunTables& tables) const;
  std::string PledgeInstallments(const RunTables& tables) const;
  // The schedules' table (`tables.schedules`, GiftId and PledgePaymentTable), its rows 100 pledges
  // an INSERT, and the one UPDATE that writes them into the pledge table.
  static const std::vector<OutputColumn>& ScheduleColumns();
  std::string WriteSchedules(const RunTables& tables) const;
  // The rows of the recipients that pay a pledge joined to their pledge's row (the consolidated
  // kind's first rows and their pledge keys), for the pledge keys of their items.
  std::string PledgeInformation(Kind kind, const RunTables& tables) const;
  // A table of `columns` made empty, and one INSERT of `values` into it (each "(…)").
  std::string CreateTable(const std::string& table, const std::vector<OutputColumn>& columns) const;
  std::string InsertRows(const std::string& table, const std::vector<OutputColumn>& columns,
                         const std::vector<std::string>& values) const;

  // Dialect pieces.
  std::string YesNo(const std::string& expression) const;
  std::string Decode(const std::string& expression, std::initializer_list<const char*> texts) const;
  std::string LastFour(const std::string& expression) const;
  std::string Text(const std::string& text) const;  // a quoted literal

 private:
  // The donor table's columns in the kind's order (a donors mailing's keyed DonorId, the others' DonorId2).
  std::string DonorColumns(Kind kind) const;
  // The rows' text, written into `into` when one is given.
  std::string RowsText(Kind kind, std::int32_t contentType, const RunTables& tables, const CustomFieldSet& custom,
                       const std::string& into) const;
  // The custom tables' keys and fields and their INNER JOINs (each closing one parenthesis), in
  // the kind's order.
  static std::string CustomColumns(Kind kind, const RunTables& tables, const CustomFieldSet& custom, std::string& joins,
                                   int& count);
  // The row table's columns in their order: a pledge's installment (33) or a payment or credit (75).
  struct RowColumn {
    std::string name;
    ColumnType type;
    std::string expression;
  };
  std::vector<RowColumn> InstallmentColumns() const;
  std::vector<RowColumn> PaymentColumns(bool softCredit) const;
  // 1 where `condition` holds, else 0.
  std::string Flag(const std::string& condition) const;
  std::string LongText(const std::string& expression) const;
  Dialect dialect_;
};

const Statements& JetStatements();
const Statements& ServerStatements();

}  // namespace donors::merge
