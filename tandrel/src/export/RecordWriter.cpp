// How a record's elements become columns of its row and rows of its detail tables.
#include <algorithm>
#include <string_view>

#include "ExportRun.h"
#include "ado/constants.h"
#include "com/error.h"
#include "com/strings.h"
#include "tandrel/LibraryState.h"
#include "tandrel/export/modAccess.h"
#include "xml/node.h"

namespace tandrel::exportdb {
namespace {

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}
bool EndsWithNoCase(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && com::EqualsNoCase(s.substr(s.size() - tail.size()), tail);
}

std::string Trimmed(std::string text) {
  const auto b = text.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const auto e = text.find_last_not_of(" \t\r\n");
  return text.substr(b, e - b + 1);
}

// The direct text of an element (its text nodes), trimmed.
std::string OwnText(const xml::Node& n) { return Trimmed(n.text()); }

template <class F>
void ForElements(const xml::Node& parent, F&& f) {
  for (auto c = parent.firstChild(); c; c = c->nextSibling())
    if (c->Type() == xml::NodeType::Element) f(*c);
}

// The text of an element with children: its descendants' texts, one blank between two.
void JoinTexts(const xml::Node& n, std::string& out) {
  bool hasElements = false;
  ForElements(n, [&](const xml::Node& c) {
    hasElements = true;
    JoinTexts(c, out);
  });
  if (hasElements) return;
  const std::string text = OwnText(n);
  if (!text.empty()) out += (out.empty() ? "" : " ") + text;
}
std::string JoinedText(const xml::Node& n) {
  std::string out;
  JoinTexts(n, out);
  return out;
}

std::string ChildText(const xml::Node& parent, std::string_view name) {
  for (auto c = parent.firstChild(); c; c = c->nextSibling())
    if (c->Type() == xml::NodeType::Element && c->baseName() == name) return OwnText(*c);
  return {};
}

bool IsAggregate(const std::string& name) {
  return EndsWith(name, "Ret") || EndsWith(name, "Line") || name == "SalesOrPurchase" || name == "SalesAndPurchase" ||
         name == "LinkedTxn" || name == "EmployeePayrollInfo" || name == "FixedAssetSalesInfo";
}

// The detail table's base name of an aggregate in a record of `kind`.
std::string DetailBase(std::string name, const std::string& kind) {
  if (EndsWith(name, "Ret")) name.resize(name.size() - 3);
  if (name == "ItemSalesTax") return "ItemSalesTaxGroupLine";
  if (name == "ExpenseLine") return "TxnExpenseLine";
  if (name == "ItemLine") return "TxnItemLine";
  if (name == "ItemGroupLine" && kind != "itemgroup") return "TxnItemGroupLine";
  return name;
}

bool IsGroupTable(const std::string& base) {
  if (base.size() < 9) return false;
  const std::string tail = com::AsciiLower(base.substr(base.size() - 9));
  return tail == "linegroup" || tail == "groupline";
}

// The payroll details of an employee's payroll info, each a row of its own table.
bool IsPayrollDetail(const std::string& name) {
  const std::string upper = AsciiUpper(name);
  return upper == "EARNINGS" || upper == "SICKHOURS" || upper == "VACATIONHOURS";
}

// The text of the element that follows `n` (a linked transaction's TxnType follows its TxnID).
std::string NextElementText(const xml::Node& n) {
  for (auto s = n.nextSibling(); s; s = s->nextSibling())
    if (s->Type() == xml::NodeType::Element) return OwnText(*s);
  return {};
}

std::string Masked(const std::string& number) {
  if (number.size() <= 4) return number;
  return std::string(number.size() - 4, 'x') + number.substr(number.size() - 4);
}

}  // namespace

std::string CleanExportText(std::string& text) {
  // U+0090 (C2 90), U+2018 (E2 80 98) and U+00B4 (C2 B4) are the code page's 144, 145 and 180.
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 0xC2 && i + 1 < text.size() &&
        (static_cast<unsigned char>(text[i + 1]) == 0x90 || static_cast<unsigned char>(text[i + 1]) == 0xB4)) {
      out += '\'';
      ++i;
    } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               static_cast<unsigned char>(text[i + 2]) == 0x98) {
      out += '\'';
      i += 2;
    } else {
      out += text[i];
    }
  }
  text = out;
  // Through the ANSI code page a character it lacks reads as "?", the same byte as "?" itself;
  // the stored copy has a blank for every such byte, while the argument keeps its question marks.
  std::string ansi = com::Utf8ToCp1252(out);
  std::replace(ansi.begin(), ansi.end(), '?', ' ');
  return com::Cp1252ToUtf8(ansi);
}

