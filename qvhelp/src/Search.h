// QVHELP.Search: runs infix queries against a help database (or group) and reads records back.
// The group is opened by the first call that finds the database and kept for the object's life,
// whatever later calls name.
#pragma once

#include <memory>
#include <string>

#include "Server.h"
#include "VirtualDb.h"
#include "com/dispatch.h"
#include "com/implements.h"
#include "com/variant.h"

namespace qvhelp {

// Besides its dual interface the class answers ISupportErrorInfo.
class CSearch : public com::Implements<com::ISupportErrorInfo> {
 public:
  // One "key | title\r\n" line per hit, best first; E_UNEXPECTED when the database does not
  // exist or is not usable, or the query does not parse.
  com::WithStatus<com::Variant> Execute(const std::string& database, const std::string& query);
  // The record's whole text, or a message text.
  com::WithStatus<com::Variant> ReadDocument(const std::string& database, const std::string& docid);
  // S_OK for this class's own interface, else S_FALSE.
  HRESULT InterfaceSupportsErrorInfo(const IID& wanted) override { return wanted == IID_DErozav ? S_OK : S_FALSE; }
  VIRTUALDB* GetGroup() const { return Group.get(); }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QVHELP.Search"; }

 protected:
  HRESULT QueryExtra(const IID& wanted, void** out) override;

 private:
  enum class Opened { Ready, NoMemory, Unusable };
  Opened OpenGroup(const STRING& folder, const STRING& name);

  ServerLock Lock;
  std::unique_ptr<VIRTUALDB> Group;
};

}  // namespace qvhelp
