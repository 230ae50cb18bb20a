#include "tarvex/MapLoader.h"

#include <cmath>
#include <functional>

#include "com/convert.h"
#include "com/strings.h"
#include "tarvex/Errors.h"
#include "tarvex/MapObjects.h"
#include "tarvex/RowWriting.h"
#include "tarvex/TypeNames.h"
#include "xml/document.h"
#include "xml/node_list.h"

namespace tarvex {

namespace {

using NodePtr = com::ComPtr<xml::Node>;

std::vector<NodePtr> Children(const xml::Node& parent, const std::string& name) {
  return parent.SelectNodes(name)->Nodes();
}

// The first child `name` of `parent`; a missing one fails as a missing object does.
NodePtr FirstChild(const xml::Node& parent, const std::string& name) {
  auto node = parent.SelectSingleNode(name);
  if (!node) com::RaiseObjectRequired();
  return node;
}

// A required attribute: its absence stops the load with `message`.
std::string Required(const xml::Node& node, std::string_view name, std::string_view message) {
  auto value = node.Attribute(name);
  if (!value) RaiseError(message);
  return *value;
}

// A required attribute whose absence is not one of the map file's own messages.
std::string AttributeOrFail(const xml::Node& node, std::string_view name) {
  auto value = node.Attribute(name);
  if (!value) com::RaiseInvalidUseOfNull();
  return *value;
}

std::string Optional(const xml::Node& node, std::string_view name, std::string fallback = {}) {
  auto value = node.Attribute(name);
  return value ? *value : std::move(fallback);
}

// Boolean text: True or False in any letter case, or a number as the map writes numbers (zero
// False).
bool ReadBoolean(std::string_view text, bool& out) {
  if (com::EqualsNoCase(text, "True")) return out = true, true;
  if (com::EqualsNoCase(text, "False")) return out = false, true;
  TextFormScope mapForm(TextForm::map);
  double number = 0;
  if (!com::ParseNumber(text, number)) return false;
  out = number != 0;
  return true;
}

// A size: a number as the map writes numbers, rounded half to even into 16 bits; anything else 0.
std::int16_t ReadSize(std::string_view text) {
  TextFormScope mapForm(TextForm::map);
  double number = 0;
  if (text.empty() || !com::ParseNumber(text, number)) return 0;
  number = com::RoundHalfEven(number);
  return number < -32768 || number > 32767 ? 0 : static_cast<std::int16_t>(number);
}

std::int16_t Percentage(std::size_t i, std::size_t n) {
  return static_cast<std::int16_t>(com::RoundHalfEven(static_cast<double>(i) / static_cast<double>(n)));
}

// Names go into brackets in the statements the importer builds; one holding "]" would end
// the bracket, so it is refused. A name that brings its own pair ([Sheet1$], a name after
// FROM) may not hold one inside it either.
void CheckName(const std::string& name) {
  std::string_view inner = name;
  if (inner.size() >= 2 && inner.front() == '[' && inner.back() == ']') inner = inner.substr(1, inner.size() - 2);
  if (inner.find(']') != std::string_view::npos) RaiseError("A name in the map file cannot hold \"]\": " + name);
}

std::int16_t SourceKind(std::string_view text) {
  auto word = com::ToUpper(text);
  if (word == "OUTLOOK_CONTACTS") return sourceOutlookContacts;
  if (word == "QUERY") return sourceQuery;
  return sourceTable;
}

struct FieldSpec {
  std::string name;
  std::int16_t type = 0, size = 0;
  std::string handler;
  com::Variant value = com::Variant(std::string());
  std::string defaultValue;
  std::int16_t action = 0, required = 0;
  std::string op, logic;
  bool condition = false;
  std::string handler2;
};

// Adds a field to `fields` under `key` (nothing when a handler text is refused).
xField& AddField(KeyedList<xField, xFields>& fields, const FieldSpec& spec, const std::string& key) {
  return fields.List().AddField(spec.name, spec.type, spec.size, spec.handler, spec.value, spec.defaultValue,
                                spec.action, spec.required, spec.op, spec.logic, spec.condition, key, spec.handler2);
}

// Runs `body`, passing an error on with the context line `line()` (the name read so far). Any
// failure counts, not only an automation error: a library's exception is taken as the automation
// layer reports it, so every failed load ends with its chain of lines.
template <class Body, class Line>
void InContext(Body&& body, Line&& line) {
  try {
    body();
  } catch (...) {
    ErrorContext(CaughtError(), line());
  }
}

class Loader {
 public:
  explicit Loader(ImportContext& context) : context_(context) {}