// A reference's full name is at most 255 characters; in an overwrite or append of the items,
// terms and entity answers its words are joined with single blanks.
static std::string RefFullName(const std::string& text, bool joinWords) {
  std::string name;
  if (!joinWords) {
    name = text;
  } else {
    for (std::size_t i = 0; i < text.size();) {
      const auto b = text.find_first_not_of(' ', i);
      if (b == std::string::npos) break;
      const auto e = std::min(text.find(' ', b), text.size());
      name += (name.empty() ? "" : " ") + text.substr(b, e - b);
      i = e;
    }
  }
  return CutChars(name, 255);
}

std::string Run::ElementName(const xml::Node& element) const {
  std::string name = element.baseName();
  if (dialect.IsMySql() && name == "Desc") name = "Description";
  return name;
}

void Run::WriteRefColumns(const xml::Node& ref, const std::string& kind, const std::string& name,
                          const std::string& recordKey, TableWriter& table, TableWriter::Row& row) {
  if (elementText.empty()) return;  // a reference without any text writes nothing
  // A sales-tax group's reference names one of its items: a row of their table. The group's
  // earlier rows there went with its other detail rows (the table emptied in an overwrite, the
  // record's own rows in the update path), so none is deleted here.
  if (com::EqualsNoCase(kind, "ItemSalesTaxGroup")) {
    auto& w = Writer("itemsalestaxgrouplinedetail");
    auto member = w.NewRow();
    SetValue(w, member, "IDKey", com::Variant(recordKey));
    WriteLineRefColumns(name, ref, w, member);
    w.Insert(member);
    return;
  }
  // The ListID and FullName come from the reference's own children, so that one naming its
  // record by full name alone keeps the whole name; a part without text is left unset.
  ForElements(ref, [&](const xml::Node& c) {
    const std::string child = c.baseName();
    const std::string text = OwnText(c);
    if (text.empty()) return;
    if (EndsWith(child, "ID")) SetColumn(table, row, name + "_ListID", text, false);
    else if (EndsWith(child, "FullName"))
      SetColumn(table, row, name + "_FullName", RefFullName(text, mixed && !update), false);
  });
}

void Run::WriteLineRefColumns(const std::string& name, const xml::Node& ref, TableWriter& table,
                              TableWriter::Row& row) {
  ForElements(ref, [&](const xml::Node& c) {
    const std::string column = name + "_" + c.baseName();
    if (EndsWith(column, "ID") || EndsWith(column, "FullName")) SetColumn(table, row, column, OwnText(c), false);
  });
}

void Run::WriteAddressColumns(const xml::Node& address, TableWriter& table, TableWriter::Row& row,
                              const std::string& name) {
  ForElements(address, [&](const xml::Node& c) {
    const std::string part = c.baseName() == "County" ? "Province" : c.baseName();
    SetColumn(table, row, name + "_" + part, OwnText(c));
  });
}

namespace {

// Only the public custom fields are exported: owner "0", or no owner at all, as the package
// answers a public field.
bool IsPublicCustomField(const xml::Node& dataExt) {
  bool hasOwner = false;
  ForElements(dataExt, [&](const xml::Node& c) { hasOwner = hasOwner || c.baseName() == "OwnerID"; });
  return !hasOwner || ChildText(dataExt, "OwnerID") == "0";
}

// A name's column number: its first place in the list (1-based), 0 when it is not listed.
template <std::size_t N>
int CustomFieldPlace(const std::array<std::string, N>& list, const std::string& name) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (!list[i].empty() && list[i] == name) return static_cast<int>(i) + 1;
  return 0;
}

}  // namespace

