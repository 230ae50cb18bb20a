// ImportMapXml (see ImportMap.h): one source element over the chosen table, read under the key
// SRC, and the destination tables in the order the importer needs them: the donor first (added,
// or found by its number, e-mail or name), then the rows that point at it.
#include "core/ImportMap.h"

#include <algorithm>
#include <map>
#include <set>

#include "ado/connection_values.h"
#include "com/error.h"
#include "com/strings.h"
#include "core/ImportCustomCheck.h"
#include "core/ImportEmailCheck.h"
#include "utilities/modModule.h"

namespace benivo {

namespace {

constexpr std::int32_t kCode = 1717;
constexpr const char* kSource = "Provider.ImportWizard";

[[noreturn]] void Refuse(const std::string& message) { com::Raise(kCode, kSource, message); }

// Text placed in an attribute between double quotes.
std::string Attr(std::string_view text) {
  return com::EscapeMarkup(text, {.apostrophe = com::MarkupEscape::Apostrophe::Kept, .whitespaceReferences = true});
}

// A column name goes into handler texts ("field::SRC::<column>", split at "::", with an inline
// function after "{"; a name's parse request "<column>;;PARSE;;…", fixed texts marked with "|")
// and into bracketed identifiers: what would cut it is refused.
void CheckColumn(const std::string& column) {
  const bool cut = column.find("::") != std::string::npos || column.find(";;") != std::string::npos ||
                   column.find_first_of("{}[]|") != std::string::npos ||
                   std::any_of(column.begin(), column.end(), [](unsigned char c) { return c < 0x20; }) ||
                   column.find_first_not_of(' ') == std::string::npos;
  if (cut)
    Refuse("The column \"" + column + "\" cannot be imported: rename it in the file so that it holds no \"::\", "
           "\";;\", \"|\", brackets or braces.");
}

struct Column {
  const char* name;  // the destination column
  const char* type;  // the importer's data type
  int size;          // 0: none given
};

// Where a donor field goes on the donor's own row.
const std::map<std::string, Column>& DonorColumns() {
  static const std::map<std::string, Column> columns = {
      {"title", {"title", "VARCHAR", 255}},        {"first", {"fName", "VARCHAR", 255}},
      {"middle", {"mName", "VARCHAR", 255}},       {"last", {"lName", "VARCHAR", 255}},
      {"suffix", {"suffix", "VARCHAR", 255}},      {"company", {"CompanyName", "VARCHAR", 255}},
      {"email", {"email", "VARCHAR", 255}},        {"phone", {"phone", "VARCHAR", 255}},
      {"street", {"address", "VARCHAR", 255}},     {"city", {"citystate", "VARCHAR", 255}},
      {"notes", {"description", "LONGVARCHAR", 0}},
  };
  return columns;
}

// The fields a whole name fills in place of.
constexpr const char* kNameParts[] = {"title", "first", "middle", "last", "suffix"};

// How the name engine reads a whole name: one person ("Ann Lee") or two, the first one's last
// name taken from the second's when the first has none ("Dr. Ana & Luis García").
constexpr const char* kNameStyle = "FM(L)&FML";

// The code lists a donor's field is an entry of: the field key, the donor's column and the
// list's kind in `donor_lists`. An entry the list does not have yet is added to it.
struct ListedColumn {
  const char* key;
  const char* column;
  const char* kind;
};
constexpr ListedColumn kDonorLists[] = {{"category", "FKdonortype", "DONORTYPE"}, {"source", "FKsource", "SOURCE"}};

// The donor's receipting, which a gift's payment takes as a gift entered by hand does: the
// donor row's column and the importer's type. The gift's payment reads them from the donor's
// table of the record (lookup::donor::<column>), so the donor's row has them among its fields.
struct ReceiptColumn {
  const char* column;
  const char* type;
};
constexpr ReceiptColumn kDonorReceipting[] = {{"receiptgifts", "BOOLEAN"}, {"FKdefaultReceiptGroup", "INTEGER"}};

// The mailing list a gift's payment joins to be acknowledged.
constexpr int kAcknowledgementList = 2;

class MapWriter {
 public:
  explicit MapWriter(const ImportPlan& plan) : plan_(plan) {
    for (const auto& [key, column] : plan.columns) {
      std::string caption;
      if (const auto* field = Find(key)) {
        caption = field->caption;
        if (!ImportFieldOffered(*field, plan.target)) Refuse("The field \"" + caption + "\" is not imported here.");
      } else if (const auto* custom = FindCustom(key)) {
        caption = custom->MappingCaption();
        if (!ImportCustomFieldOffered(*custom, plan.target)) Refuse("The field \"" + caption + "\" is not imported here.");
        customs_.push_back({custom, column});
      } else {
        Refuse("The field \"" + key + "\" cannot be imported.");
      }
      CheckColumn(column);
      if (!columns_.emplace(key, column).second) Refuse("The field \"" + caption + "\" is filled from two columns; choose one.");
    }
    if (plan.table.find(']') != std::string::npos) Refuse("The table \"" + plan.table + "\" cannot be imported.");
    if (Has("fullname"))
      for (const char* part : kNameParts)
        if (Has(part))
          Refuse("The full name and the " + com::AsciiLower(Find(part)->caption) +
                 " cannot both be imported: choose the full name or the name's parts.");
    for (const auto& [key, column] : columns_) handlers_[key] = "field::SRC::" + column;
    if (Cards()) {
      if (plan.target != ImportTarget::donors) Refuse("A folder of contact cards gives new donors only.");
      // What each card gives: its properties by the mail client's names, the mailing address
      // by its parts.
      columns_.clear();
      customs_.clear();
      const std::pair<const char*, const char*> card[] = {
          {"first", "outlook::CONTACTS::FirstName"},         {"last", "outlook::CONTACTS::LastName"},
          {"company", "outlook::CONTACTS::CompanyName"},     {"email", "outlook::CONTACTS::Email1Address"},
          {"phone", "outlook::CONTACTS::PrimaryTelephoneNumber"}, {"street", "outlook::CONTACTS::MailingAddressStreet"},
          {"city", "outlook::CONTACTS::MailingAddressCity"},      {"zip", "outlook::CONTACTS::MailingAddressPostalCode"}};
      for (const auto& [key, handler] : card) {
        columns_[key] = key;
        handlers_[key] = handler;
      }
    }
  }

