// How the reports module's classes reach the host: modkit's host link, the open document with its
// dialect, preferences and transactions, the signed-in user, the program's folders and the
// module's own services object (App.Modules.Reports).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "com/late.h"
#include "com/variant.h"
#include "modkit/HostLink.h"
#include "procedures/document_transaction.h"

namespace reports::host {

using modkit::App;
using modkit::EventData;
using modkit::IsAllowed;
using modkit::IsTrue;
using modkit::kUiModule;
using modkit::kUiTheme;
using modkit::Modules;
using modkit::Sdk;
using modkit::Shell;
using modkit::Text;

com::Variant Context();   // the module context; error 91 before Initialize
com::Variant Document();  // App.Document
com::Variant Services();  // App.Modules.Reports
bool SqlServer();         // App.Provider.GetDocumentType is 1
bool IsModuleLoaded(const std::string& name);
// The signed-in user's id; error 91 when nobody is signed in.
std::int32_t CurrentUserId();
// The program folder (App.AppDir) and the module pages' folder below it.
std::filesystem::path AppDir();
std::filesystem::path PagesDir();  // <AppDir>/Cache/1033/reports
void ForceUpdate();
// App.Shell.ErrorUnexpected(message, 1717), or without a code.
void ReportUnexpected(const std::string& message, bool withCode = true);
void MsgBox(const std::string& message);
// Error 1000 of `source`.
[[noreturn]] void Fail(std::string_view source, const std::string& message);
// Raises 70 from `source` unless the signed-in user holds `operation`.
void RequireRight(const std::string& operation, std::string_view source, std::string_view action);

void Execute(const std::string& sql);
com::Variant DataSet(const std::string& sql);
com::Variant OpenForUpdate(const std::string& sql);
com::Variant NewRecord(const std::string& table);
void SetField(const com::Variant& rs, std::string_view name, com::Variant value);
com::Variant Field(const com::Variant& rs, std::string_view name);

// The user's preference blob and value of the open document.
std::string PreferencesBlob(const std::string& category, const std::string& name);
void SetPreferencesBlob(const std::string& category, const std::string& name, const std::string& value);
std::string Preference(const std::string& category, const std::string& name);
void SetPreference(const std::string& category, const std::string& name, const std::string& value);

// The host dialog's clipboard.
com::Variant Dialog();
void SetClip(const std::string& name, const com::Variant& value);
com::Variant Clip(const std::string& name);

template <class F>
void InTransaction(F&& work) {
  benivo::InDocumentTransaction(Document(), std::forward<F>(work));
}

}  // namespace reports::host
