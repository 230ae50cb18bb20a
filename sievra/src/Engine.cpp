// The SQL generation of a saved list (SmartListEngine): the where document of the active
// sets, the exclusion query, the select list, the joins the builder schema declares, the
// where clause of the criteria, derived tables with custom periods and distances, the sort,
// the row limit and the list type's fixed criteria, handed to an item list.
//
// The texts follow the builder schema's formulas exactly (their blanks included), so the
// statements are the same for every reader; what differs from a plain reading of the design
// is where it would widen a list or let a value change a statement: those cases raise.
#include "sievra/Engine.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>

#include "com/error.h"
#include "com/late.h"
#include "procedures/clock.h"
#include "procedures/common.h"
#include "procedures/international.h"
#include "sievra/DateExpression.h"
#include "sievra/Filters.h"
#include "sievra/Schema.h"
#include "sievra/SmartList.h"
#include "host.h"
#include "kept_statements.h"
#include "text.h"
#include "xml/document.h"
#include "xml/node.h"
#include "xml/node_list.h"

namespace sievra {

using namespace text;  // the shared helpers (text.h)

namespace {

using NodePtr = com::ComPtr<xml::Node>;

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
std::string Attr(const xml::Node& n, const char* name) { return n.Attribute(name).value_or(""); }
// An attribute looked up without regard to the case of its name.
std::string AttrNoCase(const xml::Node& n, const std::string& upperName, bool* found = nullptr) {
  auto attrs = n.attributes();
  for (std::int32_t i = 0; attrs && i < attrs->length(); ++i) {
    auto a = attrs->item(i);
    if (Upper(a->nodeName()) == upperName) {
      if (found) *found = true;
      return a->nodeValue().ToString();
    }
  }
  if (found) *found = false;
  return {};
}
std::vector<NodePtr> Elements(const xml::Node& parent) {
  std::vector<NodePtr> out;
  for (auto c = parent.firstChild(); c; c = c->nextSibling())
    if (c->Type() == xml::NodeType::Element) out.push_back(c);
  return out;
}
NodePtr Child(const xml::Node& parent, const char* name) {
  for (auto c = parent.firstChild(); c; c = c->nextSibling())
    if (c->Type() == xml::NodeType::Element && c->nodeName() == name) return c;
  return {};
}
// The fiscal year's first month and day, as the default values hold them.
std::pair<com::Variant, com::Variant> ReadFiscalYear() {
  com::Variant dv = com::Get(com::Get(com::Get(host::App(), "Modules"), "provider"), "DefaultValues");
  com::Variant month = com::Get(com::Call(dv, "GetDefaultValueByKey", std::int32_t{-2}, "fiscalmonth"), "defaultValue");
  com::Variant day = com::Get(com::Call(dv, "GetDefaultValueByKey", std::int32_t{-2}, "fiscalday"), "defaultValue");
  return {month, day};
}

// A default value as a text to compare: Null and Empty apart from every text.
std::string ValueText(const com::Variant& v) {
  if (v.IsNull()) return std::string(1, '\1') + "null";
  if (v.IsEmpty()) return std::string(1, '\1') + "empty";
  return v.ToString();
}

// The fiscal-year macros of one generation. The month and day are read afresh for every text
// expanded, whether or not it holds a macro: a default value that cannot be read stops the
// generation wherever the macros may stand. What a text that held one was given is noted for
// the list's kept statement, which depends on it.
struct FiscalYear {
  bool used = false;   // a text held a macro
  bool mixed = false;  // the texts that held one were given different values
  std::optional<std::pair<std::string, std::string>> monthDay;  // as ValueText shows them

  std::string Expand(const std::string& text) {
    const auto [month, day] = ReadFiscalYear();
    std::string out = benivo::modCommon::ReplaceFiscalYearMacros(text, month, day);
    if (out != text) {
      const std::pair<std::string, std::string> given{ValueText(month), ValueText(day)};
      if (used && monthDay != given) mixed = true;
      used = true;
      monthDay = given;
    }
    return out;
  }
};

std::string Quoted(const std::string& text) { return benivo::modCommon::VToSQL(com::Variant(text), benivo::icSTRING); }

// A number as a user types it into a criterion: an optional sign, digits with at most one
// decimal point, an optional exponent. Nothing else (no "inf", no hexadecimal) is a number,
// so nothing else reaches a statement unquoted.
bool IsDecimalNumber(const std::string& v) {
  std::size_t i = 0, digits = 0;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
  for (; i < v.size() && std::isdigit(static_cast<unsigned char>(v[i])); ++i) ++digits;
  if (i < v.size() && v[i] == '.')
    for (++i; i < v.size() && std::isdigit(static_cast<unsigned char>(v[i])); ++i) ++digits;
  if (digits == 0) return false;
  if (i < v.size() && (v[i] == 'e' || v[i] == 'E')) {
    ++i;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
    const std::size_t start = i;
    for (; i < v.size() && std::isdigit(static_cast<unsigned char>(v[i])); ++i) {}
    if (i == start) return false;
  }
  return i == v.size();
}

// The builder schema's definitions in maps, read once per generation.
struct SchemaIndex {
  com::Variant holder;
  xml::Node* doc = nullptr;
  std::map<std::string, NodePtr> fields;                           // upper-cased key
  std::map<std::pair<std::string, std::string>, std::string> display;  // list type, upper-cased key
  std::map<std::pair<std::string, std::string>, NodePtr> categories;  // type id, category id
  std::map<std::string, NodePtr> action1Categories;
  std::map<std::pair<std::string, std::string>, NodePtr> types;     // action type, type id
  std::map<std::pair<std::string, std::string>, NodePtr> joins;     // entry, to
  std::map<std::string, NodePtr> tables;
  std::map<std::pair<std::string, std::string>, NodePtr> filters;  // filter type, data type

  void Build(const com::Variant& dom) {
    holder = dom;
    doc = xml::Node::FromDispatch(com::DispatchOf(dom));
    if (!doc) host::Fail("SmartListEngine", "The builder schema is not loaded.");
    auto root = doc->SelectSingleNode("/builder");
    if (!root) host::Fail("SmartListEngine", "The builder schema has no builder element.");
    for (auto& action : Elements(*root)) {
      if (action->nodeName() != "action") continue;
      const std::string at = Attr(*action, "type");
      for (auto& type : Elements(*action)) {
        if (type->nodeName() != "type") continue;
        const std::string tid = Attr(*type, "id");
        types.emplace(std::make_pair(at, tid), type);
        for (auto& c : Elements(*type)) {
          if (c->nodeName() != "category") continue;
          categories.emplace(std::make_pair(tid, Attr(*c, "id")), c);
          if (at == "1") action1Categories.emplace(Attr(*c, "id"), c);
        }
      }
    }
    for (auto& f : doc->SelectNodes("/builder/schema/fields/field")->Nodes()) fields.emplace(Upper(Attr(*f, "key")), f);
    for (auto& uses : doc->SelectNodes("/builder/uses/fields[@type='select']")->Nodes()) {
      const std::string lt = Attr(*uses, "listtype");
      for (auto& f : Elements(*uses)) {
        if (f->nodeName() != "field") continue;
        auto d = Child(*f, "display");
        if (d) display.emplace(std::make_pair(lt, Upper(Attr(*f, "key"))), d->text());
      }
    }
    for (auto& j : doc->SelectNodes("/builder/schema/joins/join")->Nodes())
      for (auto& t : Elements(*j))
        if (t->nodeName() == "table") joins.emplace(std::make_pair(Attr(*j, "entry"), Attr(*t, "to")), t);
    for (auto& t : doc->SelectNodes("/builder/schema/tables/table")->Nodes()) tables.emplace(Attr(*t, "id"), t);
    for (auto& f : doc->SelectNodes("/builder/filters/filter")->Nodes())
      for (auto& d : Elements(*f))
        if (d->nodeName() == "datatype") filters.emplace(std::make_pair(Attr(*f, "type"), Attr(*d, "type")), d);
  }

  FieldDefinition Field(const std::string& key, const std::string& contentType) const {
    FieldDefinition def;
    if (auto it = fields.find(Upper(key)); it != fields.end()) {
      const xml::Node& f = *it->second;
      def.id = Attr(f, "id");
      def.table = Attr(f, "table");
      def.transform = Attr(f, "transform");
      def.type = Attr(f, "type");
      def.s1 = Attr(f, "s1");
      def.s2 = Attr(f, "s2");
      def.e1 = Attr(f, "e1");
      def.e2 = Attr(f, "e2");
      def.o1 = Attr(f, "o1");
      def.o2 = Attr(f, "o2");
      def.subquery = Attr(f, "subquery");
      def.formulas = Attr(f, "formulas");
    }
    auto d = display.find(std::make_pair(contentType, Upper(key)));
    if (d == display.end()) d = display.find(std::make_pair(std::string("common"), Upper(key)));
    if (d != display.end()) def.display = d->second;
    return def;
  }

