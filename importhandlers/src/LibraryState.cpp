#include "importhandlers/LibraryState.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "com/late.h"

namespace bvhandler {

LibraryState& State() {
  thread_local LibraryState state;
  return state;
}

const std::string& CopyDestination(const com::Variant& context) {
  auto& state = State();
  state.destinationDsn = com::Get(context, "OutDSN").ToString();
  return state.destinationDsn;
}

DestinationConnection::DestinationConnection(const com::Variant& context, const std::string& dsn) {
  const com::Variant& c = context.Deref();
  if (c.IsObject() && c.ToDispatch()) {
    com::Variant run = com::Get(c, "OutputConnection");
    auto* open = run.IsObject() ? dynamic_cast<ado::Connection*>(run.ToDispatch().get()) : nullptr;
    if (open && com::Get(c, "OutDSN").ToString() == dsn) {
      cn_ = com::ComPtr<ado::Connection>(open);
      return;
    }
  }
  cn_ = com::MakeObject<ado::Connection>();
  cn_->Open(dsn, std::string(), std::string(), std::int32_t{-1});
  own_ = true;
}

DestinationConnection::~DestinationConnection() {
  if (!own_) return;
  try {
    cn_->Close();
  } catch (const com::ComError&) {
  }
}

void DestinationConnection::Run(const std::string& sql) {
  com::Variant affected;
  cn_->Execute(sql, affected, com::Variant(std::int32_t{-1}));
}

com::Variant DestinationConnection::Scalar(const std::string& sql) {
  com::Variant affected;
  auto rs = cn_->Execute(sql, affected, com::Variant(std::int32_t{-1}));
  com::Variant value;
  if (!rs->EOF_()) value = rs->GetFields()->Item(com::Variant(std::int32_t{0}))->Value();
  rs->Close();
  return value;
}

bool DestinationConnection::IsJet() const {
  const std::string provider = com::ToUpper(cn_->Provider());
  return provider.rfind("MICROSOFT.JET", 0) == 0 || provider.rfind("MICROSOFT.ACE", 0) == 0;
}

}  // namespace bvhandler