  void LoadSourceDataNodes(const xml::Node& importNode) {
    InContext(
        [&] {
          auto nodes = Children(importNode, "sourcedata");
          for (std::size_t i = 1; i <= nodes.size(); ++i) {
            Status("Loading sourcedata nodes: ", i, nodes.size());
            LoadSourceData(*nodes[i - 1]);
          }
        },
        [] { return std::string("Iterating through all <sourcedata> elements"); });
  }

 private:
  void Status(const char* what, std::size_t i, std::size_t n) {
    context_.SetStatus(what + std::to_string(i) + " of " + std::to_string(n), Percentage(i, n));
  }

  void LoadSourceData(const xml::Node& node) {
    std::string name;
    InContext(
        [&] {
          name = Required(node, "name", "SourceData's node must contain a name attribute");
          auto key = com::ToUpper(Optional(node, "key", name));
          auto keyField = Optional(node, "keyfield");
          auto kind = SourceKind(Required(node, "type", "SourceData's node must contain a Type attribute"));
          auto folder = Optional(node, "folder");
          auto destination = Optional(node, "destination");
          auto query = Optional(node, "query");
          CheckName(name);
          for (const auto& column : SplitKeyFields(keyField)) CheckName(column);
          auto* source = &context_.Sources().AddSource(name, kind, folder, destination, query, keyField, key);
          source->Range = Optional(node, "range");
          SetRange(*source, source->Range);

          for (const auto& child : Children(node, "field")) LoadField(*child, source->cFields);
          for (const auto& child : Children(node, "parser")) LoadParser(*child, *source);
          for (const auto& child : Children(node, "condition")) LoadCondition(*child, source->Condition.Get());
          for (const auto& child : Children(node, "trace")) LoadTrace(*child, source->Trace.Get());
          Each(node, "subsourcedata", "Loading SubSource nodes: ", [&](const xml::Node& n) { LoadSubSourceData(n, *source); });
          Each(node, "table", "Loading table nodes: ", [&](const xml::Node& n) { LoadTable(n, *source); });
          Each(node, "query", "Loading query nodes: ", [&](const xml::Node& n) { LoadQuery(n, *source); });
          for (const auto& child : Children(node, "custom")) LoadCustom(child);
        },
        [&] { return "In <sourcedata name='" + name + "'"; });
  }

  void Each(const xml::Node& node, const char* name, const char* status, const std::function<void(const xml::Node&)>& load) {
    auto nodes = Children(node, name);
    for (std::size_t i = 1; i <= nodes.size(); ++i) {
      Status(status, i, nodes.size());
      load(*nodes[i - 1]);
    }
  }

  static std::vector<std::string> SplitKeyFields(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at <= text.size() && !text.empty()) {
      auto next = text.find(';', at);
      out.push_back(text.substr(at, next - at));
      if (next == std::string::npos) break;
      at = next + 1;
    }
    return out;
  }

  void LoadSubSourceData(const xml::Node& node, xSource& parent) {
    std::string name;
    InContext(
        [&] {
          name = Required(node, "name", "Table's node must contain a name attribute");
          auto key = Optional(node, "key", name);
          auto kind = SourceKind(Required(node, "type", "SourceData's node must contain a Type attribute"));
          auto destination =
              Required(node, "destination", "SourceData's node must contain a Destination attribute");
          auto query = Optional(node, "query");
          auto folder = Optional(node, "folder");
          CheckName(name);
          auto* source = &parent.SubSources.List().AddSource(name, kind, folder, destination, query, {}, key);
          for (const auto& child : Children(node, "field")) LoadField(*child, source->cFields);
          for (const auto& child : Children(node, "condition")) LoadCondition(*child, source->Condition.Get());
        },
        [&] { return "In <subsourcedata name='" + name + "'"; });
  }

