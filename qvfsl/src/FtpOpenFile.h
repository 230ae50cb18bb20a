// One remote file open on an FTP server: the data connection of its transfer, the item it is
// and the access it was opened with. What only a local file can do (attributes, times) is
// refused with E_NOTIMPL.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "FtpConnection.h"
#include "Interfaces.h"
#include "OpenFile.h"
#include "com/dispatch.h"
#include "net/ftp.h"

namespace qvfsl {

class FtpFolderItem;

class FtpOpenFile : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "OpenFile"; }
  ~FtpOpenFile() override;

  // `whole`: the bytes a complete download brings (the size the item's lookup found), when known.
  void AttachHandle(com::ComPtr<FtpConnection> connection, com::ComPtr<FtpFolderItem> folderItem,
                    std::unique_ptr<net::FtpData> data, std::uint32_t access,
                    std::optional<std::uint64_t> whole = std::nullopt);
  net::FtpData* Data() const { return data_.get(); }
  // After a read found the end of the data: reads the server's closing reply and raises the
  // transfer's error when the server refused the transfer or ended a download short of its size.
  void CheckTransferEnd();

  std::int32_t Handle() const { return data_ ? handle_ : 0; }
  std::int32_t GetAttributes() const;
  void SetAttributes(std::int32_t);
  com::ComPtr<com::IDispatch> FolderItem() const;
  com::Date LastWriteTime() const;
  com::Date LastAccessTime() const { return LastWriteTime(); }
  com::Date CreationTime() const { return LastWriteTime(); }
  com::Variant PreciseLastWriteTime() const;
  com::Variant PreciseLastAccessTime() const { return PreciseLastWriteTime(); }
  com::Variant PreciseCreationTime() const { return PreciseLastWriteTime(); }
  void SetTime(const com::Variant&);
  com::Variant Size() const;
  std::string Name() const;
  std::int32_t Access() const { return static_cast<std::int32_t>(access_); }
  std::uint32_t AccessBits() const { return access_; }
  // Closes the data connection and reads the server's closing reply. A refused upload raises,
  // and so does a download the server ended (refused, or short of its size); a download the
  // caller stops early is no failure, though the server refuses it (426).
  void CloseFile();
  std::int32_t GetIoBufferSizeHint() const { return 8192; }
  com::ComPtr<com::IDispatch> Object() { return com::ComPtr<com::IDispatch>(this); }
  bool IsSupported(std::int32_t member) const {
    return member != iofAttributesLet && member != iofSetLastWriteTime && member != iofSetLastAccessTime &&
           member != iofSetCreationTime;
  }

 private:
  void CheckOpen() const;

  com::ComPtr<FtpConnection> connection_;
  com::ComPtr<FtpFolderItem> item_;
  std::unique_ptr<net::FtpData> data_;
  std::uint32_t access_ = 0;
  std::int32_t handle_ = 0;
  std::optional<std::uint64_t> whole_;
};

}  // namespace qvfsl
