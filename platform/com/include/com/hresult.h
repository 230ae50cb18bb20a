// HRESULT values as the automation model uses them, their names, and the
// mapping between numbered errors (the way modules raise them) and HRESULTs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace com {

using HRESULT = std::int32_t;
using DISPID = std::int32_t;

constexpr HRESULT MakeHResult(std::uint32_t v) { return static_cast<HRESULT>(v); }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = MakeHResult(0x80004001);
constexpr HRESULT E_NOINTERFACE = MakeHResult(0x80004002);
constexpr HRESULT E_POINTER = MakeHResult(0x80004003);
constexpr HRESULT E_ABORT = MakeHResult(0x80004004);
constexpr HRESULT E_FAIL = MakeHResult(0x80004005);
constexpr HRESULT E_UNEXPECTED = MakeHResult(0x8000FFFF);
constexpr HRESULT E_ACCESSDENIED = MakeHResult(0x80070005);
constexpr HRESULT E_HANDLE = MakeHResult(0x80070006);
constexpr HRESULT E_OUTOFMEMORY = MakeHResult(0x8007000E);
constexpr HRESULT E_INVALIDARG = MakeHResult(0x80070057);

constexpr HRESULT DISP_E_UNKNOWNINTERFACE = MakeHResult(0x80020001);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeHResult(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = MakeHResult(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = MakeHResult(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = MakeHResult(0x80020006);
constexpr HRESULT DISP_E_NONAMEDARGS = MakeHResult(0x80020007);
constexpr HRESULT DISP_E_BADVARTYPE = MakeHResult(0x80020008);
constexpr HRESULT DISP_E_EXCEPTION = MakeHResult(0x80020009);
constexpr HRESULT DISP_E_OVERFLOW = MakeHResult(0x8002000A);
constexpr HRESULT DISP_E_BADINDEX = MakeHResult(0x8002000B);
constexpr HRESULT DISP_E_UNKNOWNLCID = MakeHResult(0x8002000C);
constexpr HRESULT DISP_E_ARRAYISLOCKED = MakeHResult(0x8002000D);
constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeHResult(0x8002000E);
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = MakeHResult(0x8002000F);
constexpr HRESULT DISP_E_NOTACOLLECTION = MakeHResult(0x80020011);
constexpr HRESULT DISP_E_DIVBYZERO = MakeHResult(0x80020012);

// Script engines report a failed script with these two codes.
constexpr HRESULT SCRIPT_E_RECORDED = MakeHResult(0x80020101);
constexpr HRESULT SCRIPT_E_REPORTED = MakeHResult(0x80020102);

constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHResult(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeHResult(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHResult(0x80040154);
constexpr HRESULT CO_E_CLASSSTRING = MakeHResult(0x800401F3);
constexpr HRESULT CONNECT_E_NOCONNECTION = MakeHResult(0x80040200);
constexpr HRESULT CONNECT_E_ADVISELIMIT = MakeHResult(0x80040201);
constexpr HRESULT RPC_E_DISCONNECTED = MakeHResult(0x80010108);
constexpr HRESULT RPC_E_WRONG_THREAD = MakeHResult(0x8001010E);

// Errors raised by number (the basic-language runtime's facility, 0x800A____).
constexpr std::uint32_t kControlFacilityBase = 0x800A0000;
// Numbers at or above this base are object-defined errors and are HRESULTs themselves.
constexpr std::int32_t kObjectErrorBase = static_cast<std::int32_t>(0x80040000);

constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }
constexpr bool Failed(HRESULT hr) { return hr < 0; }

// The constant's name ("DISP_E_UNKNOWNNAME"), or "0x8000ABCD" for an unnamed value.
std::string HResultName(HRESULT hr);

// Error number → HRESULT: 6 → DISP_E_OVERFLOW, 13 → DISP_E_TYPEMISMATCH, 9 → DISP_E_BADINDEX,
// 7 → E_OUTOFMEMORY, 449 → DISP_E_PARAMNOTOPTIONAL, 450 → DISP_E_BADPARAMCOUNT,
// 438 → DISP_E_MEMBERNOTFOUND, 11 → DISP_E_DIVBYZERO, other small numbers → 0x800A0000 | n;
// negative numbers (HRESULTs) pass through unchanged.
HRESULT HResultFromErrorNumber(std::int32_t number);

// HRESULT → error number, the inverse of HResultFromErrorNumber: 0x800A____ gives the
// low word, the DISP_E_ codes above give their numbers, anything else is the HRESULT itself.
std::int32_t ErrorNumberFromHResult(HRESULT hr);

// The runtime's standard description of an error number or HRESULT ("Overflow",
// "Type mismatch", "Subscript out of range", ...), or "" when it has none.
std::string_view StandardErrorDescription(std::int32_t number);

}  // namespace com
