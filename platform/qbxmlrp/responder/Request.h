// What a request kind's handler is given and answers: the request element, the session, the
// company file, the reply body it writes, and the data events its changes raise. Handlers
// run inside the request's own transaction (a savepoint): a status of error severity undoes
// whatever the handler changed.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CompanyFile.h"
#include "FlatMessage.h"
#include "com/object.h"
#include "xml/node.h"

namespace qbxmlrp {

class Statement;

struct Status {
  int code = 0;
  std::string message = "Status OK";
  // Info for 0 and 1, Warn for 500 and 530, Error for the rest.
  std::string Severity() const;
  bool Failed() const { return code != 0 && code != 1 && code != 500 && code != 530; }
};

Status Ok();
Status NothingFound();
Status Error(int code, std::string message);

// A change a subscriber may be told of: family "List" or "Txn", its type ("Customer"),
// the operation ("Add", "Modify", "Delete") and the object.
struct DataEvent {
  std::string family, type, operation, id, fullName;
};

// The ids of an iterator's query and how far the pages have gone.
struct Iterator {
  std::string kind;
  std::vector<std::string> ids;
  std::size_t position = 0;
  std::size_t pageSize = 0;
  std::vector<std::string> ownerIds;
  std::vector<std::string> include;
};

struct Session {
  std::string ticket;
  std::string appName;
  int connection = 0;
  int openMode = 0;
  bool readOnly = false;
  std::string fileMode = "SingleUser";  // the company file's mode while the session lasts
  bool automaticLogin = false;          // no user is logged in to the package
  std::map<std::string, Iterator> iterators;
  int nextIterator = 1;
};

// Whether the markup escape would change `text`: it holds & < > or " (or ', with
// `apostrophe`). A plain loop: for a reply's short texts the library's search for a set of
// characters costs more.
bool ChangedByEscape(std::string_view text, bool apostrophe = false);

// The reply body of one request.
class Reply {
 public:
  explicit Reply(std::string& out) : out_(out) {}
  void Open(std::string_view name);
  void Close(std::string_view name);
  void Leaf(std::string_view name, std::string_view value);
  // A reference to a list element: `name` holding its ListID and FullName.
  void Ref(std::string_view name, std::string_view listId, std::string_view fullName);
  // A reference kept as a name only: `name` holding its FullName.
  void NamedRef(std::string_view name, std::string_view fullName);
  void Raw(std::string_view text) { out_ += text; }
  // The identity every transaction's answer opens with: TxnID, TimeCreated, TimeModified,
  // EditSequence and TxnNumber, read from five columns of `row` from `first` on in that order.
  void TxnHead(const Statement& row, int first = 0);
  // The elements naming another transaction in a linked or applied-to line: TxnID, TxnType,
  // TxnDate and, when there is one, RefNumber, from four columns of `row` from `first` on.
  void TxnOther(const Statement& row, int first);
  // Elements given as paths ("Address/City") in reply order, opening and closing the
  // aggregates between them.
  void Paths(const std::vector<std::pair<std::string, std::string>>& values);
  void Paths(const std::vector<std::pair<std::string_view, std::string_view>>& values);
  std::string& text() { return out_; }

 private:
  std::string& out_;
};

// Protection of the secret fields (card numbers, national ids) and their masked answer.
class Secrets {
 public:
  virtual ~Secrets() = default;
  virtual std::string Protect(const std::string& value) = 0;
  // The stored value masked to its last four characters.
  virtual std::string Masked(const std::string& stored) = 0;
};
std::string MaskToLastFour(const std::string& value);

// What a handler works with beside the request element itself.
struct RequestState {
  CompanyFile& company;        // the session's company (the subscription store for a subscription message)
  CompanyFile& subscriptions;  // the responder's subscription store
  Session& session;
  double version;
  Reply& out;
  std::vector<DataEvent>& events;
  Secrets& secrets;
  // The package's user lacks the rights for the request's data (3260).
  bool noRights = false;
  // Attributes of the response beside the status (an iterator's).
  std::vector<std::pair<std::string, std::string>> attributes;
};

struct RequestContext : RequestState {
  RequestContext(const RequestState& state, const xml::Node& request) : RequestState(state), rq(request) {}
  const xml::Node& rq;
};

using Handler = std::function<Status(RequestContext&)>;
// A handler of a request read flat (see FlatMessage): the kinds that have one are answered
// without a document when a whole message holds only such kinds.
using FlatHandler = std::function<Status(RequestState&, FlatMessage::View rq)>;

// ---- reading a request ----
com::ComPtr<xml::Node> Child(const xml::Node& node, std::string_view name);
std::vector<com::ComPtr<xml::Node>> Children(const xml::Node& node, std::string_view name);
std::optional<std::string> ChildText(const xml::Node& node, std::string_view name);
std::vector<std::string> ChildTexts(const xml::Node& node, std::string_view name);
// The first element child (the XxxAdd of an XxxAddRq).
com::ComPtr<xml::Node> FirstElement(const xml::Node& node);
bool IsTrue(const std::string& text);
// "12.50" as 1250 cents; an amount text of more than two decimals is rounded half away.
std::int64_t Cents(const std::string& amount);
std::string AmountText(std::int64_t cents);

// A reference (ListID and/or FullName) in a request.
struct Ref {
  std::optional<std::string> listId, fullName;
  bool empty() const { return !listId && !fullName; }
};
Ref RefOf(const xml::Node& parent, std::string_view name);

}  // namespace qbxmlrp
