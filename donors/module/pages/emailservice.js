// What the e-mail service's dialog pages share: the service's name, its requests (made by the
// module, which adds the account and the key, so a page never holds them), the lists in its
// answers, and the caller's shared objects the pages change.
function emailService() { return donorModule().EmailService; }
function showService() {
  var box = byId('service');
  if (box) box.textContent = 'Service: ' + text(emailService().Description);
}
// The service's answer to one request, as an object; a refusal ("no key configured", a
// sign-in the service refused) is thrown in its words.
function serviceRequest(method, path, body) {
  showService();
  var answer = text(emailService().Request(method, path, body === undefined ? null : JSON.stringify(body)));
  if (!answer) return {};
  try { return JSON.parse(answer); } catch (e) { throw { message: 'The e-mail service gave an answer this page cannot read.' }; }
}
// The rows of an answer: the answer itself when it is a list, else its first member of `names` that is.
function serviceItems(answer, names) {
  if (Array.isArray(answer)) return answer;
  for (var i = 0; i < names.length; i++) if (answer && Array.isArray(answer[names[i]])) return answer[names[i]];
  return [];
}
function itemId(item) { return text(item.id || item.list_id || item.ListId); }
function memberText(object, name) {
  try { return object && typeof object === 'object' ? text(object[name]) : ''; } catch (e) { return ''; }
}
// Ticks for each item, the chosen ones ticked.
function showTicks(ul, items, chosen) {
  ul.textContent = '';
  items.forEach(function (item, i) {
    var li = document.createElement('li'), box = document.createElement('input'), label = document.createElement('label');
    box.type = 'checkbox';
    box.id = 'tick' + i;
    box.checked = chosen.indexOf(itemId(item)) >= 0;
    label.htmlFor = box.id;
    label.textContent = text(item.name || item.Name) + (item.contact_count !== undefined ? ' (' + item.contact_count + ')' : '');
    li.appendChild(box);
    li.appendChild(label);
    ul.appendChild(li);
  });
}
function tickedItems(ul, items) {
  return items.filter(function (item, i) { return byId('tick' + i) && byId('tick' + i).checked; });
}
// The ids the caller's shared object holds (a collection of ids, or a text of ids with commas).
function chosenIds(shared) {
  var out = [];
  try {
    if (shared && typeof shared === 'object' && shared.Count !== undefined)
      for (var i = 1; i <= shared.Count; i++) out.push(text(shared.Item(i)));
    else if (shared) out = text(shared).split(',');
  } catch (e) { /* an object of another kind holds none */ }
  return out;
}
// The chosen items into the caller's shared object, when it is a collection.
function keepChosen(shared, items) {
  setClipValue('selectedlists', items.map(itemId).join(','));
  if (!shared || typeof shared !== 'object' || shared.Count === undefined) return;
  while (shared.Count > 0) shared.Remove(1);
  items.forEach(function (item) { shared.Add(itemId(item)); });
}
function sharedItem(shared, n) {
  try { return shared && typeof shared === 'object' ? shared.Item(n) : ''; } catch (e) { return ''; }
}
function setSharedItem(shared, n, value) {
  if (!shared || typeof shared !== 'object') return;
  try { shared.Remove(n); } catch (e) { /* not there yet */ }
  if (value) shared.Add(value, n);
}
