// A batch update over the records of a smart list (BatchUpdate, made by name as
// "Sievra.BatchUpdate"): its Kind, set first, is the update page's name after
// "manage-batchupdates-"; the page gives the values
// by name, asks what is still wrong (Problem) and runs it over a list (Run), which changes
// every record the list selects with statements over the whole list in one transaction;
// a kind that cannot change some of the records says how many it left and why. Each record is
// stamped and given a history entry as its own save would; the records of a donor another user
// holds are left out and named.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "com/dispatch.h"

namespace sievra {

struct BatchUpdateKind;
namespace batch {
struct Run;
}

class BatchUpdate : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "BatchUpdate"; }

  // Raises for a kind this program does not run.
  void SetKind(const std::string& kind);
  std::string GetKind() const;
  // The smart list type the update applies to ("donors", "donations", "pledges").
  std::string ListType() const;
  void SetValue(const std::string& name, const com::Variant& value);
  // "" when every value is given and valid, else the message that names the field.
  std::string Problem();
  // The choices of a field that takes one of a code list: a record set of id and value.
  com::Variant Choices(const std::string& name);
  // How many records the list's update would change (it selects), counted by the database.
  std::int32_t RecordCount(std::int32_t listId);
  // Changes the records of the list; answers how many were changed. Nothing is changed when
  // anything fails.
  std::int32_t Run(std::int32_t listId);
  // After a run: how many records of the list it left as they were, and why.
  std::int32_t Skipped() const { return skipped_; }
  std::string SkipReason() const { return skipReason_; }
  // After a run: how many records of the list it left because another user holds their donor,
  // and which donors, by whom.
  std::int32_t Held() const { return held_; }
  std::string HeldReason() const { return heldReason_; }

 private:
  const BatchUpdateKind* kind_ = nullptr;
  std::map<std::string, std::string> values_;
  std::int32_t skipped_ = 0, held_ = 0;
  std::string skipReason_, heldReason_;
  std::string Text(const std::string& name) const;
  std::string RecordIds(std::int32_t listId);
  std::int32_t Change(batch::Run& run);
};

}  // namespace sievra
