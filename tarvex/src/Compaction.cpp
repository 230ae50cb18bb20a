// Compaction of the output database during a long transfer. SQLite reuses the pages rows
// free, so compacting only gives the file back its unused space; it is done in place (VACUUM)
// and only while no other connection has the file, since anything else (a copy written over
// a file someone else has open) would damage it. A file in use is left as it is, without a word:
// like a compaction that fails, a skipped one is not reported and the run goes on.
#include "ado/access_database.h"
#include "ado/connection.h"
#include "ado/connection_values.h"
#include "com/late.h"
#include "tarvex/ImportContext.h"

namespace tarvex {

void ImportContext::CompactOutput() {
  if (OutDBType != dbJet || !outCn_) return;
  auto jet = com::MakeObject<ado::AccessDatabase>();
  if (jet->GetOtherConnectionCount(com::Variant(static_cast<com::IDispatch*>(outCn_.get()))) > 0) return;
  auto property = outCn_->Properties()->Item("data source name");
  const std::string path = com::Get(property, "Value").ToString();
  const auto password = ado::ConnectionStringValue(OutDSN, "Jet OLEDB:Database Password");
  // VACUUM cannot run inside a transaction: what the run wrote so far is committed first.
  outCn_->CommitTrans();
  CloseOutCn();
  com::Variant errorText, before, after;
  // The exclusive open inside Compact is the check that nobody opened the file meanwhile.
  jet->Compact(com::Variant(path), errorText, before, after, password ? com::Variant(*password) : com::Variant::Missing());
  OpenOutCn();
  outCn_->BeginTrans();
}

}  // namespace tarvex