  CategoryDefinition Category(const std::string& id, const std::string& contentType, std::int32_t actionType) const {
    CategoryDefinition def;
    NodePtr c;
    if (auto it = categories.find(std::make_pair(contentType, id)); it != categories.end()) c = it->second;
    else if (auto it2 = categories.find(std::make_pair(std::string("common"), id)); it2 != categories.end()) c = it2->second;
    else if (actionType == 1) {
      if (auto it3 = action1Categories.find(id); it3 != action1Categories.end()) c = it3->second;
    }
    if (!c) return def;
    auto need = [&](const char* what, bool ok) {
      if (!ok) host::Fail("SmartListEngine.GetCategory", "The criterion category '" + id + "' of the builder schema has no " + what + ".");
    };
    need("type", c->Attribute("type").has_value());
    def.type = Attr(*c, "type");
    need("group", c->Attribute("group").has_value());
    def.group = Attr(*c, "group");
    auto description = Child(*c, "description"), details = Child(*c, "details"), name = Child(*c, "name");
    need("description", static_cast<bool>(description));
    need("details", static_cast<bool>(details));
    need("name", static_cast<bool>(name));
    def.description = description->text();
    def.details = details->text();
    def.name = name->text();
    if (auto sql = Child(*c, "sql")) {
      def.sql = sql->text();
      def.sqlType = Attr(*sql, "type");
    }
    return def;
  }

  NodePtr Type(std::int32_t actionType, const std::string& contentType) const {
    auto it = types.find(std::make_pair(std::to_string(actionType), contentType));
    return it == types.end() ? NodePtr() : it->second;
  }
};

// The index of the builder schema, kept while the schema object and its version stay the same
// (the schema counts a new version whenever its content changes): a list's statement is not
// preceded by a walk of the whole schema each time. The kept schema object is held, so that
// another schema can never come to its address; the holder is never destroyed, so nothing of
// it is let go while the program ends. `read` reads the schema's document (which brings the
// custom fields' criteria up to date and checks what a reader changed there); without it the
// kept index is answered while the schema holds the custom fields as they are, for a list's
// kept statement (none when it does not).
std::shared_ptr<const SchemaIndex> CurrentSchemaIndex(bool read = true) {
  struct Kept {
    com::Variant schema;
    std::uint64_t version = 0;
    std::shared_ptr<const SchemaIndex> index;
  };
  static Kept* kept = new Kept;
  com::Variant schemaObject = com::Get(host::Services(), "Schema");
  auto* schema = dynamic_cast<Schema*>(schemaObject.Deref().RawDispatch());
  const auto same = [&] {
    return schema && kept->index && kept->schema.Deref().RawDispatch() == schemaObject.Deref().RawDispatch() &&
           kept->version == schema->Version();
  };
  if (!read) return same() && schema->HoldsTheCustomFields() ? kept->index : nullptr;
  com::Variant dom = com::Get(schemaObject, "Dom");  // brings the custom fields' criteria up to date
  if (same() && kept->index->doc == xml::Node::FromDispatch(com::DispatchOf(dom))) return kept->index;
  auto index = std::make_shared<SchemaIndex>();
  index->Build(dom);
  if (schema) *kept = Kept{schemaObject, schema->Version(), index};
  return index;
}

struct SelectField {
  std::string key, alias;
};
// A column of the statement's select list: its field, its expression and its alias.
struct SelectedColumn {
  std::string key, alias, expression;
  FieldDefinition def;
};

// Whether a transform reads the list's rows through its own column alone: every qualifier it
// uses names a table it brings in itself (a sub-select's table or alias). Quoted texts and
// numbers are skipped; a qualifier it does not bring in is a column of the list's other tables.
bool ReadsOnlyItsOwnColumn(const std::string& transform) {
  const std::string t = Replaced(transform, "??fieldname??", " ");
  std::vector<std::string> words, qualifiers, brought;  // upper-cased; "" for a sign or a value
  for (std::size_t i = 0; i < t.size();) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    std::string word;
    if (c == '\'' || c == '"') {
      const std::size_t end = t.find(static_cast<char>(c), i + 1);
      i = end == std::string::npos ? t.size() : end + 1;
    } else if (c == '[') {
      const std::size_t end = t.find(']', i);
      if (end == std::string::npos) return false;
      word = t.substr(i + 1, end - i - 1);
      i = end + 1;
    } else if (std::isalpha(c) || c == '_') {
      const std::size_t start = i;
      while (i < t.size() && (std::isalnum(static_cast<unsigned char>(t[i])) || t[i] == '_')) ++i;
      word = t.substr(start, i - start);
    } else if (std::isdigit(c)) {
      while (i < t.size() && (std::isdigit(static_cast<unsigned char>(t[i])) || t[i] == '.')) ++i;
    } else {
      ++i;
      if (std::isspace(c)) continue;
    }
    if (word.empty()) {
      words.emplace_back();
      continue;
    }
    word = Upper(word);
    if (i < t.size() && t[i] == '.') qualifiers.push_back(word);
    const std::string before = words.empty() ? std::string() : words.back();
    if (before == "FROM" || before == "JOIN") brought.push_back(word);
    // A table given an alias is known by the alias alone.
    else if (before == "AS" && words.size() >= 2 && !brought.empty() && brought.back() == words[words.size() - 2])
      brought.back() = word;
    words.push_back(word);
  }
  for (const auto& q : qualifiers)
    if (std::find(brought.begin(), brought.end(), q) == brought.end()) return false;
  return true;
}

struct SortField {
  std::string key, table, order, direction, alias;
};

// The where document's filter attributes.
struct WhereFilter {
  std::string context, cid, description;
  bool ignore = false;
  NodePtr node;
};

}  // namespace

struct SmartListEngine::State {
  std::shared_ptr<const SchemaIndex> schema;
  bool sqlServer = false;
  // The file's day when this generation began (none on a server): presets of the day worked out
  // on it stand while it does.
  std::optional<double> fileDay;
  // The fiscal-year macros of this generation.
  mutable FiscalYear fiscal;
  std::string Fiscal(const std::string& text) const { return fiscal.Expand(text); }
  // What the list's item list was given, in its order, for the statement kept for the list.
  std::vector<ItemListSetting> given;
  // One generation's accumulators.
  com::Variant target;
  bool targetIsTheList = false;  // the item list being built is the list's own (not the exclusions')
  std::vector<SelectField> select;
  std::vector<std::string> from;
  std::vector<SortField> orderBy;
  std::vector<std::pair<std::string, std::string>> rows;
  std::string statement, selectText, fromText, joinPrefix, criteriaText, sortText;
  // The statement's late form (the item list's PageQuery, LateSelect and LateColumns): empty
  // when no computed column can be worked out over the page's rows alone.
  std::string pageStatement, pageSelectText, lateSelect, lateColumns;
  com::ComPtr<xml::Document> whereDocument;
  // Whether a joined table can repeat a row of the entry table, and whether the entry's id is
  // selected: without the first and with the second, DISTINCT removes nothing.
  bool toManyJoin = false, entryIdSelected = false;
  bool distinctNeeded = true;  // the answer of the last generation, kept past Clear
  // Whether this generation reported a column the schema does not define: its statement is not
  // kept, so that every open of the list reports it again.
  bool reported = false;

  void Clear() {
    target = com::Variant();
    targetIsTheList = false;
    select.clear();
    from.clear();
    orderBy.clear();
    rows.clear();
    statement.clear();
    selectText.clear();
    fromText.clear();
    joinPrefix.clear();
    criteriaText.clear();
    sortText.clear();
    pageStatement.clear();
    pageSelectText.clear();
    lateSelect.clear();
    lateColumns.clear();
    whereDocument = nullptr;
    toManyJoin = entryIdSelected = false;
  }

  // ---- the item list being built ----
  void Put(const char* member, const com::Variant& value) {
    com::Put(target, member, value);
    if (targetIsTheList) given.push_back({member, value, false});
  }
  void AppendFilter(const std::string& condition) {
    com::Call(target, "appendfilter", condition);
    if (targetIsTheList) given.push_back({"appendfilter", com::Variant(condition), true});
  }

