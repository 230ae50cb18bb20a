// What the donations module's route pages share, on top of the core's page helpers
// (provider.js) and the donations pages' helpers (donation.js, which reads program objects and
// record sets): the gift manager, the task's query values, the dialog clipboard a wizard
// leaves, the gift wizard's start, and texts of money (dates: donation.js).
function gifts() { return donationModule().Donations; }
function app() { return window.external; }
function text(v) { return v === null || v === undefined ? '' : String(v); }
// The first value of the task's query item `name`, or ''.
function queryValue(name) {
  try {
    var item = app().Shell.QueryString.Item(name);
    if (item === null || item === undefined) return '';
    // The query's item (a callable object), whose Item is the first value.
    var v = typeof item === 'string' || typeof item === 'number' ? item : item['get:Item']();
    return v === null || v === undefined ? '' : String(v);
  } catch (e) {
    if (e && e.name === 'QuorvaneStop') throw e;
    return '';
  }
}
// A record id from the query (digits only), or 0.
function queryId(name) {
  var v = queryValue(name);
  return /^\d{1,9}$/.test(v) ? parseInt(v, 10) : 0;
}
// A value the gift wizard left in the dialog clipboard, or '' when there is none.
function wizardValue(name) {
  try {
    var d = app().Shell.Dialog;
    if (!d) return '';
    return text(d.ClipBoard.Value(name));
  } catch (e) {
    if (e && e.name === 'QuorvaneStop') throw e;
    return '';
  }
}
// Starts the gift wizard (the gift manager's Wizards object) by its start member `member`, for
// the donor `donorId` or, with 0, for the donor the user chooses first. The wizard reads the
// donor from the dialog clipboard ("donorId"); writing it each time keeps a donor an earlier
// run left there from being taken.
function startWizard(member, donorId) {
  try {
    var clip = app().Shell.Dialog.ClipBoard;
    clip['put:Value']('donorId', donorId || 0);
    // A gift started from these pages belongs to no grant, membership, event or reservation, and
    // its donor's entity type is the donor's own: values a run left behind (one abandoned on its
    // unsaved gift page) must not reach this one.
    ['donation-grantId', 'donation-membershipId', 'donation-eventId', 'donation-reservationId'].forEach(function (name) {
      clip['put:Value'](name, 0);
    });
    clip['put:Value']('donation-return-to-caller', '');
    clip['put:Value']('donor-entitytype', '');
    prop(gifts(), 'Wizards')['call:' + member]();
  } catch (e) { showError(e); }
}
// Fills the table body `id` with one row per item: `cells` answers the row's cell contents
// (texts or elements).
function link(caption, url, cls) {
  var a = document.createElement('a');
  a.href = '#';
  a.className = cls || 'gift';
  a.textContent = caption;
  a.onclick = function () { go(url); return false; };
  return a;
}
// The row of the pledge `id` (the gift manager's records are gifts, not pledges), through the
// donors module's editable record set: its columns by lower-case name, or null when there is no
// such pledge (or it was deleted). With `changes` (column: value) those columns are written first.
function pledgeRow(id, changes) {
  var ref = new Ref(null);
  if (!app().Modules.Donor['call:GetEditableRecordset']('gifts', ref, id) || !ref.value) return null;
  var rs = ref.value;
  if (!prop(rs, 'EOF') && changes) {
    var fields = prop(rs, 'Fields');
    for (var k in changes) prop(fields, 'Item', k)['put:Value'](changes[k]);
    rs['call:Update']();
  }
  var row = recordRows(rs, 1)[0];
  return row && Number(row.pledge) && !Number(row.deleted) ? row : null;
}
// Flat arrays of the campaigns' and appeals' code lists as {id, name} items: an appeal's rows are
// id, name; a campaign's six values end with whether it is visible (`visibleOnly` keeps those).
function pairs(a) { var out = []; for (var i = 0; i + 1 < a.length; i += 2) out.push({ id: a[i], name: text(a[i + 1]) }); return out; }
function campaignsOf(a, visibleOnly) {
  var out = [];
  for (var i = 0; i + 5 < a.length; i += 6) if (a[i + 5] || !visibleOnly) out.push({ id: a[i], name: text(a[i + 1]), visible: !!a[i + 5] });
  return out;
}
// The campaigns and appeals a gift may name, every one of them (hidden ones too, which a stored
// gift may still name): {campaign: [...], appeal: [...]}, each item {id, name, visible}.
function giftCodes() {
  var codes = app().CreateObject('Donations.Campaigns'), shown = {};
  pairs(codes.GiftSources(false)).forEach(function (s) { shown[s.id] = true; });
  return { campaign: campaignsOf(codes.List(), false),
           appeal: pairs(codes.GiftSources(true)).map(function (s) { s.visible = !!shown[s.id]; return s; }) };
}
// A campaign or appeal list to choose from, "none" first; a database without the stored row gets
// a "(none)" choice of `noneValue`.
function withNone(list, noneValue) {
  return withStoredNone(list, function (x) { return x.id; }, { id: noneValue, name: '(none)', visible: true });
}
// The choices of a gift's campaign or appeal: "none" first, then the visible items and the one
// the gift names (`chosen`) even when it is hidden now, so that saving the gift keeps it.
function codeChoices(list, chosen, noneValue) {
  return withNone(list, noneValue).filter(function (x) { return x.visible || String(x.id) === String(chosen); });
}
// The name of the item `id` of a list giftCodes answers, or ''.
function codeName(list, id) {
  var found = list.filter(function (x) { return String(x.id) === String(id); })[0];
  return found ? found.name : '';
}
// Whether a value read from a record means yes (a Boolean, or -1 or 1 as the engines store it).
function isYes(v) { return /^(true|-1|1)$/i.test(text(v)); }
// The gift's amount and, beside it, the part of it a receipt states as deductible (what the
// wizard's receipted-amount page or the edit page stored); a gift without one stored shows the
// whole amount.
function amountFields(gift) {
  var receipted = gift.receiptedAmount;
  if (receipted === null || receipted === undefined || text(receipted) === '') receipted = gift.DonationAmount;
  return [['Amount', moneyText(gift.DonationAmount)], ['Receipted amount', moneyText(receipted)]];
}
// The receipted (deductible) amount a saved gift or payment of `amount` cents takes, in cents:
// the one the wizard asked for (`asked`, NaN when it did not), else the whole amount for a new
// gift or one that was receipted whole; null keeps the stored one (a part receipted on purpose).
function receiptedCents(isNew, asked, storedAmount, storedReceipted, amount) {
  if (!isNaN(asked)) return asked;
  var whole = isNew || Math.round(Number(storedReceipted || 0) * 100) === Math.round(Number(storedAmount || 0) * 100);
  return whole ? amount : null;
}
// A gift's receipt as its pages show it: whether one was issued (a receipt mailing gave it a
// number or a day), is still to be issued (the gift is receipted) or none is wanted, with the
// number and the day ('' before it is issued). The receipt mailings number receipts and the
// receipt dialogs change or clear them under the receipts lock, so a gift's page only shows them.
function receiptFields(gift) {
  var number = Number(gift.receiptNumber) || 0, day = shortDate(gift.receiptDate);
  var status = number || day ? 'Issued' : isYes(gift.receipt) ? 'To be issued' : 'Not receipted';
  return [['Receipt', status], ['Receipt number', number ? String(number) : ''], ['Receipt date', day]];
}
// The recurring profile a gift belongs to, as its pages name it: {id, name}, the name as the
// profile's list shows it, or null for a gift of no profile. A gift still naming a profile that
// is gone (deleted before its payments were let go of it) has no profile either: its link would
// open a page that fails. A profile that cannot be read is named by its number.
function giftProfile(gift) {
  var id = Number(gift.FKRecurringProfileId) || 0;
  if (id <= 0) return null;
  var name = '';
  try {
    var p = gifts().GetRecurringProfile(id);
    if (!p || !Number(p.id)) return null;
    name = text(p.Name);
  } catch (e) { if (e && e.name === 'QuorvaneStop') throw e; }
  return { id: id, name: name || 'Recurring profile ' + id };
}
// The gift's further details the record holds, as [caption, text] rows, each only when it holds
// something: who solicited it and its purpose, the tribute it was given in, an in-kind gift's
// description and equipment, and the payment's check, card (its last four digits), transaction,
// securities and appraiser.
function detailFields(gift) {
  var joined = function (names) {
    return names.map(function (n) { return text(gift[n]).trim(); }).filter(function (t) { return t; }).join(', ');
  };
  var shares = Number(gift.securityShares) || 0;
  var rows = [['Solicitor', text(gift.Solicitor)],
              ['Directed to', isYes(gift.Directed) ? text(gift.DirectedPurpose) || 'Yes' : ''],
              ['In honor of', honorariumName(gift.FKHonorarium)], ['Description', text(gift.Description)],
              ['Equipment', joined(['equipmentManufacturer', 'equipmentModel', 'equipmentSerialNumber', 'equipmentCondition'])],
              ['Check number', text(gift.checkNumber)], ['Check date', shortDate(gift.checkDate)],
              ['Card', [cardShown(gift.CreditAccountNumber), text(gift.creditNameOnCard).trim()]
                         .filter(function (t) { return t; }).join(', ')],
              ['Transaction', text(gift.TransactionId)],
              ['Securities', joined(['securityCompany']) + (shares ? (gift.securityCompany ? ', ' : '') + shares + ' shares' : '')],
              ['Appraiser', joined(['appraiserName', 'appraiserAddress', 'appraiserCity', 'appraiserState', 'appraiserZip'])]];
  return rows.filter(function (r) { return text(r[1]).trim() !== ''; });
}
// A card number as a page shows it: its last four digits only, whoever reads it (the gift manager
// hands the whole number to users who may edit gifts, for their edits, not for display).
function cardShown(number) {
  var digits = text(number).replace(/\D/g, '');
  return digits ? '************' + digits.slice(-4) : '';
}
// The name of the honorarium (tribute) `id`, or '' for none.
function honorariumName(id) {
  if (!(Number(id) > 0)) return '';
  try { var h = attributes().GetHonorarium(Number(id)); return h ? text(h.DisplayName) : ''; }
  catch (e) { if (e && e.name === 'QuorvaneStop') throw e; return ''; }
}
// The name of the fund `id`, or ''.
function fundName(id) {
  try { var f = accounting().GetFund(id); return f ? text(f.Name) : ''; } catch (e) { return ''; }
}
// The name of the payment type `id`, or ''.
function paymentTypeName(id) {
  try {
    var found = each(attributes().GetPaymentTypes(true)).filter(function (t) { return String(t.id) === String(id); })[0];
    return found ? text(found.DisplayName) : '';
  } catch (e) { if (e && e.name === 'QuorvaneStop') throw e; return ''; }
}
// The donor `id` as the donor manager reads it, or null when it cannot.
function giftDonor(id) {
  try { return app().Modules.Donor.DonorManage.GetDonor(id) || null; } catch (e) { if (e && e.name === 'QuorvaneStop') throw e; return null; }
}
// The donor's name as lists show it ("Lovelace, Ada"), or "Donor 12" when it cannot be read.
function donorDisplay(id) {
  var donor = giftDonor(id);
  return (donor && text(donor.Display)) || 'Donor ' + id;
}
// Shows what the edit page could not store beside the record it saved (the page's ?note=).
function showNote() {
  var note = queryValue('note');
  try { note = decodeURIComponent(note); } catch (e) { }
  if (note) showError(note);
}
// The sections a details page shows: each an element "section-" + its name, hidden when the
// customise dialog left "show-" + the name false in the session's settings (shown while unset).
function sectionShown(settings, name) {
  var v = settings ? settings.Value('show-' + name) : '';
  return v === '' || v === null || v === undefined || !!v;
}
function showSections(names) {
  var settings = null;
  try { settings = app().Session; } catch (e) { if (e && e.name === 'QuorvaneStop') throw e; }
  names.forEach(function (s) { byId('section-' + s).style.display = sectionShown(settings, s) ? '' : 'none'; });
}
// The customise dialog `key` over the session's settings (`settingsKey`, when given, says which
// page's they are); the sections follow what the user confirmed.
function customizeSections(key, settingsKey, title, heading, names) {
  try {
    var d = donationModule().Dialogs.NewDialog(key);
    d.Title = title;
    d.Heading = heading;
    if (settingsKey) d.SettingsKey = settingsKey;
    d.Settings = app().Session;
    if (d.Create() === true) showSections(names);
  } catch (e) { showError(e); }
}
// The soft credits of one payment: other donors credited with part or all of it, each with its
// amount. `list` (a list element) shows them, "No soft credits." when there is none; with
// `edit` and `remove` (each called with the credit and its position) every credit has "Edit…"
// and "Remove". `quiet`: nothing is said when there is none (a list on its form's button line).
function showCreditItems(list, credits, edit, remove, quiet) {
  var items = credits ? each(credits) : [];
  list.textContent = '';
  items.forEach(function (c, i) {
    var li = document.createElement('li');
    li.appendChild(document.createTextNode(text(prop(c, 'CreditDonorName')) + ': ' + moneyText(prop(c, 'CreditAmount')) +
                                           (edit ? ' ' : '')));
    if (edit) {
      li.appendChild(creditAction('Edit…', function () { edit(c); }));
      li.appendChild(creditAction('Remove', function () { remove(i + 1); }));
    }
    list.appendChild(li);
  });
  if (!items.length && !quiet) {
    var none = document.createElement('li');
    none.textContent = 'No soft credits.';
    list.appendChild(none);
  }
}
function creditAction(caption, run) {
  var a = document.createElement('a');
  a.className = 'action inline';
  a.href = '#';
  a.textContent = caption;
  a.onclick = function () { run(); return false; };
  return a;
}
// A page's editor of one payment's soft credits, listed in the element "credits", added ("Add
// a soft credit…": the donor is found first, then the credit dialog), edited and removed there
// and stored by the page with the payment. `page` gives: `what` ("payment" or "gift", in the
// texts), `pledge` (a pledge's payment), `credits()` (the collection, null when it could not be
// read), `owner()` (the donor whom a credit never names), `paymentId()` (the payment a new
// credit belongs to, 0 while it is not stored), `typeAmount` (what to say when the amount field
// holds none) and `quiet` (say nothing while there is no credit).
function creditEditor(page) {
  var editor = {};
  editor.total = function () {
    var credits = page.credits(), total = 0;
    if (credits) each(credits).forEach(function (c) { total += Math.round(Number(prop(c, 'CreditAmount')) * 100); });
    return total;
  };
  editor.show = function () { showCreditItems(byId('credits'), page.credits(), editor.edit, editor.remove, page.quiet); };
  // The amount typed in cents, which a credit may not exceed; null (told) when there is none.
  function creditable() {
    var amount = cents(byId('amount').value);
    if (isNaN(amount) || amount <= 0) { showError(page.typeAmount); return null; }
    return amount;
  }
  // The credit dialog over `credit` ("add": a new credit, which joins the credits on OK); the
  // dialog writes the credit itself, so the list is shown again once it is confirmed.
  function open(credit, action, amount) {
    var d = donationModule().Dialogs.NewDialog('editpaymentcredit');
    d.Title = 'Soft Credit';
    d.Heading = (action === 'add' ? 'Credit ' : 'The credit of ') + text(prop(credit, 'CreditDonorName'));
    d.Action = action;
    d.IsPledgePayment = page.pledge;
    d.PaymentDonorId = page.owner();
    d.PaymentAmount = amount / 100;
    d.PaymentCredit = credit;
    d.PaymentCredits = page.credits();
    if (d.Create() === true) editor.show();
  }
  editor.add = function () {
    var amount = creditable();
    if (amount === null) return;
    try {
      if (!page.credits()) { showError('The ' + page.what + '\'s soft credits could not be read, so none can be added.'); return; }
      var finder = app().Modules.Donor.Dialogs.NewDialog('getdonor');
      finder.Title = 'Find a Donor';
      finder.Heading = 'Who is credited with the ' + page.what + '?';
      if (finder.Create() !== true) return;
      var id = parseInt(finder.DonorId, 10) || 0;
      if (!id) return;
      if (id === page.owner()) { showError(editor.ownText()); return; }
      blankError();
      var credit = gifts().GetNewPaymentCredit(page.paymentId());
      credit.CreditDonorId = id;
      credit.CreditDonorName = donorDisplay(id);
      open(credit, 'add', amount);
    } catch (e) { showError(e); }
  };
  editor.edit = function (credit) {
    var amount = creditable();
    if (amount === null) return;
    try { blankError(); open(credit, 'edit', amount); } catch (e) { showError(e); }
  };
  editor.remove = function (position) {
    try { page.credits().Remove(position); editor.show(); } catch (e) { showError(e); }
  };
  editor.ownText = function () { return 'The ' + page.what + ' is already its donor\'s own: choose another donor to credit.'; };
  // Credits that together are more than `amount` (lowered after they were given) are confirmed
  // before the payment is stored.
  editor.confirmed = function (amount) {
    var credited = editor.total();
    if (credited <= amount) return true;
    var d = donationModule().Dialogs.NewDialog('confirmpaymentcredit');
    d.Title = 'Confirm Credit';
    d.Heading = 'Soft credits';
    d.ConfirmationMessage = 'The soft credits add up to ' + moneyText(credited / 100) + ', more than the ' + page.what + ' of ' +
                            moneyText(amount / 100) + '. Save the ' + page.what + ' with them?';
    d.IsFromPaymentSave = true;
    d.IsPledgePayment = page.pledge;
    return d.Create() === true;
  };
  return editor;
}
