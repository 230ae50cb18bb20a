#include "tarvex/MapLoader.h"

#include <cmath>

#include "com/convert.h"
#include "com/strings.h"
#include "tarvex/Errors.h"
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

// A required attribute whose absence is not one of the map file's own messages.
std::string AttributeOrFail(const xml::Node& node, std::string_view name) {
  auto value = node.Attribute(name);
  if (!value) com::RaiseInvalidUseOfNull();
  return *value;
}

std::string AttributeOr(const xml::Node& node, std::string_view name, std::string fallback = {}) {
  auto value = node.Attribute(name);
  return value ? *value : std::move(fallback);
}

std::int16_t Percentage(std::size_t i, std::size_t n) {
  return static_cast<std::int16_t>(std::nearbyint(static_cast<double>(i) / static_cast<double>(n)));
}

void LoadCustom(ImportContext& context, const NodePtr& node) {
  try {
    context.SetCurrentNode(com::Variant(static_cast<com::IDispatch*>(node.get())));
    context.AddCustom();
  } catch (const com::ComError& e) {
    ErrorContext(e, "In <custom");
  }
}

void LoadSourceData(ImportContext& context, const NodePtr& node) {
  std::string name;
  try {
    name = AttributeOr(*node, "name");
    std::string key = com::ToUpper(AttributeOr(*node, "key", name));
    // The source objects with their tables, fields and queries are read by the parts of the
    // loader still to come: until then the source is held by its name, which the run refuses.
    context.Sources().Add(com::Variant(name), key);
    for (const auto& custom : Children(*node, "custom")) LoadCustom(context, custom);
  } catch (const com::ComError& e) {
    ErrorContext(e, "In <sourcedata name='" + name + "'");
  }
}

void LoadSourceDataNodes(ImportContext& context, const xml::Node& importNode) {
  try {
    auto nodes = Children(importNode, "sourcedata");
    for (std::size_t i = 1; i <= nodes.size(); ++i) {
      context.SetStatus("Loading sourcedata nodes: " + std::to_string(i) + " of " + std::to_string(nodes.size()),
                        Percentage(i, nodes.size()));
      LoadSourceData(context, nodes[i - 1]);
    }
  } catch (const com::ComError& e) {
    ErrorContext(e, "Iterating through all <sourcedata> elements");
  }
}

}  // namespace

void LoadImportMap(ImportContext& context) {
  std::string url;
  try {
    auto* document = context.DefDOM();
    if (!document) RaiseError("Map file has not been loaded yet");
    url = document->url();
    auto importNode = document->documentElement();
    if (!importNode || importNode->nodeName() != "import") com::RaiseObjectRequired();

    auto source = FirstChild(*importNode, "source");
    context.InDSN = AttributeOrFail(*source, "connstr");
    context.InDBType = ParseDatabaseType(AttributeOrFail(*source, "type"));
    if (context.InDBType == dbOutlook)
      context.SetRecursive(com::Variant(AttributeOrFail(*source, "recursive")).ToBool() ? -1 : 0);
    if (context.InDSN.empty() && context.InDBType != dbOutlook)
      RaiseError("Source's node must contain a connection string.");

    auto destination = FirstChild(*importNode, "destination");
    context.OutDSN = AttributeOrFail(*destination, "connstr");
    context.OutDBType = ParseDatabaseType(AttributeOrFail(*destination, "type"));

    LoadSourceDataNodes(context, *importNode);
    context.RestoreCurrentNode();
  } catch (const com::ComError& e) {
    ErrorContext(e, "Parsing map file '" + url + "'");
  }
}

}  // namespace tarvex
