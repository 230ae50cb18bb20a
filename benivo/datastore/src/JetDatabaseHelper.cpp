// The Jet helper object, late-bound (see JetDatabaseHelper.h).
#include "datastore/JetDatabaseHelper.h"

#include "ado/register.h"
#include "com/late.h"
#include "com/registry.h"

namespace benivo {

using com::Variant;

namespace {

com::ComPtr<com::IDispatch> CreateHelper() {
  auto& registry = com::ClassRegistry::Instance();
  // The host registers the data-access library's classes at start; a program that links the
  // library without the host (a tool, a test) gets them here.
  if (!registry.IsRegistered(JetDatabaseHelper::kProgId)) ado::RegisterAdoClasses(registry);
  return registry.CreateObject(JetDatabaseHelper::kProgId);
}

Variant Of(const com::ComPtr<ado::Connection>& connection) { return Variant(connection); }

}  // namespace

JetDatabaseHelper::JetDatabaseHelper() : helper_(CreateHelper()) {}

std::int32_t JetDatabaseHelper::GetConnectedCount(const com::ComPtr<ado::Connection>& connection,
                                                  const std::string& ownComputer) {
  return com::Call(helper_, "GetConnectedCount", Of(connection), ownComputer).ToInt32();
}

com::ComPtr<com::Collection> JetDatabaseHelper::GetConnectedUserRoster(const com::ComPtr<ado::Connection>& connection,
                                                                       const std::string& ownComputer) {
  Variant roster = com::Call(helper_, "GetConnectedUserRoster", Of(connection), ownComputer);
  auto out = com::MakeObject<com::Collection>();
  std::int32_t count = com::Get(roster, "Count").ToInt32();
  for (std::int32_t i = 1; i <= count; ++i) out->Add(com::Get(roster, "Item", i));
  return out;
}

bool JetDatabaseHelper::IsUserConnected(const com::ComPtr<ado::Connection>& connection, const std::string& computer) {
  return com::Call(helper_, "IsUserConnected", Of(connection), computer).ToBool();
}

bool JetDatabaseHelper::IsConnectionOpen(const com::ComPtr<ado::Connection>& connection, const std::string& computer,
                                         std::int32_t processId) {
  return com::Call(helper_, "IsConnectionOpen", Of(connection), computer, processId).ToBool();
}

void JetDatabaseHelper::RenameTable(const com::ComPtr<ado::Connection>& connection, const std::string& oldName,
                                    const std::string& newName) {
  com::Call(helper_, "RenameTable", Of(connection), oldName, newName);
}

bool JetDatabaseHelper::VerifyDatabasePassword(const com::ComPtr<ado::Connection>& connection,
                                               const std::string& password) {
  return com::Call(helper_, "VerifyDatabasePassword", Of(connection), password).ToBool();
}

void JetDatabaseHelper::ChangeDatabasePassword(const com::ComPtr<ado::Connection>& connection,
                                               const std::string& newPassword, const std::string& oldPassword) {
  com::Call(helper_, "ChangeDatabasePassword", Of(connection), newPassword, oldPassword);
}

void JetDatabaseHelper::BackupDatabase(const com::ComPtr<ado::Connection>& connection, const std::string& target) {
  com::Call(helper_, "BackupDatabase", Of(connection), target);
}

std::int32_t JetDatabaseHelper::GetOtherConnectionCount(const com::ComPtr<ado::Connection>& connection) {
  return com::Call(helper_, "GetOtherConnectionCount", Of(connection)).ToInt32();
}

std::int32_t JetDatabaseHelper::Compact(const com::ComPtr<ado::Connection>& connection, std::string& errorText,
                                        double& sizeBefore, double& sizeAfter) {
  Variant error(errorText), before, after;
  std::int32_t status =
      com::Call(helper_, "Compact", Of(connection), com::Ref(error), com::Ref(before), com::Ref(after)).ToInt32();
  errorText = error.IsEmpty() || error.IsNull() ? std::string() : error.ToDisplayString();
  sizeBefore = before.IsEmpty() ? 0.0 : before.ToDouble();
  sizeAfter = after.IsEmpty() ? 0.0 : after.ToDouble();
  return status;
}

}  // namespace benivo
