// The membership handlers. BVHandler.cMembershipLevelHandler turns a source's membership level
// into the id of one of the application's levels; BVHandler.cMembershipHandler answers, by the
// selector in its handler text, the status of the imported membership, the existing membership
// it updates, whether it is processed at all, and which outstanding membership a payment goes
// to. Both map source names through mappings (cMapFields) the import page adds before the run.
//
// A donor's earlier membership that the new status replaces is inactivated only once the new
// membership row is saved: the importer calls OnRowWritten after each saved row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "importhandlers/MapHandler.h"

namespace bvhandler {

class cMembershipLevelHandler : public MapHandlerBase {
 public:
  cMembershipLevelHandler();

  com::Variant GetValue(const com::Variant& context, const com::Variant& oSource, const std::string& sHandler,
                        std::int16_t iHandlerType, std::int16_t iSubType, const std::string& sParam1,
                        const std::string& sParam2, const std::string& sParam3, std::int16_t iParam1,
                        const com::Variant& defaultValue);
  void Add(std::int32_t id, const std::string& name, const std::string& type, const std::string& other,
           const std::string& sourceName);
  bool MembershipLevelsLoaded() const { return false; }
  void Reset() { ResetMap(); }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "BVHandler.cMembershipLevelHandler"; }
};

class cMembershipHandler : public MapHandlerBase {
 public:
  cMembershipHandler();

  com::Variant GetValue(const com::Variant& context, const com::Variant& oSource, const std::string& sHandler,
                        std::int16_t iHandlerType, std::int16_t iSubType, const std::string& sParam1,
                        const std::string& sParam2, const std::string& sParam3, std::int16_t iParam1,
                        const com::Variant& defaultValue);
  // Carries out the inactivation the last status decided, once its membership row is saved.
  void OnRowWritten(const com::Variant& context, const com::Variant& oSource, const std::string& tableName);
  void Add(std::int32_t id, const std::string& name, const std::string& type, const std::string& sourceName);
  bool MembershipStatusesLoaded() const { return false; }
  void Reset() { ResetMap(); }

  // The first of the donor's memberships of the status type that the destination returns (the
  // query asks no order), 0 when none.
  static std::int32_t FindMembership(const com::Variant& context, std::int32_t donorId, std::int32_t statusType);
  static void InactivateMembership(const com::Variant& context, std::int32_t membershipId);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "BVHandler.cMembershipHandler"; }

 private:
  std::int32_t pendingInactivation_ = 0;
};

}  // namespace bvhandler
