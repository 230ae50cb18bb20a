// The option pages of the gift wizard (a gift's and a pledge's): anonymous, notes and the
// matching organisation, whose choice comes back through the wizard's DialogChildComplete as
// "donation-option-matched-donorid" and "-donorname". Options other modules keep (grant,
// membership, event, recurring profile) are shown as the wizard holds them.
function optionsPage(prefix) {
  var shown = [['donation-option-matched-donorname', 'Matching organization'], ['donation-option-grantid', 'Grant'],
               ['donation-option-membershipid', 'Membership'], ['donation-option-eventid', 'Event'],
               ['donation-option-reservationid', 'Event reservation'], ['donation-option-recurringid', 'Recurring profile']];
  var list = byId('chosen');
  list.innerHTML = '';
  for (var i = 0; i < shown.length; i++) {
    var v = text(clipValue(shown[i][0]));
    if (!v || v === '0') continue;
    var li = document.createElement('li');
    li.textContent = shown[i][1] + ': ' + v;
    list.appendChild(li);
  }
  byId('anonymous').checked = !!clipValue(prefix + '-option-anonymous');
  byId('notes').value = text(clipValue(prefix + '-option-notes'));
  wizardButtons(function () {
    setClipValue(prefix + '-option-anonymous', byId('anonymous').checked);
    setClipValue(prefix + '-option-notes', byId('notes').value);
    return true;
  });
}
// The donors' find-donor dialog as a step of this dialog; the wizard takes its choice.
function chooseMatchingOrganization(cookie) {
  try {
    var d = window.external.Modules.Donor.Dialogs.NewDialog('getdonor');
    d.Title = 'Matching Organization';
    d.Heading = 'Select the matching organization';
    d.AllowNew = true;
    d.Load(cookie);
  } catch (e) { showError(e); }
}
