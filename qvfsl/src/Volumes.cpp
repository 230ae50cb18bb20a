// Volumes from the process's mount table.
#include "Volumes.h"

#include <mntent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <set>

#include "Common.h"
#include "Path.h"
#include "com/convert.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/strings.h"

namespace qvfsl {
namespace {

// Lists the mounted file systems and answers questions about the one that holds a given path. The
// mount table is parsed into point and type pairs; the listing drops pseudo file systems and
// repeated points, and makes one deferred volume object for each remaining mount. A volume asks
// the file system for its figures when a property first needs them, then keeps them until its next
// Refresh or binding. Looking up a path picks its mount from a fresh read of the table and then
// searches the listed volumes. URL roots have no mount and are kept in a separate list.
struct Mount {
  std::string point, type;
};

// Either test is enough. A tmpfs on /tmp is listed, but one on /run/user/1000 is left out because
// of where it is mounted; the added slash keeps a point such as /device from matching /dev.
bool IsPseudo(const std::string& point, const std::string& type) {
  static const std::set<std::string> pseudo = {
      "proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "securityfs", "debugfs", "tracefs", "pstore",
      "bpf", "mqueue", "hugetlbfs", "fusectl", "configfs", "autofs", "binfmt_misc", "rpc_pipefs", "nsfs", "efivarfs",
      "selinuxfs", "ramfs", "squashfs"};
  if (pseudo.count(type)) return true;
  for (const char* system : {"/proc", "/sys", "/dev", "/run"})
    if (point == system || point.starts_with(std::string(system) + "/")) return true;
  return false;
}

// The mount table; false (errno set) when it cannot be read.
bool ReadMounts(std::vector<Mount>& out) {
  out.clear();
  FILE* table = ::setmntent("/proc/self/mounts", "r");
  if (!table) return false;
  // The strings in entry point into text, which the next getmntent_r call overwrites, so they are
  // copied into out at each step.
  struct mntent entry {};
  char text[4096];
  while (::getmntent_r(table, &entry, text, sizeof text)) out.push_back({entry.mnt_dir, entry.mnt_type});
  ::endmntent(table);
  return true;
}

// A prefix counts only at a name boundary: /home holds /home/a but not /homework. Equality is
// tested first, so the index after the prefix is within the path. The root needs its own case, as
// the character after its slash is not another slash.
bool Holds(const std::string& point, const std::string& path) {
  if (point == "/") return true;
  return path == point || (path.starts_with(point) && path[point.size()] == '/');
}

// File systems that keep extended attributes and POSIX ACLs.
bool KeepsAcls(const std::string& type) {
  static const std::set<std::string> keeping = {"ext2", "ext3", "ext4", "xfs", "btrfs", "f2fs", "jfs", "reiserfs",
                                                "zfs", "tmpfs", "overlay", "nfs4", "ceph", "gfs2", "ocfs2"};
  return keeping.count(type) != 0;
}

}  // namespace

bool FindMount(const std::string& path, std::string& mountPoint, std::string& type) {
  std::size_t best = 0;
  bool found = false;
  std::vector<Mount> mounts;
  // An unreadable table leaves mounts empty, so it ends as "not found", with the output arguments
  // untouched.
  ReadMounts(mounts);
  for (const Mount& m : mounts) {
    if (!Holds(m.point, path)) continue;
    // The longest point wins: for /home/u/x, /home (5) beats / (1). At equal length the later
    // entry wins, which is the mount on top when two share a point.
    if (!found || m.point.size() >= best) {
      best = m.point.size();
      mountPoint = m.point;
      type = m.type;
      found = true;
    }
  }
  return found;
}

const com::DispatchTable& Volume::Table() const {
  static const auto table = com::DispatchTable::Build<Volume>("Volume")
      .Get("VolumeName", &Volume::VolumeName)
      .Get("VolumeLabel", &Volume::VolumeLabel)
      .Get("SerialNumber", &Volume::SerialNumber)
      .Get("MaxComponentLength", &Volume::MaxComponentLength)
      .Get("FileSystemName", &Volume::FileSystemName)
      .Get("CasePreservedNames", &Volume::CasePreservedNames)
      .Get("UnicodeOnDisk", &Volume::UnicodeOnDisk)
      .Get("PersistentAcls", &Volume::PersistentAcls)
      .Get("FileCompression", &Volume::FileCompression)
      .Get("VolumeQuotas", &Volume::VolumeQuotas)
      .Get("SupportsSparseFiles", &Volume::SupportsSparseFiles)
      .Get("SupportsReparsePoints", &Volume::SupportsReparsePoints)
      .Get("SupportsRemoteStorage", &Volume::SupportsRemoteStorage)
      .Get("VolumeIsCompressed", &Volume::VolumeIsCompressed)
      .Get("SupportsObjectIds", &Volume::SupportsObjectIds)
      .Get("SupportsEncryption", &Volume::SupportsEncryption)
      .Method("Refresh", &Volume::Refresh)
      .Get("VolumeType", &Volume::VolumeType)
      .Get("IsMounted", &Volume::IsMounted)
      .Method("InitVolume", &Volume::InitVolume)
      .Get("BoundPath", &Volume::BoundPath)
      .Done();
  return table;
}

void Volume::CheckBound() const {
  if (mountPoint_.empty()) RaiseRuntimeError(91);
}

void Volume::InitVolume(const std::string& root, bool deferred) {
  auto path = Path::New(root);
  boundPath_ = path->FullPath();
  // A URL volume never sets loaded_, so each property read calls Refresh again, which only takes
  // the protocol from the URL. The placeholder type is thus replaced before FileSystemName returns
  // it, and the numbers and flags stay 0.
  if (path->PathIsUrl()) {
    url_ = true;
    mountPoint_ = path->RootPath();
    type_ = "0";
    loaded_ = false;
    serial_ = maxComponent_ = 0;
    flags_ = 0;
    if (!deferred) Refresh();
    return;
  }
  const std::string platform = path->GetPlatformPath();
  // A path that is not local raises 53 when it is a network share and 3 otherwise; a local path
  // with no mount found also raises 3.
  if (!path->IsLocal()) RaiseApiError(path->PathIsNetShare() ? 53 : 3, "Volume");
  std::string point, type;
  if (!FindMount(platform, point, type)) RaiseApiError(3, "Volume");
  InitMount(point, type, deferred);
  boundPath_ = path->FullPath();
}

void Volume::InitMount(const std::string& mountPoint, const std::string& type, bool deferred) {
  // Filled only when empty, so a path set by InitVolume is not replaced by the mount point.
  if (boundPath_.empty()) boundPath_ = mountPoint;
  mountPoint_ = mountPoint;
  type_ = type;
  loaded_ = false;
  serial_ = maxComponent_ = 0;
  flags_ = 0;
  if (!deferred) Refresh();
}

void Volume::Refresh() {
  CheckBound();
  if (url_) {
    type_ = Path::New(boundPath_)->Protocol();
    return;
  }
  struct statvfs vfs {};
  struct stat st {};
  // Both calls must succeed before a field changes, so a failed Refresh keeps the earlier figures.
  if (::statvfs(mountPoint_.c_str(), &vfs) != 0 || ::stat(mountPoint_.c_str(), &st) != 0) RaiseErrno("Volume");
  serial_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(st.st_dev));
  maxComponent_ = static_cast<std::int32_t>(vfs.f_namemax);
  // Case-sensitive and case-preserved names, Unicode on disk; ACLs where the type keeps them.
  flags_ = 0x1 | 0x2 | 0x4 | 0x40 | 0x80;
  // The base flags make 0xC7. An ext4 volume gets 0xCF, and btrfs, which is in both tests, 0xDF.
  // Bits not set here, such as 0x20 for VolumeQuotas, read as False.
  if (KeepsAcls(type_)) flags_ |= 0x8;
  if (type_ == "btrfs" || type_ == "zfs") flags_ |= 0x10;
  loaded_ = true;
}

