// The document provider double.
#include "TestDocumentProvider.h"

#include "hostdoubles/hostdoubles.h"

namespace hostdoubles {

// Serves a document provider by two routes: typed calls through IQuorvaneDocumentProvider and
// late-bound members through the dispatch table. Update logs the call and returns the scripted
// result, and destruction is logged so that tests can see when the last reference went.
TestDocumentProvider::~TestDocumentProvider() { Record("document provider: released"); }

const com::DispatchTable& TestDocumentProvider::Table() const {
  // The late-bound Name answers another text than GetName, so the result tells which route a
  // caller took.
  static const auto table = com::DispatchTable::Build<TestDocumentProvider>("TestDocumentProvider")
      .Get("Name", &TestDocumentProvider::NameMember, 7)
      .Method("GetDataSet", &TestDocumentProvider::GetDataSet, 12)
      .Method("BeginTrans", &TestDocumentProvider::BeginTrans, 13)
      .Done();
  return table;
}

com::HRESULT TestDocumentProvider::QueryExtra(const com::IID& iid, void** out) {
  QUORVANE_ANSWER_INTERFACE(quorvane::IQuorvaneDocumentProvider, iid, out)
  return com::E_NOINTERFACE;
}

com::HRESULT TestDocumentProvider::Update() {
  Record("document provider: Update");
  return CurrentScript().documentUpdate;
}

com::HRESULT TestDocumentProvider::GetName(std::string& name) {
  name = "Test Database";
  return com::S_OK;
}

com::HRESULT TestDocumentProvider::GetPath(std::string& path) {
  path = "/tmp/test.qvdb";
  return com::S_OK;
}

}  // namespace hostdoubles
