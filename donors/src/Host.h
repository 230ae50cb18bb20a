// How the donor classes reach the host and their neighbours: the application object the module
// stored, the open document, the shell's error report, the document type, the managers of the
// donors module created by ProgID, and the user's private temporary folder for picture files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/error.h"
#include "com/object.h"
#include "com/variant.h"

namespace donors::host {

com::ComPtr<com::IDispatch> App();
com::Variant Document();
// App.Shell.ErrorUnexpected(message, code); a failing report raises to the caller.
void ErrorUnexpected(const std::string& message, const com::Variant& code = com::Variant(std::int32_t{1717}));
// "DonorManage:<member>:<description>" with the code 1717.
void ReportManageError(std::string_view member, const com::ComError& error);
// App.Provider.GetDocumentType(): 1 a SQL Server database, anything else a Jet file.
std::int32_t DocumentType();
// A manager class of the donors module (contacts, relationships, groups), created for one call.
com::ComPtr<com::IDispatch> CreateManager(std::string_view progId);
// A folder only this user may enter, made on first use and removed with its files at exit.
std::string PrivateTempFolder();
// A new, empty file named "<seed>…<ext>" in the private folder (made exclusively, mode 0600).
std::string NewPrivateTempFile(const std::string& seed, const std::string& extension);

// ProgIDs of the donors module's managers and the group collection.
inline constexpr const char* kContactManage = "Donors.ContactManage";
inline constexpr const char* kRelationshipManage = "Donors.RelationshipManage";
inline constexpr const char* kGroupManage = "Donors.GroupManage";
inline constexpr const char* kGroups = "Donors.Groups";

}  // namespace donors::host
