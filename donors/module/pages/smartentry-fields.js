// The field dictionary of the SmartEntry pages: every field a design may place in the entry grid,
// with its kind of input, its value list and its caption. The ids are those of the standard
// designs. The donor fields (group "donor") describe a new donor and are locked once a row has a
// donor; the gift fields are what a save writes into each gift.
// Fields marked replacedby="…" are the ids of designs saved before the standard ids: they stay so
// those designs and their saved entries still open, but the wizard no longer offers them.
var kSmartEntryFields = '<dictionary><fields>' +
  '<field id="profile" control="listdropdown" data="list" values="0=Individual;1=Business;" group="donor">Profile</field>' +
  '<field id="title" control="textdropdown" data="list" values="Mr.;Mrs.;Ms.;Miss;Dr.;Rev.;" maxcharacters="50" group="donor">Title</field>' +
  '<field id="fname" control="text" maxcharacters="50" group="donor">First Name</field>' +
  '<field id="mname" control="text" maxcharacters="50" group="donor">Middle Name</field>' +
  '<field id="lname" control="text" maxcharacters="50" group="donor">Last Name</field>' +
  '<field id="companyname" control="text" maxcharacters="100" group="donor">Company Name</field>' +
  '<field id="gender" control="textdropdown" data="list" values="Male;Female;" maxcharacters="50" group="donor">Gender</field>' +
  '<field id="maritalstatus" control="textdropdown" data="list" values="Single;Married;Divorced;Widowed;Separated;" maxcharacters="50" group="donor">Marital Status</field>' +
  '<field id="phone" control="text" maxcharacters="50" group="donor">Phone</field>' +
  '<field id="email" control="text" maxcharacters="100" group="donor">E-mail</field>' +
  '<field id="address1" control="text" maxcharacters="100" group="donor">Address 1</field>' +
  '<field id="address2" control="text" maxcharacters="100" group="donor">Address 2</field>' +
  '<field id="city" control="text" maxcharacters="50" group="donor">City</field>' +
  '<field id="fkstate" control="listdropdown" data="lookup" values="state" group="donor">State</field>' +
  '<field id="zip" control="text" maxcharacters="20" group="donor">Zip</field>' +
  '<field id="fkcountry" control="listdropdown" data="lookup" values="country" group="donor">Country</field>' +
  '<field id="groups" control="listdropdown" data="special" values="groups" group="donor">Group</field>' +
  '<field id="mailinglists" control="listdropdown" data="special" values="mailinglists" group="donor">Mailing List</field>' +
  '<field id="donationdate" control="date" required="true">Date</field>' +
  '<field id="fkfund" control="listdropdown" data="special" values="funds">Fund</field>' +
  '<field id="amount" control="currency" required="true">Amount</field>' +
  '<field id="receiptedamount" control="currency">Receipted Amount</field>' +
  '<field id="fkpaymenttype" control="listdropdown" data="special" values="paymenttypes">Payment Type</field>' +
  '<field id="checkDate" control="date">Check Date</field>' +
  '<field id="checkNumber" control="text" maxcharacters="50">Check Number</field>' +
  '<field id="fkcampaign" control="listdropdown" data="lookup" values="campaign">Campaign</field>' +
  '<field id="receipt" control="checkbox">Receipt</field>' +
  '<field id="note" control="text" maxcharacters="255">Note</field>' +
  '<field id="firstname" control="text" maxcharacters="50" group="donor" replacedby="fname">First Name</field>' +
  '<field id="lastname" control="text" maxcharacters="50" group="donor" replacedby="lname">Last Name</field>' +
  '<field id="giftdate" control="date" required="true" replacedby="donationdate">Date</field>' +
  '<field id="fund" control="listdropdown" data="special" values="funds" replacedby="fkfund">Fund</field>' +
  '<field id="paymenttype" control="listdropdown" data="special" values="paymenttypes" replacedby="fkpaymenttype">Payment Type</field>' +
  '<field id="checknumber" control="text" maxcharacters="50" replacedby="checkNumber">Check Number</field>' +
  '</fields></dictionary>';

// The ids of designs saved before the standard ids, each with the id it stands for.
var kSmartEntryOldIds = { firstname: 'fname', lastname: 'lname', giftdate: 'donationdate', fund: 'fkfund',
  paymenttype: 'fkpaymenttype', checknumber: 'checkNumber' };

// Each gift field of the grid and the gift member it fills.
var kSmartEntryGiftMembers = { donationdate: 'DonationDate', fkfund: 'FKFund', amount: 'DonationAmount',
  receiptedamount: 'receiptedAmount', fkpaymenttype: 'PaymentType', checkDate: 'checkDate', checkNumber: 'checkNumber',
  fkcampaign: 'FKCampaign', receipt: 'receipt', note: 'Notes' };

// Each donor field written as it is typed and the donor member it fills; the state and country
// hold code ids and are written as their names, the group and mailing list after the donor is saved.
var kSmartEntryDonorMembers = { profile: 'Profile', title: 'Title', fname: 'FName', mname: 'MName', lname: 'LName',
  companyname: 'CompanyName', gender: 'Gender', maritalstatus: 'MaritalStatus', phone: 'Phone', email: 'Email',
  address1: 'Address1', address2: 'Address2', city: 'City', zip: 'Zip' };
var kSmartEntryDonorCodes = { fkstate: 'State', fkcountry: 'Country' };
