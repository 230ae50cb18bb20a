// A record lock of the document (App.Document.GetLock) held for one piece of work. The save
// paths take it inside their transaction and let it go just before the commit: the lock row's
// insert and delete then reach the disk with the work, in the one commit, and a taker in
// another program meets either the row of a live holder (refused, with the holder's name) or
// waits for that commit. A refusal shown while a transaction is open (a caller's too, such as
// the saving entry's around the insert) waits until the outermost one has ended (the shell's
// messages are held by host::OwnTransaction), so the message never waits with the database held.
#pragma once

#include <cstdint>
#include <string>

#include "com/variant.h"
#include "procedures/document_transaction.h"

namespace donations {

class DocumentLock {
 public:
  DocumentLock(const char* key, std::int32_t index, const std::string& message);
  // The donor's lock, with the message of the gift save paths.
  explicit DocumentLock(std::int32_t donorId);
  bool Locked() const { return locked_; }
  // The document's message for a refused lock, the holder filled in, as the document shows it;
  // held while a transaction is open.
  void ShowRefusal() const;
  // When refused: ends what `work` began, then shows the refusal (once the outermost
  // transaction has ended), and answers true.
  bool RefusedEnding(benivo::DocumentTransaction& work) const;
  void Release() {
    lock_ = {};
    locked_ = false;
  }

 private:
  com::Variant lock_;
  std::string refusal_;
  bool locked_ = false;
};

}  // namespace donations
