// Privileges over the thread's capabilities (libcap).
#include "TokenPrivileges.h"

#include <sys/capability.h>
#include <unistd.h>

#include <algorithm>

#include "Common.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/strings.h"

namespace qvfsl {
namespace {

// Maps a fixed table of privilege names onto Linux capabilities and offers them through dispatch
// objects. The list object keeps the names whose capability was permitted at its last successful
// Refresh and hands out one object per name. That object stores only its privilege name and a
// system name; asking or changing its state goes back to the table and to the thread's current
// capability sets. A list can therefore be out of date while IsEnabled is current. Failures to
// read or set the capabilities are raised under the one source name below.
constexpr const char* kSource = "MTokenPrivileges";

// The thread's capability sets stand for its token; failing to read them is failing to open it.
cap_t OpenToken() {
  // cap_get_proc returns an allocated copy of the sets, so each caller must release it with
  // cap_free. Edits to the copy change nothing until cap_set_proc applies it.
  cap_t caps = ::cap_get_proc();
  if (!caps) RaiseErrno(kSource, win::ErrnoContext::File, "OpenProcessToken failed.");
  return caps;
}

}  // namespace

const std::vector<PrivilegeInfo>& PrivilegeTable() {
  // The order is part of the interface: IndexToPrivilegeName counts from 1 in it, so 3 gives
  // SeLockMemoryPrivilege, and an entry inserted in the middle renumbers those after it. Several
  // names share one capability; disabling SeDebugPrivilege also disables
  // SeProfileSingleProcessPrivilege, since both stand for CAP_SYS_PTRACE.
  static const std::vector<PrivilegeInfo> table = {
      {"SeCreateTokenPrivilege", CAP_SETUID, "Create a token object"},
      {"SeAssignPrimaryTokenPrivilege", CAP_SETGID, "Replace a process level token"},
      {"SeLockMemoryPrivilege", CAP_IPC_LOCK, "Lock pages in memory"},
      {"SeIncreaseQuotaPrivilege", CAP_SYS_RESOURCE, "Adjust memory quotas for a process"},
      {"SeUnsolicitedInputPrivilege", CAP_SYS_TTY_CONFIG, "Read unsolicited input from a terminal device"},
      {"SeMachineAccountPrivilege", CAP_NET_ADMIN, "Add workstations to domain"},
      {"SeTcbPrivilege", CAP_SYS_ADMIN, "Act as part of the operating system"},
      {"SeSecurityPrivilege", CAP_AUDIT_CONTROL, "Manage auditing and security log"},
      {"SeTakeOwnershipPrivilege", CAP_CHOWN, "Take ownership of files or other objects"},
      {"SeLoadDriverPrivilege", CAP_SYS_MODULE, "Load and unload device drivers"},
      {"SeSystemProfilePrivilege", CAP_PERFMON, "Profile system performance"},
      {"SeSystemtimePrivilege", CAP_SYS_TIME, "Change the system time"},
      {"SeProfileSingleProcessPrivilege", CAP_SYS_PTRACE, "Profile single process"},
      {"SeIncreaseBasePriorityPrivilege", CAP_SYS_NICE, "Increase scheduling priority"},
      {"SeCreatePagefilePrivilege", CAP_SYS_ADMIN, "Create a pagefile"},
      {"SeCreatePermanentPrivilege", CAP_IPC_OWNER, "Create permanent shared objects"},
      {"SeBackupPrivilege", CAP_DAC_READ_SEARCH, "Back up files and directories"},
      {"SeRestorePrivilege", CAP_DAC_OVERRIDE, "Restore files and directories"},
      {"SeShutdownPrivilege", CAP_SYS_BOOT, "Shut down the system"},
      {"SeDebugPrivilege", CAP_SYS_PTRACE, "Debug programs"},
      {"SeAuditPrivilege", CAP_AUDIT_WRITE, "Generate security audits"},
      {"SeSystemEnvironmentPrivilege", CAP_SYS_RAWIO, "Modify firmware environment values"},
      {"SeChangeNotifyPrivilege", CAP_DAC_READ_SEARCH, "Bypass traverse checking"},
      {"SeRemoteShutdownPrivilege", CAP_SYS_BOOT, "Force shutdown from a remote system"},
      {"SeUndockPrivilege", CAP_SYS_ADMIN, "Remove computer from docking station"},
      {"SeSyncAgentPrivilege", CAP_DAC_READ_SEARCH, "Synchronize directory service data"},
      {"SeEnableDelegationPrivilege", CAP_SETPCAP, "Enable computer and user accounts to be trusted for delegation"},
      {"SeManageVolumePrivilege", CAP_SYS_ADMIN, "Perform volume maintenance tasks"},
  };
  return table;
}

// Names match in any letter case. The result points into the static table, so it stays valid and
// must not be freed; an unknown name gives null.
const PrivilegeInfo* FindPrivilege(const std::string& name) {
  for (const auto& p : PrivilegeTable())
    if (com::EqualsNoCase(p.name, name)) return &p;
  return nullptr;
}

bool CapabilityHeld(int capability, bool effective) {
  cap_t caps = OpenToken();
  // Starts as clear, so a capability for which cap_get_flag stores no value counts as not held.
  cap_flag_value_t value = CAP_CLEAR;
  ::cap_get_flag(caps, static_cast<cap_value_t>(capability), effective ? CAP_EFFECTIVE : CAP_PERMITTED, &value);
  ::cap_free(caps);
  return value == CAP_SET;
}

// ---- one privilege ----

const com::DispatchTable& TokenPrivilege::Table() const {
  static const auto table = com::DispatchTable::Build<TokenPrivilege>("TokenPrivilege")
      .Get("Name", &TokenPrivilege::Name)
      .Get("Description", &TokenPrivilege::Description)
      .Get("SystemName", &TokenPrivilege::SystemName)
      .Get("IsEnabled", &TokenPrivilege::IsEnabled)
      .Method("Enable", &TokenPrivilege::Enable)
      .Method("Disable", &TokenPrivilege::Disable)
      .Get("LastStateChange", &TokenPrivilege::LastStateChange)
      .Done();
  return table;
}

// The name is stored unchecked: an unknown one shows up later, as an empty Description or as error
// 1313 from IsEnabled, Enable and Disable. The system name is only reported back; the state is
// that of the calling thread whatever it says.
void TokenPrivilege::Init(const std::string& name, const std::string& systemName) {
  name_ = name;
  systemName_ = systemName.empty() ? GetLocalComputerName() : systemName;
}

std::string TokenPrivilege::Description() const {
  const PrivilegeInfo* p = FindPrivilege(name_);
  return p ? p->description : std::string();
}

namespace {
// Turns the null of FindPrivilege into a raised error, so that callers can use the entry without a
// check.
const PrivilegeInfo& Known(const std::string& name, const char* detail) {
  const PrivilegeInfo* p = FindPrivilege(name);
  if (!p) RaiseApiError(1313, kSource, detail);  // "A specified privilege does not exist."
  return *p;
}
}  // namespace

bool TokenPrivilege::IsEnabled() const {
  return CapabilityHeld(Known(name_, "LookupPrivilegeValue failed.").capability, true);
}

bool TokenPrivilege::SetState(bool enable) {
  const PrivilegeInfo& p = Known(name_, "LookupPrivilegeValue failed.");
  // A privilege the thread does not hold cannot be raised; the request is still answered True,
  // and the privilege stays disabled.
  if (enable && !CapabilityHeld(p.capability, false)) return true;
  // cap_set_proc replaces all the sets at once, so the current ones are read first and a single
  // effective flag is changed in them. The permitted set is left alone, which is why a disabled
  // privilege can be enabled again.
  cap_t caps = OpenToken();
  const cap_value_t value = static_cast<cap_value_t>(p.capability);
  ::cap_set_flag(caps, CAP_EFFECTIVE, 1, &value, enable ? CAP_SET : CAP_CLEAR);
  const int rc = ::cap_set_proc(caps);
  ::cap_free(caps);
  if (rc != 0) RaiseErrno(kSource, win::ErrnoContext::File, "AdjustTokenPrivileges failed.");
  return true;
}

// ---- the list ----

TokenPrivileges::TokenPrivileges() {
  // A failed read does not stop construction. names_ then stays without a value, and List raises
  // 91 until a later Refresh succeeds.
  try {
    Refresh();
  } catch (const com::ComError&) {
  }
}

const com::DispatchTable& TokenPrivileges::Table() const {
  static const auto table = com::DispatchTable::Build<TokenPrivileges>("TokenPrivileges")
      .Method("Refresh", &TokenPrivileges::Refresh)
      .Method("Item", &TokenPrivileges::Item, com::DISPID_VALUE)
      .Get("Count", &TokenPrivileges::Count)
      .Get("NewEnum", &TokenPrivileges::NewEnum, com::DISPID_NEWENUM)
      .Method("GetNamedPrivilege", &TokenPrivileges::GetNamedPrivilege)
      .Method("IndexToPrivilegeName", &TokenPrivileges::IndexToPrivilegeName)
      .Done();
  return table;
}

// The privileges the thread holds: those whose capability is permitted.
void TokenPrivileges::Refresh() {
  // Built aside and moved in at the end: if reading the capabilities raises midway, the previous
  // list stays as it was.
  std::vector<std::string> names;
  for (const auto& p : PrivilegeTable())
    if (CapabilityHeld(p.capability, false)) names.push_back(p.name);
  names_ = std::move(names);
}

const std::vector<std::string>& TokenPrivileges::List() const {
  if (!names_) RaiseRuntimeError(91);
  return *names_;
}

com::ComPtr<com::IDispatch> TokenPrivileges::Item(const com::Variant& index) const {
  const auto& names = List();
  std::string name;
  if (index.IsNumber()) {
    const std::int32_t i = index.ToInt32();
    // Positions count from 1 among the held privileges, not in the whole table. With
    // SeLockMemoryPrivilege and SeBackupPrivilege held, 2 gives SeBackupPrivilege here, while
    // GetNamedPrivilege(2) gives SeAssignPrimaryTokenPrivilege.
    if (i < 1 || i > Count()) RaiseInvalidArgument();
    name = names[static_cast<std::size_t>(i - 1)];
  } else {
    // The privilege as the list holds it, whatever the letter case of the key.
    const std::string key = index.ToString();
    const auto held = std::find_if(names.begin(), names.end(), [&](const std::string& n) { return com::EqualsNoCase(n, key); });
    if (held == names.end()) RaiseInvalidArgument();
    name = *held;
  }
  return GetNamedPrivilege(name, std::string());
}

com::ComPtr<com::IEnumVARIANT> TokenPrivileges::NewEnum() const {
  const auto& names = List();
  // The enumeration runs over the names as text, where Item returns objects, and it works on
  // copies, so a Refresh during it does no harm.
  std::vector<com::Variant> items(names.begin(), names.end());
  return com::MakeSnapshotEnum(std::move(items));
}

com::ComPtr<com::IDispatch> TokenPrivileges::GetNamedPrivilege(const com::Variant& index,
                                                               std::optional<std::string> systemName) const {
  // Text is taken as a name and anything else as a table position. The privilege need not be held,
  // and a position outside the table produces an object with an empty name.
  const std::string name = index.IsString() ? index.ToString() : IndexToPrivilegeName(index.ToInt32());
  auto p = com::MakeObject<TokenPrivilege>();
  p->Init(name, systemName.value_or(""));
  return p;
}

std::string TokenPrivileges::IndexToPrivilegeName(std::int32_t index) const {
  const auto& table = PrivilegeTable();
  // Out of range gives an empty text instead of an error; 0 and 29 both do so with the 28 entries.
  if (index < 1 || index > static_cast<std::int32_t>(table.size())) return {};
  return table[static_cast<std::size_t>(index - 1)].name;
}

}  // namespace qvfsl
