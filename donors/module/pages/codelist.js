// One code list's entries on a settings page: the core's code lists
// (App.Modules.Provider.Codes) give the entries in their order, with Up, Down, Edit and Hide or
// Show. An entry is added or edited (its value, description and whether it is shown) through the
// donors module's field-value dialog on the list's field items (ListManage.GetFieldItems), which
// the page then saves in one transaction (list-dialogs.js); the core's code-list editor
// ("Benivo.CodeListEditor") moves, hides and shows entries, and a list the program fills itself
// refuses its writes with its own message. An entry is hidden rather than deleted, since donors
// and gifts keep its id. The page gives the editor the element "codelist" and calls
// showCodeList(key, title) once the list is chosen; the title names one entry ("Add <title>").
var codeList = { key: '', title: '' };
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
// One entry of a list whose name is plural ("Donor Statuses" gives "Donor Status").
function singular(name) {
  name = text(name).trim();
  if (/ies$/i.test(name)) return name.slice(0, -3) + 'y';
  if (/(ss|us|x|ch|sh)es$/i.test(name)) return name.slice(0, -2);
  if (/[^s]s$/i.test(name)) return name.slice(0, -1);
  return name;
}
function codeListEditor() {
  byId('codelist').innerHTML =
    '<table class="list"><thead><tr><th>Entry</th><th>Description</th><th>Shown</th><th></th></tr></thead>' +
    '<tbody id="entries"></tbody></table><p id="noentries" style="display:none">The list has no entries yet.</p>' +
    '<p><button type="button" class="go" id="addentry" onclick="addEntry()">Add</button></p>';
}
function showCodeList(key, title) {
  if (!byId('entries')) codeListEditor();
  codeList.key = key;
  codeList.title = title || codeList.title;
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
// Whether the list may be changed here: the right to change the lists, and a list the program
// does not fill itself (told as the code-list editor tells it).
function mayChangeCodeList() {
  if (!mayChangeLists()) return false;
  var lists = itemsOf(codeEditor().Lists);
  for (var i = 0; i < lists.length; i++) {
    if (text(lists[i].Key).toLowerCase() !== codeList.key.toLowerCase() || !lists[i].ReadOnly) continue;
    showError({ message: 'The list "' + text(lists[i].DisplayName) + '" is filled by the program and cannot be changed here.' });
    return false;
  }
  return true;
}
// The list's field items (hidden ones too) and its table, as the field-value dialog edits them.
function fieldItems() { return donorServices().ListManage.GetFieldItems(codeList.key, '', true); }
function fieldTable() { return text(codes().GetListAttributes(codeList.key).Table); }
// Saves the field items the dialog changed, in one transaction; then lists the entries again.
function saveFieldItems(list) {
  saveListInTransaction(function () { donorServices().ListManage.UpdateFieldItems(list); });
  showCodeList(codeList.key);
}
function addEntry() {
  try {
    hideMessage();
    if (!mayChangeCodeList()) return;
    var list = fieldItems(), name = new Ref(''), visible = new Ref(true);
    if (listDialogs().AddDonorField(name, visible, codeList.title, fieldTable(), new Ref(list), orderAfter(list)))
      saveFieldItems(list);
  } catch (x) { showError(x); }
}
function editEntry(e) {
  try {
    hideMessage();
    if (!mayChangeCodeList()) return;
    var list = fieldItems(), index = indexOfId(list, e.id);
    if (!index) { showError({ message: 'This entry no longer exists.' }); showCodeList(codeList.key); return; }
    var item = list.Item(index), name = new Ref(text(item.Value)), visible = new Ref(!!item.Visible);
    if (listDialogs().EditDonorField(name, visible, codeList.title, fieldTable(), new Ref(list), index, item.Order))
      saveFieldItems(list);
  } catch (x) { showError(x); }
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
