// The request processor (`QBXMLRP.RequestProcessor`, `QBXMLRP2.RequestProcessor`,
// `tandrelRqP.RequestProcessor`): the accounting package's SDK entry, reached late-bound by
// the accounting library. It talks to the responder over the private socket (channel.h),
// starting the responder from the program folder when none answers and the setting allows
// it. Every call waits at most the "RequestTimeout" setting; a time-out or a cut connection
// raises 0x80040401 and drops the connection, so a hung or dead peer never freezes the
// program. The package's own refusals arrive with the SDK's numbers (errors.h).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace qbxmlrp {

// The authorization preferences an application hands the processor before BeginSession.
class AuthPreferences : public com::Object {
 public:
  std::int32_t GetPersonalDataPref() const { return personalData_; }
  void PutPersonalDataPref(std::int32_t v) { personalData_ = v; }
  std::int32_t GetUnattendedModePref() const { return unattended_; }
  void PutUnattendedModePref(std::int32_t v) { unattended_ = v; }
  bool GetIsReadOnly() const { return readOnly_; }
  void PutIsReadOnly(bool v) { readOnly_ = v; }
  std::int32_t GetAuthFlags() const { return flags_; }
  void PutAuthFlags(std::int32_t v) { flags_ = v; }
  bool WasAuthPreferencesObeyed() const { return obeyed_; }
  void SetObeyed(bool v) { obeyed_ = v; }

  const com::DispatchTable& Table() const override;

 private:
  std::int32_t personalData_ = 0, unattended_ = 0, flags_ = 0;
  bool readOnly_ = false, obeyed_ = false;
};

class RequestProcessor : public com::Object {
 public:
  enum class Kind { First, Second, Alternative };
  explicit RequestProcessor(Kind kind = Kind::Second);
  ~RequestProcessor() override;

  // ---- the SDK members ----
  void OpenConnection(const std::string& appId, const std::string& appName,
                      const std::optional<std::string>& id = std::nullopt);
  void OpenConnection2(const std::string& appId, const std::string& appName, std::int32_t connectionType);
  // The ticket of a new session on `companyPath` ("" for the open company); `openMode` 0
  // single-user, 1 multi-user, 2 either.
  std::string BeginSession(const std::string& companyPath, std::int32_t openMode);
  void EndSession(const std::string& ticket);
  void CloseConnection();
  std::string GetCurrentCompanyFileName(const std::string& ticket);
  std::vector<std::string> VersionsForSession(const std::string& ticket);
  com::Variant QBXMLVersionsForSession(const std::string& ticket);
  std::string ProcessRequest(const std::string& ticket, const std::string& request);
  std::string ProcessSubscription(const std::string& request);
  std::int32_t MajorVersion() const { return 13; }
  std::int32_t MinorVersion() const { return 0; }
  com::ComPtr<AuthPreferences> GetAuthPreferences() const { return auth_; }

  // ---- for tests and tools: one call of the control channel (see the responder) ----
  std::vector<std::string> Control(const std::vector<std::string>& fields);

  bool Connected() const { return fd_ >= 0; }
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override;

 private:
  void Open(const std::string& appId, const std::string& appName, std::int32_t connectionType);
  // One frame out and its answer; raises the package's error or the processor's own. The
  // fields are sent from the caller's texts, never copied (a request may be megabytes).
  std::vector<std::string> Call(std::span<const std::string_view> fields);
  std::vector<std::string> Call(std::initializer_list<std::string_view> fields) {
    return Call(std::span<const std::string_view>(fields.begin(), fields.size()));
  }
  [[noreturn]] void Fail(std::string_view text);
  void Drop();

  Kind kind_;
  int fd_ = -1;
  int timeoutMs_ = 300'000;
  com::ComPtr<AuthPreferences> auth_;
};

}  // namespace qbxmlrp
