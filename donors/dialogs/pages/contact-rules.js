// The rules a phone number, a postal code and a web address typed on a page must meet, shared by
// the phone number and address dialogs, the donor's edit page and the organization's settings.

// Digits, blanks and + ( ) - . /, and an extension after "x" or "ext.", as the contact record's
// Validate accepts a phone number.
function isPhoneNumber(number) {
  return /^\+?[0-9 ()\-.\/]*[0-9][0-9 ()\-.\/]*(\s*(x|ext\.?)\s*[0-9]+)?$/i.test(number);
}
// What a phone number may contain, told of the number named `name` (none: "The phone number").
function phoneNumberRule(name) {
  return 'The ' + (name ? "'" + name + "' " : '') +
         'phone number may contain only digits, spaces and + ( ) - . /, with an extension after "x" or "ext.".';
}
// A web address a browser can open: a host name with a dot (www.example.org), with or without
// http:// or https:// before it and a path after it, and no blanks, quotes or angle brackets.
function isWebAddress(address) {
  return /^(https?:\/\/)?([a-z0-9\u00c0-\u024f]([a-z0-9\u00c0-\u024f-]*[a-z0-9\u00c0-\u024f])?\.)+[a-z\u00c0-\u024f]{2,}(:[0-9]{1,5})?([\/?#][^\s<>"']*)?$/i.test(address);
}
var kWebAddressRule = 'The web address is not one a browser can open. Type it as www.example.org or https://www.example.org/page.';
// A postal code as its country writes it: in the United States a ZIP Code of five digits or a
// ZIP+4 (five digits, a hyphen, four digits); elsewhere (or with no country) any text.
function isPostalCode(code, country) {
  if (country !== 'United States') return true;
  return /^[0-9]{5}(-[0-9]{4})?$/.test(code);
}
function postalCodeRule(country) {
  return 'A ZIP Code in the United States has five digits (12345) or nine as ZIP+4 (12345-6789).';
}
