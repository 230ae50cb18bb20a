// What the donor manager's writing members share: statements through the open document, the
// SQL literal helper, the rights check and the standard refusal, the shell's messages, the
// donors module's own services (App.Modules.donor) and the core's history, the history entry
// built from a donor's template, and one document transaction that rolls back unless it was
// committed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "com/variant.h"
#include "procedures/document_transaction.h"

namespace donors {

class Donor;

namespace writes {

inline constexpr std::int32_t kCode = 1717;

std::string Lit(const com::Variant& value, std::int32_t type);
std::string Num(std::int64_t value);
com::Variant Execute(const std::string& sql);
com::Variant DataSet(const std::string& sql, std::int32_t cursorType = -1);
// The first field of the first row of `sql`, or Empty when no row came back.
com::Variant Scalar(const std::string& sql);
bool SqlServer();
// Whether the open database has `table`. A neighbour module that is not installed has none of its
// tables, and there is then nothing of it to change.
bool HasTable(const std::string& table);

bool Allowed(std::string_view operation);
std::int32_t CurrentUserId();
void MsgBox(const std::string& text, const std::string& title);
std::int32_t MsgPrompt(const std::string& text, std::int32_t flags, const std::string& title);
// App.Shell.ErrorUser(text, 1717, False): a refusal the user can act on; never raises by itself.
void Refuse(const std::string& text);
// What another user's hold on a donor's record lock tells whoever wants to change the donor.
inline constexpr const char* kLockMessage =
    "This donor is currently being edited by <<LOCKUSER>>.  Please try again in a few minutes.";
void ForceUpdate();

// App.Modules.donor, App.Modules.donor.<member> and App.Modules.Provider.History.
com::Variant DonorModule();
com::Variant DonorService(std::string_view member);
com::Variant History();

// The defaults of one history entry; a field of the donor's template that is not empty wins.
struct HistoryDefaults {
  std::int32_t source = 2, group = 1, action = 1, target = 1;
  std::string description;
};
struct HistoryEntity {
  std::int32_t id, category;
};
// Builds the entry from `templateEntry` (may be Empty) and the defaults, adds the entities and
// stores it.
void WriteHistory(const com::Variant& templateEntry, const HistoryDefaults& defaults,
                  const std::vector<HistoryEntity>& entities);
// A double quote, the text, a double quote.
std::string Quoted(const std::string& text);

// The document transaction of one write: it ends only what it began (see
// procedures/document_transaction.h); leaving the scope without Commit rolls that back.
class Transaction : public benivo::DocumentTransaction {
 public:
  Transaction();
};

// The donor object a variant holds, or null.
Donor* AsDonor(const com::Variant& v);

}  // namespace writes
}  // namespace donors
