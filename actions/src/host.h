// How the actions module's classes reach the host: modkit's host link, the open document and its
// dialect, the signed-in user, the clock, the module's own services object (App.Modules.Actions)
// and the typed column readers the queries and the state rules read rows with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/late.h"
#include "com/variant.h"
#include "modkit/HostLink.h"
#include "procedures/document_transaction.h"

namespace actions::host {

using modkit::App;
using modkit::EventData;
using modkit::IsTrue;
using modkit::kUiModule;
using modkit::Modules;
using modkit::Sdk;
using modkit::Shell;
using modkit::Text;

com::Variant Context();   // the module context; error 91 before Initialize
com::Variant Document();  // App.Document
com::Variant Services();  // App.Modules.Actions
bool SqlServer();         // App.Provider.GetDocumentType is 1
bool IsModuleLoaded(const std::string& name);
// The signed-in user's id (App.Security.CurrentUser.Id); error 91 when nobody is signed in.
std::int32_t CurrentUserId();
double Now();  // the procedures' clock (fixed by tests)
void ForceUpdate();
// App.Shell.ErrorUnexpected(message, 1717).
void ReportUnexpected(const std::string& message);
// Error 1000 of `source`.
[[noreturn]] void Fail(std::string_view source, const std::string& message);

// Statements on the document.
void Execute(const std::string& sql);
com::Variant DataSet(const std::string& sql);  // the provider's default cursor and lock
// An updatable row set: keyset cursor (1) with the lock type (2 pessimistic, 3 optimistic).
com::Variant OpenForUpdate(const std::string& sql, std::int32_t lockType);
com::Variant NewRecord(const std::string& table);
com::Variant Field(const com::Variant& rs, std::string_view name);
void SetField(const com::Variant& rs, std::string_view name, com::Variant value);
bool Eof(const com::Variant& rs);
void MoveNext(const com::Variant& rs);
void Close(const com::Variant& rs);
std::int32_t RowCount(const com::Variant& rs);  // walks an updatable set's rows from the start

// The typed readers: the trimmed text of the column converted to the type; 0, false or Empty
// on any failure (Null, no such column, a text that does not convert).
std::int32_t GetItemLong(const com::Variant& rs, std::string_view name);
bool GetItemBool(const com::Variant& rs, std::string_view name);
com::Variant GetItemDate(const com::Variant& rs, std::string_view name);
std::string GetItemText(const com::Variant& rs, std::string_view name);

template <class F>
void InTransaction(F&& work) {
  benivo::InDocumentTransaction(Document(), std::forward<F>(work));
}

}  // namespace actions::host
