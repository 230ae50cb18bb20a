// One user of the open database (a row of INTERNAL_users) and the collection of all undeleted
// users the security provider fills at sign-in. A User keeps name, id, "assigned to" entry,
// active flag and role in memory; its writers change the database and the object together.
// Changes to other users, role changes and the password reset need a signed-in administrator,
// and the last active administrator can be neither demoted nor deactivated.
#pragma once

#include <functional>
#include <cstdint>
#include <string>

#include "com/collection.h"
#include "com/dispatch.h"
#include "com/object.h"

namespace benivo {

// RoleTypes
enum RoleTypes : std::int32_t {
  roleCustom = -1,
  roleNone = 0,
  roleGuest = 1,
  roleUser = 2,
  roleManager = 3,
  roleAdministrator = 4,
};

// Result codes of the password operations.
enum PasswordResult : std::int32_t {
  pwStored = 0,
  pwMismatch = 1,
  pwWrongOriginal = 2,
  pwNotCurrentUser = 3,
};

// Told when the user the window caption names changes: the signed-in user's own name is
// changed, or the user signs out (the core refreshes the caption); one listener, replaced by
// the next. `SignedInUserChanged` tells it.
void SetSignedInUserChangedListener(std::function<void()> listener);
void SignedInUserChanged();

class User : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Benivo.User"; }

  // For the core: sets the five fields without touching the database.
  void Init(const std::string& name, std::int32_t id, std::int32_t assignToId, bool active, std::int32_t role);

  std::int32_t id() const { return id_; }
  std::int32_t AssignToId() const { return assignToId_; }
  std::string Name() const { return name_; }
  std::string SigninName() const { return name_; }
  bool CanActivate();
  void SetName(const std::string& name);
  std::int32_t Active() const { return active_ ? -1 : 0; }
  void SetActive(std::int32_t active);
  std::int16_t Role() const { return static_cast<std::int16_t>(role_); }
  void SetRole(std::int32_t role);
  com::Variant LastSignin();
  com::Variant HasPassword();
  void AllowCustomOperation(const std::string& zoneKey, const std::string& operationKey, bool permit);
  com::Variant ResetPassword(com::Variant& newPw, com::Variant& confirmedPw);
  com::Variant ChangePassword(com::Variant& originalPw, com::Variant& newPw, com::Variant& confirmedPw,
                              com::Variant& hint);
  com::Variant GetEmailPreferences(com::Variant& isConfig, com::Variant& emailType, com::Variant& serverName,
                                   com::Variant& serverPort, com::Variant& reqAuth, com::Variant& username,
                                   com::Variant& password, com::Variant& useSsl);
  com::Variant SetEmailPreferences(com::Variant& isConfig, com::Variant& emailType, com::Variant& serverName,
                                   com::Variant& serverPort, com::Variant& reqAuth, com::Variant& username,
                                   com::Variant& password, com::Variant& useSsl);

  // For the core: stores the password's hash form (the empty password's too) and the hint
  // (trimmed) without a rights check; 1 when the two passwords differ, and nothing is written.
  std::int32_t StorePassword(const std::string& newPw, const std::string& confirmedPw, const std::string& hint);
  // For the core: the role and active flag written without the rights checks (the security
  // model change and the sign-in's own bookkeeping run their checks first).
  void WriteRole(std::int32_t role);
  void WriteActive(bool active);
  bool IsActive() const { return active_; }

 private:
  // Refuses with "Access denied" unless the current user is an administrator.
  static void RequireAdministrator();
  // Refuses with "Access denied" unless this is the signed-in user.
  void RequireCurrentUser() const;
  // Refuses when this user is the last active administrator (demoting or deactivating).
  void RequireNotLastAdministrator() const;

  std::string name_;
  std::int32_t id_ = 0;
  std::int32_t assignToId_ = 0;
  bool active_ = false;
  std::int32_t role_ = roleNone;
};

// Users (IQuorvaneUsers): an ordered list, positions from 1, the core's users keyed by id.
class Users : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Benivo.Users"; }

  std::int32_t Count() const { return static_cast<std::int32_t>(items_->Count()); }
  void Add(const com::Variant& item) { items_->Add(item); }
  void Remove(std::int32_t index) { items_->Remove(static_cast<std::size_t>(index)); }
  com::Variant Item(std::int32_t index) const { return items_->Item(static_cast<std::size_t>(index)); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return items_->NewEnum(); }
  com::ComPtr<User> FromId(std::int32_t id) const;
  // The user with `id`, or null.
  com::ComPtr<User> Find(std::int32_t id) const;
  void AddKeyed(const com::ComPtr<User>& user);
  void RemoveAll() { items_->Clear(); }
  // Removes the first user whose id is `id`; false when there is none.
  bool RemoveId(std::int32_t id);

 private:
  com::ComPtr<com::Collection> items_ = com::MakeObject<com::Collection>();
};

}  // namespace benivo
