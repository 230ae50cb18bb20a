// The donor's picture: choosing a file (reduced to a 100-pixel thumbnail when larger), storing
// the pending choice in the donor's row, and handing the stored picture out as a file, or a
// placeholder for the donor's profile when it has none. Files this code writes go to the
// user's private temporary folder, which is removed at exit.
#include "Host.h"
#include "com/error.h"
#include "com/late.h"
#include "donors/Donor.h"
#include "donors/DonorFields.h"
#include "procedures/common.h"

namespace donors {

namespace {

constexpr std::int32_t kPictureUnknown = -1;

com::Variant Pictures() { return com::Get(com::Get(com::Get(host::App(), "Provider"), "Utils"), "Pictures"); }

std::int32_t TypeOf(const com::Variant& pictures, const std::string& path) {
  return com::Call(pictures, "GetPictureTypeFromExtension", path).ToInt32();
}

std::string LastThree(const std::string& path) { return path.size() <= 3 ? path : path.substr(path.size() - 3); }

std::string IdLiteral(std::int32_t id) { return benivo::modCommon::VToSQL(com::Variant(id), benivo::icNUMBER); }

struct RecordsetCloser {
  com::Variant& rs;
  ~RecordsetCloser() {
    try {
      if (rs.IsObject() && !rs.IsNothing()) com::Call(rs, "Close");
    } catch (const com::ComError&) {
      // closing a record set that is already closed is no failure
    }
  }
};

}  // namespace

// A Null profile, like any value but 0, 1 and 3, has no placeholder.
std::string Donor::Placeholder(const com::Variant& value) const {
  const com::Variant& profile = value.Deref();
  if (profile.IsNull()) return "";
  switch (profile.ToInt32()) {
    case 0: return "gif/individual.bmp";
    case 1: return "gif/organization.bmp";
    case 3: return "gif/household.bmp";
    default: return "";
  }
}

void Donor::SetPicture(const std::string& imagePath) {
  std::string path = imagePath;
  if (!path.empty()) {
    auto pictures = Pictures();
    if (TypeOf(pictures, path) == kPictureUnknown) {
      host::ErrorUnexpected("Trying to save a contact picture of the wrong type");
      return;
    }
    com::Variant info = com::Call(pictures, "GetInfo", path);
    if (com::Get(info, "Valid").ToBool() &&
        (com::Get(info, "Width").ToInt32() > 100 || com::Get(info, "Height").ToInt32() > 100)) {
      com::Variant output(host::NewPrivateTempFile("BVD", LastThree(path))), reason{std::string()};
      if (!com::Call(pictures, "CreateThumbnail", path, com::Ref(output), std::int32_t{100}, com::Ref(reason)).ToBool()) {
        host::ErrorUnexpected("The picture you selected could not be loaded: " + reason.ToDisplayString());
        return;
      }
      path = output.ToString();
    }
  }
  // Choosing a picture leaves IsDirty as it was: the pending flag is what the save looks at.
  OwnField(Ids().PictureExtension) = com::Variant(path.empty() ? std::string() : LastThree(path));
  OwnSeldom().pendingPath = path;
  picturePending_ = true;
}

void Donor::SavePicture() {
  if (!picturePending_) return;
  if (Id() == 0) {
    host::ErrorUnexpected("Trying to save a picture for an invalid donor");
    return;
  }
  auto document = host::Document();
  com::Variant rs = com::Call(document, "GetDataSet", "SELECT Picture, PictureExt FROM donor_donors WHERE id=" +
                                                          IdLiteral(Id()),
                              std::int32_t{1}, std::int32_t{3});
  RecordsetCloser closer{rs};
  if (const std::string& path = Seldom().pendingPath; !path.empty())
    com::Call(document, "PutBLOB", rs, "Picture", path);
  else
    com::Call(document, "ClearBLOB", rs, "Picture");
  com::Put(com::Call(com::Get(rs, "Fields"), "Item", "PictureExt"), "Value", Field(Ids().PictureExtension));
  com::Call(rs, "Update");
  picturePending_ = false;
}

std::string Donor::GetPicture(const com::Variant& imagePath, const com::Variant& dimension) {
  if (Id() == 0) {
    host::ErrorUnexpected("Trying to get a picture for an invalid donor");
    return "";
  }
  const std::int32_t dim = dimension.IsMissing() ? 100 : dimension.ToInt32();
  auto pictures = Pictures();
  auto scaled = [&](const std::string& source, std::string target) -> std::string {
    com::Variant out(target), reason{std::string()};
    if (!com::Call(pictures, "CreateThumbnail", source, com::Ref(out), dim, com::Ref(reason)).ToBool()) {
      host::ErrorUnexpected("The picture you selected could not be re-sized: " + reason.ToDisplayString());
      return "";
    }
    return out.ToString();
  };
  if (picturePending_) {
    const std::string ext = Field(Ids().PictureExtension).ToString();
    if (TypeOf(pictures, ext) == kPictureUnknown) return Placeholder(Field(Ids().Profile));
    if (dim == 100) return Seldom().pendingPath;
    // A pending picture at another size: a scaled copy where the caller asked, else privately.
    std::string target = imagePath.IsMissing() || imagePath.ToDisplayString().empty()
                             ? host::NewPrivateTempFile("BVD", ext)
                             : imagePath.ToString();
    return scaled(Seldom().pendingPath, target);
  }
  auto document = host::Document();
  com::Variant rs = com::Call(document, "GetDataSet",
                              "SELECT Picture, PictureExt, Profile FROM donor_donors WHERE id=" + IdLiteral(Id()));
  RecordsetCloser closer{rs};
  auto fields = com::Get(rs, "Fields");
  com::Variant extValue = com::Get(com::Call(fields, "Item", "PictureExt"), "Value");
  const std::string ext = extValue.IsNull() ? std::string() : extValue.ToString();
  if (TypeOf(pictures, ext) == kPictureUnknown)
    return Placeholder(com::Get(com::Call(fields, "Item", "Profile"), "Value"));
  std::string path = imagePath.IsMissing() ? host::NewPrivateTempFile("BVD", ext) : imagePath.ToString();
  com::Call(document, "GetBLOB", rs, "Picture", path);
  if (dim != 100) return scaled(path, path);
  return path;
}

std::int32_t Donor::PictureType() const {
  return TypeOf(Pictures(), Field(Ids().PictureExtension).ToString());
}

}  // namespace donors