  std::string Write() {
    const bool findsDonor = plan_.target != ImportTarget::donors;
    if (findsDonor && !Has(MatchKey()))
      Refuse("Choose the column that holds the " + std::string(MatchCaption()) + ", so that each row finds its donor.");
    if (plan_.target == ImportTarget::donors && !Has("last") && !Has("company") && !Has("first") && !Has("fullname"))
      Refuse("Choose the column that holds the donor's full name, last name, first name or organisation.");
    if (plan_.target == ImportTarget::gifts && (!Has("amount") || !Has("date")))
      Refuse("Choose the columns that hold the gift's amount and its date.");
    if (plan_.target == ImportTarget::updates && Mapped() < 2)
      Refuse("Choose at least one column to bring into the donors found.");
    for (const auto& c : customs_)
      if (c.field->gift && !Has("amount"))
        Refuse("The field \"" + c.field->MappingCaption() + "\" is a gift's: choose the column that holds the gift amount too.");
    if (Has("paymenttype") && !Has("amount"))
      Refuse("The field \"Payment type\" is a gift's: choose the column that holds the gift amount too.");

    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<import>\n";
    const bool whole = plan_.target == ImportTarget::donors && Has("fullname");
    if (Cards()) out += "  <source type=\"OUTLOOK\" connstr=\"\" recursive=\"true\"/>\n";
    else out += "  <source type=\"" + std::string(SourceKind()) + "\" connstr=\"" + Attr(SourceConnection()) + "\"/>\n";
    out += "  <destination type=\"" + std::string(plan_.destinationIsServer ? "MSSQL" : "ACCESS") + "\" connstr=\"" +
           Attr(ado::WithProtectedPassword(plan_.destinationConnection)) + "\"/>\n";
    if (Cards()) {
      out += "  <sourcedata name=\"Contacts\" type=\"OUTLOOK_CONTACTS\" folder=\"" + Attr(CardFolderName()) + "\">\n";
    } else {
      out += "  <sourcedata name=\"" + Attr(SourceTable()) + "\" key=\"SRC\" type=\"TABLE\">\n";
    }
    out += Trace("    ", "Row", "Row");
    if (whole) HouseholdRoles(out);
    if (plan_.target == ImportTarget::donors) {
      NewDonor(out);
      CustomChecks(out);
      EmailCheck(out);
      if (whole) Members(out);
      ContactRows(out);
    } else {
      FoundDonor(out);
      CustomChecks(out);
      EmailCheck(out);
    }
    if (plan_.target != ImportTarget::updates) Gift(out);
    CustomValues(out, false);
    CustomValues(out, true);
    if (plan_.target != ImportTarget::updates && Has("amount"))
      out += "    <custom name=\"ledger\" progid=\"BVHandler.cFieldHandler\"/>\n";
    if (plan_.target != ImportTarget::updates && Has("amount") && Has("paymenttype"))
      out += "    <custom name=\"paymenttypes\" progid=\"BVHandler.cPaymentTypeHandler\"/>\n";
    if (plan_.target == ImportTarget::donors &&
        (Has("state") || Has("country") || Has("category") || Has("source")))
      out += "    <custom name=\"lists\" progid=\"BVHandler.cAttribHandler\"/>\n";
    if (whole) {
      out += "    <custom name=\"names\" progid=\"BVHandler.cFieldHandler\"/>\n";
      out += "    <custom name=\"donorinfo\" progid=\"BVHandler.cDonorInfoHandler\"/>\n";
    }
    if (plan_.target == ImportTarget::donors && !whole) {
      out += "    <custom name=\"display\" progid=\"Benivo.ImportDisplayName\"";
      if (Cards()) {
        // A card's names are its own properties.
        out += " title=\"Title\" first=\"FirstName\" middle=\"MiddleName\" last=\"LastName\" suffix=\"Suffix\""
               " company=\"CompanyName\"";
      } else {
        for (const char* key : {"title", "first", "middle", "last", "suffix", "company"})
          if (Has(key)) out += std::string(" ") + key + "=\"" + Attr(columns_.at(key)) + "\"";
      }
      out += "/>\n";
    }
    for (const bool gift : {false, true})
      if (std::any_of(customs_.begin(), customs_.end(), [&](const CustomColumn& c) { return c.field->gift == gift; }))
        out += std::string("    <custom name=\"") + (gift ? "giftcustoms" : "customs") + "\" progid=\"BVHandler." +
               (gift ? "cCustomDonationHandler" : "cCustomHandler") + "\"/>\n";
    for (const auto& c : customs_)
      if (Checked(*c.field))
        out += "    <custom name=\"check" + c.field->Key() + "\" progid=\"Benivo.ImportCustomCheck\" column=\"" +
               Attr(c.column) + "\" fieldtype=\"" + std::to_string(c.field->type) + "\"" +
               (c.field->listWidth > 0 ? " width=\"" + std::to_string(c.field->listWidth) + "\"" : std::string()) +
               "/>\n";
    if (ChecksEmail()) {
      // A card's address is its own property.
      out += "    <custom name=\"emailcheck\" progid=\"Benivo.ImportEmailCheck\" column=\"" +
             Attr(Cards() ? "Email1Address" : columns_.at("email")) + "\"/>\n";
    }
    out += "  </sourcedata>\n</import>\n";
    return out;
  }

 private:
  static const ImportField* Find(const std::string& key) {
    for (const auto& f : ImportFields())
      if (key == f.key) return &f;
    return nullptr;
  }
  const ImportCustomField* FindCustom(const std::string& key) const {
    for (const auto& f : plan_.customFields)
      if (key == f.Key()) return &f;
    return nullptr;
  }
  bool Has(const std::string& key) const { return columns_.count(key) != 0; }
  std::size_t Mapped() const { return columns_.size(); }
  std::string FieldHandler(const std::string& key) const { return handlers_.at(key); }
  bool Cards() const { return plan_.sourceType == kContactFolderSource; }
  // Whether the rows bring a donor's e-mail address to store (not one that only finds the donor):
  // an address the program's own e-mail dialog refuses leaves its row out.
  bool ChecksEmail() const {
    if (!Has("email")) return false;
    if (plan_.target == ImportTarget::donors) return true;
    return plan_.target == ImportTarget::updates && plan_.match != DonorMatch::email;
  }
  // The row's e-mail address checked right after the donor's row, in a table of its own that is
  // never written (its test is never true): its one field reads the address through the check,
  // which answers kEmailChecked for an address that is empty or valid and the address itself for
  // any other. The field's value map keeps kEmailChecked and fails on anything else, which
  // refuses the value: the record is left out whole (the donor's row rolled back, its later rows
  // not written) and names the address, in a preview too. kEmailChecked is itself a valid
  // address, so no address that is not valid can pass for it.
  void EmailCheck(std::string& out) const {
    if (!ChecksEmail()) return;
    const std::string checked = ImportEmailCheck::kChecked;
    out += NeverWritten("emailcheck", "E-mail address",
                        Field("email", "VARCHAR", 255, "custom::emailcheck{=" + checked + ":?" + checked + "}"));
  }

