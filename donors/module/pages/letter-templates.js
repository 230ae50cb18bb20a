// What the letter template pages and their dialogs share: the mailing manager, the letter
// categories, the kinds of letter, the merge fields a letter may carry, and a template's
// content in and out of the letter editor, and the question asked before a page with changes not
// saved is left.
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
// The merge fields of a kind of letter: [{ id, name }] — the merge keys the preparation writes for
// that kind (Donors.LetterFields, from the merge-key vocabulary), those with a name of their own
// first. The one place the letter pages take their fields from.
var fieldNames = [['salutationFormal', 'Salutation (formal)'], ['salutationInformal', 'Salutation (informal)'],
                  ['addresseeFormal', 'Addressee (formal)'], ['addresseeInformal', 'Addressee (informal)'],
                  ['display', 'Display Name'], ['fname', 'First Name'], ['lname', 'Last Name'], ['companyname', 'Company'],
                  ['address', 'Address'], ['city', 'City'], ['state', 'State'], ['zip', 'ZIP Code'], ['email', 'E-mail Address'],
                  ['actualAmount', 'Gift Amount'], ['actualDate', 'Gift Date'], ['receiptedAmount', 'Receipted Amount'],
                  ['DonationFund', 'Fund'], ['ExpectedAmount', 'Pledge Amount'], ['ExpectedDate', 'Pledge Date'],
                  ['PledgeBalance', 'Pledge Balance'], ['PledgeFund', 'Pledge Fund'], ['nextPaymentAmount', 'Next Payment'],
                  ['membersince', 'Member Since']];
function letterFields(kind) {
  var keys;
  try { keys = window.external.CreateObject('Donors.LetterFields').Keys(Number(kind)); } catch (e) { keys = null; }
  if (!keys || typeof keys.length !== 'number') keys = fieldNames.map(function (f) { return f[0]; });
  var known = {}, named = [], rest = [];
  keys.forEach(function (k) { known[String(k).toLowerCase()] = String(k); });
  fieldNames.forEach(function (f) {
    var k = known[f[0].toLowerCase()];
    if (k) { named.push({ id: k, name: f[1] }); delete known[f[0].toLowerCase()]; }
  });
  keys.forEach(function (k) { if (known[String(k).toLowerCase()]) rest.push({ id: String(k), name: String(k) }); });
  return named.concat(rest);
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
// The shell asks before a page is left for `url` (a link, a toolbar button, Back, the window
// closed). A page with edits of its own sets `unsavedChanges` to { changed: function () → bool,
// save: function () → bool (false when the save failed or was refused) }. With changes not
// saved: Yes saves them and goes on (a failed save stays), No goes on without them, Cancel stays.
var unsavedChanges = null;
function OnPageNavigateAway(url, allow) {
  var ok = mayLeave();
  if (allow && typeof allow === 'object') allow.value = ok;
  return ok;
}
function mayLeave() {
  if (!unsavedChanges || !unsavedChanges.changed()) return true;
  try {
    var answer = Number(donorServices().Dialogs.PromptForChanges());
    if (answer === 7) return true;
    return answer === 6 && unsavedChanges.save();
  } catch (e) {
    showError(e);
    return false;
  }
}
