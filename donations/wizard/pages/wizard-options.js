// The option pages of the gift wizard (a gift's and a pledge's): anonymous, notes, the
// matching organisation and (a gift's) the recurring gift it belongs to, whose choices come back
// through the wizard's DialogChildComplete as "donation-option-matched-donorid" and "-donorname",
// and "donation-option-recurringid". Options other modules keep (grant,
// membership, event, recurring profile) are shown as the wizard holds them. What the user typed
// is kept on the clipboard before another step opens in the dialog, so it is there on return.
var optionsPrefix = '';
function keepOptions() {
  setClipValue(optionsPrefix + '-option-anonymous', byId('anonymous').checked);
  setClipValue(optionsPrefix + '-option-notes', byId('notes').value);
}
function optionsPage(prefix) {
  optionsPrefix = prefix;
  var shown = [['donation-option-matched-donorname', 'Matching organization'], ['donation-option-grantid', 'Grant'],
               ['donation-option-membershipid', 'Membership'], ['donation-option-eventid', 'Event'],
               ['donation-option-reservationid', 'Event reservation'], ['donation-option-recurringid', 'Recurring profile']];
  var list = byId('chosen');
  list.innerHTML = '';
  for (var i = 0; i < shown.length; i++) {
    var v = text(clipValue(shown[i][0]));
    if (!v || v === '0') continue;
    if (shown[i][0] === 'donation-option-recurringid') v = recurringName(num(v)) || v;
    var li = document.createElement('li');
    li.textContent = shown[i][1] + ': ' + v;
    list.appendChild(li);
  }
  byId('anonymous').checked = !!clipValue(prefix + '-option-anonymous');
  byId('notes').value = text(clipValue(prefix + '-option-notes'));
  wizardButtons(function () { keepOptions(); return true; });
}
// The donors' find-donor dialog as a step of this dialog; the wizard takes its choice.
function chooseMatchingOrganization(cookie) {
  try {
    keepOptions();
    var d = window.external.Modules.Donor.Dialogs.NewDialog('getdonor');
    d.Title = 'Matching Organization';
    d.Heading = 'Select the matching organization';
    d.AllowNew = true;
    d.Load(cookie);
  } catch (e) { showError(e); }
}
// The donor's recurring profiles as a step of this dialog (a new one can be made there); the
// wizard takes the choice. The child's title is the wizard's, which it writes over.
function chooseRecurringProfile(cookie) {
  try {
    keepOptions();
    var d = donationModule().Dialogs.NewDialog('selectrecurringprofile');
    d.Title = text(clipValue('title'));
    d.Heading = 'Which recurring gift is this gift part of?';
    d.Description = 'Choose the recurring gift, or make a new one.';
    d.DonorId = donorId();
    // A profile made there starts with the amount typed for this gift: the step shares this
    // dialog's clipboard, where the profile page looks for it.
    var c = cents(text(clipValue('amount')));
    setClipValue('recurringamount', !isNaN(c) && c > 0 ? money(c) : '');
    d.Load(cookie);
  } catch (e) { showError(e); }
}
function recurringName(id) {
  try { var p = id ? gifts().GetRecurringProfile(id) : null; return p ? text(p.Name) : ''; }
  catch (e) { if (e && e.name === 'QuorvaneStop') throw e; return ''; }
}
