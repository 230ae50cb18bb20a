// One code list's entries on a settings page: the core's code lists
// (App.Modules.Provider.Codes) give the entries in their order, with Up, Down, Edit and Hide or
// Show, and the core's code-list editor ("Benivo.CodeListEditor") keeps the form's entry, added
// or saved; a list the program fills itself refuses the writes with its own message. An entry is hidden rather than deleted, since donors
// and gifts keep its id. The page gives the editor the element "codelist"
// and calls showCodeList(key) once the list is chosen.
var codeList = { key: '', editing: 0 };
function codes() { return app().Modules.Provider.Codes; }
var codeListWriter = null;
function codeEditor() { return codeListWriter || (codeListWriter = app().CreateObject('Benivo.CodeListEditor')); }
// Whether `x` is the code lists' refusal of a key the registry does not hold (error 9, as a
// number or as its HRESULT).
function isUnknownList(x) { return !!x && (Number(x.number) & 0xFFFF) === 9; }
// The list's entries; an entry without a value is the list's empty choice, not one to keep.
function codeEntries(key) {
  return itemsOf(codes().GetList(key, true)).filter(function (e) { return text(e.value).trim() !== ''; });
}
function codeListEditor() {
  byId('codelist').innerHTML =
    '<table class="list"><thead><tr><th>Entry</th><th>Description</th><th>Shown</th><th></th></tr></thead>' +
    '<tbody id="entries"></tbody></table><p id="noentries" style="display:none">The list has no entries yet.</p>' +
    '<div id="entryform"><h2>ADD AN ENTRY</h2><form onsubmit="try { saveEntry(); } finally { return false; }" oninput="blankMessage()">' +
    '<label for="entryvalue">Entry</label><input type="text" id="entryvalue">' +
    '<label for="entrydescription">Description</label><input type="text" id="entrydescription" class="wide">' +
    '<button type="submit" class="go" id="saveentry">Add the entry</button>' +
    '<button type="button" id="canceledit" style="display:none" onclick="cancelEdit()">Cancel</button></form></div>';
}
function showCodeList(key) {
  if (!byId('entries')) codeListEditor();
  if (key !== codeList.key) cancelEdit();
  codeList.key = key;
  try {
    var entries = codeEntries(key);
    fillRows('entries', entries, function (e) {
      var cells = [e.value, e.Description, e.Visible ? 'shown' : 'hidden'];
      var tools = document.createElement('span');
      tools.appendChild(button('Up', '', function () { moveEntry(e, -1); }));
      tools.appendChild(button('Down', '', function () { moveEntry(e, 1); }));
      tools.appendChild(button('Edit', 'pick', function () { editEntry(e); }));
      tools.appendChild(button(e.Visible ? 'Hide' : 'Show', e.Visible ? 'drop' : '', function () { setShown(e, !e.Visible); }));
      cells.push(tools);
      return cells;
    });
    byId('noentries').style.display = entries.length ? 'none' : 'block';
  } catch (e) { showError(e); }
}
function hideMessage() { byId('message').style.display = 'none'; }
// Typing after a refusal makes its line blank but keeps its room until the next save, so the
// form below it does not move up under the pointer while the user mends what was refused.
function blankMessage() {
  var box = byId('message');
  if (box.style.display === 'block') box.style.visibility = 'hidden';
}
function editEntry(e) {
  codeList.editing = Number(e.id);
  byId('entryvalue').value = text(e.value);
  byId('entrydescription').value = text(e.Description);
  byId('saveentry').textContent = 'Save the entry';
  byId('canceledit').style.display = 'inline-block';
  byId('entryvalue').focus();
}
function cancelEdit() {
  codeList.editing = 0;
  byId('entryvalue').value = byId('entrydescription').value = '';
  byId('saveentry').textContent = 'Add the entry';
  byId('canceledit').style.display = 'none';
}
function entryById(id) {
  var all = codeEntries(codeList.key);
  for (var i = 0; i < all.length; i++) if (Number(all[i].id) === id) return all[i];
  return null;
}
// Adds the entry the form describes, or saves the one being edited; the list's refusals (a
// value it has already, a text longer than its column holds, no right) come back through the
// program's message to the page, and the form keeps what was typed.
function saveEntry() {
  var value = byId('entryvalue').value.trim(), description = byId('entrydescription').value.trim();
  if (!value) { showError({ message: "Type the entry's value." }); byId('entryvalue').focus(); return; }
  try {
    hideMessage();
    var done;
    if (codeList.editing) {
      var e = entryById(codeList.editing);
      if (!e) { showError({ message: 'This entry no longer exists.' }); cancelEdit(); showCodeList(codeList.key); return; }
      done = codeEditor().UpdateItem(codeList.key, codeList.editing, value, description, !!e.Visible);
    } else {
      done = codeEditor().AddItem(codeList.key, value, description);
    }
    if (done) cancelEdit();
    showCodeList(codeList.key);
  } catch (e) { showError(e); }
}
function moveEntry(e, offset) {
  try { hideMessage(); codeEditor().MoveItem(codeList.key, e.id, offset); showCodeList(codeList.key); } catch (x) { showError(x); }
}
function setShown(e, shown) {
  try {
    hideMessage();
    codeEditor().UpdateItem(codeList.key, e.id, e.value, e.Description, shown);
    showCodeList(codeList.key);
  } catch (x) { showError(x); }
}
