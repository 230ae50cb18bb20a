// Impersonation through PAM and the thread's file-system identity.
#include "Impersonator.h"

#include <grp.h>
#include <pwd.h>
#include <security/pam_appl.h>
#include <sys/capability.h>
#include <sys/fsuid.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Common.h"
#include "TokenPrivileges.h"
#include "com/error.h"

namespace qvfsl {
namespace {

constexpr const char* kSource = "Impersonator";

std::mutex g_pamMutex;
std::string g_service = "qvfsl";
std::string g_configFolder;

// Answers PAM's password prompts with the caller's password; nothing else is asked.
int Converse(int count, const struct pam_message** messages, struct pam_response** responses, void* data) {
  auto* reply = static_cast<struct pam_response*>(std::calloc(static_cast<std::size_t>(count), sizeof(struct pam_response)));
  if (!reply) return PAM_BUF_ERR;
  const auto* password = static_cast<const std::string*>(data);
  for (int i = 0; i < count; ++i) {
    if (messages[i]->msg_style == PAM_PROMPT_ECHO_OFF || messages[i]->msg_style == PAM_PROMPT_ECHO_ON)
      reply[i].resp = ::strdup(password->c_str());
  }
  *responses = reply;
  return PAM_SUCCESS;
}

// The thread's own group list (a raw call: the C library's setgroups changes every thread).
std::vector<gid_t> ThreadGroups() {
  const long n = ::syscall(SYS_getgroups, 0, nullptr);
  std::vector<gid_t> groups(static_cast<std::size_t>(n > 0 ? n : 0));
  if (n > 0) ::syscall(SYS_getgroups, n, groups.data());
  return groups;
}

bool SetThreadGroups(const std::vector<gid_t>& groups) {
  return ::syscall(SYS_setgroups, groups.size(), groups.empty() ? nullptr : groups.data()) == 0;
}

// The thread's own file-system identity, kept while any impersonator of the thread has it run
// as someone else: a revert on the thread, by whichever object, goes back to it.
struct OwnIdentity {
  bool impersonating = false;
  uid_t uid = 0;
  gid_t gid = 0;
  std::vector<gid_t> groups;
};
thread_local OwnIdentity t_own;

}  // namespace

void Impersonator::SetPamService(std::string service, std::string configFolder) {
  std::lock_guard lock(g_pamMutex);
  g_service = std::move(service);
  g_configFolder = std::move(configFolder);
}

const com::DispatchTable& Impersonator::Table() const {
  static const auto table = com::DispatchTable::Build<Impersonator>("Impersonator")
      .Method("ImpersonateUser", &Impersonator::ImpersonateUser)
      .Get("UserID", &Impersonator::UserID)
      .Method("RevertToSelf", &Impersonator::RevertToSelf)
      .Done();
  return table;
}

com::HRESULT Impersonator::QueryExtra(const com::IID& iid, void** out) {
  if (iid == IID__Impersonator) {
    *out = static_cast<com::IDispatch*>(this);
    AddRef();
    return com::S_OK;
  }
  return com::Object::QueryExtra(iid, out);
}

Impersonator::~Impersonator() {
  try {
    RevertToSelf();
  } catch (const com::ComError&) {
  }
}

void Impersonator::ImpersonateUser(const std::string& domain, const std::string& userId, const std::string& password,
                                   std::optional<std::int32_t> logonType) {
  (void)domain;  // one user database here; the domain names no other
  const std::int32_t type = logonType.value_or(0) == 0 ? InteractiveLogon : *logonType;
  // A second call replaces the first: the earlier identity ends before the new logon, also when
  // that logon then fails.
  if (impersonating_) RevertToSelf();
  if (!CapabilityHeld(CAP_SETUID, true) || !CapabilityHeld(CAP_SETGID, true)) RaiseApiError(1314, kSource);
  if (type < InteractiveLogon || type > ServiceLogon) RaiseApiError(87, kSource);

  struct passwd entry {};
  struct passwd* found = nullptr;
  std::vector<char> text(16384);
  if (::getpwnam_r(userId.c_str(), &entry, text.data(), text.size(), &found) != 0 || !found)
    RaiseApiError(1326, kSource);

  {
    std::lock_guard lock(g_pamMutex);
    struct pam_conv conversation = {Converse, const_cast<std::string*>(&password)};
    pam_handle_t* pam = nullptr;
    int rc = g_configFolder.empty()
                 ? ::pam_start(g_service.c_str(), userId.c_str(), &conversation, &pam)
                 : ::pam_start_confdir(g_service.c_str(), userId.c_str(), &conversation, g_configFolder.c_str(), &pam);
    if (rc == PAM_SUCCESS) rc = ::pam_authenticate(pam, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
    if (rc == PAM_SUCCESS) rc = ::pam_acct_mgmt(pam, PAM_SILENT);
    if (pam) ::pam_end(pam, rc);
    if (rc != PAM_SUCCESS) RaiseApiError(1326, kSource);
  }

  // The user's groups, then the file-system ids of this thread.
  int count = 64;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) {
    groups.resize(static_cast<std::size_t>(count));
    ::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count);
  }
  groups.resize(static_cast<std::size_t>(count));
  // The identity in force now (the thread's own unless another impersonator changed it).
  const auto uid = static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1)));
  const auto gid = static_cast<gid_t>(::setfsgid(static_cast<gid_t>(-1)));
  const std::vector<gid_t> current = ThreadGroups();
  if (!SetThreadGroups(groups)) RaiseErrno(kSource);
  ::setfsgid(found->pw_gid);
  ::setfsuid(found->pw_uid);
  if (static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1))) != found->pw_uid) {
    SetThreadGroups(current);
    ::setfsgid(gid);
    RaiseApiError(1314, kSource);
  }
  if (!t_own.impersonating) t_own = {true, uid, gid, current};
  impersonating_ = true;
}

std::string Impersonator::UserID() const { return GetCurrentUserName(); }

// Ends the thread's impersonation, whoever started it.
void Impersonator::RevertToSelf() {
  impersonating_ = false;
  if (!t_own.impersonating) return;
  ::setfsuid(t_own.uid);
  ::setfsgid(t_own.gid);
  SetThreadGroups(t_own.groups);
  t_own = {};
}

}  // namespace qvfsl
