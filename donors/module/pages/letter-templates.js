// What the letter template pages and their dialogs share: the mailing manager, the letter
// categories, the kinds of letter, the merge fields a letter may carry, and a template's
// content in and out of the letter editor.
function mailingManage() { return window.external.Modules.donor.MailingManage; }
// The letter categories in their order: [{ id, name }].
function letterCategories() {
  var items = window.external.Modules.donor.ListManage.GetFieldItems('lettercategories', '', false), out = [];
  for (var i = 1; i <= items.Count; i++) out.push({ id: Number(items.Item(i).id), name: String(items.Item(i).Value) });
  return out;
}
// The kinds of letter: one for each donor, each donation or each pledge.
var letterKinds = [{ id: -1, name: 'Donors' }, { id: 2, name: 'Donations' }, { id: 4, name: 'Pledges' }];
function kindName(id) {
  for (var i = 0; i < letterKinds.length; i++) if (letterKinds[i].id === Number(id)) return letterKinds[i].name;
  return 'Donors';
}
// The merge fields of a kind of letter: [{ id, name }] — merge keys the preparation fills in
// (docs/merge-keys.md), with the names a user picks them by. The one place the letter pages
// take their fields from.
function letterFields(kind) {
  var donor = [['salutationformal', 'Salutation (formal)'], ['salutationinformal', 'Salutation (informal)'],
               ['addresseeformal', 'Addressee (formal)'], ['addresseeinformal', 'Addressee (informal)'],
               ['display', 'Display Name'], ['address', 'Address'], ['city', 'City'], ['state', 'State'],
               ['zip', 'ZIP Code'], ['email', 'E-mail Address'], ['membersince', 'Member Since']];
  var gifts = Number(kind) === 2 ? [['actualAmount', 'Gift Amount'], ['actualDate', 'Gift Date'], ['receiptedAmount', 'Receipted Amount'],
                                    ['DonationFund', 'Fund']]
            : Number(kind) === 4 ? [['ExpectedAmount', 'Pledge Amount'], ['ExpectedDate', 'Pledge Date'], ['PledgeBalance', 'Balance'],
                                    ['PledgeFund', 'Fund'], ['nextPaymentAmount', 'Next Payment']] : [];
  return donor.concat(gifts).map(function (f) { return { id: f[0], name: f[1] }; });
}
function fillSelect(select, items, chosen) {
  select.innerHTML = '';
  items.forEach(function (it) {
    var o = document.createElement('option');
    o.value = String(it.id);
    o.textContent = it.name;
    if (String(it.id) === String(chosen)) o.selected = true;
    select.appendChild(o);
  });
}
// A template's content is RTF (what the editor keeps, page layout included); the templates
// that came with the program hold HTML.
function loadLetter(editor, content) {
  content = content === null || content === undefined ? '' : String(content);
  if (content.indexOf('{\\rtf') === 0) editor.text = content;
  else editor.Html = content;
}
