// Records that stand for whole files, shown by what is known about the file. FILENAME indexes a
// file's full path name (written to a ".fn" side file beside it) instead of its contents; FTP
// shows a file's first line as its brief record; GOPHER shows the "Name=" line of the file's
// companion in the ".cap" folder beside it.
#pragma once

#include "idb/DocType.h"

class FILENAME : public DOCTYPE {
 public:
  explicit FILENAME(IDBOBJ* db) : DOCTYPE(db) {}
  void ParseRecords(const RECORD& fileRecord) override;
  using DOCTYPE::Present;
  void Present(const RESULT& result, const STRING& elementSet, STRING* out) override;
};

class FTP : public DOCTYPE {
 public:
  explicit FTP(IDBOBJ* db) : DOCTYPE(db) {}
  using DOCTYPE::Present;
  void Present(const RESULT& result, const STRING& elementSet, STRING* out) override;
};

class GOPHER : public DOCTYPE {
 public:
  explicit GOPHER(IDBOBJ* db) : DOCTYPE(db) {}
  using DOCTYPE::Present;
  void Present(const RESULT& result, const STRING& elementSet, STRING* out) override;
};
