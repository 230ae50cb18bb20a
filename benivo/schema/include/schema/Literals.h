// The SQL literals the installers write, by dialect, independent of any open document: texts
// exactly as given (blanks kept), yes/no as each engine stores it, whole numbers, dates.
#pragma once

#include <cstdint>
#include <string>

#include "com/variant.h"

namespace benivo::schema {

std::string Text(const std::string& text);
std::string Bool(bool server, bool value);
std::string Number(std::int32_t n);
std::string Number(const com::Variant& n);
// A date and time given as its day number ("#…#" on a file, '…' on the server).
std::string DateTime(bool server, double days);

}  // namespace benivo::schema
