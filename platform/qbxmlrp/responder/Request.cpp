// The helpers the request handlers share: statuses, the reply writer, reading requests.
#include "Request.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Sql.h"
#include "com/strings.h"
#include "xml/node_view.h"

namespace qbxmlrp {

// Builds reply markup by appending to one string, reads request elements by name, and converts
// statuses and amounts. Output appears in call order and nothing checks nesting, so whoever calls
// Open must call Close with the same name. Leaf escapes its value, while element names go out as
// given. The readers look at direct children and report an absent element as a null pointer, an
// empty optional or an empty list.
std::string Status::Severity() const {
  if (code == 0 || code == 1) return "Info";
  if (code == 500 || code == 530) return "Warn";
  return "Error";
}

Status Ok() { return {}; }
// Code 1 has severity Info, so a query that matches nothing is not reported as an error.
Status NothingFound() { return {1, "A query request did not find a matching object in QuickBooks"}; }
Status Error(int code, std::string message) { return {code, std::move(message)}; }

void Reply::Open(std::string_view name) {
  out_ += '<';
  out_ += name;
  out_ += '>';
}

void Reply::Close(std::string_view name) {
  out_ += "</";
  out_ += name;
  out_ += '>';
}

bool ChangedByEscape(std::string_view text, bool apostrophe) {
  // One look-up a character: 1 marks & < > ", 2 the apostrophe.
  static constexpr auto kMarks = [] {
    std::array<unsigned char, 256> marks{};
    marks['&'] = marks['<'] = marks['>'] = marks['"'] = 1;
    marks['\''] = 2;
    return marks;
  }();
  // The marks are bits: 3 accepts both groups, while 1 lets an apostrophe pass as unchanged.
  const unsigned char wanted = apostrophe ? 3 : 1;
  // The cast matters where char is signed, since a byte above 127 would otherwise index before the
  // table.
  for (char c : text)
    if (kMarks[static_cast<unsigned char>(c)] & wanted) return true;
  return false;
}

void Reply::Leaf(std::string_view name, std::string_view value) {
  if (ChangedByEscape(value)) {
    Open(name);
    out_ += com::EscapeMarkup(value);
    Close(name);
    return;
  }
  // Most values go out as they are: the element written in one piece.
  const std::size_t at = out_.size();
  // The name goes out twice and the 5 covers the angle brackets and the slash. For TxnID with
  // value 7 that is 10 + 1 + 5 = 16 characters. The size must match what is put below exactly.
  out_.resize(at + 2 * name.size() + value.size() + 5);
  // Taken after the resize, which may move the buffer; nothing may grow the string while this
  // pointer is in use.
  char* p = out_.data() + at;
  auto put = [&p](std::string_view t) {
    std::memcpy(p, t.data(), t.size());
    p += t.size();
  };
  *p++ = '<';
  put(name);
  *p++ = '>';
  put(value);
  *p++ = '<';
  *p++ = '/';
  put(name);
  *p++ = '>';
}

void Reply::Ref(std::string_view name, std::string_view listId, std::string_view fullName) {
  Open(name);
  Leaf("ListID", listId);
  Leaf("FullName", fullName);
  Close(name);
}

// Reads five consecutive columns starting at `first`, so the query must select them in this order.
void Reply::TxnHead(const Statement& row, int first) {
  Leaf("TxnID", row.Text(first));
  Leaf("TimeCreated", row.Text(first + 1));
  Leaf("TimeModified", row.Text(first + 2));
  Leaf("EditSequence", row.Text(first + 3));
  Leaf("TxnNumber", row.Text(first + 4));
}

void Reply::TxnOther(const Statement& row, int first) {
  Leaf("TxnID", row.Text(first));
  Leaf("TxnType", row.Text(first + 1));
  Leaf("TxnDate", row.Text(first + 2));
  // A null number leaves the element out, whereas an empty but non-null one is still written.
  if (!row.IsNull(first + 3)) Leaf("RefNumber", row.Text(first + 3));
}

void Reply::NamedRef(std::string_view name, std::string_view fullName) {
  Open(name);
  Leaf("FullName", fullName);
  Close(name);
}

namespace {

// Turns slash-separated paths into nested elements, keeping parents open between neighbours that
// share them. With A/B, A/C and D, A is opened once, holds B and C, and is closed before D. Paths
// under one parent must therefore be adjacent, or the parent is written again; two equal paths in
// a row give two leaves in the same parent.
template <class Pairs>
void WritePaths(Reply& out, const Pairs& values) {
  // The names point into `values`, which outlive the walk. The lists are kept for the next
  // record (a large reply writes hundreds of thousands).
  static thread_local std::vector<std::string_view> open, parts;
  // Drops views left behind if an earlier walk on this thread was cut short by an exception.
  open.clear();
  for (const auto& [path, value] : values) {
    parts.clear();
    std::string_view rest(path);
    for (std::size_t slash; (slash = rest.find('/')) != std::string_view::npos; rest.remove_prefix(slash + 1))
      parts.push_back(rest.substr(0, slash));
    std::size_t keep = 0;
    while (keep < open.size() && keep < parts.size() && open[keep] == parts[keep]) ++keep;
    // Closes innermost first, down to the shared prefix, before any new parent is opened.
    while (open.size() > keep) {
      out.Close(open.back());
      open.pop_back();
    }
    for (std::size_t i = keep; i < parts.size(); ++i) {
      out.Open(parts[i]);
      open.push_back(parts[i]);
    }
    // What remains after the last slash is the leaf's name; a path without a slash is written at
    // the level where the walk began.
    out.Leaf(rest, value);
  }
  while (!open.empty()) {
    out.Close(open.back());
    open.pop_back();
  }
}

}  // namespace

void Reply::Paths(const std::vector<std::pair<std::string, std::string>>& values) { WritePaths(*this, values); }
void Reply::Paths(const std::vector<std::pair<std::string_view, std::string_view>>& values) { WritePaths(*this, values); }

// Keeps the length: 123456789 becomes xxxxx6789. Values of four characters or fewer come back
// unchanged.
std::string MaskToLastFour(const std::string& value) {
  if (value.size() <= 4) return value;
  return std::string(value.size() - 4, 'x') + value.substr(value.size() - 4);
}

// The readers walk the request through views and wrap only the nodes they return.
com::ComPtr<xml::Node> Child(const xml::Node& node, std::string_view name) {
  auto c = xml::NodeView(node).Child(name);
  return c ? c.Wrap() : com::ComPtr<xml::Node>();
}

std::vector<com::ComPtr<xml::Node>> Children(const xml::Node& node, std::string_view name) {
  std::vector<com::ComPtr<xml::Node>> out;
  for (auto c = xml::NodeView(node).FirstElement(); c; c = c.NextElement())
    if (c.NameIs(name)) out.push_back(c.Wrap());
  return out;
}

// An element that is present yields its own text, even if empty, so a caller's value_or default
// applies just to an absent one.
std::optional<std::string> ChildText(const xml::Node& node, std::string_view name) {
  auto c = xml::NodeView(node).Child(name);
  if (!c) return std::nullopt;
  return c.Text();
}

std::vector<std::string> ChildTexts(const xml::Node& node, std::string_view name) {
  std::vector<std::string> out;
  for (auto c = xml::NodeView(node).FirstElement(); c; c = c.NextElement())
    if (c.NameIs(name)) out.push_back(c.Text());
  return out;
}

com::ComPtr<xml::Node> FirstElement(const xml::Node& node) {
  auto c = xml::NodeView(node).FirstElement();
  return c ? c.Wrap() : com::ComPtr<xml::Node>();
}

// The match is exact, so True or a padded value counts as false.
bool IsTrue(const std::string& text) { return text == "true" || text == "1"; }

std::int64_t Cents(const std::string& amount) {
  // Rounding is needed because 0.29 times 100 comes out slightly below 29 in floating point. Text
  // that does not start with a number gives 0.
  return std::llround(std::strtod(amount.c_str(), nullptr) * 100.0);
}

std::string AmountText(std::int64_t cents) {
  // The sign is kept apart because integer division would lose it for small amounts: -5 cents
  // gives 0 whole and 05, written as -0.05.
  std::string sign = cents < 0 ? "-" : "";
  std::int64_t a = cents < 0 ? -cents : cents;
  std::string frac = std::to_string(a % 100);
  if (frac.size() < 2) frac = "0" + frac;
  return sign + std::to_string(a / 100) + "." + frac;
}

Ref RefOf(const xml::Node& parent, std::string_view name) {
  Ref r;
  // When the element is absent, the result is returned as constructed, with neither field
  // assigned.
  if (auto c = Child(parent, name)) {
    r.listId = ChildText(*c, "ListID");
    r.fullName = ChildText(*c, "FullName");
  }
  return r;
}

}  // namespace qbxmlrp
