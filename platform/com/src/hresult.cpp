// Names of HRESULTs and the mapping between error numbers and HRESULTs.
#include "com/hresult.h"

#include <cstdio>

namespace com {
namespace {

// Names HRESULTs, converts between them and error numbers, and supplies the standard error texts,
// each by a linear search of a constant table. Both conversions try kNumberMap first; a number
// without a row there is packed into the low 16 bits of a control facility code and unpacked from
// it again. StandardErrorDescription takes either form, since it first turns a negative value into
// a number.
struct Named {
  HRESULT hr;
  const char* name;
};

// A code without a row here is shown by HResultName as eight hex digits.
constexpr Named kNames[] = {
    {S_OK, "S_OK"},
    {S_FALSE, "S_FALSE"},
    {E_NOTIMPL, "E_NOTIMPL"},
    {E_NOINTERFACE, "E_NOINTERFACE"},
    {E_POINTER, "E_POINTER"},
    {E_ABORT, "E_ABORT"},
    {E_FAIL, "E_FAIL"},
    {E_UNEXPECTED, "E_UNEXPECTED"},
    {E_ACCESSDENIED, "E_ACCESSDENIED"},
    {E_HANDLE, "E_HANDLE"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
    {E_INVALIDARG, "E_INVALIDARG"},
    {DISP_E_UNKNOWNINTERFACE, "DISP_E_UNKNOWNINTERFACE"},
    {DISP_E_MEMBERNOTFOUND, "DISP_E_MEMBERNOTFOUND"},
    {DISP_E_PARAMNOTFOUND, "DISP_E_PARAMNOTFOUND"},
    {DISP_E_TYPEMISMATCH, "DISP_E_TYPEMISMATCH"},
    {DISP_E_UNKNOWNNAME, "DISP_E_UNKNOWNNAME"},
    {DISP_E_NONAMEDARGS, "DISP_E_NONAMEDARGS"},
    {DISP_E_BADVARTYPE, "DISP_E_BADVARTYPE"},
    {DISP_E_EXCEPTION, "DISP_E_EXCEPTION"},
    {DISP_E_OVERFLOW, "DISP_E_OVERFLOW"},
    {DISP_E_BADINDEX, "DISP_E_BADINDEX"},
    {DISP_E_UNKNOWNLCID, "DISP_E_UNKNOWNLCID"},
    {DISP_E_ARRAYISLOCKED, "DISP_E_ARRAYISLOCKED"},
    {DISP_E_BADPARAMCOUNT, "DISP_E_BADPARAMCOUNT"},
    {DISP_E_PARAMNOTOPTIONAL, "DISP_E_PARAMNOTOPTIONAL"},
    {DISP_E_NOTACOLLECTION, "DISP_E_NOTACOLLECTION"},
    {DISP_E_DIVBYZERO, "DISP_E_DIVBYZERO"},
    {SCRIPT_E_RECORDED, "SCRIPT_E_RECORDED"},
    {SCRIPT_E_REPORTED, "SCRIPT_E_REPORTED"},
    {CLASS_E_NOAGGREGATION, "CLASS_E_NOAGGREGATION"},
    {CLASS_E_CLASSNOTAVAILABLE, "CLASS_E_CLASSNOTAVAILABLE"},
    {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG"},
    {CO_E_CLASSSTRING, "CO_E_CLASSSTRING"},
    {CONNECT_E_NOCONNECTION, "CONNECT_E_NOCONNECTION"},
    {CONNECT_E_ADVISELIMIT, "CONNECT_E_ADVISELIMIT"},
    {RPC_E_DISCONNECTED, "RPC_E_DISCONNECTED"},
    {RPC_E_WRONG_THREAD, "RPC_E_WRONG_THREAD"},
};

// Error numbers whose HRESULT is a system code rather than 0x800A0000 | number.
struct NumberMap {
  std::int32_t number;
  HRESULT hr;
};
// Searched in both directions with the first match winning, so each number and each HRESULT should
// have one row. A second row for the same HRESULT would never be reached on the way back to a
// number.
constexpr NumberMap kNumberMap[] = {
    {5, MakeHResult(0x800A0005)},  // kept in the control facility: Invalid procedure call
    {6, DISP_E_OVERFLOW},
    {7, E_OUTOFMEMORY},
    {9, DISP_E_BADINDEX},
    {11, DISP_E_DIVBYZERO},
    {13, DISP_E_TYPEMISMATCH},
    {70, E_ACCESSDENIED},
    {438, DISP_E_MEMBERNOTFOUND},
    {448, DISP_E_PARAMNOTFOUND},
    {449, DISP_E_PARAMNOTOPTIONAL},
    {450, DISP_E_BADPARAMCOUNT},
    {451, DISP_E_NOTACOLLECTION},
    {429, REGDB_E_CLASSNOTREG},
    {458, DISP_E_BADVARTYPE},
};

struct Described {
  std::int32_t number;
  const char* text;
};
// Keyed by error number, not HRESULT, and independent of kNumberMap: 91 has a text here but no row
// there, so it travels as 0x800A005B. The texts are literals, so the views handed out stay valid
// for the whole run.
constexpr Described kDescriptions[] = {
    {3, "Return without GoSub"},
    {5, "Invalid procedure call or argument"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {9, "Subscript out of range"},
    {10, "This array is fixed or temporarily locked"},
    {11, "Division by zero"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {28, "Out of stack space"},
    {35, "Sub or Function not defined"},
    {48, "Error in loading DLL"},
    {51, "Internal error"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {74, "Can't rename with different drive"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {91, "Object variable or With block variable not set"},
    {92, "For loop not initialized"},
    {94, "Invalid use of Null"},
    {322, "Can't create necessary temporary file"},
    {424, "Object required"},
    {425, "Invalid object use"},
    {429, "ActiveX component can't create object"},
    {430, "Class does not support Automation or does not support expected interface"},
    {438, "Object doesn't support this property or method"},
    {440, "Automation error"},
    {445, "Object doesn't support this action"},
    {446, "Object doesn't support named arguments"},
    {447, "Object doesn't support current locale setting"},
    {448, "Named argument not found"},
    {449, "Argument not optional"},
    {450, "Wrong number of arguments or invalid property assignment"},
    {451, "Object not a collection"},
    {457, "This key is already associated with an element of this collection"},
    {458, "Variable uses an Automation type not supported"},
    {462, "The remote server machine does not exist or is unavailable"},
    {481, "Invalid picture"},
    {500, "Variable is undefined"},
    {501, "Illegal assignment"},
    {502, "Object not safe for scripting"},
    {5017, "Syntax error in regular expression"},
    {5020, "Expected ')' in regular expression"},
};

}  // namespace

std::string HResultName(HRESULT hr) {
  for (const auto& n : kNames)
    if (n.hr == hr) return n.name;
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
  return buf;
}

HRESULT HResultFromErrorNumber(std::int32_t number) {
  // A negative number is an HRESULT already and passes through, so callers such as Raise may be
  // given either form.
  if (number < 0) return number;
  for (const auto& m : kNumberMap)
    if (m.number == number) return m.hr;
  if (number == 0) return S_OK;
  // 424 is 0x1A8 and becomes 0x800A01A8. The mask keeps 16 bits, so numbers up to 65535 fit.
  return MakeHResult(kControlFacilityBase | (static_cast<std::uint32_t>(number) & 0xFFFF));
}

std::int32_t ErrorNumberFromHResult(HRESULT hr) {
  // Success codes are not looked up: S_OK gives 0 and S_FALSE comes back as 1.
  if (hr >= 0) return hr == S_OK ? 0 : hr;
  // The table is needed because these codes mostly lie outside the control facility, where the low
  // 16 bits are not the error number: DISP_E_TYPEMISMATCH gives 13 only through its row.
  for (const auto& m : kNumberMap)
    if (m.hr == hr) return m.number;
  auto u = static_cast<std::uint32_t>(hr);
  // The way back from the packed form: 0x800A01A8 gives 424. Since 0x800A000D gives 13 as well,
  // two HRESULTs can share a number, and converting that number again yields the one in the table.
  if ((u & 0xFFFF0000u) == kControlFacilityBase) return static_cast<std::int32_t>(u & 0xFFFF);
  // A code with no number stays negative, and HResultFromErrorNumber returns it unchanged.
  return hr;
}

std::string_view StandardErrorDescription(std::int32_t number) {
  // E_FAIL has no number, stays negative and matches no row; the empty result makes
  // DefaultDescription write the code in hex instead.
  if (number < 0) number = ErrorNumberFromHResult(number);
  for (const auto& d : kDescriptions)
    if (d.number == number) return d.text;
  return {};
}

}  // namespace com