// The label is empty for every volume, but Load still runs, so an unbound or unreadable volume
// raises here as in the other properties.
std::string Volume::VolumeLabel() { Load(); return {}; }
std::int32_t Volume::SerialNumber() { Load(); return serial_; }
std::int32_t Volume::MaxComponentLength() { Load(); return maxComponent_; }
std::string Volume::FileSystemName() { Load(); return type_; }

// Types not named here count as 3. No path returns 1, so IsMounted is True whenever this returns,
// and for a URL it raises as this does.
std::int32_t Volume::VolumeType() {
  Load();
  if (url_) RaiseInvalidArgument();
  if (type_ == "nfs" || type_ == "nfs4" || type_ == "cifs" || type_ == "smb3" || type_.starts_with("fuse.sshfs")) return 4;
  if (type_ == "iso9660" || type_ == "udf") return 5;
  if (type_ == "tmpfs") return 6;
  if (type_ == "vfat" || type_ == "exfat") return 2;
  return 3;
}

com::ComPtr<com::IDispatch> Volume::BoundPath() const {
  CheckBound();
  return Path::New(boundPath_);
}

Volumes::Volumes() {
  // Construction survives an unreadable mount table; listed_ stays false and NewEnum raises 91
  // until a Refresh succeeds.
  try {
    Refresh();
  } catch (const com::ComError&) {
  }
}

