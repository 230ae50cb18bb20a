// The mounted file systems ("/" first, pseudo file systems left out) and one of them: the mount
// that holds a path, with its type, serial number (device number), longest name part and
// capability flags.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "com/dispatch.h"

namespace qvfsl {

class Path;

class Volume : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Volume"; }

  // Binds to the mount that holds `root`; reads it at once unless deferred.
  void InitVolume(const std::string& root, bool deferred);
  // Binds to a known mount point and type.
  void InitMount(const std::string& mountPoint, const std::string& type, bool deferred);

  std::string VolumeName() const { return mountPoint_; }
  std::string VolumeLabel();
  std::int32_t SerialNumber();
  std::int32_t MaxComponentLength();
  std::string FileSystemName();
  bool CasePreservedNames() { return Flag(0x2); }
  bool UnicodeOnDisk() { return Flag(0x4); }
  bool PersistentAcls() { return Flag(0x8); }
  bool FileCompression() { return Flag(0x10); }
  bool VolumeQuotas() { return Flag(0x20); }
  bool SupportsSparseFiles() { return Flag(0x40); }
  bool SupportsReparsePoints() { return Flag(0x80); }
  bool SupportsRemoteStorage() { return Flag(0x100); }
  bool VolumeIsCompressed() { return Flag(0x8000); }
  bool SupportsObjectIds() { return Flag(0x10000); }
  bool SupportsEncryption() { return Flag(0x20000); }
  void Refresh();
  std::int32_t VolumeType();
  bool IsMounted() { return VolumeType() != 1; }
  com::ComPtr<com::IDispatch> BoundPath() const;
  bool IsUrl() const { return url_; }

 private:
  void Load() { if (!loaded_) Refresh(); }
  bool Flag(std::uint32_t bit) { Load(); return (flags_ & bit) != 0; }
  void CheckBound() const;

  std::string boundPath_, mountPoint_, type_;
  // A URL root: its file system is the URL's protocol, and there is nothing to read.
  bool url_ = false;
  bool loaded_ = false;
  std::int32_t serial_ = 0, maxComponent_ = 0;
  std::uint32_t flags_ = 0;
};

// The mount point and type of the mount that holds `path` (the longest mount-point prefix).
bool FindMount(const std::string& path, std::string& mountPoint, std::string& type);

class Volumes : public com::Object {
 public:
  Volumes();
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Volumes"; }

  // The volumes listed; the mount table is read first, and a table that cannot be read raises.
  std::int32_t Count() const;
  com::ComPtr<com::IDispatch> Item(const com::Variant& index);
  com::ComPtr<com::IEnumVARIANT> NewEnum();
  void Refresh();
  com::ComPtr<Volume> BindToVolume(const std::string& path);
  com::ComPtr<com::IDispatch> FindVolume(const com::Variant& key);

 private:
  std::vector<com::ComPtr<Volume>> drives_;
  // False until a Refresh has read the mount table: the listing raises 91 before then.
  bool listed_ = false;
  // Volumes bound by a root that no mount stands for (a URL), by lower-case VolumeName.
  std::vector<std::pair<std::string, com::ComPtr<Volume>>> named_;
};

}  // namespace qvfsl
