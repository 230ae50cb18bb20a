// The document transaction of one piece of work (see document_transaction.h).
#include "procedures/document_transaction.h"

#include "com/error.h"
#include "com/late.h"

namespace benivo {

DocumentTransaction::DocumentTransaction(com::Variant document) : document_(std::move(document)) {
  began_ = com::Call(document_, "BeginTrans").ToBool();
}

DocumentTransaction::~DocumentTransaction() {
  if (done_) return;
  try {
    Rollback();
  } catch (const com::ComError&) {
    // Leaving by an error already: that error is the one reported; a rollback that fails as
    // well leaves the document's own recovery in charge.
  }
}

void DocumentTransaction::Commit() {
  done_ = true;  // a failing commit has ended the transaction itself
  if (began_) com::Call(document_, "CommitTrans");
}

void DocumentTransaction::Rollback() {
  if (done_) return;
  done_ = true;
  if (began_) com::Call(document_, "RollbackTrans");
}

}  // namespace benivo
