// What the identity pages share: the host's identities (each with its own settings folder) and
// the checks on a name typed for one.
function identities() { return window.external.Preferences.Identities; }
// Answers the trimmed name, or raises the message a user sees for a name that cannot be used.
function checkedIdentityName(text) {
  var name = String(text || '').trim();
  if (!name) throw new Error('Type a name.');
  if (name.toLowerCase() === 'main identity') throw new Error('Choose a name of your own.');
  if (name.length > 64) throw new Error('The name can have at most 64 characters.');
  return name;
}
// The current identity's own name into the field `inputId` (blank for the default identity).
function fillIdentityName(inputId) {
  try {
    var name = String(identities().Current.Name);
    byId(inputId).value = name === 'Main Identity' ? '' : name;
  } catch (e) { showError(e); }
}
// The identities as a list of { id, name, current }.
function identityList() {
  var all = identities(), list = [], count = all.Count;
  var currentId = '';
  try { currentId = String(all.Current.Id); } catch (e) { if (e && e.name === 'QuorvaneStop') throw e; }
  for (var i = 1; i <= count; i++) {
    var item = all.Item(i);
    list.push({ id: String(item.Id), name: String(item.Name), current: String(item.Id) === currentId });
  }
  return list;
}
