// The postal barcodes (see MailingUtils.h).
#include "mailinglists/MailingUtils.h"

#include "ContactHost.h"
#include "barcode/IntelligentMailEncoder.h"
#include "contact/DeliveryPoint.h"
#include "mailinglists/BarcodeDrawing.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "procedures/text.h"

namespace donors::mailinglists {

namespace host = donors::contact;
using com::Variant;

namespace {

// Tests the character range directly, so the result does not depend on the locale and the bytes of
// multi-byte characters are dropped.
std::string Digits(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

// One Windows-1252 character as UTF-8 (the codes here are 33 to 126 and 197 to 204).
void Append1252(std::string& out, int code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else {
    // Two UTF-8 bytes: 203 becomes C3 8B. This works because Windows-1252 and Unicode agree on the
    // codes used here; those from 128 to 159 would need a table.
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// A default value of the settings (type -2), trimmed.
std::string Setting(const char* key) {
  const Variant defaults = com::Get(com::Get(com::Get(host::App(), "Modules"), "Provider"), "DefaultValues");
  const Variant value = com::Get(com::Call(defaults, "GetDefaultValueByKey", std::int32_t{-2}, std::string(key)), "defaultValue");
  return benivo::TrimBlanks(value.IsEmpty() || value.IsNull() ? std::string() : value.ToString());
}

}  // namespace

std::string MailingUtils::GetDeliveryPointBarcode(const std::string& ZipPlus4AndDeliveryCode) const {
  // Only the first five characters have to be numeric; otherwise the result is empty. Hyphens and
  // blanks further on are dropped by Digits before the check digit is worked out and appended.
  if (!com::IsNumeric(Variant(ZipPlus4AndDeliveryCode.substr(0, 5)))) return {};
  const std::string digits = Digits(ZipPlus4AndDeliveryCode);
  return digits + contact::BarcodeCheckDigit(digits);
}

std::string MailingUtils::GetI2of5(const std::string& DataToEncode) const {
  std::string digits = Digits(benivo::TrimBlanks(DataToEncode));
  // Digits are encoded in pairs, so an odd count gets a leading zero: "123" becomes "0123".
  if (digits.size() % 2 == 1) digits.insert(digits.begin(), '0');
  std::string out;
  Append1252(out, 203);
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    const int pair = (digits[i] - '0') * 10 + (digits[i + 1] - '0');
    // Pairs 0 to 93 map to codes 33 to 126, and 94 to 99 jump to 197 to 202. So "0123" gives 34
    // and 56 between the framing codes 203 and 204.
    Append1252(out, pair <= 93 ? pair + 33 : pair + 103);
  }
  Append1252(out, 204);
  return out;
}

// A mailer id of 6 characters takes a 9-digit serial and one of 9 takes 6, so both give 20
// characters with a three-digit service type. "123456" without a service type gives
// "00301123456000000000". A longer id is cut to 9.
std::string MailingUtils::TrackingCode(std::string mailerId, std::string serviceType) {
  std::string serial = "000000000";
  if (mailerId.size() != 6) {
    mailerId = mailerId.substr(0, 9);
    serial = "000000";
  }
  if (serviceType.empty() || serviceType == "0") serviceType = "301";
  return "00" + serviceType + mailerId + serial;
}

Variant MailingUtils::GetIMBString(const Variant& deliverypointbarcode, Variant& HumanReadableString,
                                   Variant& EncodeErrorString) {
  // Both outputs are cleared first, so no early return leaves a value from an earlier call.
  HumanReadableString = Variant(std::string());
  EncodeErrorString = Variant(std::string());
  const std::string mailer = Setting("mailerid");
  if (mailer.empty() || mailer == "0") {
    EncodeErrorString = Variant(std::string(kNoMailerIdentifier));
    return Variant(std::string());
  }
  const std::string tracking = TrackingCode(mailer, Setting("servicetypeid"));
  // The routing code is the ZIP, add-on and delivery point digits: the first 11 characters of the
  // delivery point barcode, which leaves its check digit off; a shorter text goes whole.
  const std::string routing = deliverypointbarcode.Deref().ToString().substr(0, 11);
  // A new encoder for each barcode, by its class identifier, through its own interface.
  com::ComPtr<com::IUnknown> made;
  com::Check(com::ClassRegistry::Instance().CreateInstance("{5FF50C48-151F-4913-A052-EEF44DCF4D53}", made));
  const auto encoder = made.As<barcode::IIntelligentMailEncoder>();
  if (!encoder) com::Raise(430, "MailingUtils", "The barcode encoder does not offer its interface.");
  std::string error, bars;
  com::Check(encoder->Encode(tracking, routing));
  com::Check(encoder->GetErrorText(error));
  // Encoding problems come back as text in EncodeErrorString with an empty result, and the
  // readable string stays empty too.
  if (!error.empty()) {
    EncodeErrorString = Variant(error);
    return Variant(std::string());
  }
  com::Check(encoder->GetBarString(bars));
  HumanReadableString = Variant(tracking + routing);
  return Variant(bars);
}

const com::DispatchTable& MailingUtils::Table() const {
  using M = MailingUtils;
  // HumanReadableString and EncodeErrorString are results as well, so late-bound callers must pass
  // variables for them.
  static const auto t = com::DispatchTable::Build<M>("MailingUtils")
                            .Method("GetDeliveryPointBarcode", &M::GetDeliveryPointBarcode)
                            .Method("GetI2of5", &M::GetI2of5)
                            .Method("GetIMBString", &M::GetIMBString)
                            .Done();
  return t;
}

}  // namespace donors::mailinglists