const com::DispatchTable& Volumes::Table() const {
  static const auto table = com::DispatchTable::Build<Volumes>("Volumes")
      .Get("Count", &Volumes::Count)
      .Method("Item", &Volumes::Item, com::DISPID_VALUE)
      .Get("NewEnum", &Volumes::NewEnum, com::DISPID_NEWENUM)
      .Method("Refresh", &Volumes::Refresh)
      .Method("BindToVolume", &Volumes::BindToVolume)
      .Method("FindVolume", &Volumes::FindVolume)
      .Done();
  return table;
}

void Volumes::Refresh() {
  std::vector<Mount> mounts;
  if (!ReadMounts(mounts)) RaiseErrno("Volumes");
  std::vector<com::ComPtr<Volume>> drives;
  for (const Mount& m : mounts) {
    if (IsPseudo(m.point, m.type)) continue;
    if (std::any_of(drives.begin(), drives.end(), [&](const auto& v) { return v->VolumeName() == m.point; })) continue;
    auto v = com::MakeObject<Volume>();
    // Deferred, so listing does not query each file system; an error from one appears when its
    // properties are first read.
    v->InitMount(m.point, m.type, true);
    drives.push_back(v);
  }
  // Only the root is moved to the front; the stable sort keeps the others in mount-table order.
  std::stable_sort(drives.begin(), drives.end(), [](const auto& a, const auto& b) {
    return a->VolumeName() == "/" && b->VolumeName() != "/";
  });
  drives_ = std::move(drives);
  named_.clear();
  listed_ = true;
}

std::int32_t Volumes::Count() const {
  // The table is read only to raise when it cannot be; the number comes from the list, so a new
  // mount counts after the next Refresh.
  std::vector<Mount> mounts;
  if (!ReadMounts(mounts)) RaiseErrno("Volumes");
  return static_cast<std::int32_t>(drives_.size());
}

com::ComPtr<com::IDispatch> Volumes::Item(const com::Variant& index) {
  try {
    if (index.IsNumber()) {
      const std::int32_t i = index.ToInt32();
      if (i >= 1 && static_cast<std::size_t>(i) <= drives_.size()) return drives_[static_cast<std::size_t>(i - 1)];
      return {};
    }
    // A numeric text is a key, not a path: the drives are keyed by their roots.
    if (com::IsNumeric(index)) {
      const std::string key = com::ToLower(index.ToString());
      for (const auto& v : drives_)
        if (com::ToLower(v->VolumeName()) == key) return v;
      return {};
    }
    auto path = Path::New(index.ToString());
    if (!path->IsLocal()) return {};
    std::string point, type;
    // Pseudo file systems are not skipped here, so a path under /proc finds its mount but no
    // listed volume, and the result is empty.
    if (!FindMount(path->GetPlatformPath(), point, type)) return {};
    for (const auto& v : drives_)
      if (v->VolumeName() == point) return v;
  } catch (const com::ComError&) {
  }
  return {};
}

com::ComPtr<com::IEnumVARIANT> Volumes::NewEnum() {
  if (!listed_) RaiseRuntimeError(91);
  std::vector<com::Variant> items;
  for (const auto& v : drives_) items.emplace_back(v);
  return com::MakeSnapshotEnum(std::move(items));
}

com::ComPtr<Volume> Volumes::BindToVolume(const std::string& path) {
  auto v = com::MakeObject<Volume>();
  // Read at once, so a path that cannot be bound raises before either list is changed.
  v->InitVolume(path, false);
  if (v->IsUrl()) {
    const std::string key = com::ToLower(v->VolumeName());
    std::erase_if(named_, [&](const auto& entry) { return entry.first == key; });
    named_.emplace_back(key, v);
    return v;
  }
  // The entry of the same mount goes, and the new volume is added at the end, as a keyed list
  // adds.
  std::erase_if(drives_, [&](const auto& kept) { return kept->VolumeName() == v->VolumeName(); });
  // Positions shift: with /, /home and /data listed, binding /home/u leaves /, /data and /home,
  // and Item(2) becomes /data.
  drives_.push_back(v);
  return v;
}

com::ComPtr<com::IDispatch> Volumes::FindVolume(const com::Variant& key) {
  // Tries the listed volumes, then the URL roots, and last binds the key as a path. That last step
  // adds to a list, so a lookup can change Count; a key that cannot be bound gives an empty
  // result.
  if (auto found = Item(key)) return found;
  try {
    const std::string lower = com::ToLower(key.ToString());
    for (const auto& [name, volume] : named_)
      if (name == lower) return volume;
    return BindToVolume(key.ToString());
  } catch (const com::ComError&) {
    return {};
  }
}

}  // namespace qvfsl