  // A custom field's value the field cannot take (a date or number its handler cannot read, a
  // list entry or text longer than its column) leaves the row out whole and names it, as a
  // refused gift amount does, rather than being stored empty or as 0. The checks follow the
  // donor's row (whose trace names the record), before the custom-field handlers run: no list
  // entry is added for a row that is then left out. A check box takes any value.
  static bool Checked(const ImportCustomField& field) { return field.type != 6; }
  void CustomChecks(std::string& out) const {
    if (std::none_of(customs_.begin(), customs_.end(), [](const CustomColumn& c) { return Checked(*c.field); })) return;
    std::string fields;
    for (const auto& c : customs_)
      if (Checked(*c.field)) {
        const std::string accepted = ImportCustomCheck::Accepted(c.field->type);
        fields += Field(c.field->Key(), "VARCHAR", 255,
                        "custom::check" + c.field->Key() + "{=" + accepted + ":?" + accepted + "}");
      }
    out += NeverWritten("customcheck", "Custom fields", fields);
  }
  // A table of the map's own that only checks its fields: it is never written (its test is never
  // true), but a value one of its fields refuses leaves the record out.
  static std::string NeverWritten(const std::string& key, const std::string& desc, const std::string& fields) {
    return "    <table name=\"donor_donors\" key=\"" + key + "\" desc=\"" + desc + "\" updateonly=\"true\">\n" + fields +
           "      <test>\n        <testfield type=\"INTEGER\" lhshandler=\"command::static::0\" "
           "rhshandler=\"command::static::1\" operator=\"==\" logic=\"\"/>\n      </test>\n"
           "      <trace linked=\"donor\"/>\n    </table>\n";
  }

  // The custom fields of the donor's row (or of the gift's), filled through the import handlers'
  // custom-field handlers in the stored form of each field's type (a drop-down list's entry found
  // without regard to case, or added to its list). The row is found again once the record's
  // other rows are written, so that a list entry the handler adds is added only for a row that
  // is imported.
  void CustomValues(std::string& out, bool gift) const {
    std::string fields;
    for (const auto& c : customs_) {
      if (c.field->gift != gift) continue;
      const std::int32_t type = c.field->type;
      const char* kind = type == 2 ? "INTEGER" : type == 4 ? "DATE" : type == 7 ? "DOUBLE" : type == 8 ? "CURRENCY" : "VARCHAR";
      fields += Field(c.field->Column(), kind, std::string_view(kind) == "VARCHAR" ? 255 : 0,
                      std::string(gift ? "custom::giftcustoms" : "custom::customs") + "::SRC::" + c.column + "::" +
                          std::to_string(c.field->id));
    }
    if (fields.empty()) return;
    const std::string owner = gift ? "gift" : "donor";
    out += "    <table name=\"" + std::string(gift ? "donor_gifts" : "donor_donors") + "\" key=\"" + owner +
           "_custom\" desc=\"" + (gift ? "Gift" : "Donor") + "\" updateonly=\"true\">\n" + fields +
           Field(gift ? "Id" : "id", "INTEGER", 0, gift ? "field::THIS::Id" : "field::THIS::id", " action=\"PERSIST\"") +
           FoundAgain(owner) + "    </table>\n";
  }

  const char* MatchKey() const {
    switch (plan_.match) {
      case DonorMatch::email: return "email";
      case DonorMatch::name: return "name";
      default: return "number";
    }
  }
  const char* MatchCaption() const {
    switch (plan_.match) {
      case DonorMatch::email: return "donor's e-mail address";
      case DonorMatch::name: return "donor's name as the donor list shows it";
      default: return "donor number";
    }
  }

  // The folder's name: the store of cards is read from the folder above it, where the chosen
  // folder is a folder of its own.
  std::string CardFolderName() const {
    std::string folder = plan_.file;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const auto slash = folder.find_last_of('/');
    return slash == std::string::npos ? folder : folder.substr(slash + 1);
  }
  const char* SourceKind() const {
    return plan_.sourceType == 4 || plan_.sourceType == 7 ? "EXCEL" : "ACCESS";
  }
  // The providers' own connection string for the file, as the import service opens it; a text
  // file is read from its folder.
  std::string SourceConnection() const {
    std::string folder;
    if (plan_.sourceType == 6) {
      const auto slash = plan_.file.find_last_of('/');
      folder = slash == std::string::npos ? std::string(".") : plan_.file.substr(0, slash);
    }
    std::string cn = modModule::ImportConnectionString(plan_.sourceType, plan_.file, plan_.headers, folder);
    if (cn.empty()) Refuse("Benivo cannot read this kind of file. Choose an Excel, Access, text or CSV file.");
    return cn;
  }
  // The table as the source is named in statements: a worksheet with its "$", a text file as
  // the text driver names it ("gifts#csv").
  std::string SourceTable() const {
    switch (plan_.sourceType) {
      case 4:
      case 7: return "[" + plan_.table + "$]";
      case 6: {
        const auto slash = plan_.file.find_last_of('/');
        std::string name = slash == std::string::npos ? plan_.file : plan_.file.substr(slash + 1);
        const auto dot = name.find_last_of('.');
        if (dot != std::string::npos) name[dot] = '#';
        if (name.find(']') != std::string::npos) Refuse("The file \"" + name + "\" cannot be imported.");
        return "[" + name + "]";
      }
      default: return "[" + plan_.table + "]";
    }
  }

  // The record's name in the record log: the donor's name columns, or the first column mapped.
  std::string Trace(const std::string& indent, const std::string& key, const std::string& description) const {
    std::string out = indent + "<trace key=\"" + key + "\" description=\"" + description + "\">\n";
    std::vector<std::string> shown;
    for (const char* k : {"fullname", "first", "last", "company", "name", "email", "number", "amount"})
      if (Has(k)) shown.push_back(k);
    if (shown.empty() && !columns_.empty()) shown.push_back(columns_.begin()->first);
    for (const auto& k : shown)
      out += indent + "  <tracefield name=\"" + Attr(Cards() ? k : columns_.at(k)) + "\" handler=\"" + Attr(FieldHandler(k)) +
             "\"/>\n";
    return out + indent + "</trace>\n";
  }

