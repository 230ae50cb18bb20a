// What the message queues and the notifications share for their stored forms: blobs read
// and written through the global preferences object as byte arrays, and the little-endian
// record fields (UTF-16 texts in fixed fields, 32-bit counts, doubles).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "com/hresult.h"

namespace quorvane::records {

// The stored bytes; nullopt when nothing is stored. A failed read answers its HRESULT.
com::HRESULT ReadBlob(const std::string& category, const std::string& name, std::optional<std::string>& bytes);
com::HRESULT WriteBlob(const std::string& category, const std::string& name, std::string_view bytes);
com::HRESULT DeleteBlob(const std::string& category, const std::string& name);

// `text` as UTF-16LE in a field of `units` code units: the text, then NULs to the end. The
// caller has checked that the text fits with its terminator.
void PutText(std::string& record, std::size_t offset, std::string_view text, std::size_t units);
// The text of a field up to its first NUL (or the field's end).
std::string GetText(std::string_view record, std::size_t offset, std::size_t units);
void PutInt32(std::string& record, std::size_t offset, std::int32_t value);
std::int32_t GetInt32(std::string_view record, std::size_t offset);
void PutDouble(std::string& record, std::size_t offset, double value);
double GetDouble(std::string_view record, std::size_t offset);

}  // namespace quorvane::records
