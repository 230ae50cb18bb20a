// Postal barcodes drawn as SVG, for the pages that print letters and tray labels (no barcode
// font with these layouts is packaged), and the routing code of an Intelligent Mail barcode.
//
// "Donors.BarcodeDrawing" answers, by name:
// - `I2of5Svg(DataToEncode)`: the Interleaved 2 of 5 symbol of the digits (blanks and other
//   characters dropped, a leading 0 for an odd count), narrow bars one unit, wide bars three,
//   with the start and stop patterns, as an <svg> element 'width' units per narrow bar wide;
// - `IntelligentMailSvg(Bars)`: the 65 bars of an Intelligent Mail barcode from their letters
//   (F full, A ascender, D descender, T tracker); any other letter is refused in words;
// - `AddressBarcode(DeliveryPoint, Zip)`: an address's Intelligent Mail barcode drawn, from
//   its delivery point digits when it has them, else from its ZIP or ZIP+4 Code (the bars of
//   MailingUtils.GetIMBString); empty text when there is none, with the reason in `Refusal`
//   (read after each call; empty after a barcode).
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/registry.h"

namespace donors::mailinglists {

// The routing code of a delivery point: its digits without the check digit that the delivery
// point digits carry (6, 10 or 12 digits: ZIP, ZIP+4 or ZIP+4 and delivery point), so the code
// has 5, 9 or 11 digits; digits without a check digit are taken as they are, at most 11.
std::string RoutingCodeOf(const std::string& deliveryPointDigits);

std::string I2of5Svg(const std::string& data);
std::string IntelligentMailSvg(const std::string& bars);

class BarcodeDrawing : public com::Object {
 public:
  std::string I2of5(const std::string& DataToEncode) const { return I2of5Svg(DataToEncode); }
  std::string IntelligentMail(const std::string& Bars) const { return IntelligentMailSvg(Bars); }
  std::string AddressBarcode(const std::string& DeliveryPoint, const std::string& Zip);
  std::string Refusal() const { return refusal_; }
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "BarcodeDrawing"; }

 private:
  std::string refusal_;
};

void RegisterBarcodeDrawing(com::ClassRegistry& registry);

}  // namespace donors::mailinglists
