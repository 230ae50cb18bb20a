// VariantChangeType and the regional settings: every conversion between Variant kinds, with
// the automation rules (half-to-even narrowing, Overflow, Type mismatch, Invalid use of Null,
// objects through their default member). Numeric targets never allocate.
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

#include "com/error.h"
#include "com/object.h"
#include "com/safearray.h"
#include "com/strings.h"
#include "convert_internal.h"

namespace com {
namespace {

using detail::i128;
using detail::u128;

// A function-local static is built at first use, so a conversion that runs during another file's
// static initialisation still finds it ready.
RegionalSettings& Settings() {
  static RegionalSettings settings;
  return settings;
}

HRESULT InvalidUseOfNull() noexcept { return HResultFromErrorNumber(94); }

// The kinds whose payload can be read with RawInt. VT_UI8 is left out because a value above the
// int64 maximum would read as negative; callers that take it do so through RawUInt.
bool IsIntegerKind(VARTYPE vt) noexcept {
  switch (vt) {
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4: case VT_I8:
    case VT_INT: case VT_UINT:
      return true;
    default:
      return false;
  }
}

// How &H / &O text reads for an integer target: its natural width, reinterpreted at the
// target's width (&HFFFF is -1 as an I2 but 65535 as an I4), or as plain unsigned bits.
enum class RadixRule { kNatural, kSigned16, kSigned32, kSigned64, kUnsigned };

// `v` is already dereferenced and not an object.
HRESULT ToInteger(const Variant& v, i128 lo, i128 hi, RadixRule radix, i128& out) noexcept {
  // The value is gathered in 128 bits, wide enough for signed and unsigned 64-bit input alike, and
  // the single test at the end holds it to the target's lo and hi. On overflow `out` may already
  // have been written, so callers must look at the result first.
  const VARTYPE vt = v.vt();
  if (IsIntegerKind(vt)) {
    out = v.RawInt();
  } else {
    switch (vt) {
      case VT_EMPTY:
        out = 0;
        break;
      case VT_NULL:
        return InvalidUseOfNull();
      case VT_BOOL:
        // True is all bits set, so an unsigned target gets its maximum (CByte(True) = 255).
        out = v.RawBool() ? (lo == 0 ? hi : -1) : 0;
        break;
      case VT_UI8:
        out = v.RawUInt();
        break;
      case VT_R4: case VT_R8: case VT_DATE: {
        const double d = v.RawDouble();
        // Tested on its own because every ordered comparison with NaN is false, so it would slip
        // past the limit below into the cast.
        if (std::isnan(d)) return DISP_E_OVERFLOW;
        const double r = RoundHalfEven(d);
        // The limit lies just above 2^64 (about 1.845e19), so it refuses nothing that a 64-bit
        // target could take, while infinities and huge values never reach the cast, where they
        // would be undefined.
        if (r < -1.9e19 || r > 1.9e19) return DISP_E_OVERFLOW;
        out = static_cast<i128>(r);
        break;
      }
      case VT_CY: {
        const std::int64_t s = v.RawCurrency().scaled;
        // Rounds half to even in integers. 2.5 is scaled 25000: q = 2, rem = 5000, twice = 10000,
        // and q is even, so it stays 2. 3.5 gives q = 3, which is odd, so 4. Division truncates
        // toward zero, so -1.5 gives q = -1 and rem = -5000, and the step goes away from zero to
        // -2.
        std::int64_t q = s / Currency::kScale, rem = s % Currency::kScale;
        const std::int64_t twice = 2 * (rem < 0 ? -rem : rem);
        if (twice > Currency::kScale || (twice == Currency::kScale && (q & 1))) q += s < 0 ? -1 : 1;
        out = q;
        break;
      }
      case VT_DECIMAL: {
        const Decimal& d = v.RawDecimal();
        const u128 m = detail::DecimalScaled(d, 0);
        out = d.negative ? -static_cast<i128>(m) : static_cast<i128>(m);
        break;
      }
      case VT_BSTR: {
        detail::NumberText n;
        if (!detail::ReadNumber(v.RawString(), Regional(), n)) return DISP_E_TYPEMISMATCH;
        if (n.radix) {
          if (n.radixOverflow) return DISP_E_OVERFLOW;
          // "&HFFFF" becomes -1 under kSigned16 and 65535 under kSigned32 or kUnsigned. Under
          // kSigned16, "&H1FFFF" is refused here, since the narrowing cast would silently drop its
          // high bits; kUnsigned leaves that to the range check at the end.
          switch (radix) {
            case RadixRule::kNatural: out = detail::RadixNatural(n.bits); break;
            case RadixRule::kSigned16:
              if (n.bits > 0xFFFF) return DISP_E_OVERFLOW;
              out = static_cast<std::int16_t>(n.bits);
              break;
            case RadixRule::kSigned32:
              if (n.bits > 0xFFFFFFFF) return DISP_E_OVERFLOW;
              out = static_cast<std::int32_t>(n.bits);
              break;
            case RadixRule::kSigned64: out = static_cast<std::int64_t>(n.bits); break;
            case RadixRule::kUnsigned: out = n.bits; break;
          }
        } else {
          u128 m;
          if (Failed(detail::NumberToScaled(n, 0, m))) return DISP_E_OVERFLOW;
          out = n.negative ? -static_cast<i128>(m) : static_cast<i128>(m);
        }
        break;
      }
      default:
        return DISP_E_TYPEMISMATCH;
    }
  }
  return out < lo || out > hi ? DISP_E_OVERFLOW : S_OK;
}

HRESULT ToDouble(const Variant& v, double& out) noexcept {
  const VARTYPE vt = v.vt();
  if (IsIntegerKind(vt)) {
    // Integers beyond 2^53 in size may be rounded to the nearest double; that is not reported as
    // an overflow.
    out = static_cast<double>(v.RawInt());
    return S_OK;
  }
  switch (vt) {
    case VT_EMPTY: out = 0; return S_OK;
    case VT_NULL: return InvalidUseOfNull();
    case VT_BOOL: out = v.RawBool() ? -1.0 : 0.0; return S_OK;
    case VT_UI8: out = static_cast<double>(v.RawUInt()); return S_OK;
    // An R4 is stored widened to double, and a Date as its day number, so one read serves all
    // three.
    case VT_R4: case VT_R8: case VT_DATE: out = v.RawDouble(); return S_OK;
    case VT_CY: out = detail::CurrencyToDouble(v.RawCurrency()); return S_OK;
    case VT_DECIMAL: out = detail::DecimalToDouble(v.RawDecimal()); return S_OK;
    case VT_BSTR: {
      detail::NumberText n;
      if (!detail::ReadNumber(v.RawString(), Regional(), n)) return DISP_E_TYPEMISMATCH;
      return detail::NumberToDouble(n, out);
    }
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

HRESULT ToCurrency(const Variant& v, Currency& out) noexcept {
  // Apart from the cases that return directly, the amount is built as a 128-bit count of
  // ten-thousandths and checked against int64 once at the end, so no step before that can wrap.
  constexpr i128 kMin = std::numeric_limits<std::int64_t>::min();
  constexpr i128 kMax = std::numeric_limits<std::int64_t>::max();
  i128 scaled;
  switch (v.vt()) {
    case VT_CY:
      out = v.RawCurrency();
      return S_OK;
    case VT_R4: case VT_R8: case VT_DATE:
      return detail::CurrencyFromDouble(v.RawDouble(), out);
    case VT_DECIMAL: {
      const Decimal& d = v.RawDecimal();
      const u128 m = detail::DecimalScaled(d, 4);
      scaled = d.negative ? -static_cast<i128>(m) : static_cast<i128>(m);
      break;
    }
    case VT_BSTR: {
      detail::NumberText n;
      if (!detail::ReadNumber(v.RawString(), Regional(), n)) return DISP_E_TYPEMISMATCH;
      if (n.radix) {
        if (n.radixOverflow) return DISP_E_OVERFLOW;
        // Radix text is a whole number, so it is scaled up here; a 64-bit value times 10,000 still
        // fits in 128 bits.
        scaled = static_cast<i128>(detail::RadixNatural(n.bits)) * Currency::kScale;
      } else {
        u128 m;
        if (Failed(detail::NumberToScaled(n, 4, m))) return DISP_E_OVERFLOW;
        scaled = n.negative ? -static_cast<i128>(m) : static_cast<i128>(m);
      }
      break;
    }
    default: {
      i128 whole;
      // Empty, Boolean and the integer kinds arrive here, and Null or an unsupported kind gets its
      // error from ToInteger. The bounds of 2^100 are wide enough never to refuse a 64-bit value,
      // yet times 10,000 they stay within i128. A negative lo also makes True -1, hence -1.0000 as
      // currency.
      HRESULT hr = ToInteger(v, -(static_cast<i128>(1) << 100), static_cast<i128>(1) << 100,
                             RadixRule::kNatural, whole);
      if (Failed(hr)) return hr;
      scaled = whole * Currency::kScale;
      break;
    }
  }
  // The largest whole amount that passes is 922337203685477, because 922337203685478 x 10,000
  // exceeds the int64 maximum.
  if (scaled < kMin || scaled > kMax) return DISP_E_OVERFLOW;
  out.scaled = static_cast<std::int64_t>(scaled);
  return S_OK;
}

HRESULT ToDecimal(const Variant& v, Decimal& out) noexcept {
  const VARTYPE vt = v.vt();
  if (IsIntegerKind(vt)) {
    out = detail::DecimalFromInt(v.RawInt());
    return S_OK;
  }
  switch (vt) {
    case VT_EMPTY: out = Decimal{}; return S_OK;
    case VT_NULL: return InvalidUseOfNull();
    case VT_BOOL: out = detail::DecimalFromInt(v.RawBool() ? -1 : 0); return S_OK;
    // Taken as unsigned with scale 0; reading it with RawInt, as the integer kinds are, would turn
    // values of 2^63 and above negative.
    case VT_UI8: out = detail::MakeDecimal(v.RawUInt(), 0, false); return S_OK;
    case VT_R4: return detail::DecimalFromDouble(v.RawDouble(), 7, out);
    case VT_R8: case VT_DATE: return detail::DecimalFromDouble(v.RawDouble(), 15, out);
    case VT_CY: out = detail::DecimalFromCurrency(v.RawCurrency()); return S_OK;
    case VT_DECIMAL: out = v.RawDecimal(); return S_OK;
    case VT_BSTR: {
      detail::NumberText n;
      if (!detail::ReadNumber(v.RawString(), Regional(), n)) return DISP_E_TYPEMISMATCH;
      return detail::NumberToDecimal(n, out);
    }
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

HRESULT ToBool(const Variant& v, bool& out) noexcept {
  const VARTYPE vt = v.vt();
  if (IsIntegerKind(vt)) {
    out = v.RawInt() != 0;
    return S_OK;
  }
  switch (vt) {
    case VT_EMPTY: out = false; return S_OK;
    case VT_NULL: return InvalidUseOfNull();
    case VT_BOOL: out = v.RawBool(); return S_OK;
    case VT_UI8: out = v.RawUInt() != 0; return S_OK;
    // Nothing is rounded first: 0.4 is True here, although it converts to the integer 0. Likewise
    // a currency of 0.0001 is True, as its scaled value is 1.
    case VT_R4: case VT_R8: case VT_DATE: out = v.RawDouble() != 0; return S_OK;
    case VT_CY: out = v.RawCurrency().scaled != 0; return S_OK;
    case VT_DECIMAL: out = !detail::DecimalIsZero(v.RawDecimal()); return S_OK;
    case VT_BSTR: {
      // The words True and False are tried first; other text has to read as a number or it is a
      // Type mismatch.
      if (detail::ReadBoolText(v.RawString(), out)) return S_OK;
      detail::NumberText n;
      if (!detail::ReadNumber(v.RawString(), Regional(), n)) return DISP_E_TYPEMISMATCH;
      out = n.radix ? n.bits != 0 : n.count != 0;
      return S_OK;
    }
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

HRESULT ToDate(const Variant& v, double& out) noexcept {
  switch (v.vt()) {
    case VT_DATE:
      out = v.RawDouble();
      return S_OK;
    case VT_BSTR:
      return ParseDate(v.RawString(), out) ? S_OK : DISP_E_TYPEMISMATCH;
    default: {
      double d;
      HRESULT hr = ToDouble(v, d);
      if (Failed(hr)) return hr;
      if (!detail::DateInRange(d)) return DISP_E_OVERFLOW;
      out = d;
      return S_OK;
    }
  }
}

template <class T>
std::string IntegerText(T v) {
  // The longest results, the int64 minimum with its sign and the uint64 maximum, take 20
  // characters, so to_chars cannot run out of room. It writes no terminator; the returned ptr
  // marks the end.
  char buf[24];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

HRESULT ToText(const Variant& v, std::string& out) {
  const VARTYPE vt = v.vt();
  if (IsIntegerKind(vt)) {
    out = IntegerText(v.RawInt());
    return S_OK;
  }
  switch (vt) {
    case VT_EMPTY: out.clear(); return S_OK;
    case VT_NULL: return InvalidUseOfNull();
    case VT_BOOL: out = v.RawBool() ? "True" : "False"; return S_OK;
    case VT_UI8: out = IntegerText(v.RawUInt()); return S_OK;
    // The payload was widened from a float, so narrowing it back is exact and the text is formed
    // from the original single value.
    case VT_R4: out = FormatSingle(static_cast<float>(v.RawDouble())); return S_OK;
    case VT_R8: out = FormatDouble(v.RawDouble()); return S_OK;
    case VT_CY: out = FormatCurrency(v.RawCurrency()); return S_OK;
    case VT_DATE: out = FormatDate(v.RawDate()); return S_OK;
    case VT_DECIMAL: out = FormatDecimal(v.RawDecimal()); return S_OK;
    case VT_BSTR: out = v.RawString(); return S_OK;
    case VT_ARRAY | VT_UI1: {
      // A byte array holds the string's UTF-16LE bytes, as the language assigns it.
      const SafeArray* a = v.RawArray();
      // An array kind with a null pointer is a Type mismatch, not an empty string.
      if (!a) return DISP_E_TYPEMISMATCH;
      const auto& bytes = a->bytes();
      out = Utf16LeBytesToUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      return S_OK;
    }
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

// One scalar kind: convert with `to`, then wrap the value (as itself unless `wrap` says how).
template <class T, class To, class Wrap = std::nullptr_t>
HRESULT Store(const Variant& src, Variant& result, To to, Wrap wrap = nullptr) {
  // Converting into a local leaves `result` untouched on failure. A wrap is needed where the C++
  // type alone would pick the wrong kind (a bare double would become R8 instead of Date) or where
  // the value should be moved, as with text.
  T value{};
  HRESULT hr = to(src, value);
  if (Failed(hr)) return hr;
  if constexpr (std::is_null_pointer_v<Wrap>) result = Variant(value);
  else result = wrap(value);
  return S_OK;
}

// Inclusive bounds of an integer kind and how it reads &H text. ToInteger takes lo == 0 to mean an
// unsigned target, which decides what True becomes.
struct IntTarget {
  i128 lo, hi;
  RadixRule radix;
};

// `src` must already be dereferenced, and for a target other than Empty, Dispatch or Unknown it
// must not be an object; VariantChangeType sees to both. `result` is assigned only on success.
HRESULT ChangeScalar(Variant& result, const Variant& src, VARTYPE vt) {
  i128 i = 0;
  HRESULT hr = S_OK;
  // Sets the outer hr as well as returning it, so each case can test the call and then return hr.
  // On success `i` lies within the target's bounds, so the narrowing casts lose nothing.
  auto integer = [&](IntTarget t) { return hr = ToInteger(src, t.lo, t.hi, t.radix, i); };
  switch (vt) {
    case VT_EMPTY:
      result = Variant();
      return S_OK;
    case VT_NULL:
      // Only Null itself and Empty become Null; any other value is refused rather than dropped.
      if (src.vt() != VT_NULL && src.vt() != VT_EMPTY) return DISP_E_TYPEMISMATCH;
      result = Variant::Null();
      return S_OK;
    case VT_I1:
      if (Succeeded(integer({-128, 127, RadixRule::kNatural}))) result = Variant(static_cast<std::int8_t>(i));
      return hr;
    case VT_UI1:
      if (Succeeded(integer({0, 255, RadixRule::kNatural}))) result = Variant(static_cast<std::uint8_t>(i));
      return hr;
    case VT_I2:
      if (Succeeded(integer({-32768, 32767, RadixRule::kSigned16}))) result = Variant(static_cast<std::int16_t>(i));
      return hr;
    case VT_UI2:
      if (Succeeded(integer({0, 65535, RadixRule::kUnsigned}))) result = Variant(static_cast<std::uint16_t>(i));
      return hr;
    // VT_INT shares this case, so its result carries the kind VT_I4; in the same way VT_UINT below
    // yields VT_UI4.
    case VT_I4: case VT_INT:
      if (Succeeded(integer({std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
                             RadixRule::kSigned32})))
        result = Variant(static_cast<std::int32_t>(i));
      return hr;
    case VT_UI4: case VT_UINT:
      if (Succeeded(integer({0, std::numeric_limits<std::uint32_t>::max(), RadixRule::kUnsigned})))
        result = Variant(static_cast<std::uint32_t>(i));
      return hr;
    case VT_I8:
      if (Succeeded(integer({std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
                             RadixRule::kSigned64})))
        result = Variant(static_cast<long long>(i));
      return hr;
    case VT_UI8:
      if (Succeeded(integer({0, std::numeric_limits<std::uint64_t>::max(), RadixRule::kUnsigned})))
        result = Variant(static_cast<unsigned long long>(i));
      return hr;
    case VT_R4: {
      double d;
      if (Failed(hr = ToDouble(src, d))) return hr;
      // Only finite values can overflow, so 1e39 is refused while infinities and NaN carry over
      // into the float.
      if (std::isfinite(d) && std::fabs(d) > FLT_MAX) return DISP_E_OVERFLOW;
      result = Variant(static_cast<float>(d));
      return S_OK;
    }
    case VT_R8:
      return Store<double>(src, result, ToDouble);
    case VT_CY:
      return Store<Currency>(src, result, ToCurrency);
    case VT_DATE:
      return Store<double>(src, result, ToDate, [](double d) { return Variant(Date{d}); });
    case VT_DECIMAL:
      return Store<Decimal>(src, result, ToDecimal);
    case VT_BOOL:
      return Store<bool>(src, result, ToBool);
    case VT_BSTR:
      return Store<std::string>(src, result, ToText, [](std::string& t) { return Variant(std::move(t)); });
    case VT_ERROR:
      if (src.vt() == VT_ERROR) {
        result = src;
        return S_OK;
      }
      // The number becomes the error code as it is. VT_UI8 is not among these kinds, so it is a
      // Type mismatch.
      if (IsIntegerKind(src.vt())) {
        result = Variant::Error(static_cast<HRESULT>(src.RawInt()));
        return S_OK;
      }
      return src.vt() == VT_NULL ? InvalidUseOfNull() : DISP_E_TYPEMISMATCH;
    case VT_DISPATCH:
      // A null VT_UNKNOWN is taken here and becomes Nothing. It has to come before the next test,
      // where a null RawDispatch means that a real object has no IDispatch.
      if (src.vt() == VT_DISPATCH || (src.vt() == VT_UNKNOWN && !src.RawUnknown())) {
        result = Variant(src.RawDispatch());
        return S_OK;
      }
      if (src.vt() == VT_UNKNOWN) {
        IDispatch* d = src.RawDispatch();
        if (!d) return DISP_E_TYPEMISMATCH;
        // RawDispatch adds no reference; the Variant built from the pointer takes its own.
        result = Variant(d);
        return S_OK;
      }
      if (src.vt() == VT_EMPTY) {
        result = Variant::Nothing();
        return S_OK;
      }
      return DISP_E_TYPEMISMATCH;
    case VT_UNKNOWN:
      if (src.IsObject()) {
        result = Variant::FromUnknown(src.RawUnknown());
        return S_OK;
      }
      if (src.vt() == VT_EMPTY) {
        result = Variant::FromUnknown(nullptr);
        return S_OK;
      }
      return DISP_E_TYPEMISMATCH;
    default:
      break;
  }
  // The array flag is combined with an element kind, so it is tested as a bit after the switch.
  // Only an array of exactly the same element kind is accepted, as a copy; elements are not
  // converted one by one.
  if (vt & VT_ARRAY) {
    if (src.vt() == vt) {
      result = src;
      return S_OK;
    }
    // The one conversion into an array, the reverse of what ToText does with bytes: the text "AB"
    // becomes the four bytes 41 00 42 00.
    if (vt == (VT_ARRAY | VT_UI1) && src.vt() == VT_BSTR) {
      const std::string bytes = Utf8ToUtf16LeBytes(src.RawString());
      result = Variant(SafeArray::FromBytes(
          std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
      return S_OK;
    }
    return src.vt() == VT_NULL ? InvalidUseOfNull() : DISP_E_TYPEMISMATCH;
  }
  return DISP_E_BADVARTYPE;
}

}  // namespace

namespace detail {

// Ignores case and trims only spaces and tabs, so " true " is accepted. `out` is written only when
// the answer is true, leaving the caller free to try the text as a number next.
bool ReadBoolText(std::string_view text, bool& out) noexcept {
  std::size_t i = 0, e = text.size();
  while (i < e && (text[i] == ' ' || text[i] == '\t')) ++i;
  while (e > i && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  text = text.substr(i, e - i);
  if (EqualsNoCase(text, "True")) return out = true, true;
  if (EqualsNoCase(text, "False")) return out = false, true;
  return false;
}

HRESULT DefaultValue(const Variant& object, Variant& out) noexcept {
  Variant current;
  // Points first at the caller's object and later at `current`, which holds the object the
  // previous step returned.
  const Variant* cur = &object.Deref();
  // An object's default value may be an object again; follow a few steps, not forever.
  for (int depth = 0; depth < 8; ++depth) {
    // Nothing has no default member to ask, and gives error 91 instead of a Type mismatch.
    if (cur->IsNothing()) return HResultFromErrorNumber(91);
    IDispatch* d = cur->RawDispatch();
    if (!d) return DISP_E_TYPEMISMATCH;
    // RawDispatch lends its pointer without a reference. This one keeps the object alive through
    // Invoke, which may drop the others, and while `current`, possibly its holder, is overwritten
    // below.
    ComPtr<IDispatch> keep(d);
    Variant value;
    ExcepInfo excep;
    HRESULT hr;
    try {
      // Both flags are passed because a default member may be a property or a method. Exceptions
      // are turned into codes here, since this function is noexcept and letting one out would end
      // the program.
      hr = d->Invoke(DISPID_VALUE, DISPATCH_PROPERTYGET | DISPATCH_METHOD, {}, &value, &excep);
    } catch (const ComError& e) {
      return e.hr();
    } catch (...) {
      return E_FAIL;
    }
    if (hr == DISP_E_EXCEPTION) {
      // An scode that is not a failure would make the caller take the call for a success, so
      // DISP_E_EXCEPTION replaces it.
      const HRESULT code = Failed(excep.scode) ? excep.scode : DISP_E_EXCEPTION;
      // Recording the description is best effort: if it throws, the error code is still returned.
      try {
        SetErrorInfo({code, std::move(excep.source), std::move(excep.description)});
      } catch (...) {
      }
      return code;
    }
    // A default member that cannot be called without arguments is treated like none at all.
    if (hr == DISP_E_MEMBERNOTFOUND || hr == DISP_E_UNKNOWNNAME || hr == DISP_E_BADPARAMCOUNT ||
        hr == DISP_E_PARAMNOTOPTIONAL || hr == E_NOTIMPL)
      return DISP_E_TYPEMISMATCH;  // no default member to read
    if (Failed(hr)) return hr;
    // A by-reference result is copied, because its target belongs to someone else; only a value
    // held here may be moved from.
    if (value.IsByRef()) current = value.Deref();
    else current = std::move(value);
    if (!current.IsObject()) {
      out = std::move(current);
      return S_OK;
    }
    cur = &current;
  }
  // Reached when eight reads in a row each gave another object, as with an object whose default
  // value is itself.
  return DISP_E_TYPEMISMATCH;
}

}  // namespace detail

namespace {
// The calling thread's override, or null for the shared settings. It points into a live
// ScopedRegional and owns nothing.
thread_local const RegionalSettings* tScoped = nullptr;
}  // namespace

const RegionalSettings& Regional() noexcept { return tScoped ? *tScoped : Settings(); }
// Replaces the shared settings in place; a thread inside a ScopedRegional goes on reading its own
// until that scope ends.
void SetRegional(RegionalSettings settings) { Settings() = std::move(settings); }

// Scopes nest by remembering the pointer they replace, so they must end in reverse order and on
// the thread that opened them. tScoped points at this object's own member, so the object has to
// stay where it is until then.
ScopedRegional::ScopedRegional(RegionalSettings settings)
    : settings_(std::move(settings)), previous_(tScoped) {
  tScoped = &settings_;
}
ScopedRegional::~ScopedRegional() { tScoped = previous_; }

HRESULT VariantChangeType(Variant& out, const Variant& in, VARTYPE vt) noexcept {
  try {
    const Variant& src = in.Deref();
    // The result is built aside and moved to `out` last, so `out` may be the same Variant as `in`,
    // and a failed conversion leaves it as it was.
    Variant result;
    if (vt == VT_VARIANT) {
      // An object is replaced by its default member's value, except where the target keeps the
      // object itself (Dispatch, Unknown) or ignores the source (Empty).
      result = src;
    } else if (src.IsObject() && vt != VT_DISPATCH && vt != VT_UNKNOWN && vt != VT_EMPTY) {
      Variant value;
      HRESULT hr = detail::DefaultValue(src, value);
      if (Failed(hr)) return hr;
      hr = ChangeScalar(result, value, vt);
      if (Failed(hr)) return hr;
    } else {
      HRESULT hr = ChangeScalar(result, src, vt);
      if (Failed(hr)) return hr;
    }
    out = std::move(result);
    return S_OK;
  } catch (const ComError& e) {
    // A ComError keeps its own code; any other exception is reported as E_OUTOFMEMORY, because
    // nothing may leave a noexcept function.
    return e.hr();
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace com