  // ---- working query document writers ----
  void AddFromTable(const std::string& id) {
    for (const auto& t : from)
      if (t == id) return;
    from.push_back(id);
  }
  void AddSelectField(const std::string& key, const std::string& contentType, bool keyAsAlias = true) {
    for (const auto& f : select)
      if (Upper(f.key) == Upper(key)) return;
    std::string alias;
    if (keyAsAlias) {
      alias = key;
    } else {
      const FieldDefinition def = schema->Field(key, contentType);
      if (!def.transform.empty()) alias = "[" + (def.display.empty() ? def.id : def.display) + "]";
      else if (!def.display.empty()) alias = "[" + def.display + "]";
    }
    select.push_back({key, alias});
  }
  void AddOrderByField(const std::string& key, const std::string& order, const std::string& table,
                       const std::string& direction, const std::string& alias) {
    for (const auto& f : orderBy)
      if (f.key == key) return;
    orderBy.push_back({key, table, order, direction.empty() ? "DESC" : direction, alias});
  }
  void SetRowEntry(const std::string& action, const std::string& count) {
    for (auto& r : rows)
      if (r.first == action) {
        r.second = count;
        return;
      }
    rows.emplace_back(action, count);
  }

  // ---- schema criteria of joins and list types ----
  static std::string OperatorSql(const std::string& op) {
    if (op == "==") return " = ";
    if (op == "!=") return " <> ";
    return " " + op + " ";
  }
  static std::string TypedValueSql(const std::string& type, const std::string& value) {
    const std::string t = Upper(type);
    if (t == "DATE") {
      com::Date d{};
      try {
        d = benivo::modInternational::USStringToDate(value);
      } catch (const com::ComError&) {
        host::Fail("SmartListEngine", "The builder schema compares with \"" + value + "\", which is not a date.");
      }
      return benivo::modCommon::VToSQL(com::Variant(d), benivo::icDATE);
    }
    if (t == "NUMBER" || t == "BOOL") return value;
    return Quoted(value);
  }

  // ---- joins ----
  void AddJoin(const std::string& entry, const std::string& table, std::string& joined, SmartList& list) {
    if (joined.find("," + table + ",") != std::string::npos) return;
    auto it = schema->joins.find(std::make_pair(entry, table));
    if (it == schema->joins.end()) return;
    const xml::Node& t = *it->second;
    const std::string through = Attr(t, "through");
    std::string keywords;
    if (auto j = Child(t, "join")) {
      if (!j->Attribute("type")) host::Fail("SmartListEngine.AddJoin", "The join of " + table + " has no type.");
      keywords = Attr(*j, "type");
    }
    if (Attr(t, "cardinality") != "one") toManyJoin = true;
    joinPrefix += "(";
    std::string c = keywords + " ";
    if (auto ti = schema->tables.find(table); ti != schema->tables.end()) {
      if (!ti->second->Attribute("type")) host::Fail("SmartListEngine.AddJoin", "The table " + table + " has no type.");
      const std::string type = Upper(Attr(*ti->second, "type"));
      if (type == "STANDARD") c += table + " ";
      else if (type == "DERIVED") c += BuildDerivedTable(*ti->second, list);
      joined += table + ",";
    }
    c += " ON ";
    std::string logic;
    const std::string p = through.empty() ? entry : through;
    for (auto& link : Elements(t)) {
      if (link->nodeName() != "link") continue;
      if (!link->Attribute("pfield") || !link->Attribute("cfield"))
        host::Fail("SmartListEngine.AddJoin", "A link of the join of " + table + " lacks its fields.");
      if (link->Attribute("logic")) logic = Attr(*link, "logic");
      c += logic + " " + p + "." + Attr(*link, "pfield") + " = " + table + "." + Attr(*link, "cfield") + " ";
    }
    c += ") ";
    for (auto& cr : Elements(t)) {
      if (cr->nodeName() != "criterion") continue;
      // A join's criterion may name categories (`except`, separated by blanks) whose lists it
      // does not restrict: a donor's own donation list and the list of one payment hold the
      // pledge instalments still expected, other lists do not.
      if (cr->Attribute("except") && HasAnyCategory(list, Attr(*cr, "except"))) continue;
      AppendSchemaCriterion(*cr, table, "SmartListEngine.AddJoin", true);
    }
    if (!through.empty()) {
      AddJoin(table, through, joined, list);
      AddJoin(entry, through, joined, list);
    }
    fromText += c;
  }

  // Whether a filter of the list is of one of the categories named in `cids` (blanks between).
  static bool HasAnyCategory(SmartList& list, const std::string& cids) {
    for (const auto& cid : Split(cids, ' '))
      if (!cid.empty() && HasCategory(list, cid)) return true;
    return false;
  }

  // Whether a filter of the list is of the category `cid`.
  static bool HasCategory(SmartList& list, const std::string& cid) {
    for (const auto& set : list.FilterSets().items) {
      if (!set->filters) continue;
      for (const auto& f : set->filters->items)
        if (f->filter == cid) return true;
    }
    return false;
  }

  // A fixed criterion of the schema into CriteriaText; `parenthesised` for a join criterion.
  void AppendSchemaCriterion(const xml::Node& cr, const std::string& qualifier, const char* source, bool parenthesised) {
    for (const char* a : {"field", "value", "operator", "type"})
      if (!cr.Attribute(a)) host::Fail(source, std::string("A fixed criterion of the builder schema has no ") + a + ".");
    const std::string logic = Attr(cr, "logic");
    const std::string connector = logic.empty() && !criteriaText.empty() ? "AND" : logic;
    const std::string expr = qualifier + "." + Attr(cr, "field") + OperatorSql(Attr(cr, "operator")) +
                             TypedValueSql(Attr(cr, "type"), Attr(cr, "value"));
    if (parenthesised) criteriaText += " " + connector + " (" + expr + ") ";
    else criteriaText += " " + connector + " " + expr + " ";
  }

  void AddSubqueryJoin(const std::string& joinType, const std::string& left, const std::string& sql,
                       const std::string& alias, const std::string& key, const std::string& condition) {
    joinPrefix += "(";
    fromText += " " + joinType + " (" + sql + ") " + alias + " ON " + alias + "." + key + " = " + left + "." + key + ")";
    if (!condition.empty()) criteriaText += " " + std::string(criteriaText.empty() ? "" : "AND") + " " + condition;
  }

  // ---- derived tables, periods, distances ----
  std::string ApplyCustomPeriods(const std::string& text, SmartList& list) {
    // A text that names no period is left as it is: the list's periods (whose bounds may be
    // refused) matter only where a text uses them.
    if (text.find("{PERIOD") == std::string::npos) return text;
    return ApplySection(text, list, "customperiods", true);
  }
  std::string ApplyCustomDistance(const std::string& text, SmartList& list) {
    return ApplySection(text, list, "customdistance", false);
  }
  std::string ApplySection(const std::string& text, SmartList& list, const std::string& section, bool periods) {
    xml::Node* root = xml::Node::FromDispatch(com::DispatchOf(list.Params().Root()));
    if (!root) return text;
    auto node = root->SelectSingleNode("//" + section);
    if (!node) return text;
    // The switch passes in any letter case, but only "true" as written gives the values: a section
    // switched on as "True" or "TRUE" fills its macros with empty values (a period that matches no
    // date, lists that match any record; a distance from 0, 0 in miles).
    const com::Variant active = list.Params().GetValue(section, com::Variant("active"), com::Variant(std::string()),
                                                       com::Missing());
    if (Lower(active.ToString()) != "true") return text;
    const bool exact = Attr(*node, "active") == "true";
    std::string out = text;
    // An attribute a child lacks keeps the value read for the child before it (empty for the
    // first), the way the parameter pages have always written and read these sections.
    const std::vector<std::string> names =
        periods ? std::vector<std::string>{"ID", "TYPE", "KEY", "STARTDATE", "ENDDATE", "CAMPAIGNS", "APPEALS", "FUNDS",
                                           "VIRAVODIREREZIVIZ"}
                : std::vector<std::string>{"ID", "SLONGITUDE", "SLATITUDE", "DISTANCE"};
    std::vector<std::string> values(names.size());
    for (auto& child : Elements(*node)) {
      for (std::size_t i = 0; i < names.size(); ++i) {
        bool found = false;
        std::string v = AttrNoCase(*child, names[i], &found);
        if (found) values[i] = std::move(v);
      }
      // The macros carry the number as the child writes it ("01" names "{PERIOD01START}", which
      // no template holds).
      const std::string& n = values[0];
      if (!exact) {
        out = periods ? ReplacePeriodMacros(out, n, "", "", "", "", "", "", "")
                      : ReplaceDistanceMacros(out, n, com::Variant(std::int32_t{0}), com::Variant(std::int32_t{0}), "mi");
      } else if (periods) {
        out = ReplacePeriodMacros(out, n, values[1], values[3], values[4], values[5], values[6], values[7], values[8]);
      } else {
        // The latitude before the longitude, although they are read the other way round.
        out = ReplaceDistanceMacros(out, n, com::Variant(values[2]), com::Variant(values[1]), values[3]);
      }
    }
    return out;
  }

