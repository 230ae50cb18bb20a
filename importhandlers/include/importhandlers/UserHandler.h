// The user handler (BVHandler.cUserHandler): a sign-in name from the source becomes the id of an
// application user. The application signs users in by their full name, so a name is matched
// against the sign-in column where the users table has one, then against the full name. A name
// nobody has becomes a new user, made as the security provider adds one but inactive (nobody can
// sign in as it before an administrator sets it up), and only when the signed-in user may
// administer users; otherwise the field gets 0 and the trace says why.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "com/collection.h"
#include "com/dispatch.h"
#include "com/field_object.h"
#include "com/object.h"
#include "com/variant.h"
#include "importhandlers/LibraryState.h"

namespace bvhandler {

class cUser : public com::FieldObject<cUser> {
 public:
  std::int32_t UserId = 0;
  std::string Signin;
  bool SavedToDb = false;

  const com::DispatchTable& Table() const override;
};

class cUserHandler : public com::Object {
 public:
  void DoAction(com::Variant& context, const std::string& handler, const std::string& tableName) {}
  com::Variant GetValue(const com::Variant& context, const com::Variant& oSource, const std::string& sHandler,
                        std::int16_t iHandlerType, std::int16_t iSubType, const std::string& sParam1,
                        const std::string& sParam2, const std::string& sParam3, std::int16_t iParam1,
                        const com::Variant& defaultValue);
  // Reads the users of `destination` (the source arguments are not read).
  void LoadUsers(const com::Variant& source, const std::string& sourceTable, const std::string& sourceField,
                 const std::string& destination, const std::string& destinationTable,
                 const std::string& destinationField) {
    Load(com::Variant(), destination);
  }
  void Init(com::Variant& node, std::int16_t importMode) { importMode_ = importMode; }
  void Remove(const com::Variant& key) { users_->RemoveMember(key); }
  com::Variant Item(const com::Variant& key) const { return users_->Lookup(key); }
  std::int32_t Count() const { return static_cast<std::int32_t>(users_->Count()); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return users_->NewEnum(); }
  void Reset();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "BVHandler.cUserHandler"; }

 private:
  void Load(const com::Variant& context, const std::string& destination);
  void Remember(const std::string& key, std::int32_t id, com::Collection& into);
  // The new user's id; nullopt (with a trace line) when the signed-in user may not add users.
  std::optional<std::int32_t> InsertUser(const com::Variant& context, const std::string& signin);

  std::int16_t importMode_ = 0;
  PoolLease lease_;  // keeps the thread's connections open while the handler lives
  com::ComPtr<com::Collection> users_ = com::MakeObject<com::Collection>();      // by sign-in
  com::ComPtr<com::Collection> fullNames_ = com::MakeObject<com::Collection>();  // by full name
  bool loaded_ = false;
  bool hasSignin_ = false;
  std::string loadedDsn_;
};

}  // namespace bvhandler