  static std::string Field(const std::string& name, const std::string& type, int size, const std::string& handler,
                           const std::string& extra = {}) {
    std::string out = "      <field name=\"" + name + "\" type=\"" + type + "\"";
    if (size > 0) out += " size=\"" + std::to_string(size) + "\"";
    return out + " handler=\"" + Attr(handler) + "\"" + extra + "/>\n";
  }

  // A field read back from the row once it is saved (nothing written to it).
  static std::string StoredField(const std::string& column, const std::string& type) {
    return Field(column, type, 0, "field::THIS::" + column, " action=\"PERSIST\"");
  }

  void DonorFields(std::string& out, bool adding) const {
    for (const auto& [key, column] : DonorColumns()) {
      if (!Has(key)) continue;
      std::string required;
      if (adding && (key == "last" || key == "company" || key == "first")) required = " required=\"ATLEASTONE\"";
      out += Field(column.name, column.type, column.size, FieldHandler(key), required);
    }
  }

  // Which name a whole name's handler text reads: the whole row (one person, or the household of
  // two), or one of the household's two people.
  enum class Person { both, first, second };

  // A part of the whole name as the name engine splits it ("first", "last2", "company").
  std::string NamePart(const std::string& part) const {
    return columns_.at("fullname") + ";;PARSE;;" + part + ";;" + kNameStyle;
  }

  // The donor-information handler's text for `key`: the name parts of `who`, the display name
  // order, and a row of two people made a household.
  std::string DonorInfo(const std::string& key, Person who) const {
    std::string text = "custom::donorinfo::SRC::?IGNORE?";
    const char* own = who == Person::second ? "2" : "";
    for (const char* part : {"prefix", "first", "middle", "last", "suffix"}) text += "::" + NamePart(part + std::string(own));
    if (who != Person::both) text += "::?IGNORE?";
    else text += "::" + (Has("company") ? columns_.at("company") : NamePart("company"));
    for (const char* part : {"prefix2", "first2", "middle2", "last2", "suffix2"})
      text += "::" + (who == Person::both ? NamePart(part) : std::string("?IGNORE?"));
    return text + "::?IGNORE?::" + key + "::" + std::to_string(plan_.displayOrder) + "::0::" +
           (who == Person::both ? "1" : "0");
  }

  // The fields every donor the import adds has: what a donor entered by hand starts with (a
  // list the file fills keeps the file's value), the dates and the last action the donors
  // module's refresh after an import looks for, and its id read back.
  void NewDonorFields(std::string& out) const {
    if (plan_.newDonorDefaults.empty()) out += Field("FKstatus", "INTEGER", 0, "command::static::1");
    for (const auto& d : plan_.newDonorDefaults) {
      const bool fromFile = std::any_of(std::begin(kDonorLists), std::end(kDonorLists), [&](const ListedColumn& l) {
        return Has(l.key) && com::ToLower(l.column) == com::ToLower(d.column);
      });
      if (!fromFile) out += Field(d.column, d.type, d.type == "VARCHAR" ? 255 : 0, "command::static::" + d.value);
    }
    // A receipting the defaults do not give is the row's own once written (the table's default).
    for (const auto& r : kDonorReceipting)
      if (std::none_of(plan_.newDonorDefaults.begin(), plan_.newDonorDefaults.end(),
                       [&](const ImportPlan::DefaultField& d) { return com::EqualsNoCase(d.column, r.column); }))
        out += StoredField(r.column, r.type);
    out += Field("deleted", "BOOLEAN", 0, "command::static::False");
    out += Field("dateEntered", "DATE", 0, "command::now");
    out += Field("lastAction", "VARCHAR", 255, "command::static::IMPORTED");
    out += Field("dateLastAction", "DATE", 0, "command::now");
    out += Field("id", "INTEGER", 0, "field::THIS::id", " action=\"PERSIST\"");
  }

  void NewDonor(std::string& out) const {
    out += "    <table name=\"donor_donors\" key=\"donor\" desc=\"Donor\">\n";
    DonorFields(out, true);
    if (Has("fullname")) {
      // A whole name through the name engine: the first names ("Ana & Luis") and the last name
      // of the donor, a household when the name is of two people; the titles are the people's.
      out += Field("fName", "VARCHAR", 255, DonorInfo("FIRSTNAME", Person::both), " required=\"ATLEASTONE\"");
      out += Field("lName", "VARCHAR", 255, DonorInfo("LASTNAME", Person::both), " required=\"ATLEASTONE\"");
      if (!Has("company"))
        out += Field("CompanyName", "VARCHAR", 255, "custom::names::SRC::" + NamePart("company"),
                     " required=\"ATLEASTONE\"");
      // The first person's title, middle name and suffix.
      const std::pair<const char*, const char*> parts[] = {{"title", "prefix"}, {"mName", "middle"}, {"suffix", "suffix"}};
      for (const auto& [column, part] : parts)
        out += Field(column, "VARCHAR", 255, "custom::names::SRC::" + NamePart(part));
      out += Field("display", "VARCHAR", 255, DonorInfo("DISPLAYNAMETRACE", Person::both));
      out += Field("profile", "INTEGER", 0, DonorInfo("PROFILE", Person::both));
      // The salutations and addressees the field handler builds from the name's one or two
      // people.
      const std::pair<const char*, const char*> texts[] = {{"salutationFormal", "household_salutation_formal"},
                                                           {"salutationInformal", "household_salutation_informal"},
                                                           {"addresseeFormal", "household_addressee_formal"},
                                                           {"addresseeInformal", "household_addressee_informal"}};
      for (const auto& [column, part] : texts)
        out += Field(column, "VARCHAR", 255, "custom::names::SRC::" + NamePart(part));
    } else {
      out += Field("display", "VARCHAR", 255, "custom::display");
      // The display name, profile, salutations and addressees as a donor entered by hand has
      // them (a card's from its own names).
      out += Field("profile", "INTEGER", 0, "custom::display::PROFILE");
      for (const char* text : {"salutationFormal", "salutationInformal", "addresseeFormal", "addresseeInformal"})
        out += Field(text, "VARCHAR", 255, "custom::display::" + com::ToUpper(text));
    }
    out += Field("entitytype", "INTEGER", 0, "command::static::0");
    for (const auto& listed : kDonorLists)
      if (Has(listed.key))
        out += Field(listed.column, "INTEGER", 0,
                     "custom::lists::SRC::" + columns_.at(listed.key) + "::" + listed.kind);
    NewDonorFields(out);
    out += Trace("      ", "Name", "Donor");
    out += "    </table>\n";
  }