  std::string Expand(const std::string& text, SmartList& list) {
    return Fiscal(ApplyCustomDistance(ApplyCustomPeriods(text, list), list));
  }

  std::string BuildDerivedTable(const xml::Node& n, SmartList& list) {
    const std::string inner = Attr(n, "subquerytable");
    const std::string excludes = inner.empty() ? std::string() : BuildSubqueryExcludes(Attr(n, "id"), inner, list);
    const std::string alias = n.Attribute("alias").value_or(Attr(n, "id"));
    auto sql = Child(n, "sql");
    if (!sql) return {};
    std::string t = "(";
    for (auto& part : Elements(*sql)) {
      const std::string name = Upper(part->nodeName());
      const std::string text = part->text();
      if (name == "SELECT") {
        t += "SELECT ";
        for (auto& e : Elements(*part)) t += ApplyCustomDistance(e->text(), list) + ", ";
        if (EndsWith(t, ", ")) t = t.substr(0, t.size() - 2) + " ";
      } else if (name == "FROM") {
        t += Expand("FROM " + text + " ", list);
      } else if (name == "WHERE") {
        if (excludes.empty() && !text.empty()) t += Expand("WHERE " + text + " ", list);
      } else if (name == "WHEREXCLUDE") {
        if (!excludes.empty() && !text.empty()) t += Expand("WHERE " + Replaced(text, "*insert@subquery*", excludes) + " ", list);
      } else if (name == "GROUPBY") {
        if (!text.empty()) t += "GROUP BY " + text + " ";
      } else if (name == "HAVING") {
        if (!text.empty()) t += "HAVING " + text + " ";
      } else if (name == "ORDERBY") {
        if (!text.empty()) t += "ORDER BY " + text + " ";
      }
    }
    return t + ") As [" + alias + "] ";
  }

  // A filter's "ignore" read as a Boolean: "true" or "false" in any case, or a number (not 0 is
  // true); missing or unreadable is false.
  static bool IgnoreOf(const std::string& text) {
    if (text.empty()) return false;
    try {
      return com::Variant(text).ToBool();
    } catch (const com::ComError&) {
      return false;
    }
  }

  std::vector<WhereFilter> ExcludeFilters(std::vector<std::vector<WhereFilter>>* sets = nullptr) {
    std::vector<WhereFilter> all;
    if (!whereDocument) return all;
    auto excludes = whereDocument->SelectSingleNode("/where/excludes");
    if (!excludes) return all;
    for (auto& set : Elements(*excludes)) {
      std::vector<WhereFilter> one;
      for (auto& f : Elements(*set)) {
        WhereFilter w{Attr(*f, "context"), Attr(*f, "cid"), Attr(*f, "description"), false, f};
        w.ignore = IgnoreOf(Attr(*f, "ignore"));
        one.push_back(w);
        all.push_back(w);
      }
      if (sets) sets->push_back(one);
    }
    return all;
  }

  std::string BuildSubqueryExcludes(const std::string& tableId, const std::string& inner, SmartList& list) {
    std::string out;
    bool first = true;
    for (auto& w : ExcludeFilters()) {
      if (w.ignore) continue;
      const CategoryDefinition cat = schema->Category(w.cid, list.contentType, list.actionType);
      FieldDefinition fld = schema->Field(cat.sql, list.contentType);
      if (fld.table != tableId) continue;
      fld.table = inner;
      std::string joined;
      const std::string c = Criterion(w.context, cat, fld, IsContextAll(w.context), list, joined, w.cid);
      out += (first ? " (" : " AND (") + c + ") ";
      first = false;
      w.node->SetAttribute("ignore", "true");
    }
    return out;
  }

  // ---- criteria ----
  static bool IsContextAll(const std::string& context) {
    if (context.empty()) return false;
    const auto parts = Split(context, ':');
    return parts.size() >= 2 && Upper(parts[1]) == "ALL";
  }

  std::string CriterionValue(const std::string& value, const FieldDefinition& field, bool like) const {
    const std::string t = Upper(field.type);
    if (t == "NUMBER" || t == "CURRENCY") {
      std::string v;
      for (char ch : value)
        if (ch != '$' && ch != ',') v += ch;
      v = Trim(v);
      if (!IsDecimalNumber(v)) host::Fail("SmartListEngine.CriterionValue", "The value \"" + value + "\" is not a number.");
      return benivo::modCommon::VToSQL(com::Variant(std::strtod(v.c_str(), nullptr)), benivo::icNUMBER);
    }
    if (t == "STRING") {
      std::string v;
      for (char ch : value) {
        if (like && ch == '[') {
          v += "[[]";
          continue;
        }
        if (like && ch == '*') {
          v += '%';
          continue;
        }
        v += ch;
        if (sqlServer ? ch == '\'' : ch == '"') v += ch;
      }
      return v;
    }
    if (t == "DATE") {
      // A preset's expression is worked out by the database once per generation, so that the
      // statement compares with a date literal an index can seek to.
      if (auto bound = RangeBound(value)) return PresetDate(*bound);
      com::Date d{};
      try {
        d = benivo::modInternational::USStringToDate(Trim(value));
      } catch (const com::ComError&) {
        host::Fail("SmartListEngine.CriterionValue", "The value \"" + value + "\" is not a date.");
      }
      return benivo::modCommon::VToSQL(com::Variant(d), benivo::icDATE);
    }
    // Other types: a number as it was written, anything else as a quoted text.
    const std::string v = Trim(value);
    return IsDecimalNumber(v) ? v : Quoted(value);
  }

  // A range's bound the database works out: a preset's expression as the editor wrote it, or a
  // Jet date expression as the schema upgrade writes one (in this dialect).
  std::optional<std::string> RangeBound(const std::string& value) const {
    if (IsPresetExpression(value, sqlServer)) return value;
    return JetDateExpression(value, sqlServer);
  }

