// The document transaction of one piece of work, late-bound on App.Document. BeginTrans on a
// SQL Server document answers false inside a transaction already open (the server does not
// nest), on Jet the next level; so a piece of work ends only what it began: its Commit or
// Rollback ends its own level, and inside a caller's transaction on SQL Server does nothing,
// leaving the end to the caller. Leaving the scope without Commit rolls back what it began.
#pragma once

#include "com/variant.h"

namespace benivo {

class DocumentTransaction {
 public:
  explicit DocumentTransaction(com::Variant document);
  ~DocumentTransaction();
  DocumentTransaction(const DocumentTransaction&) = delete;
  DocumentTransaction& operator=(const DocumentTransaction&) = delete;

  // Whether this piece of work began the transaction (or a level of its own).
  bool Began() const { return began_; }
  void Commit();
  void Rollback();

 private:
  com::Variant document_;
  bool began_ = false, done_ = false;
};

// Runs `work` in a DocumentTransaction: committed when it returns, rolled back when it throws.
template <class F>
void InDocumentTransaction(const com::Variant& document, F&& work) {
  DocumentTransaction t(document);
  work();
  t.Commit();
}

}  // namespace benivo