  // The table's test that the whole name made the donor a household (profile 3).
  static std::string HouseholdTest() {
    return "      <test>\n        <testfield type=\"INTEGER\" lhshandler=\"lookup::donor::profile\" "
           "rhshandler=\"command::static::3\" operator=\"==\" logic=\"\"/>\n      </test>\n";
  }

  // The household's roles of its members' relationships, as a household made on the donor
  // pages has them.
  static void HouseholdRoles(std::string& out) {
    for (const auto& [name, value] : {std::pair{"memberrole", "Household Member"}, std::pair{"householdrole", "Household"}})
      out += std::string("    <query name=\"") + name + "\" query=\"SELECT id FROM donor_list_roles WHERE [type] = 3 AND "
             "[value] = '" + value + "'\">\n      <field name=\"id\" type=\"INTEGER\" default=\"0\"/>\n    </query>\n";
  }

  // A household's two people, each a donor of their own with their title and names, their own
  // address row, salutations and addressees, related to the household both ways as its members.
  void Members(std::string& out) const {
    for (const Person who : {Person::first, Person::second}) {
      const std::string key = who == Person::first ? "member1" : "member2";
      const std::string own = who == Person::second ? "2" : "";
      out += "    <table name=\"donor_donors\" key=\"" + key + "\" desc=\"Household member\">\n";
      const std::pair<const char*, const char*> parts[] = {
          {"title", "prefix"}, {"fName", "first"}, {"mName", "middle"}, {"lName", "last"}, {"suffix", "suffix"}};
      for (const auto& [column, part] : parts)
        out += Field(column, "VARCHAR", 255, "custom::names::SRC::" + NamePart(part + own),
                     std::string_view(column) == "fName" ? " required=\"YES\"" : "");
      out += Field("display", "VARCHAR", 255, DonorInfo("DISPLAYNAMETRACE", who));
      out += Field("profile", "INTEGER", 0, "command::static::0");
      out += Field("entitytype", "INTEGER", 0, "command::static::0");
      NewDonorFields(out);
      out += HouseholdTest() + "      <trace linked=\"donor\"/>\n    </table>\n";
      if (HasAddress()) AddressRow(out, key + "_address", key);
      if (who == Person::first) StoredProfile(out, key);
      MemberTexts(out, key, who);
      const std::pair<const char*, const char*> ways[] = {{"member", "household"}, {"household", "member"}};
      for (const auto& [from, to] : ways) {
        const std::string fromKey = std::string_view(from) == "member" ? key : "donor";
        const std::string toKey = std::string_view(to) == "member" ? key : "donor";
        out += "    <table name=\"donor_donor_relationships\" key=\"" + key + "_" + from + "\" desc=\"Relationship\">\n";
        out += Field("FKDonorId", "INTEGER", 0, "lookup::" + fromKey + "::id", " required=\"NONZERONUMBER\"");
        out += Field("FKRelatedToId", "INTEGER", 0, "lookup::" + toKey + "::id", " required=\"NONZERONUMBER\"");
        out += Field("DonorRoleId", "INTEGER", 0, std::string("query::") + from + "role::id", " required=\"NONZERONUMBER\"");
        out += Field("DonorRelatedToRoleId", "INTEGER", 0, std::string("query::") + to + "role::id",
                     " required=\"NONZERONUMBER\"");
        out += Field("id", "INTEGER", 0, "field::THIS::id", " action=\"PERSIST\"");
        out += Written(key) + "    </table>\n";
      }
    }
  }

  // The row the donor-information handler reads a donor's stored profile from
  // (donor_donors_persist_profile): the first member's own row once written, whose profile is
  // an individual's (the value it has already). Both members are individuals, so it serves the
  // second as well. It takes part only when that row was written: a table that only updates and
  // finds no row ends its record.
  static void StoredProfile(std::string& out, const std::string& member) {
    out += "    <table name=\"donor_donors\" key=\"donor_donors_persist_profile\" desc=\"Household member\" "
           "updateonly=\"true\">\n";
    out += Field("profile", "INTEGER", 0, "command::static::0");
    out += Field("id", "INTEGER", 0, "field::THIS::id", " action=\"PERSIST\"");
    out += FoundAgain(member) + "    </table>\n";
  }

  // The condition that finds the row the table `key` wrote for this record, and the test that
  // it was written. A preview writes no row and so has no id to find it by: the table is then
  // skipped for the record, since an update-only table that finds no row would end the record
  // there and leave it out of the preview's record log.
  static std::string FoundAgain(const std::string& key) {
    return "      <update action=\"UPDATE\" defaultAction=\"UPDATE\">\n"
           "        <updatefield name=\"id\" type=\"INTEGER\" handler=\"lookup::" + key +
           "::id\" operator=\"=\" logic=\"\" required=\"YES\"/>\n      </update>\n      <test>\n" + WrittenField(key) +
           "        <testfield type=\"INTEGER\" lhshandler=\"lookup::" + key +
           "::id\" rhshandler=\"command::static::0\" operator=\"&gt;\" logic=\"AND\"/>\n      </test>\n";
  }

  // A member's own salutations and addressees, as the donor-information handler builds them for
  // one person, and the member's row pointing at its own address.
  void MemberTexts(std::string& out, const std::string& member, Person who) const {
    out += "    <table name=\"donor_donors\" key=\"" + member + "_texts\" desc=\"Household member\" updateonly=\"true\">\n";
    const std::pair<const char*, const char*> texts[] = {{"salutationFormal", "SALUTATIONFORMAL"},
                                                         {"salutationInformal", "SALUTATIONINFORMAL"},
                                                         {"addresseeFormal", "ADDRESSEEFORMAL"},
                                                         {"addresseeInformal", "ADDRESSEEINFORMAL"}};
    // OVERWRITE: the row is found, and a found row keeps a column whose handler names ?IGNORE?.
    for (const auto& [column, key] : texts)
      out += Field(column, "VARCHAR", 255, DonorInfo(key, who), " action=\"OVERWRITE\"");
    if (HasAddress())
      for (const char* column : {"FKPrimary", "FKMailing"})
        out += Field(column, "INTEGER", 0, "lookup::" + member + "_address::id");
    out += Field("id", "INTEGER", 0, "field::THIS::id", " action=\"PERSIST\"");
    out += FoundAgain(member) + "    </table>\n";
  }