  std::map<std::string, std::string> presetDates;  // expression → literal, this generation
  std::map<std::string, std::string> presetTexts;  // expression → the text worked out (its macros expanded)
  std::map<std::string, double> presetValues;      // expression → the date the database gave
  std::string PresetDate(const std::string& expression) const {
    PresetDates({expression});
    return presetDates.at(expression);
  }
  // The presets among one criterion's values (a range's start and end) are worked out together,
  // in one statement: each preset alone would cost the generation a round trip to the server.
  void PresetDates(const std::vector<std::string>& expressions) const {
    auto& cache = const_cast<std::map<std::string, std::string>&>(presetDates);
    auto& texts = const_cast<std::map<std::string, std::string>&>(presetTexts);
    auto& dates = const_cast<std::map<std::string, double>&>(presetValues);
    std::vector<std::string> wanted, expanded;
    for (const auto& e : expressions)
      if (!cache.count(e) && std::find(wanted.begin(), wanted.end(), e) == wanted.end()) wanted.push_back(e);
    if (wanted.empty()) return;
    for (const auto& e : wanted) expanded.push_back(Fiscal(e));
    const std::vector<double> values = DateValues(wanted, expanded);
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      cache[wanted[i]] = benivo::modCommon::VToSQL(com::Variant(com::Date{values[i]}), benivo::icDATE);
      texts[wanted[i]] = expanded[i];
      dates[wanted[i]] = values[i];
    }
  }
  // The dates of `texts` (each a date expression of the database's, that of `expressions` with
  // its macros expanded), worked out by the database in one statement; one that gives no date
  // stops the generation. A date's literal is a function of the date alone, so a kept statement
  // compares the dates.
  static std::vector<double> DateValues(const std::vector<std::string>& expressions, const std::vector<std::string>& texts) {
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < texts.size(); ++i) sql += (i == 0 ? "" : ", ") + texts[i];
    com::Variant rs = com::Call(host::Document(), "Execute", sql);
    const com::Variant fields = com::Get(rs, "Fields");
    std::vector<com::Variant> values;
    for (std::size_t i = 0; i < texts.size(); ++i)
      values.push_back(com::Get(com::Call(fields, "Item", static_cast<std::int32_t>(i)), "Value"));
    com::Call(rs, "Close");
    std::vector<double> dates;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (values[i].IsNull() || values[i].IsEmpty())
        host::Fail("SmartListEngine.CriterionValue", "The date range \"" + expressions[i] + "\" gives no date.");
      dates.push_back(values[i].ToDate().days);
    }
    return dates;
  }

  static bool IsLikeFormula(const std::string& f) { return Upper(f).find(" LIKE ") != std::string::npos; }

  std::string Criterion(const std::string& contextIn, const CategoryDefinition& cat, const FieldDefinition& field, bool all,
                        SmartList& list, std::string& joined, const std::string& cid) {
    std::string context = contextIn;
    auto typeNode = schema->Type(list.actionType, list.contentType);
    if (!typeNode) host::Fail("SmartListEngine.Criterion", "The builder schema has no list type '" + list.contentType + "'.");
    const std::string entry = Attr(*typeNode, "entry");
    // The formulas are those of the field's data type, or of the one it names (a donor's gifts
    // tested in a subquery); the values are prepared by the field's own type either way.
    std::string t = field.formulas.empty() ? field.type : field.formulas;
    auto parts = Split(context, ':');
    if (Lower(field.type) == "date") {
      if (parts.size() >= 5) {
        double flag = 0;
        try {
          flag = com::Variant(Trim(parts[4])).ToDouble();
        } catch (const com::ComError&) {
          host::Fail("SmartListEngine.Criterion", "The criterion " + cid + " has a month-day flag that is not a number.");
        }
        if (flag == 1) {
          static const char* kJet[] = {
              "5:DateAdd(\"d\",-(Day(Date())-1),Date()):DateAdd(\"s\",-1,DateAdd(\"m\",1,dateadd(\"d\",-(Day(Date())-1),Date())))",
              "5:DateAdd(\"m\",-1,DateAdd(\"d\",-(Day(Date())-1),Date())):DateAdd(\"s\",-1,dateadd(\"d\",-(Day(Date())-1),Date()))",
              "5:DateAdd(\"m\",{XUNITVALUE}*-1,DateAdd(\"d\",-(Day(Date())-1),Date())):DateAdd(\"s\",-1,DateAdd(\"m\",({XUNITVALUE}-1)*-1,DateAdd(\"d\",-(Day(Date())-1),Date())))"};
          static const char* kSql[] = {
              "5:DateAdd(d,-(Day(GetDate())-1),CONVERT(DATETIME,CONVERT(INT,CONVERT(FLOAT,GetDate())))):DateAdd(s,-1,DateAdd(m,1,dateadd(d,-(Day(GetDate())-1),CONVERT(DATETIME,CONVERT(INT,CONVERT(FLOAT,GetDate()))))))",
              "5:DateAdd(m,-1,DateAdd(d,-(Day(GetDate())-1),CONVERT(DATETIME,CONVERT(INT,CONVERT(FLOAT,GetDate()))))):DateAdd(s,-1,dateadd(d,-(Day(GetDate())-1),CONVERT(DATETIME,CONVERT(INT,CONVERT(FLOAT,GetDate())))))",
              "5:DateAdd(m,{XUNITVALUE}*-1,DateAdd(d,-(Day(GetDate())-1),CONVERT(DATETIME,CONVERT(INT,CONVERT(FLOAT,GetDate()))))):DateAdd(s,-1,DateAdd(m,({XUNITVALUE}-1)*-1,DateAdd(d,-(Day(GetDate())-1),CONVERT(DATETIME,CONVERT(INT,CONVERT(FLOAT,GetDate()))))))"};
          for (const char* range : sqlServer ? kSql : kJet)
            if (context.find(range) != std::string::npos) {
              ReplaceAll(context, "5:", "6:");
              break;
            }
          t = field.formulas.empty() ? "monthday" : field.formulas + "-monthday";
        }
      }
      if (parts.size() == 6) {
        context = ReplaceUnitValueMacro(context, com::Variant(parts[5]));
      }
      parts = Split(context, ':');
    }
    // The schema's own texts (formulas, transforms, operands) have their fiscal-year macros
    // expanded; the values the user typed never do.
    const std::string column = field.table + "." + field.id;
    const std::string q = Fiscal(field.transform.empty() ? column : Replaced(field.transform, "??fieldname??", column));
    const std::string s1 = Fiscal(field.s1);
    auto dt = schema->filters.find(std::make_pair(cat.type, t));
    if (dt == schema->filters.end())
      host::Fail("SmartListEngine.Criterion", "This relationship has not been defined. (" + cat.type + "," + t + ")");
    const xml::Node& datatype = *dt->second;
    const std::string kind = Upper(Attr(datatype, "formula"));
    auto emptyFormula = [&] {
      host::Fail("SmartListEngine.Criterion", "This relationship formula has not been defined. (" + cat.type + "," + t + ")");
    };
    std::string r;
    if (kind == "STANDARD") {
      auto fn = Child(datatype, "formula");
      if (!fn) emptyFormula();
      const std::string f = Fiscal(fn->text());
      if (f.empty()) emptyFormula();
      const bool like = IsLikeFormula(f);
      const bool listFormula = f.find("%s999") != std::string::npos;
      const std::size_t values = parts.size() > 1 ? parts.size() - 1 : 0;
      auto perValue = [&](const std::string& formula) {
        std::string out;
        for (std::size_t i = 1; i < parts.size(); ++i) {
          std::string one = Replaced(formula, "%s0", q);
          one = Replaced(one, "%s1", CriterionValue(parts[i], field, like));
          out += (i == 1 ? "(" : " Or (") + one + ") ";
        }
        return out;
      };
      // A code compared bare (`x = %s1`) is a number: it is never compared with the empty text,
      // which a server refuses for a number column.
      const bool bare = f.find("\"%s1") == std::string::npos && f.find("'%s1") == std::string::npos;
      if (!listFormula) {
        if (all && bare) r = "(" + q + " IS NOT NULL AND " + q + " <> 0)";
        else if (all) r = "(" + q + " <> " + Quoted("") + ")";
        else if (values > 0) r = perValue(f);
        else if (bare) {
          // No value ticked stands for "blank"; a code compared bare would leave the comparison
          // without a value, so blank is the field holding no code.
          r = "(" + q + " IS NULL OR " + q + " = 0)";
        } else {
          std::string g = Replaced(f, "%s0", q);
          if (sqlServer) {
            ReplaceAll(g, "='%s1'", " =''");
            ReplaceAll(g, "like '%~%s1~%'", " =''");
          } else {
            ReplaceAll(g, "=\"%s1\"", " =\"\"");
            ReplaceAll(g, "like \"*~%s1~*\"", " =\"\"");
          }
          ReplaceAll(g, "%s1", "");
          r = "(" + q + " IS NULL OR " + g + ")";
        }
      } else {
        if (all) r = "(" + Replaced(Replaced(Replaced(f, "%s999", "<>"), "%s0", q), "%s1", s1) + ") ";
        else if (values > 0) r = perValue(Replaced(f, "%s999", "="));
        // No value ticked stands for "blank": the record in none of them (the design's form, a
        // membership of the code s1, would find no record at all).
        else r = "(NOT (" + Replaced(Replaced(Replaced(f, "%s999", "<>"), "%s0", q), "%s1", s1) + ")) ";
      }
    } else if (kind == "CUSTOM") {
      if (parts.size() < 2) host::Fail("SmartListEngine.Criterion", "The criterion " + cid + " names no formula.");
      NodePtr fn;
      for (auto& c : Elements(datatype))
        if (c->nodeName() == "formula" && Attr(*c, "type") == parts[1]) {
          fn = c;
          break;
        }
      if (!fn) host::Fail("SmartListEngine.Criterion", "The criterion " + cid + " names the formula \"" + parts[1] + "\", which the builder schema does not define.");
      std::string f = Fiscal(fn->text());
      if (f.empty()) emptyFormula();
      if (f.rfind("FIELDCOMPARE:", 0) == 0) {
        if (parts.size() < 4) host::Fail("SmartListEngine.Criterion", "The field comparison " + cid + " names no field.");
        const FieldDefinition g = schema->Field(parts[3], list.contentType);
        if (g.id.empty()) host::Fail("SmartListEngine.Criterion", "Smartlist field " + parts[3] + " is undefined.");
        AddJoin(entry, g.table, joined, list);
        f = f.substr(13);
        f = Replaced(f, "%s0", q);
        const std::string c2 = g.table + "." + g.id;
        const std::string q2 = Fiscal(g.transform.empty() ? c2 : Replaced(g.transform, "??fieldname??", c2));
        r = Replaced(f, "{field}", "(" + q2 + ")");
      } else {
        const bool like = IsLikeFormula(f);
        r = Replaced(f, "%s0", q);
        if (Upper(field.type) == "DATE") {
          std::vector<std::string> presets;
          for (std::size_t i = 2; i < parts.size(); ++i)
            if (r.find("%s" + std::to_string(i)) != std::string::npos)
              if (auto bound = RangeBound(parts[i])) presets.push_back(*bound);
          PresetDates(presets);
        }
        // From the highest part down, so that %s12 is never taken for %s1 followed by 2.
        for (std::size_t i = parts.size(); i-- > 2;) {
          const std::string mark = "%s" + std::to_string(i);
          if (r.find(mark) != std::string::npos) r = Replaced(r, mark, CriterionValue(parts[i], field, like));
        }
      }
      r = "(" + r + ") ";
    } else if (kind == "ADVANCED") {
      auto fn = Child(datatype, "formula");
      if (!fn) emptyFormula();
      const std::string f = Fiscal(fn->text());
      if (f.empty()) emptyFormula();
      if (!all && parts.size() > 1) {
        const bool like = IsLikeFormula(f);
        for (std::size_t i = 1; i < parts.size(); ++i) {
          std::string one = Replaced(Replaced(f, "%s0", q), "%s1", CriterionValue(parts[i], field, like));
          r += (i == 1 ? "(" : " Or (") + one + ") ";
        }
      } else {
        // Split before the macros go: a date literal may hold a colon.
        auto e = Split(all ? field.e1 : field.e2, ':');
        auto s = Split(all ? field.s1 : field.s2, ':');
        for (auto* texts : {&e, &s})
          for (auto& one : *texts) one = Fiscal(one);
        const std::string o = Fiscal(all ? field.o1 : field.o2);
        if (e.size() < s.size()) host::Fail("SmartListEngine.Criterion", "The field of " + cid + " has fewer operators than operands.");
        r = "(";
        for (std::size_t i = 0; i < s.size(); ++i) r += (i == 0 ? "(" : " " + o + " (") + q + e[i] + s[i] + ") ";
        r += ") ";
      }
    }
    if (Trim(r).empty() || Trim(r) == "()" )
      host::Fail("SmartListEngine.Criterion", "The criterion " + cid + " gives no condition; the list would select every record.");
    return r;
  }

  // ---- the where clause ----
  std::string BuildWhere(std::string& joined, const std::string& entry, SmartList& list) {
    std::string result;
    whereDocument = com::MakeObject<xml::Document>();
    if (list.whereXml.empty()) {
      whereDocument = nullptr;
      return result;
    }
    if (!whereDocument->LoadXml(list.whereXml))
      host::Fail("SmartListEngine.BuildWhere", "The list's criteria could not be read: " + whereDocument->LastError().reason);
    std::string w = "(";
    bool includeWritten = false, excludeWritten = false;
    auto condition = [&](const WhereFilter& f, bool requestJoin) {
      const bool all = IsContextAll(f.context);
      const CategoryDefinition cat = schema->Category(f.cid, list.contentType, list.actionType);
      if (cat.name.empty()) host::Fail("SmartListEngine.BuildWhere", "Smartlist category " + f.cid + " is undefined.");
      const FieldDefinition fld = schema->Field(cat.sql, list.contentType);
      if (fld.table.empty()) host::Fail("SmartListEngine.BuildWhere", "Smartlist field " + cat.sql + " is undefined.");
      if (requestJoin) AddJoin(entry, fld.table, joined, list);
      return Criterion(f.context, cat, fld, all, list, joined, f.cid);
    };
    if (auto includes = whereDocument->SelectSingleNode("/where/includes")) {
      w += "(";
      bool firstSet = true;
      for (auto& set : Elements(*includes)) {
        w += firstSet ? "(" : "OR( ";
        firstSet = false;
        bool firstFilter = true;
        for (auto& f : Elements(*set)) {
          WhereFilter wf{Attr(*f, "context"), Attr(*f, "cid"), Attr(*f, "description"), false, f};
          const std::string c = condition(wf, true);
          w += std::string(firstFilter ? "(" : "AND( ") + "(" + c + ")" + ") ";
          firstFilter = false;
          includeWritten = true;
        }
        w += ") ";
      }
      w += ")";
    }
    std::vector<std::vector<WhereFilter>> sets;
    ExcludeFilters(&sets);
    std::string x;
    for (auto& set : sets) {
      std::string s = !includeWritten && !excludeWritten ? " NOT(" : " AND NOT(";
      bool first = true;
      for (auto& f : set) {
        const std::string c = condition(f, !f.ignore);
        s += std::string(first ? " (" : " AND(") + "(" + c + ")" + ") ";
        first = false;
        excludeWritten = true;
      }
      s += ") ";
      if (excludeWritten) x += s;
    }
    if (excludeWritten) w += x;
    w += ") ";
    // The fiscal-year macros were expanded in the formulas before the values went in; the
    // finished clause is not scanned again, so no value can bring a macro into it.
    if (includeWritten || excludeWritten) result = w;
    whereDocument = nullptr;
    return result;
  }

  // ---- collectors and assembly ----
  void AddFieldByKey(const std::string& key, SmartList& list) {
    const FieldDefinition def = schema->Field(key, list.contentType);
    if (!def.table.empty()) {
      AddSelectField(key, list.contentType);
      AddFromTable(def.table);
    }
  }

  void CollectSelectFields(SmartList& list, bool exclusion) {
    if (!exclusion) {
      xml::Document doc;
      NodePtr root;
      if (doc.LoadXml(list.selectXml)) root = doc.SelectSingleNode("/select");
      if (!root) AddSelectField("*", list.contentType);
      else
        for (auto& c : Elements(*root)) AddFieldByKey(AttrNoCase(*c, "KEY"), list);
    }
    // A type the registry does not hold (its module is not loaded, or the user may not use it)
    // stops the generation with the registry's error.
    com::Variant type = host::RegisteredListType(list.contentType);
    com::ForEach(com::Get(type, "DefaultSelectFields"),
                 [&](const com::Variant& key) { AddSelectField(key.ToString(), list.contentType, !exclusion); });
  }

  void CollectSortFields(SmartList& list, bool exclusion) {
    if (exclusion) return;
    xml::Node* root = xml::Node::FromDispatch(com::DispatchOf(list.Params().Root()));
    if (!root) return;
    auto orderby = root->SelectSingleNode("//orderby");
    if (!orderby) return;
    for (auto& c : Elements(*orderby)) {
      const std::string key = AttrNoCase(*c, "KEY"), direction = AttrNoCase(*c, "DIRECTION");
      // The order is a whole number ("01" is 1); a text that is none stops the generation with
      // the conversion's error.
      const std::string orderText = std::to_string(com::Variant(AttrNoCase(*c, "ORDER")).ToInt32());
      if (!direction.empty() && Upper(direction) != "ASC" && Upper(direction) != "DESC")
        host::Fail("SmartListEngine", "The sort entry " + key + " has the direction \"" + direction + "\"; only ASC and DESC sort.");
      auto find = [&]() -> const SelectField* {
        for (const auto& f : select)
          if (f.key == key) return &f;
        return nullptr;
      };
      if (!find()) AddFieldByKey(key, list);
      if (const SelectField* f = find()) {
        const FieldDefinition def = schema->Field(key, list.contentType);
        AddOrderByField(key, orderText, def.table, direction, f->alias);
      }
    }
  }

  void CollectRowLimits(SmartList& list, bool exclusion) {
    if (exclusion) return;
    xml::Node* root = xml::Node::FromDispatch(com::DispatchOf(list.Params().Root()));
    if (!root) return;
    auto node = root->SelectSingleNode("//rows");
    if (!node) return;
    for (auto& c : Elements(*node)) SetRowEntry(AttrNoCase(*c, "ACTION"), AttrNoCase(*c, "COUNT"));
  }

  void AssembleStatement(SmartList& list) {
    std::string joined = ",";
    auto typeNode = schema->Type(list.actionType, list.contentType);
    if (!typeNode) host::Fail("SmartListEngine", "The builder schema has no list type '" + list.contentType + "'.");
    if (!typeNode->Attribute("entry")) host::Fail("SmartListEngine", "The list type '" + list.contentType + "' has no entry table.");
    const std::string entry = Attr(*typeNode, "entry");
    fromText += entry + " ";
    joined += entry + ",";
    if (auto pre = Child(*typeNode, "prejoin"))
      for (auto& c : Elements(*pre))
        if (Upper(Attr(*c, "id")) != Upper(entry)) AddJoin(entry, Attr(*c, "id"), joined, list);
    std::vector<SelectedColumn> columns;
    for (const auto& f : select) {
      const FieldDefinition def = schema->Field(f.key, list.contentType);
      if (!def.id.empty() && !def.table.empty()) {
        if (def.table == entry && Lower(def.id) == "id" && def.transform.empty()) entryIdSelected = true;
        std::string expr = def.table + "." + def.id;
        if (!def.transform.empty()) expr = Replaced(def.transform, "??fieldname??", expr);
        if (!f.alias.empty()) expr += " As " + f.alias;
        AddJoin(entry, def.table, joined, list);
        selectText += expr + ", ";
        columns.push_back({f.key, f.alias, expr, def});
      } else {
        host::ReportUnexpected("Smartlist field '" + f.key + "' is undefined.");
        reported = true;
      }
    }
    if (EndsWith(selectText, ", ")) selectText = selectText.substr(0, selectText.size() - 2) + " ";
    PlanLateColumns(columns);
    for (const auto& t : from)
      if (Upper(t) != Upper(entry)) AddJoin(entry, t, joined, list);
    const std::string exclude = GetExcludeQuery(list);
    if (!exclude.empty()) {
      AddSubqueryJoin("LEFT OUTER JOIN", entry, exclude, "EXCTBL", "Id", "EXCTBL.Id IS NULL ");
      // The exclusion query selects DISTINCT default fields: one row per record only when
      // the record's id is all it selects.
      com::Variant type = host::ListType(list.contentType);
      if (!type.IsObject() || com::Get(com::Get(type, "DefaultSelectFields"), "Count").ToInt32() != 1) toManyJoin = true;
    }
    const std::string where = BuildWhere(joined, entry, list);
    if (!orderBy.empty()) {
      for (std::size_t i = 1; i <= orderBy.size(); ++i) {
        for (const auto& o : orderBy)
          if (o.order == std::to_string(i)) {
            const FieldDefinition def = schema->Field(o.key, list.contentType);
            const std::string name = !o.alias.empty() ? o.alias : def.table + "." + def.id;
            sortText += name + " " + (o.direction.empty() ? std::string("DESC") : o.direction) + ", ";
            break;
          }
      }
      if (EndsWith(sortText, ", ")) sortText = sortText.substr(0, sortText.size() - 2) + " ";
    }
    for (const auto& r : rows)
      if (Upper(r.first) == "TOP") Put("RecordLimit", com::Variant(r.second));
    if (auto criteria = Child(*typeNode, "criteria")) {
      for (auto& cr : Elements(*criteria)) {
        for (const char* a : {"field", "value", "operator", "type"})
          if (!cr->Attribute(a)) host::Fail("SmartListEngine", std::string("A fixed criterion of the list type has no ") + a + ".");
        bool skip = false;
        for (const auto& set : list.FilterSets().items) {
          if (!set->filters) continue;
          for (const auto& f : set->filters->items) {
            const CategoryDefinition cat = schema->Category(f->filter, list.contentType, list.actionType);
            const FieldDefinition def = schema->Field(cat.sql, list.contentType);
            if (!def.id.empty() && Lower(def.id) == Lower(Attr(*cr, "field"))) skip = true;
          }
        }
        if (skip) continue;
        const std::string table = Attr(*cr, "table");
        AppendSchemaCriterion(*cr, table.empty() ? entry : table, "SmartListEngine", false);
      }
    }
    if (!selectText.empty()) statement = "SELECT " + selectText + " ";
    if (!fromText.empty()) statement += "FROM " + joinPrefix + fromText + " ";
    if (!lateColumns.empty() && !fromText.empty()) pageStatement = "SELECT " + pageSelectText + " FROM " + joinPrefix + fromText + " ";
    if (!criteriaText.empty()) AppendFilter("(" + criteriaText + ")");
    if (!where.empty()) AppendFilter(where);
    if (!sortText.empty()) Put("BaseSort", com::Variant(sortText));
  }

  // The computed columns worked out over the page's rows only, once DISTINCT has chosen them: a
  // column whose transform is a function of a column the page holds as it is (the gift's amount
  // of its id) and which the list's sort does not use. DISTINCT over the page's other columns
  // keeps the same rows, as such a column can tell no two of them apart; the list then sorts and
  // removes the repeated rows of its join to many without working out each row's amount first.
  void PlanLateColumns(const std::vector<SelectedColumn>& columns) {
    std::string page, late, names;
    for (const auto& c : columns) {
      if (c.alias.empty()) return;  // the outer statement names every column by its alias
      std::optional<std::string> over;
      const bool sorted = std::any_of(orderBy.begin(), orderBy.end(), [&](const SortField& o) { return o.key == c.key; });
      if (!c.def.transform.empty() && !sorted && ReadsOnlyItsOwnColumn(c.def.transform))
        for (const auto& held : columns)
          if (held.def.transform.empty() && Upper(held.def.table) == Upper(c.def.table) && Upper(held.def.id) == Upper(c.def.id)) {
            over = Replaced(c.def.transform, "??fieldname??", "listPage." + held.alias);
            break;
          }
      if (over) {
        late += *over + " As " + c.alias + ", ";
        names += (names.empty() ? "" : ", ") + c.alias;
      } else {
        page += c.expression + ", ";
        late += "listPage." + c.alias + ", ";
      }
    }
    if (names.empty()) return;
    pageSelectText = page.substr(0, page.size() - 2) + " ";
    lateSelect = late.substr(0, late.size() - 2);
    lateColumns = names;
  }

  std::string BuildBaseQuery(SmartList& list, const com::Variant& itemList, bool exclusion) {
    Clear();
    target = itemList;
    targetIsTheList = !exclusion;
    CollectSelectFields(list, exclusion);
    CollectSortFields(list, exclusion);
    CollectRowLimits(list, exclusion);
    AssembleStatement(list);
    const std::string out = statement;
    distinctNeeded = toManyJoin || !entryIdSelected;
    // Only a list that removes repeated rows gains by its late form; the exclusion query is joined whole.
    if (!exclusion && distinctNeeded && !pageStatement.empty()) {
      Put("PageQuery", com::Variant(pageStatement));
      Put("LateSelect", com::Variant(lateSelect));
      Put("LateColumns", com::Variant(lateColumns));
    }
    Clear();
    return out;
  }

  // The where document of the sets with the given include flag.
  static std::string GetExcludeQuery(const SmartList& list) {
    if (list.whereXml.empty()) return {};
    xml::Document doc;
    if (!doc.LoadXml(list.whereXml)) return {};  // a where document that cannot be read excludes nothing
    auto q = doc.SelectSingleNode("/where/excludeQuery");
    return q ? q->text() : std::string();
  }

  std::string WhereDocumentOf(SmartList& list, bool includes, bool& any, const std::string& excludeSql = {}) {
    xml::Document doc;
    auto root = doc.CreateElement("where");
    doc.AppendChild(*root);
    auto container = doc.CreateElement("includes");
    any = false;
    for (const auto& set : list.FilterSets().items) {
      if (set->includes != includes || !set->activeSet) continue;
      // A set without criteria adds nothing (its "( )" would not be SQL).
      if (!set->filters || set->filters->items.empty()) continue;
      auto is = doc.CreateElement("includeset");
      if (set->filters)
        for (const auto& f : set->filters->items) {
          RequireWholeValue(*f);
          auto e = doc.CreateElement("filter");
          e->SetAttribute("setid", std::to_string(f->setId));
          e->SetAttribute("id", std::to_string(f->id));
          e->SetAttribute("context", AssignedTo(*f));
          e->SetAttribute("cid", f->filter);
          e->SetAttribute("description", f->description);
          is->AppendChild(*e);
          any = true;
        }
      container->AppendChild(*is);
    }
    if (!any) return {};
    root->AppendChild(*container);
    if (includes && !excludeSql.empty()) {
      // The exclusion SQL travels in one CDATA section; SQL that holds "]]>" (a value typed
      // into a criterion) would end that section early, so it travels as escaped text instead.
      auto q = doc.CreateElement("excludeQuery");
      if (excludeSql.find("]]>") == std::string::npos)
        q->AppendChild(*doc.CreateCDATASection(excludeSql));
      else
        q->put_text(excludeSql);
      root->InsertBefore(*q, container.get());
    }
    return doc.documentElement()->xml();
  }

  // A criterion's value is used whole or not at all: no text of the database holds a NUL, and a
  // value cut at one (as the criteria document would cut it) selects by another value, a prefix
  // of the one given.
  static void RequireWholeValue(const ListFilter& f) {
    if (f.context.find('\0') == std::string::npos) return;
    const std::size_t colon = f.context.find(':');
    std::string shown;
    for (char ch : f.context.substr(colon == std::string::npos ? 0 : colon + 1))
      shown += ch == '\0' ? std::string("\\0") : std::string(1, ch);
    host::Fail("SmartListEngine.Criterion", "The value \"" + shown + "\" of the criterion \"" + f.description +
                                                "\" holds a NUL character (code 0), which no stored value holds.  "
                                                "Remove it, then try again.");
  }

  // ---- the kept statement ----
  // The key of the list's kept statement: what making it reads, but the database's today and the
  // fiscal year, which StillHolds checks on each use. The dialect; the document; the builder
  // schema's index (named by its address: a new one for another schema object or version, as the
  // custom fields' criteria change); today (the fiscal-year macros are of today's year); the list
  // type's default columns, which the registry gives only to a user who may use the type (every
  // open asks it again); and the list's definition: its type, columns, parameters (sort, row
  // limit, periods, distances) and every set with each of its criteria, a criterion of "my"
  // records as the signed-in user's. The database's version is the program's: a database is
  // signed into only once it has been upgraded.
  std::string KeyOf(SmartList& list) const {
    std::string key;
    const auto part = [&](const std::string& text) {
      key += std::to_string(text.size());
      key += ':';
      key += text;
    };
    part(sqlServer ? "sql" : "jet");
    part(com::Call(host::Document(), "GetPath").ToString());
    part(std::to_string(reinterpret_cast<std::uintptr_t>(schema.get())));
    part(std::to_string(static_cast<std::int64_t>(benivo::clock::Today())));
    com::Variant type = host::RegisteredListType(list.contentType);
    com::ForEach(com::Get(type, "DefaultSelectFields"), [&](const com::Variant& k) { part(k.ToString()); });
    part(list.contentType);
    part(std::to_string(list.actionType));
    part(list.selectXml);
    part(list.Params().Xml());
    for (const auto& set : list.FilterSets().items) {
      const std::size_t count = set->filters ? set->filters->items.size() : 0;
      part(std::string(set->includes ? "include " : "exclude ") + (set->activeSet ? "active " : "inactive ") + std::to_string(count));
      if (!count) continue;
      for (const auto& f : set->filters->items) {
        part(std::to_string(f->setId));
        part(std::to_string(f->id));
        part(f->filter);
        part(AssignedTo(*f));
        part(f->description);
      }
    }
    return key;
  }

  // Whether a kept statement is still the list's: the fiscal year it used (if any) is the same,
  // and the date presets it compares with give the same dates today (their texts as making it
  // expanded them, worked out again, all in one statement; on a file, presets that read only the
  // day stand without it while the file's day is the one they were worked out on).
  bool StillHolds(const KeptStatement& kept) {
    if (kept.fiscalUsed) {
      const auto [month, day] = ReadFiscalYear();
      if (ValueText(month) != kept.fiscalMonth || ValueText(day) != kept.fiscalDay) return false;
    }
    if (kept.presets.empty()) return true;
    if (kept.fileDay && fileDay == kept.fileDay) return true;
    std::vector<std::string> expressions, texts;
    for (const auto& p : kept.presets) {
      expressions.push_back(p.expression);
      texts.push_back(p.text);
    }
    const std::vector<double> dates = DateValues(expressions, texts);
    for (std::size_t i = 0; i < dates.size(); ++i)
      if (dates[i] != kept.presets[i].date) return false;
    return true;
  }

  // Keeps what this generation gave the list's item list, and the list's where document.
  void Keep(const std::string& key, const SmartList& list) const {
    if (fiscal.mixed) return;  // the defaults changed while it was made: nothing to compare with
    if (reported) return;
    auto kept = std::make_shared<KeptStatement>();
    kept->settings = given;
    kept->whereXml = list.whereXml;
    for (const auto& [expression, date] : presetValues) kept->presets.push_back({expression, presetTexts.at(expression), date});
    // On a file, presets that read only the day were worked out on the generation's day when it
    // has not changed since (the statements of a generation that crossed midnight are asked again).
    const bool dayOnly = std::all_of(kept->presets.begin(), kept->presets.end(),
                                     [](const KeptStatement::Preset& p) { return ReadsOnlyTheDay(p.text); });
    if (fileDay && dayOnly && *fileDay == host::FileToday()) kept->fileDay = fileDay;
    kept->fiscalUsed = fiscal.used;
    if (fiscal.used) {
      kept->fiscalMonth = fiscal.monthDay->first;
      kept->fiscalDay = fiscal.monthDay->second;
    }
    kept->schema = schema;
    KeptStatements::Instance().Keep(key, std::move(kept));
  }

  static std::string AssignedTo(const ListFilter& f) {
    const std::string id = Lower(f.filter);
    const bool assigned = id == "details-assignedto" || id == "donation-donor-assignedto" || id == "pledge-donor-assignedto";
    if (!assigned && id != "last-action-by") return f.context;
    std::string upper = Upper(f.context);
    if (upper.find(":MY") == std::string::npos) return f.context;
    com::Variant user = com::Get(com::Get(host::App(), "Security"), "CurrentUser");
    const std::string value = com::Get(user, assigned ? "AssignToId" : "id").ToString();
    ReplaceAll(upper, ":MY", ":" + value);
    return Lower(upper);
  }
};

