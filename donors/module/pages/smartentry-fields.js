// The field dictionary of the SmartEntry pages: every field a design may place in the entry grid,
// with its kind of input, its value list and its caption. The donor fields (group "donor") are
// locked once a row has a donor; the gift fields are what a save writes into each gift.
var kSmartEntryFields = '<dictionary><fields>' +
  '<field id="firstname" control="text" maxcharacters="50" group="donor">First Name</field>' +
  '<field id="lastname" control="text" maxcharacters="50" group="donor">Last Name</field>' +
  '<field id="amount" control="currency" required="true">Amount</field>' +
  '<field id="giftdate" control="date" required="true">Date</field>' +
  '<field id="fund" control="listdropdown" data="special" values="funds">Fund</field>' +
  '<field id="paymenttype" control="listdropdown" data="special" values="paymenttypes">Payment Type</field>' +
  '<field id="checknumber" control="text" maxcharacters="50">Check Number</field>' +
  '<field id="receipt" control="checkbox">Receipt</field>' +
  '<field id="note" control="text" maxcharacters="255">Note</field>' +
  '</fields></dictionary>';

// Each gift field of the grid and the gift member it fills.
var kSmartEntryGiftMembers = { amount: 'DonationAmount', giftdate: 'DonationDate', fund: 'FKFund',
  paymenttype: 'PaymentType', checknumber: 'checkNumber', receipt: 'receipt', note: 'Notes' };