  // An address row `key` of the donor the table `owner` wrote, with the row's address columns;
  // the state and the country are entries of their code lists, found by their text or added to
  // the list.
  void AddressRow(std::string& out, const std::string& key, const std::string& owner) const {
    out += "    <table name=\"donor_contactInfo_addresses\" key=\"" + key + "\" desc=\"Address\">\n";
    out += Field("FKdonorId", "INTEGER", 0, "relate::" + owner + "::id", " required=\"NONZERONUMBER\"");
    out += Field("name", "VARCHAR", 255, "command::static::Home");
    const std::pair<const char*, const char*> parts[] = {
        {"street", "address1"}, {"street2", "address2"}, {"city", "city"}, {"zip", "zip"}};
    for (const auto& [part, column] : parts)
      if (Has(part))
        out += Field(column, "VARCHAR", std::string_view(column) == "zip" ? 50 : 255, FieldHandler(part),
                     " required=\"ATLEASTONE\"");
    const std::pair<const char*, const char*> listed[] = {{"state", "FKstate"}, {"country", "FKcountry"}};
    for (const auto& [part, column] : listed)
      if (Has(part))
        out += Field(column, "INTEGER", 0, "custom::lists::SRC::" + columns_.at(part) + "::" + com::ToUpper(part),
                     " required=\"ATLEASTONE\"");
    out += Field("id", "INTEGER", 0, "field::THIS::id", " action=\"PERSIST\"");
    out += Written(owner) + "      <trace linked=\"donor\"/>\n    </table>\n";
  }

  bool HasAddress() const {
    return Has("street") || Has("street2") || Has("city") || Has("zip") || Has("state") || Has("country");
  }

  // The donor's address, e-mail and phone as the contact tables hold them; the state and the
  // country are entries of their code lists, found by their text or added to the list.
  void ContactRows(std::string& out) const {
    if (HasAddress()) AddressRow(out, "address", "donor");
    const std::pair<const char*, const char*> single[] = {{"email", "donor_contactInfo_emails"},
                                                          {"phone", "donor_contactInfo_phones"}};
    for (const auto& [key, table] : single) {
      if (!Has(key)) continue;
      out += "    <table name=\"" + std::string(table) + "\" key=\"" + key + "\" desc=\"" +
             (std::string_view(key) == "email" ? "E-mail" : "Phone") + "\">\n";
      out += Field("FKdonorId", "INTEGER", 0, "relate::donor::id", " required=\"NONZERONUMBER\"");
      out += Field("name", "VARCHAR", 255, "command::static::Home");
      out += Field("value", "VARCHAR", 255, FieldHandler(key), " required=\"YES\"");
      out += Field("id", "INTEGER", 0, "field::THIS::id", " action=\"PERSIST\"");
      out += DonorWritten() + "      <trace linked=\"donor\"/>\n    </table>\n";
    }
    ContactLinks(out);
  }

  // The new donor's row points at its address, e-mail and phone rows, as the donor's own page
  // and the contact refresh read them: the row is found again by its id and the ids written.
  void ContactLinks(std::string& out) const {
    const bool address = HasAddress();
    if (!address && !Has("email") && !Has("phone")) return;
    out += "    <table name=\"donor_donors\" key=\"links\" desc=\"Donor\" updateonly=\"true\">\n";
    if (address) {
      out += Field("FKPrimary", "INTEGER", 0, "lookup::address::id");
      out += Field("FKMailing", "INTEGER", 0, "lookup::address::id");
    }
    if (Has("email")) out += Field("FKEmail", "INTEGER", 0, "lookup::email::id");
    if (Has("phone")) out += Field("FKPhone", "INTEGER", 0, "lookup::phone::id");
    // The row's own key among the columns read, so that the change goes to this row alone and
    // not to another one with the same values.
    out += Field("id", "INTEGER", 0, "field::THIS::id", " action=\"PERSIST\"");
    out += FoundAgain("donor") + "    </table>\n";
  }

  // A donor already in the database, found by the match column among the donors not deleted;
  // an update writes the mapped fields into it.
  void FoundDonor(std::string& out) const {
    out += "    <table name=\"donor_donors\" key=\"donor\" desc=\"Donor\" updateonly=\"true\">\n";
    if (plan_.target == ImportTarget::updates) {
      DonorFields(out, false);
      out += Field("lastAction", "VARCHAR", 255, "command::static::IMPORTED - UPDATED");
      out += Field("dateLastAction", "DATE", 0, "command::now");
    }
    out += Field("id", "INTEGER", 0, "field::THIS::id", " action=\"PERSIST\"");
    // A found donor's own receipting, for its gift's payment.
    if (plan_.target == ImportTarget::gifts)
      for (const auto& r : kDonorReceipting) out += StoredField(r.column, r.type);
    const char* column = plan_.match == DonorMatch::email ? "email" : plan_.match == DonorMatch::name ? "display" : "id";
    const char* type = plan_.match == DonorMatch::number ? "INTEGER" : "VARCHAR";
    out += "      <update action=\"UPDATE\" defaultAction=\"UPDATE\">\n";
    out += "        <updatefield name=\"" + std::string(column) + "\" type=\"" + type + "\" handler=\"" +
           Attr(FieldHandler(MatchKey())) + "\" operator=\"=\" logic=\"\" required=\"YES\"/>\n";
    out += "        <updatefield name=\"deleted\" type=\"BOOLEAN\" handler=\"command::static::False\" operator=\"=\" "
           "logic=\"AND\"/>\n";
    out += "      </update>\n";
    // A row whose match cell is empty or only blanks finds no donor: its empty text would
    // otherwise find a donor whose e-mail or display name is stored as an empty text, and book
    // the row's gift to that donor.
    out += "      <test>\n        <testfield type=\"BOOLEAN\" lhshandler=\"" +
           Attr("command::isempty::SRC::" + columns_.at(MatchKey())) +
           "\" rhshandler=\"command::static::False\" operator=\"==\" logic=\"\"/>\n      </test>\n";
    out += Trace("      ", "Name", "Donor");
    out += "    </table>\n";
  }

  // A row that points at the donor is written only when the donor's row was: a record whose
  // donor is left out leaves no address, e-mail or gift of nobody.
  static std::string DonorWritten() { return Written("donor"); }
  // The table's test that the row of the table `key` was written for this record.
  static std::string Written(const std::string& key) { return "      <test>\n" + WrittenField(key) + "      </test>\n"; }
  static std::string WrittenField(const std::string& key) {
    return "        <testfield type=\"BOOLEAN\" lhshandler=\"lookup::" + key + "::hasrecord\" "
           "rhshandler=\"command::static::True\" operator=\"==\" logic=\"\"/>\n";
  }