  void LoadTable(const xml::Node& node, xSource& parent) {
    std::string name;
    InContext(
        [&] {
          name = Required(node, "name", "Table's node must contain a name attribute");
          auto key = Optional(node, "key", name);
          auto desc = Optional(node, "desc", name);
          bool updateOnly = false;
          updateOnly = ReadBoolean(Optional(node, "updateonly", "False"), updateOnly) && updateOnly;
          bool enabled = com::ToUpper(Optional(node, "enabled")) != "NO";
          CheckName(name);
          // A repeated key fails here, under the table's own line, not at its first child.
          auto* table = &parent.DestTables.List().NewTable(name, desc, enabled, key, updateOnly);
          for (const auto& child : Children(node, "field")) LoadField(*child, table->cFields);
          for (const auto& child : Children(node, "update")) LoadCondition(*child, table->Condition.Get());
          for (const auto& child : Children(node, "test")) LoadTest(*child, table->Test.Get());
          for (const auto& child : Children(node, "trace")) LoadTrace(*child, table->Trace.Get());
        },
        [&] { return "In <table name='" + name + "'"; });
  }

  void LoadQuery(const xml::Node& node, xSource& parent) {
    std::string name;
    InContext(
        [&] {
          name = Required(node, "name", "Query's node must contain a name attribute");
          auto type = Optional(node, "type");
          auto key = Optional(node, "key", name);
          auto table = Optional(node, "table");
          auto statement = Optional(node, "query");
          if (table.empty() && statement.empty()) RaiseError("Query's node must contain a table or query attribute");
          CheckName(table);
          auto* query = &parent.Queries.List().AddQuery(name, type, table, statement, key);
          for (const auto& child : Children(node, "field")) LoadField(*child, query->cFields);
          for (const auto& child : Children(node, "condition")) LoadCondition(*child, query->Condition.Get());
        },
        [&] { return "In <query name='" + name + "'"; });
  }

  void LoadParser(const xml::Node& node, xSource& parent) {
    std::string name;
    InContext(
        [&] {
          name = Required(node, "name", "Table's field node must contain a name attribute");
          auto handler = Required(node, "handler", "Table's field node must contain a handler attribute");
          auto kind = ParseParserType(Required(node, "type", "Table's field node must contain a type attribute"));
          auto defaultValue = Optional(node, "default");
          parent.Parsers.List().AddParser(name, kind, handler, defaultValue, name);
        },
        [&] { return "In <parser name='" + name + "'"; });
  }

  void LoadField(const xml::Node& node, KeyedList<xField, xFields>& fields) {
    std::string name;
    InContext(
        [&] {
          name = Optional(node, "name");
          if (name.empty()) RaiseError("Table's field node must contain a name attribute");
          FieldSpec spec;
          spec.name = name;
          spec.handler = Optional(node, "handler");
          spec.type = ParseTypeName(Required(node, "type", "Table's field node must contain a type attribute"));
          spec.size = ReadSize(Optional(node, "size"));
          spec.value = com::Variant(Optional(node, "value"));
          spec.action = ParseFieldAction(Optional(node, "action"));
          spec.defaultValue = Optional(node, "default");
          auto required = com::ToUpper(Optional(node, "required"));
          spec.required = required == "YES" ? 1 : required == "ATLEASTONE" ? 2 : required == "NONZERONUMBER" ? 3 : 0;
          CheckName(name);
          AddField(fields, spec, name);
        },
        [&] { return "In <field name='" + name + "'"; });
  }

  void LoadCondition(const xml::Node& node, xCondition& condition) {
    InContext(
        [&] {
          condition.Action = ParseConditionAction(Optional(node, "action"));
          condition.defaction = ParseConditionAction(Optional(node, "defaultAction"));
          for (const auto& child : Children(node, "updatefield")) LoadConditionField(*child, condition);
        },
        [] { return std::string("In <condition"); });
  }

  void LoadConditionField(const xml::Node& node, xCondition& condition) {
    std::string name;
    InContext(
        [&] {
          name = Required(node, "name", "Condition's field node must contain a name attribute");
          FieldSpec spec;
          spec.name = name;
          spec.handler = Optional(node, "handler");
          spec.type = ParseTypeName(Required(node, "type", "Condition's field node must contain a type attribute"));
          spec.size = ReadSize(Optional(node, "size"));
          spec.op = Required(node, "operator", "Condition's field node must contain a Operator attribute");
          spec.logic = Required(node, "logic", "Condition's field node must contain a Logic attribute");
          spec.value = com::Variant(Optional(node, "value"));
          spec.action = ParseFieldAction(Optional(node, "action"));
          spec.defaultValue = Optional(node, "default");
          spec.required = com::ToUpper(Optional(node, "required")) == "YES" ? 1 : 0;
          spec.condition = true;
          CheckName(name);
          // A repeated name, or a handler text the field refuses, leaves the term out.
          if (condition.cFields.Find(name)) return;
          try {
            AddField(condition.cFields, spec, name);
          } catch (const com::ComError&) {
          }
        },
        [&] { return "In <cfield name='" + name + "'"; });
  }