void Run::WriteCustomFields(const xml::Node& dataExt, TableWriter& table, TableWriter::Row& row) {
  if (!IsPublicCustomField(dataExt)) return;
  auto& m = Module();
  const std::string owner = AsciiUpper(exportTableName);
  if (owner == "CUSTOMER" || owner == "INVOICE" || owner == "ESTIMATE" || owner == "ESTIMATES" ||
      owner == "SALESORDER" || owner == "SALESRECEIPT" || owner == "CREDITMEMO")
    WriteNamedCustomFields(m.customerFieldNames, dataExt, table, row);
  else if (owner == "VENDOR" || owner == "PURCHASEORDER")
    WriteNamedCustomFields(m.vendorFieldNames, dataExt, table, row);
  else if (owner == "EMPLOYEE")
    WriteNamedCustomFields(m.employeeFieldNames, dataExt, table, row);
  else if (owner == "ITEMS")
    WriteItemCustomFields(dataExt, table, row);
}

void Run::WriteNamedCustomFields(const std::array<std::string, 7>& list, const xml::Node& dataExt,
                                 TableWriter& table, TableWriter::Row& row) {
  const std::string name = ChildText(dataExt, "DataExtName");
  const std::string value = ChildText(dataExt, "DataExtValue");
  if (name == "Other1" || name == "Other") return SetColumn(table, row, "CustomField8", value);
  if (name == "Other2") {
    if (table.Has("CustomField9")) SetColumn(table, row, "CustomField9", value);
    return;
  }
  if (const int p = CustomFieldPlace(list, name); p > 0) SetColumn(table, row, "CustomField" + std::to_string(p), value);
}

void Run::WriteItemCustomFields(const xml::Node& dataExt, TableWriter& table, TableWriter::Row& row) {
  if (!IsPublicCustomField(dataExt)) return;
  const std::string name = ChildText(dataExt, "DataExtName");
  const int p = name == "Other1" ? 6 : name == "Other2" ? 7 : CustomFieldPlace(Module().itemFieldNames, name);
  if (p > 0) SetColumn(table, row, "CustomField" + std::to_string(p), ChildText(dataExt, "DataExtValue"));
}

void Run::WriteLineRow(const xml::Node& line, TableWriter& members, const std::string& recordKey,
                       const std::string& groupKey) {
  auto row = members.NewRow();
  SetValue(members, row, "IDKey", com::Variant(recordKey));
  if (!groupKey.empty()) SetValue(members, row, "GroupIDKey", com::Variant(groupKey));
  ForElements(line, [&](const xml::Node& c) {
    const std::string name = ElementName(c);
    element = name;
    if (name == "DataExtRet") {
      if (VersionAtLeast(20000)) WriteLineCustomFields(c, members, row);
    } else if (EndsWith(name, "Ref")) {
      WriteLineRefColumns(name, c, members, row);  // a member line's references are not fetched
    } else {
      SetColumn(members, row, name, OwnText(c));
    }
  });
  members.Insert(row);
}

TableWriter::Row Run::NewDetailRow(TableWriter& table, const std::string& base, const std::string& recordKey,
                                   const std::string& ownerType) {
  // Every detail row carries its record's key, whatever children the aggregate has: a row
  // without it (an employee's payroll info holding only its hours) would belong to no record.
  auto row = table.NewRow();
  SetValue(table, row, "IDKey", com::Variant(recordKey));
  if (base == "DataExt") SetValue(table, row, "OwnerType", com::Variant(ownerType));
  return row;
}

void Run::WriteSalesTaxMember(const xml::Node& part, const std::string& name, TableWriter& table,
                              TableWriter::Row& row) {
  SetColumn(table, row, "ItemSalesTaxRef_" + name, OwnText(part), false);
}

void Run::WritePayrollDetailRow(const xml::Node& payroll, const std::string& name, const std::string& recordKey) {
  auto& w = Writer(name + "detail");
  auto row = w.NewRow();
  SetValue(w, row, "IDKey", com::Variant(recordKey));
  ForElements(payroll, [&](const xml::Node& p) {
    const std::string field = ElementName(p);
    if (EndsWith(field, "Ref")) WriteLineRefColumns(field, p, w, row);
    else SetColumn(w, row, field, OwnText(p), false);
  });
  w.Insert(row);
}