  void Gift(std::string& out) const {
    if (!Has("amount")) return;
    // The importer checks a table's fields in order and stops at the first that fails: the
    // amount and the date come before the donor, so that a preview, which writes no donor and
    // so has none for the gift, still names an amount or a date their types refuse.
    out += "    <table name=\"donor_gifts\" key=\"gift\" desc=\"Gift\">\n";
    out += Field("Amount", "CURRENCY", 0, FieldHandler("amount"), " required=\"YES\"");
    if (Has("date")) out += Field("GiftDate", "DATE", 0, FieldHandler("date"), " required=\"YES\"");
    else out += Field("GiftDate", "DATE", 0, "command::now");
    out += Field("DonorId", "INTEGER", 0, "lookup::donor::id", " required=\"NONZERONUMBER\"");
    if (Has("giftnotes")) out += Field("notes", "LONGVARCHAR", 0, FieldHandler("giftnotes"));
    out += Field("FKfund", "INTEGER", 0, "command::static::" + std::to_string(plan_.giftFund));
    out += Field("FKcampaign", "INTEGER", 0, "command::static::" + std::to_string(plan_.giftCampaign));
    out += Field("FKsource", "INTEGER", 0, "command::static::" + std::to_string(plan_.giftAppeal));
    // `created` is the gift's own date, as a gift saved by hand stores it (the smart lists'
    // donation date and the gift lists read it); the day of the import is `dateEntered`.
    out += Field("created", "DATE", 0, Has("date") ? FieldHandler("date") : std::string("command::now"));
    out += Field("dateEntered", "DATE", 0, "command::now");
    out += Field("deleted", "BOOLEAN", 0, "command::static::False");
    out += Field("pledge", "BOOLEAN", 0, "command::static::False");
    out += Field("Acknowledged", "BOOLEAN", 0, "command::static::False");
    out += Field("acknowledgedMailingList", "BOOLEAN", 0, Static(plan_.giftAcknowledgement));
    // A gift saved by hand names receipt group 1; its payment carries the donor's own.
    out += Field("FKdefaultReceiptGroup", "INTEGER", 0, "command::static::1");
    out += Field("Id", "INTEGER", 0, "field::THIS::Id", " action=\"PERSIST\"");
    out += DonorWritten() + "      <trace linked=\"donor\"/>\n    </table>\n";
    // The gift's payment, as a gift entered by hand has one: received in full on its date.
    out += "    <table name=\"donor_gifts_payments\" key=\"payment\" desc=\"Payment\">\n";
    out += Field("giftId", "INTEGER", 0, "relate::gift::Id", " required=\"NONZERONUMBER\"");
    if (Has("paymenttype")) {
      // The payment type named by the column, through the mapping the wizard gives the import
      // handlers' payment type handler before the run. A value it has no mapping for gets the
      // type the handler chooses from the payment's details, which come before it: none are
      // imported, so that is the import's own type (securityShares 0 seeks no security type).
      out += Field("checkNumber", "VARCHAR", 50, "command::static::");
      out += Field("checkDate", "DATE", 0, "command::static::");
      out += Field("creditAccountNumber", "VARCHAR", 255, "command::static::");
      out += Field("transactionId", "VARCHAR", 255, "command::static::");
      out += Field("securityCompany", "VARCHAR", 255, "command::static::");
      out += Field("securityShares", "INTEGER", 0, "command::static::0");
      out += Field("paymentType", "INTEGER", 0, "custom::paymenttypes::SRC::" + columns_.at("paymenttype") + "::payment",
                   " required=\"NONZERONUMBER\"");
    } else {
      out += Field("paymentType", "INTEGER", 0, "command::static::" + std::to_string(kImportPaymentType));
    }
    out += Field("expectedAmount", "CURRENCY", 0, FieldHandler("amount"));
    out += Field("actualAmount", "CURRENCY", 0, FieldHandler("amount"));
    // Receipted in full, as the gift wizard receipts a gift whose receipted amount is not asked
    // for: the table's default of 0 would print the whole gift on its receipt as not eligible.
    out += Field("receiptedAmount", "CURRENCY", 0, FieldHandler("amount"));
    const std::string date = Has("date") ? FieldHandler("date") : std::string("command::now");
    out += Field("expectedDate", "DATE", 0, date);
    out += Field("actualDate", "DATE", 0, date);
    out += Field("FKFund", "INTEGER", 0, "command::static::" + std::to_string(plan_.giftFund));
    // Receipted as the donor's gifts are: the donor's receipt flag and receipt group (a new
    // donor's are its defaults, a found one's its own), so that it waits for its receipt.
    out += Field("receipt", "BOOLEAN", 0, "lookup::donor::receiptgifts");
    out += Field("FKreceiptGroup", "INTEGER", 0, "lookup::donor::FKdefaultReceiptGroup");
    out += Field("acknowledged", "BOOLEAN", 0, "command::static::False");
    out += Field("acknowledgedMailingList", "BOOLEAN", 0, Static(plan_.giftAcknowledgement));
    out += Field("id", "INTEGER", 0, "field::THIS::id", " action=\"PERSIST\"");
    out += Written("gift") + "      <trace linked=\"donor\"/>\n    </table>\n";
    // The payment's ledger row, as a gift saved by hand has it: the fund's debit and credit
    // accounts for the payment's type and the fund's class, which the import handlers' field
    // handler reads once a run.
    out += "    <table name=\"donor_gifts_payments_transactions\" key=\"ledger\" desc=\"Ledger\">\n";
    out += Field("FKPayment", "INTEGER", 0, "relate::payment::id", " required=\"NONZERONUMBER\"");
    out += Field("FKFund", "INTEGER", 0, "command::static::" + std::to_string(plan_.giftFund));
    out += Field("FKDebitAccount", "INTEGER", 0, "custom::ledger::SRC::DEBIT::ACCOUNT::payment::payment");
    out += Field("FKCreditAccount", "INTEGER", 0, "custom::ledger::SRC::CREDIT::ACCOUNT::payment::payment");
    out += Field("FKClass", "INTEGER", 0, "custom::ledger::SRC::CLASS::CLASS::payment");
    out += Field("Amount", "CURRENCY", 0, FieldHandler("amount"));
    out += Field("Action", "VARCHAR", 50, "command::static::Gift");
    out += Field("Active", "BOOLEAN", 0, "command::static::True");
    out += Field("transactionDate", "DATE", 0, "command::now");
    out += Field("lastActionBy", "INTEGER", 0, "command::static::" + std::to_string(plan_.userId));
    out += Written("payment") + "      <trace linked=\"donor\"/>\n    </table>\n";
    if (plan_.giftAcknowledgement) AcknowledgementMember(out);
  }

