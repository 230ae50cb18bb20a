// The document provider double: Update answers as scripted; GetName/GetPath answer fixed
// texts; its automation members (GetDataSet, BeginTrans, and a Name of its own that the
// host's document must never reach) show the pass-through.
#pragma once

#include "com/dispatch.h"
#include "quorvane/interfaces.h"

namespace hostdoubles {

class TestDocumentProvider : public com::Object, public quorvane::IQuorvaneDocumentProvider {
 public:
  ~TestDocumentProvider() override;
  QUORVANE_UNKNOWN_FROM_OBJECT
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QuorvaneTest.DocumentProvider"; }

  com::HRESULT Update() override;
  com::HRESULT GetName(std::string& name) override;
  com::HRESULT GetPath(std::string& path) override;

  std::string GetDataSet(const std::string& sql) { return "dataset:" + sql; }
  bool BeginTrans() { return true; }
  std::string NameMember() const { return "provider's own Name"; }

 protected:
  com::HRESULT QueryExtra(const com::IID& iid, void** out) override;
};

}  // namespace hostdoubles