SmartListEngine::SmartListEngine() : s_(std::make_unique<State>()) {}
SmartListEngine::~SmartListEngine() = default;

const com::DispatchTable& SmartListEngine::Table() const {
  static const auto table = com::DispatchTable::Build<SmartListEngine>("SmartListEngine")
      .Method("GenerateItemList", &SmartListEngine::GenerateItemListMember)
      .Done();
  return table;
}

com::Variant SmartListEngine::GenerateItemListMember(const com::Variant& list) {
  auto l = AsSmartList(list);
  if (!l) com::Raise(424, "SmartListEngine.GenerateItemList", "GenerateItemList needs a smart list.");
  return GenerateItemList(*l);
}

com::Variant SmartListEngine::GenerateItemList(SmartList& list) {
  State& s = *s_;
  s.sqlServer = host::SqlServer();
  // A kept statement needs the schema's index only for its key; a statement made reads the schema.
  s.schema = CurrentSchemaIndex(false);
  const bool schemaRead = !s.schema;
  if (schemaRead) s.schema = CurrentSchemaIndex();
  s.fiscal = FiscalYear{};
  s.presetDates.clear();
  s.presetTexts.clear();
  s.presetValues.clear();
  s.fileDay = s.sqlServer ? std::nullopt : std::optional<double>(host::FileToday());
  s.given.clear();
  s.reported = false;
  // A list whose criteria need a module that is not loaded does not run at all.
  const std::string missing = list.FilterSets().UnavailableModule();
  if (!missing.empty())
    host::Fail("SmartListEngine.GenerateItemList",
               "The list uses criteria of \"" + missing + "\", which is not loaded; it cannot be shown until it is.");
  std::string key = s.KeyOf(list);
  if (auto kept = KeptStatements::Instance().Find(key); kept && s.StillHolds(*kept)) {
    com::Variant items = GetBaseItemList();
    for (const auto& g : kept->settings) {
      if (g.call) com::Call(items, g.member, g.value);
      else com::Put(items, g.member, g.value);
    }
    list.whereXml = kept->whereXml;
    host::Trace("GENERATE ITEM LIST");
    return items;
  }
  if (!schemaRead) {
    // Read now, the schema may be another (a reader changed its document): the key names it.
    if (auto read = CurrentSchemaIndex(); read != s.schema) {
      s.schema = read;
      key = s.KeyOf(list);
    }
  }
  com::Variant items = GetBaseItemList();
  const auto give = [&](const char* member, const com::Variant& value) {
    com::Put(items, member, value);
    s.given.push_back({member, value, false});
  };
  give("IsSubQuery", true);
  give("ShowDistinct", true);
  // The exclusion query, from the active exclude sets. It is assembled also when no set
  // holds a criterion (its where document is then empty), and used only when one does.
  std::string excludeSql;
  bool anyExclude = false;
  com::Variant ex = GetBaseItemList();
  com::Put(ex, "ShowDistinct", true);
  list.whereXml = s.WhereDocumentOf(list, false, anyExclude);
  com::Put(ex, "BaseQuery", s.BuildBaseQuery(list, ex, true));
  if (anyExclude) excludeSql = com::Get(ex, "sqltext").ToString();
  bool anyInclude = false;
  list.whereXml = s.WhereDocumentOf(list, true, anyInclude, excludeSql);
  if (!anyInclude) {
    com::Call(items, "appendfilter", "1<>1");
    s.given.push_back({"appendfilter", com::Variant(std::string("1<>1")), true});
  }
  give("BaseQuery", com::Variant(s.BuildBaseQuery(list, items, false)));
  // Every join is to one row and the record's id is selected: DISTINCT could remove no row,
  // and without it the page and the count need not sort the whole list.
  if (!s.distinctNeeded) give("ShowDistinct", false);
  s.Keep(key, list);
  host::Trace("GENERATE ITEM LIST");
  return items;
}

}  // namespace sievra