  // The payment's membership of the acknowledgement mailing list, as a gift saved by hand joins
  // it (the list's GUID is the table's empty default, the saved list's own members).
  static void AcknowledgementMember(std::string& out) {
    out += "    <table name=\"donor_mailing_lists\" key=\"acknowledgement\" desc=\"Mailing list\">\n";
    out += Field("FKListId", "INTEGER", 0, "command::static::" + std::to_string(kAcknowledgementList));
    out += Field("FKContentId", "INTEGER", 0, "relate::payment::id", " required=\"NONZERONUMBER\"");
    out += Field("id", "INTEGER", 0, "field::THIS::id", " action=\"PERSIST\"");
    out += Written("payment") + "      <trace linked=\"donor\"/>\n    </table>\n";
  }

  static std::string Static(bool value) { return value ? "command::static::True" : "command::static::False"; }

  const ImportPlan& plan_;
  std::map<std::string, std::string> columns_;   // field key, the file's column
  std::map<std::string, std::string> handlers_;  // field key, the handler text that reads it
  struct CustomColumn {
    const ImportCustomField* field;
    std::string column;
  };
  std::vector<CustomColumn> customs_;  // the custom fields mapped, in the mapping's order
};

}  // namespace

const std::vector<ImportField>& ImportFields() {
  static const std::vector<ImportField> fields = {
      {"number", "Donor number", true, true},
      {"name", "Donor name (as the donor list shows it)", true, false},
      {"title", "Title", false, true},
      {"first", "First name", false, true},
      {"middle", "Middle name", false, true},
      {"last", "Last name", false, true},
      {"suffix", "Suffix", false, true},
      {"fullname", "Full name (one or two people)", false, true},
      {"company", "Organisation", false, true},
      {"category", "Donor category", false, true},
      {"source", "Donor source", false, true},
      {"email", "E-mail address", true, true},
      {"phone", "Phone", false, true},
      {"street", "Street", false, true},
      {"street2", "Street, second line", false, true},
      {"city", "City", false, true},
      {"zip", "Postal code", false, true},
      {"state", "State/Province", false, true},
      {"country", "Country", false, true},
      {"notes", "Notes on the donor", false, true},
      {"amount", "Gift amount", true, true},
      {"date", "Gift date", true, true},
      {"giftnotes", "Notes on the gift", true, true},
      {"paymenttype", "Payment type", true, true},
  };
  return fields;
}

std::string ImportCustomField::Key() const { return (gift ? "giftcustom" : "custom") + std::to_string(id); }

std::string ImportCustomField::MappingCaption() const {
  return caption + (gift ? " (gift's custom field)" : " (donor's custom field)");
}

std::string ImportCustomField::Column() const { return (type == 2 ? "FKcustom" : "custom") + std::to_string(id); }

bool ImportCustomFieldOffered(const ImportCustomField& field, ImportTarget target) {
  return field.gift ? target != ImportTarget::updates : target != ImportTarget::gifts;
}

bool ImportFieldOffered(const ImportField& field, ImportTarget target) {
  const std::string_view key = field.key;
  const bool gift = key == "amount" || key == "date" || key == "giftnotes" || key == "paymenttype";
  switch (target) {
    case ImportTarget::gifts: return field.gifts;
    // A whole name, a state, a country and the code lists' entries are written only with a new
    // donor's rows.
    case ImportTarget::updates:
      return (field.donors && !gift && key != "state" && key != "country" && key != "fullname" && key != "category" &&
              key != "source") ||
             key == "name";
    default: return field.donors && key != "number";
  }
}

ImportTarget ParseImportTarget(const std::string& word) {
  const std::string w = com::AsciiLower(word);
  if (w == "donors" || w == "new") return ImportTarget::donors;
  if (w == "updates" || w == "update") return ImportTarget::updates;
  if (w == "gifts") return ImportTarget::gifts;
  Refuse("Choose what the file holds: new donors, changes to donors or gifts.");
}

DonorMatch ParseDonorMatch(const std::string& word) {
  const std::string w = com::AsciiLower(word);
  if (w == "number" || w.empty()) return DonorMatch::number;
  if (w == "email") return DonorMatch::email;
  if (w == "name") return DonorMatch::name;
  Refuse("Choose how each row finds its donor: by donor number, e-mail address or name.");
}

std::vector<std::pair<std::string, std::string>> ParseImportColumns(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto eq = line.find('=');
    if (eq != std::string::npos && eq > 0 && eq + 1 < line.size()) out.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    start = end + 1;
  }
  return out;
}

std::string ImportMapXml(const ImportPlan& plan) { return MapWriter(plan).Write(); }

std::string RefusedValueText(const std::string& tableColumn, const std::string& value,
                             const std::vector<ImportCustomField>& customs) {
  const auto dot = tableColumn.find('.');
  const std::string table = tableColumn.substr(0, dot), column = dot == std::string::npos ? "" : tableColumn.substr(dot + 1);
  for (const auto& custom : customs)
    if (column == custom.Key()) {
      const auto why = ImportCustomCheck::Refusal(custom.type, com::Variant(value), custom.listWidth);
      return "The value \"" + value + "\" of the custom field \"" + custom.caption + "\" " +
             why.value_or("cannot be imported into this field") + ".";
    }
  // The field key each column the map writes is filled from.
  std::string key;
  if (table == "donor_donors") {
    for (const auto& [k, c] : DonorColumns())
      if (com::EqualsNoCase(column, c.name)) key = k;
  } else {
    static const std::map<std::string, std::string> columns = {
        {"amount", "amount"},         {"expectedamount", "amount"}, {"actualamount", "amount"},
        {"giftdate", "date"},         {"expecteddate", "date"},     {"actualdate", "date"},
        {"notes", "giftnotes"},       {"address1", "street"},       {"address2", "street2"},
        {"city", "city"},             {"zip", "zip"}};
    if (const auto found = columns.find(com::AsciiLower(column)); found != columns.end()) key = found->second;
    if (com::EqualsNoCase(column, "value")) key = table == "donor_contactInfo_emails" ? "email" : "phone";
  }
  std::string field = column;
  for (const auto& f : ImportFields())
    if (key == f.key) field = com::AsciiLower(f.caption);
  const std::string quoted = "\"" + value + "\"";
  // Only the e-mail check refuses an address (a text column takes any text).
  if (key == "email") return "The e-mail address " + quoted + " is not valid; an e-mail address is written such as name@example.org.";
  if (key == "amount") return "The " + field + " " + quoted + " is not a number.";
  if (key == "date") return "The " + field + " " + quoted + " is not a valid date.";
  return "The " + field + " " + quoted + " cannot be imported into this field.";
}

}  // namespace benivo
