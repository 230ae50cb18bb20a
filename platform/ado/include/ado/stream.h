// ADODB.Stream: bytes or text in memory, loaded from and saved to files. Text is encoded in
// the stream's Charset ("Unicode" is UTF-16LE with a byte-order mark, as the object model has
// it; also "utf-8", "us-ascii", "windows-1252", "iso-8859-1").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ado/constants.h"
#include "com/dispatch.h"
#include "com/object.h"

namespace ado {

class Stream : public com::Object {
 public:
  void Open(const com::Variant& source, const com::Variant& mode, const com::Variant& options,
            const com::Variant& user, const com::Variant& password);
  void Close();
  std::int32_t State() const { return open_ ? adStateOpen : adStateClosed; }
  std::int32_t Type() const { return type_; }
  void SetType(std::int32_t type);
  std::string Charset() const { return charset_; }
  void SetCharset(const std::string& charset);
  std::int32_t LineSeparator() const { return lineSeparator_; }
  void SetLineSeparator(std::int32_t v) { lineSeparator_ = v; }
  std::int32_t Position() const;
  void SetPosition(std::int32_t position);
  std::int32_t Size() const;
  bool EOS() const;
  void SetEOS();
  void LoadFromFile(const std::string& path);
  void SaveToFile(const std::string& path, std::optional<std::int32_t> options);
  com::Variant Read(std::optional<std::int32_t> count);
  std::string ReadText(std::optional<std::int32_t> count);
  void Write(const com::Variant& bytes);
  void WriteText(const std::string& text, std::optional<std::int32_t> options);
  void SkipLine();
  void Flush() {}

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ADODB.Stream"; }

 private:
  void RequireOpen() const;
  void RequireType(std::int32_t type) const;
  void Insert(const std::string& bytes);
  std::string Separator() const;

  bool open_ = false;
  std::int32_t type_ = adTypeText;
  std::string charset_ = "Unicode";
  std::int32_t lineSeparator_ = adCRLF;
  std::vector<std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

}  // namespace ado