void Run::DoLineItemUpdate(const xml::Node& aggregate, const std::string& base, const std::string& recordKey) {
  struct Label {
    Run& run;
    std::string procedure;
    Label(Run& r, const std::string& table) : run(r), procedure(r.procedure) {
      run.procedure = "DoLineItemUpdate";
      run.detailTable = table;
    }
    ~Label() {
      run.procedure = procedure;
      run.detailTable.clear();
    }
  } label(*this, base);
  try {
    auto& w = Writer(base + "detail");
    // A data extension's owner: the table as the caller named it, or in the update path of the
    // items, terms and entity answers the record's own type.
    auto row = NewDetailRow(w, base, recordKey, mixed ? recordType : exportTableName);
    const bool group = IsGroupTable(base);
    std::string groupKey;
    for (auto c = aggregate.firstChild(); c; c = c->nextSibling()) {
      if (c->Type() != xml::NodeType::Element) continue;
      YieldByTime();
      const std::string name = ElementName(*c);
      element = name;
      if (base == "ItemSalesTaxGroupLine") {
        WriteSalesTaxMember(*c, name, w, row);
      } else if (EndsWith(name, "Ref")) {
        WriteLineRefColumns(name, *c, w, row);
        CollectListReference(com::AsciiLower(base), name, *c);
      } else if (name == "DataExtRet") {
        WriteLineCustomFields(*c, w, row);
      } else if (name == "OwnerID") {
        // A data extension that names its owner fills the custom-field columns only: no row.
        return;
      } else if (IsPayrollDetail(name)) {
        WritePayrollDetailRow(*c, name, recordKey);
      } else if (group && EndsWith(name, "LineRet")) {
        // The member lines come last in a group: this one and every later one are rows of the
        // member table under the group's TxnLineID, sent together, and they end the group.
        std::string member = name.substr(0, name.size() - 3);
        if (member == "ItemLine") member = "TxnItemLine";
        auto& members = Writer(member + "detail");
        for (auto m = c; m; m = m->nextSibling())
          if (m->Type() == xml::NodeType::Element && EndsWith(m->baseName(), "LineRet"))
            WriteLineRow(*m, members, recordKey, groupKey);
        members.Flush();
        break;
      } else {
        const std::string text = OwnText(*c);
        if (base == "LinkedTxn" && name == "TxnID") CollectLinkedOrder(text, NextElementText(*c));
        if (group && name == "TxnLineID") groupKey = text;
        SetColumn(w, row, name, text, true, Cut::LineSpare);
      }
    }
    w.Insert(row);
  } catch (const com::ComError& e) {
    LogError(e.number(), e.description(), element);
    throw;
  }
}

void Run::WriteAggregateDetailRow(const xml::Node& aggregate, const std::string& name, const std::string& recordKey,
                                  const std::string& ownerType) {
  YieldByTime();
  auto& w = Writer(name + "detail");
  auto row = NewDetailRow(w, name, recordKey, ownerType);
  ForElements(aggregate, [&](const xml::Node& c) {
    const std::string field = ElementName(c);
    element = field;
    if (name == "ItemSalesTaxGroupLine") WriteSalesTaxMember(c, field, w, row);
    else if (IsPayrollDetail(field)) WritePayrollDetailRow(c, field, recordKey);
    else if (EndsWith(field, "Ref")) WriteLineRefColumns(field, c, w, row);
    else SetColumn(w, row, field, OwnText(c), false);
  });
  YieldByTime();
  w.Insert(row);
}

void Run::ClearAggregateRows(const std::string& aggregateName, const std::string& idKey) {
  // The record's earlier rows of each detail table go before its first new one there; a
  // group's aggregate also clears its member lines' table, each table once per record, so
  // that neither the lines written before a group nor a group's members written before
  // a line are lost.
  const std::string detail = com::AsciiLower(aggregateName) + "detail";
  std::vector<std::string> tables{detail};
  if (EndsWith(detail, "linegroupdetail") && detail.size() > 15)
    tables.push_back(detail.substr(0, detail.size() - 15) + "linedetail");
  for (const auto& t : tables) {
    if (std::find(aggregatesOfRecord.begin(), aggregatesOfRecord.end(), t) != aggregatesOfRecord.end()) continue;
    aggregatesOfRecord.push_back(t);
    Execute(dialect.DeleteFrom(t) + " WHERE " + dialect.Quote("IDKey") + " = ?", {com::Variant(idKey)});
  }
}

