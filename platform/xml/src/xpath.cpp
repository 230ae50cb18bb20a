// XPath over libxml2: evaluation with the document's namespace prefixes, and literals that
// carry any value safely into an expression.
#include "xml/xpath.h"

#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <memory>

#include "com/error.h"
#include "tree.h"
#include "xpath_eval.h"

namespace xml {

// Turns text into XPath string literals, and runs an expression against a libxml2 tree to collect
// the nodes it selects. EvaluateXPath sets up a fresh context for each call: the error handler
// first, then the namespace prefixes, then compilation and evaluation. OnXPathError stores
// libxml2's message in a local string of that call, and RaiseDom adds it to the error text. The
// returned pointers still belong to the tree.
std::string XPathLiteral(std::string_view value) {
  if (value.find('\'') == std::string_view::npos) return "'" + std::string(value) + "'";
  if (value.find('"') == std::string_view::npos) return "\"" + std::string(value) + "\"";
  // Both quotes: pieces without apostrophes in '…', the apostrophes themselves in "…".
  std::string out = "concat(";
  // The text a'b"c becomes concat('a', "'", 'b"c'). Both quote kinds occur here, so concat gets
  // the two arguments it needs at least.
  std::size_t start = 0;
  bool first = true;
  while (start <= value.size()) {
    std::size_t q = value.find('\'', start);
    std::string_view piece = value.substr(start, q == std::string_view::npos ? std::string_view::npos : q - start);
    if (!piece.empty()) {
      out += first ? "" : ", ";
      out += "'" + std::string(piece) + "'";
      first = false;
    }
    if (q == std::string_view::npos) break;
    out += first ? "" : ", ";
    out += "\"'\"";
    first = false;
    start = q + 1;
  }
  return out + ")";
}

namespace detail {
namespace {

void OnXPathError(void* user, const xmlError* error) {
  auto* text = static_cast<std::string*>(user);
  // Keeps the first message only, as later ones tend to be consequences.
  if (text->empty() && error && error->message) *text = TrimEnd(error->message);
}

// "xmlns:a='uri' xmlns:b="uri"" into the context.
void RegisterNamespaces(xmlXPathContextPtr ctx, const std::string& list) {
  // For xmlns:a='u', eq is 7, the prefix is the one character at 6, and the URI runs from 9 up to
  // the closing quote at 10.
  std::size_t pos = 0;
  while ((pos = list.find("xmlns:", pos)) != std::string::npos) {
    std::size_t eq = list.find('=', pos);
    if (eq == std::string::npos || eq + 1 >= list.size()) break;
    std::string prefix = list.substr(pos + 6, eq - pos - 6);
    char quote = list[eq + 1];
    std::size_t end = list.find(quote, eq + 2);
    if ((quote != '\'' && quote != '"') || end == std::string::npos)
      RaiseDom("SelectionNamespaces is not valid: " + list);
    std::string uri = list.substr(eq + 2, end - eq - 2);
    // libxml2 copies both strings, so the locals may go.
    xmlXPathRegisterNs(ctx, reinterpret_cast<const xmlChar*>(prefix.c_str()),
                       reinterpret_cast<const xmlChar*>(uri.c_str()));
    // Going on after the closing quote keeps an "xmlns:" inside a URI from being read as a
    // declaration.
    pos = end + 1;
  }
}

}  // namespace

std::vector<xmlNodePtr> EvaluateXPath(xmlNodePtr context, const DocHolder& settings,
                                      const std::string& expression) {
  xmlDocPtr doc = context->type == XML_DOCUMENT_NODE ? reinterpret_cast<xmlDocPtr>(context) : context->doc;
  std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> ctx(xmlXPathNewContext(doc),
                                                                       &xmlXPathFreeContext);
  if (!ctx) throw com::ComError(com::E_OUTOFMEMORY);
  std::string message;
  ctx->error = reinterpret_cast<xmlStructuredErrorFunc>(&OnXPathError);
  ctx->userData = &message;
  ctx->node = context;
  RegisterNamespaces(ctx.get(), settings.selectionNamespaces);

  std::unique_ptr<xmlXPathCompExpr, decltype(&xmlXPathFreeCompExpr)> comp(
      xmlXPathCtxtCompile(ctx.get(), reinterpret_cast<const xmlChar*>(expression.c_str())),
      &xmlXPathFreeCompExpr);
  // A failed compilation also ends as a null result, so both failures share one error path.
  std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
      comp ? xmlXPathCompiledEval(comp.get(), ctx.get()) : nullptr, &xmlXPathFreeObject);
  if (!result)
    RaiseDom("The expression is not valid: " + expression + (message.empty() ? "" : " (" + message + ")"));
  // count(a), for example, is valid but gives a number.
  if (result->type != XPATH_NODESET) RaiseDom("Expression does not return a DOM node: " + expression);

  std::vector<xmlNodePtr> nodes;
  if (xmlNodeSetPtr set = result->nodesetval) {
    nodes.reserve(static_cast<std::size_t>(set->nodeNr));
    // Namespace nodes are xmlNs structures owned by the set, so they would dangle once the result
    // is freed.
    for (int i = 0; i < set->nodeNr; ++i)
      if (set->nodeTab[i]->type != XML_NAMESPACE_DECL) nodes.push_back(set->nodeTab[i]);
  }
  return nodes;
}

}  // namespace detail
}  // namespace xml
