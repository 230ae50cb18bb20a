// The data side of the helper library: the object factory (XML HTTP request, XML document,
// cryptography), the item list that reads a filtered, sorted query through App.Document,
// and the parameter list that writes name-value pairs as a query string.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "com/dispatch.h"

namespace helpers {

class ObjectFactory : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QUORVANE_1_12.ObjectFactory"; }
  void GetXmlHttp(const com::Variant& app, com::Variant& result);
  void GetXmlDocument(const com::Variant& app, com::Variant& result);
  void GetCryptography(const com::Variant& app, com::Variant& result);
};

// A query made of a base SELECT, a base filter, added conditions, a sort, a row limit and a
// page. Every condition holds (joined with AND, each in parentheses); the record set comes
// from App.Document.GetDataSet with the list's cursor and lock types. The statement is
// composed for the open document's dialect (App.Provider.GetDocumentType: 1 SQL Server):
// DISTINCT and TOP go right after SELECT, a page is OFFSET … FETCH on SQL Server and
// LIMIT … OFFSET on Jet, with the sort (and the first select column as a tie-breaker) on the
// statement itself so that an index can serve it. Sort items are names with an optional
// ASC or DESC, nothing else; the row limit and the page are whole numbers. A caller that opened
// the rows itself may hand the list its record set instead.
//
// A list may also carry a late form of its statement: `PageQuery`, the base query without the
// columns it names in `LateColumns`, chooses the rows (and the page), and `LateSelect` works out
// every column over those rows only, the derived table `listPage`. The late form serves while the
// sort names only columns the page holds; a sort on a late column reads the base query as it is.
class ItemList : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QUORVANE_1_12.ItemList"; }
  void OnInitialize(com::IDispatch* app) { app_ = com::ComPtr<com::IDispatch>(app); }

  std::string BaseQuery() const { return baseQuery_; }
  void SetBaseQuery(const std::string& v) { baseQuery_ = v; }
  std::string BaseFilter() const { return baseFilter_; }
  void SetBaseFilter(const std::string& v) { baseFilter_ = v; }
  std::string BaseSort() const { return baseSort_; }
  // Refuses anything but "name [ASC|DESC], …" (names: letters, digits, _, ., [..]).
  void SetBaseSort(const com::Variant& v);
  std::int32_t CursorType() const { return cursorType_; }
  void SetCursorType(std::int32_t v) { cursorType_ = v; }
  std::int32_t LockType() const { return lockType_; }
  void SetLockType(std::int32_t v) { lockType_ = v; }
  com::Variant RecordLimit() const { return recordLimit_ > 0 ? com::Variant(recordLimit_) : com::Variant(std::int32_t{0}); }
  // A whole number from 0 (no limit) up; text that is not one is refused.
  void SetRecordLimit(const com::Variant& v);
  bool IsSubQuery() const { return isSubQuery_; }
  void SetIsSubQuery(bool v) { isSubQuery_ = v; }
  bool ShowDistinct() const { return showDistinct_; }
  void SetShowDistinct(bool v) { showDistinct_ = v; }
  std::string PageQuery() const { return pageQuery_; }
  void SetPageQuery(const std::string& v) { pageQuery_ = v; }
  std::string LateSelect() const { return lateSelect_; }
  void SetLateSelect(const std::string& v) { lateSelect_ = v; }
  std::string LateColumns() const { return lateColumns_; }
  void SetLateColumns(const std::string& v) { lateColumns_ = v; }
  std::int32_t BasePerPage() const { return perPage_; }
  void SetBasePerPage(const com::Variant& v);
  std::int32_t BasePageNumber() const { return pageNumber_; }
  void SetBasePageNumber(const com::Variant& v);
  void AppendFilter(const std::string& condition);
  // The combined statement the record set reads (all rows, sorted).
  std::string Sql() const;
  // The statement as a derived table: no ORDER BY unless a row limit needs one.
  std::string SqlText() const;
  // The statement of the requested page (all rows when no page size is set).
  std::string PageSql() const;
  // The list's rows: a record set handed to the list, else its statement run on the document.
  com::Variant Recordset();
  // Hands the list a record set it answers instead of running its statement (none: it runs it
  // again), for a caller that opened the rows itself.
  void SetRecordset(const com::Variant& rs);
  // The list's state as query-string text ("basequery=…&filter=…&basesort=…"), each value
  // percent-encoded, what is at its default left out; appended filters in their order.
  std::string ToQuerystring() const;
  // The rows whose `key` column equals `id` (a number, or a text as an SQL literal), editable.
  com::Variant EditRecordset(const std::string& key, const com::Variant& id);

 private:
  com::Variant Open(const std::string& sql, std::int32_t lockType);
  std::string SqlWith(const std::string& extra) const;
  // Whether the late form serves the current sort: every item a column the page holds.
  bool LateFormServes() const;
  // The base query the rows are chosen by: the page query while the late form serves.
  const std::string& RowsQuery() const;
  // The statement `rows` (which chose the rows) with every column worked out over its rows, when
  // the late form serves; `rows` itself otherwise.
  std::string WithLateColumns(const std::string& rows) const;
  // The late form's sort: `order`, then the page's other columns.
  std::string LateOrder(const std::string& order) const;
  // SELECT [DISTINCT] [TOP n] … WHERE …, without a sort.
  std::string Head(const std::string& extra, bool withLimit) const;
  // The base filter and the appended filters, in their order.
  std::vector<std::string> Conditions() const;
  bool SqlServer() const;

  com::ComPtr<com::IDispatch> app_;
  std::string baseQuery_, baseFilter_, baseSort_;
  std::string pageQuery_, lateSelect_, lateColumns_;
  std::vector<std::string> filters_;
  com::Variant handed_;
  std::int32_t cursorType_ = -1, lockType_ = -1;
  std::int32_t recordLimit_ = 0, perPage_ = 0, pageNumber_ = 1;
  bool isSubQuery_ = false, showDistinct_ = false;
};

class ParamList : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QUORVANE_1_12.ParamList"; }
  void Add(const std::string& name, const com::Variant& value);
  std::int32_t Count() const { return static_cast<std::int32_t>(pairs_.size()); }
  // "name=value&…", each part percent-encoded.
  std::string Text() const;

 private:
  std::vector<std::pair<std::string, std::string>> pairs_;
};

// Objects the modules ask for that have no members of their own yet.
class CommonLists : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QUORVANE_1_12.CommonLists"; }
};
class UserInterface : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QUORVANE_1_12.UserInterface"; }
};

// GetWMIClass("Win32_OperatingSystem"): the system's name and version (from os-release).
class WMIInfo : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QUORVANE_1_12.WMIInfo"; }
  com::ComPtr<com::IDispatch> GetWMIClass(const std::string& name);
};

}  // namespace helpers