void Run::WriteRecord(const xml::Node& record, TableWriter& table, TableWriter::Row& row, const std::string& kind) {
  aggregatesOfRecord.clear();
  for (auto c = record.firstChild(); c; c = c->nextSibling()) {
    if (c->Type() != xml::NodeType::Element) continue;
    YieldByTime();
    const std::string name = ElementName(*c);
    element = name;
    const bool hasChildren = [&] {
      for (auto g = c->firstChild(); g; g = g->nextSibling())
        if (g->Type() == xml::NodeType::Element) return true;
      return false;
    }();
    // Only a single-kind record of an overwrite or append trims its texts.
    const std::string text = hasChildren ? std::string() : mixed || update ? c->text() : OwnText(*c);
    elementText = hasChildren ? JoinedText(*c) : text;
    // Each of the three is the record's key from where it stands (a deposit's undeposited
    // payment names its line after its transaction), and clears what an earlier export left.
    if (name == "ListID" || name == "TxnID" || name == "TxnLineID") {
      key = text;
      DeleteDetailRows(kind, key);
    }
    if (name == "Name" || name == "FullName") Module().currentFullName = text;
    if (name == "FullName" || name == "RefNumber") lastNameOrRef = text;
    const std::string upper = AsciiUpper(name);
    if (hasChildren && IsAggregate(name)) {
      const std::string base = DetailBase(name, kind);
      if (base == "TaxLineInfo") {
        ForElements(*c, [&](const xml::Node& t) {
          SetColumn(table, row, t.baseName() == "TaxLineName" ? "TaxLineInfo" : t.baseName(), OwnText(t));
        });
        continue;
      }
      if (base == "AppliedToTxn") CollectAppliedToTxn(kind, *c);
      if (base == "DataExt" && VersionAtLeast(20000)) {
        if (mixed) WriteItemCustomFields(*c, table, row);
        else WriteCustomFields(*c, table, row);
      }
      if (update) {
        ClearAggregateRows(base, key);
      } else {
        EmptyDetailTableOnce(base + "detail", kind);
      }
      // An overwrite or append of the items, terms and entity answers writes each aggregate
      // whole under the record's own type; the other paths write lines with their members.
      if (mixed && !update) WriteAggregateDetailRow(*c, base, key, recordType);
      else DoLineItemUpdate(*c, base, key);
    } else if (EndsWith(name, "Ref")) {
      WriteRefColumns(*c, kind, name, key, table, row);
      CollectListReference(kind, name, *c);
    } else if (EndsWithNoCase(name, "ADDRESSBLOCK") || name == "CreditCardTxnInfo") {
      // A card transaction's aggregate holds the card number whole: no column takes it, and the
      // export log's line of a missing column would show the number in the clear.
      continue;
    } else if (EndsWithNoCase(name, "ADDRESS")) {
      WriteAddressColumns(*c, table, row, name);
    } else if (upper == "CREDITCARDINFO") {
      // The card's texts go as they came (no quote mark changed). The number is cut to its
      // column before it is masked, so that its last four readable characters are stored.
      ForElements(*c, [&](const xml::Node& p) {
        std::string t = OwnText(p);
        if (p.baseName() == "CreditCardNumber") {
          const int at = table.Find("CreditCardNumber");
          if (at >= 0 && table.column(at).size > 4) t = CutChars(t, static_cast<std::size_t>(table.column(at).size));
          t = Masked(t);
        }
        SetColumn(table, row, p.baseName(), t, false);
      });
    } else {
      SetColumn(table, row, name, hasChildren ? JoinedText(*c) : text, true,
                update ? Cut::ToColumn : mixed ? Cut::Capped : Cut::RecordSpare);
    }
  }
  FillUnsetLongTexts(table, row);
}

// MySQL's clients read a missing long text as an empty one: a record's row carries "" there.
void Run::FillUnsetLongTexts(const TableWriter& table, TableWriter::Row& row) const {
  if (!dialect.IsMySql()) return;
  for (std::size_t i = 0; i < row.values.size(); ++i) {
    const std::int32_t type = table.column(static_cast<int>(i)).type;
    if (!row.assigned[i] && (type == ado::adLongVarChar || type == ado::adLongVarWChar)) row.values[i] = com::Variant("");
  }
}

}  // namespace tandrel::exportdb
