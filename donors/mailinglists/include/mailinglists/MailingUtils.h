// The postal barcodes of the mailing pages ("Donors.MailingUtils", and the mailing manager's
// Utils): the delivery point digits with their check digit, the characters of an Interleaved 2
// of 5 barcode for a barcode font, and the Intelligent Mail barcode of an address, whose bars
// the encoder of platform/barcode makes (created by its CLSID for each barcode). No state.
#pragma once

#include <string>

#include "com/object.h"
#include "com/variant.h"

namespace donors::mailinglists {

class MailingUtils : public com::Object {
 public:
  // The ZIP+4 and delivery point digits followed by their check digit; empty when the first
  // five characters do not read as a number.
  std::string GetDeliveryPointBarcode(const std::string& ZipPlus4AndDeliveryCode) const;
  // Start character, one character per digit pair (a "0" in front of an odd count), stop
  // character, in the Windows-1252 layout of the barcode fonts, as UTF-8 text.
  std::string GetI2of5(const std::string& DataToEncode) const;
  // The bars of the address's Intelligent Mail barcode, with its digits in HumanReadableString;
  // empty with the reason in EncodeErrorString when the mailer identifier is not set or the
  // encoder refuses the codes.
  com::Variant GetIMBString(const com::Variant& deliverypointbarcode, com::Variant& HumanReadableString,
                            com::Variant& EncodeErrorString);
  // The tracking code of the mailer identifier and service type (the settings' values).
  static std::string TrackingCode(std::string mailerId, std::string serviceType);
  // GetIMBString's EncodeErrorString when the settings hold no mailer identifier.
  static constexpr const char* kNoMailerIdentifier = "Mailer Identifier must be setup in Settings area";

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "MailingUtils"; }
};

}  // namespace donors::mailinglists