  void LoadTest(const xml::Node& node, xTest& test) {
    InContext(
        [&] {
          for (const auto& child : Children(node, "testfield")) LoadTestField(*child, test);
        },
        [] { return std::string("In <test"); });
  }

  void LoadTestField(const xml::Node& node, xTest& test) {
    InContext(
        [&] {
          FieldSpec spec;
          spec.type = ParseTypeName(Required(node, "type", "Test's field node must contain a type attribute"));
          spec.handler = Required(node, "lhshandler", "Test's field node must contain a lhs attribute");
          spec.handler2 = Required(node, "rhshandler", "Test's field node must contain a rhs attribute");
          spec.op = Required(node, "operator", "Test's field node must contain a Operator attribute");
          spec.logic = Required(node, "logic", "Condition's field node must contain a Logic attribute");
          spec.value = com::Variant();
          spec.condition = true;
          try {
            AddField(test.cFields, spec, {});
          } catch (const com::ComError&) {
            // a handler text the field refuses leaves the comparison out
          }
        },
        [] { return std::string("In <testfield name=''"); });
  }

  void LoadTrace(const xml::Node& node, xTrace& trace) {
    std::string description;
    InContext(
        [&] {
          trace.Key = Optional(node, "key");
          description = Optional(node, "description");
          trace.Description = description;
          trace.Link = Optional(node, "linked");
          trace.Update = Optional(node, "update");
          for (const auto& child : Children(node, "tracefield")) LoadTraceField(*child, trace);
        },
        [&] { return "In <trace description='" + description + "'"; });
  }

  void LoadTraceField(const xml::Node& node, xTrace& trace) {
    std::string name;
    InContext(
        [&] {
          name = Required(node, "name", "Condition's field node must contain a name attribute");
          FieldSpec spec;
          spec.name = name;
          spec.type = 200;
          spec.handler = Optional(node, "handler");
          spec.defaultValue = Optional(node, "default");
          spec.condition = true;
          AddField(trace.Fields, spec, name);
        },
        [&] { return "In <tracefield name='" + name + "'"; });
  }

  void LoadCustom(const NodePtr& node) {
    InContext(
        [&] {
          context_.SetCurrentNode(com::Variant(static_cast<com::IDispatch*>(node.get())));
          context_.AddCustom();
        },
        [] { return std::string("In <custom"); });
  }

  ImportContext& context_;
};

// A source's or destination's database type as the context keeps it: 0 for a type not known.
std::int16_t StoredDatabaseType(std::string_view text) {
  auto type = ParseDatabaseType(text);
  return type.IsEmpty() ? std::int16_t{dbOther} : type.ToInt16();
}

}  // namespace

void LoadImportMap(ImportContext& context) {
  std::string url;
  InContext(
      [&] {
        auto* document = context.DefDOM();
        if (!document) RaiseError("Map file has not been loaded yet");
        url = document->url();
        auto importNode = document->documentElement();
        if (!importNode || importNode->nodeName() != "import") com::RaiseObjectRequired();

        auto source = FirstChild(*importNode, "source");
        context.InDSN = AttributeOrFail(*source, "connstr");
        context.InDBType = StoredDatabaseType(AttributeOrFail(*source, "type"));
        if (context.InDBType == dbOutlook) {
          bool recursive = false;
          if (!ReadBoolean(AttributeOrFail(*source, "recursive"), recursive)) com::RaiseTypeMismatch();
          context.SetRecursive(recursive ? -1 : 0);
        }
        if (context.InDSN.empty() && context.InDBType != dbOutlook)
          RaiseError("Source's node must contain a connection string.");

        auto destination = FirstChild(*importNode, "destination");
        context.OutDSN = AttributeOrFail(*destination, "connstr");
        context.OutDBType = StoredDatabaseType(AttributeOrFail(*destination, "type"));

        Loader(context).LoadSourceDataNodes(*importNode);
        context.RestoreCurrentNode();
      },
      [&] { return "Parsing map file '" + url + "'"; });
}

}  // namespace tarvex
