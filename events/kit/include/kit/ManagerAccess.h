// What an add-in's managers share (volunteers, memberships): the host's shell and its reports,
// the SQL literal helper, statements on the open document, and one user action's document
// transaction with the work that waits for its commit (the saved records' flags). A module's
// own header binds the error source (`source`, the module's name in raised errors).
//
// A report through the shell may return or raise (the page decides): the callers end their
// work after a report either way and never rely on going on after it.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "com/error.h"
#include "com/late.h"
#include "com/variant.h"
#include "kit/Common.h"
#include "kit/DataAccess.h"
#include "kit/FieldRecord.h"
#include "modkit/HostLink.h"
#include "procedures/common.h"
#include "procedures/document_transaction.h"
#include "procedures/text.h"

namespace events::kit::access {

using events::kit::CurrentUserId;
using events::kit::Document;
using events::kit::Now;
using events::kit::RefreshPages;

// The literal codes of the SQL literal helper.
inline constexpr std::int32_t kDate = benivo::icDATE, kKey = benivo::icFOREIGN_KEY, kNumber = benivo::icNUMBER,
                              kText = benivo::icSTRING, kName = benivo::icNON_EMPTY_STRING,
                              kBool = benivo::icBOOLEAN, kDateTime = benivo::icNULLABLE_DATE;

inline std::string Sql(const com::Variant& value, std::int32_t code) { return events::kit::VToSQL(value, code); }
inline std::string Num(std::int32_t n) { return std::to_string(n); }

inline void Execute(const std::string& statement) { com::Call(Document(), "Execute", statement); }
inline com::Variant DataSet(const std::string& statement) { return com::Call(Document(), "GetDataSet", statement); }
// The first column of the first row of `statement` (Empty when there is none).
com::Variant Scalar(const std::string& statement);
// Whether the core's code list `key`, hidden items included, holds an item whose Id equals
// `value` (App.Modules.Provider.Codes), the items compared in list order up to the first that
// does. The caller chooses the comparison by what it passes: a number compares with an Id as a
// number, a text with a textual Id as text (and with a numeric one as a number).
bool CodeListContains(const std::string& key, const com::Variant& value);

// Whether an optional argument was passed with a value (neither missing nor Empty).
inline bool Given(const com::Variant& v) { return !v.Deref().IsMissing() && !v.Deref().IsEmpty(); }
inline bool IsObject(const com::Variant& v) { return v.Deref().IsObject() && !v.Deref().IsNothing(); }

// A failure already told to the user: the work ends there, the unit around it rolls back, and
// nothing reports it again on its way out.
class Reported : public com::ComError {
 public:
  explicit Reported(const com::ComError& e) : ComError(e) {}
};
// Ends the work with a failure the user has been told (`number`, `description`).
[[noreturn]] void StopReported(const char* source, std::int32_t number, const std::string& description);

void ReportUnexpected(const std::string& message);
void ReportUnexpected(const std::string& message, std::int32_t code);
// A user error; without `stop` the host raises it to the caller (no stop argument passed).
void ReportUser(const std::string& message, std::int32_t code);
void ReportUser(const std::string& message, std::int32_t code, bool stop);
// An action code outside the enumeration is a mistake of the calling code: reported, then
// raised (the report may already have raised).
[[noreturn]] void RefuseAction(const char* source, const std::string& message);
// The refusal of a request that no longer fits the stored data, shown when asked, and the pages
// refreshed so that they show the data as it is.
void ShowRefusal(const std::string& message, bool displayPopup);

// The text of a criteria field or an argument ("" for Empty and Missing).
inline std::string Text(const com::Variant& v) {
  return v.Deref().IsEmpty() || v.Deref().IsMissing() ? std::string() : v.Deref().ToDisplayString();
}

// A search's WHERE clause on `sql`: " WHERE " before the first condition, " AND " before each
// later one.
class Where {
 public:
  explicit Where(std::string& sql) : sql_(sql) {}
  Where& Add(const std::string& condition);
  // A group of the states of `order` whose bit is set in `mask`, as "( state = 1 OR  state = 4)";
  // nothing for a mask of 0 or less.
  Where& States(std::int32_t mask, std::initializer_list<std::int32_t> order);

 private:
  std::string& sql_;
  bool started_ = false;
};

// The answer of a request check: true without a message; with one, false after the refusal is
// shown (when `displayPopup`, which defaults to true).
bool Answer(const std::string& message, const com::Variant& displayPopup);

// One user action's transaction (nested in the caller's when one is open). Work that must wait
// for the commit (clearing a saved record's flags) or be undone when it rolls back (a new key
// given to a record) is registered with it.
class Unit {
 public:
  Unit() : transaction_(Document()) {}
  ~Unit();
  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;

  void AfterCommit(std::function<void()> work) { afterCommit_.push_back(std::move(work)); }
  void OnRollback(std::function<void()> work) { onRollback_.push_back(std::move(work)); }
  // Holds `value` (a record lock) until the unit ends.
  void Keep(com::Variant value) { kept_.push_back(std::move(value)); }
  void Commit();

 private:
  benivo::DocumentTransaction transaction_;
  std::vector<std::function<void()>> afterCommit_, onRollback_;
  std::vector<com::Variant> kept_;
  bool committed_ = false;
};

// Gives `record` the key the database gave the row just inserted; undone when `unit` rolls back.
void TakeNewKey(events::kit::FieldRecord& record, Unit& unit);

// The public save of an owner's sub-list: an `id` below 1 is reported with `invalid` and nothing
// is written; otherwise `save` runs in one unit, a failure reported with `failure`, the
// description and ")" (1717), and the pages are refreshed after a save.
void SaveSubList(std::int32_t id, const std::string& invalid, const std::string& failure, const std::function<void()>& save);

}  // namespace events::kit::access

namespace events::kit::access {

// The record or collection of class `T` that `v` holds, or a type mismatch raised from `source`
// (nothing is reported: a wrong argument is the calling code's mistake).
template <class T>
T& As(const com::Variant& v, const char* source) {
  const com::Variant& d = v.Deref();
  T* p = d.IsObject() && !d.IsNothing() ? dynamic_cast<T*>(d.RawDispatch()) : nullptr;
  if (!p) com::RaiseTypeMismatch(source);
  return *p;
}
// The same, or null for anything else.
template <class T>
T* Maybe(const com::Variant& v) {
  const com::Variant& d = v.Deref();
  return d.IsObject() && !d.IsNothing() ? dynamic_cast<T*>(d.RawDispatch()) : nullptr;
}

// Reports `prefix` + the failure's description + `closing` with the code 1717 when `work` fails;
// answers whether it ran through.
template <class F>
bool Trapped(const std::string& prefix, F&& work, const char* closing = ")") {
  try {
    work();
    return true;
  } catch (const com::ComError& e) {
    ReportUnexpected(prefix + e.description() + closing, 1717);
    return false;
  }
}

}  // namespace events::kit::access
