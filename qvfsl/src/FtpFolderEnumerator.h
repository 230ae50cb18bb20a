// A forward-only cursor over one FTP folder's entries that match a wildcard filter. The
// listing runs on a connection of its own (a clone of the item's), read whole when the cursor
// opens; items made from entries work on the item's connection. "." and ".." are never
// presented.
#pragma once

#include <string>
#include <vector>

#include "FindData.h"
#include "FtpConnection.h"
#include "Path.h"
#include "com/dispatch.h"

namespace qvfsl {

// One fact line of a machine listing (MLSD, MLST: "type=file;size=3;modify=20240101120000; name")
// as a find record; false for a line that names nothing.
bool ParseFactLine(const std::string& line, FindRecord& record);
// Looks `name` up in the server folder `folder`; fills `record` when one is given. False with
// the thread's last error set (2 when the folder holds no such item).
bool FtpItemExists(FtpConnection& connection, const std::string& folder, const std::string& name, FindRecord* record,
                   bool ignoreCase);

class FtpFolderEnumerator : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "FtpFolderEnumerator"; }
  ~FtpFolderEnumerator() override;

  void OpenEnumerator(com::ComPtr<FtpConnection> itemConnection, com::ComPtr<FtpConnection> listingConnection,
                      const std::string& folderPath, const std::string& filter, bool& hasEntry);

  com::ComPtr<com::IDispatch> ItemPath() const;
  com::ComPtr<com::IDispatch> Path() const { return path_; }
  std::int32_t Handle() const { return handle_; }
  com::ComPtr<com::IDispatch> Folder() const { return {}; }
  com::ComPtr<com::IDispatch> GetFolderItem() const;
  bool IsOpen() const { return handle_ != 0 && handle_ != -1; }
  bool GetNextItem();
  com::ComPtr<com::IDispatch> CloneFolderItem() const { return {}; }
  void CloseEnumerator();
  std::int32_t Attributes() const { return record().attributes; }
  com::Date CreationTime() const;
  bool IsFolder() const { return (record().attributes & kDirectory) != 0; }
  com::Date LastAccessTime() const;
  com::Date LastWriteTime() const;
  std::string Name() const { return record().name; }
  com::Variant PreciseCreationTime() const;
  com::Variant PreciseLastAccessTime() const;
  com::Variant PreciseLastWriteTime() const;
  com::Variant Size() const;
  void Callback(std::int32_t, std::int32_t, std::int32_t) {}

 private:
  const FindRecord& record() const;

  com::ComPtr<FtpConnection> itemConnection_, listingConnection_;
  com::ComPtr<qvfsl::Path> path_;
  std::vector<FindRecord> entries_;
  std::size_t current_ = 0;
  std::int32_t handle_ = 0;
};

}  // namespace qvfsl
