// What the import's dialog pages share: each reads what the program put on the dialog's
// clipboard, and answers through the clipboard or the dialog's return value.
function clipText(name) { return text(clipValue(name)); }
// "The column Donor Type (DONORTYPE)": the column's caption with its name, or either alone.
function columnText(display, name) {
  if (display && name && display !== name) return 'The column ' + display + ' (' + name + ')';
  return 'The column ' + (display || name);
}
function chosenValue(name) {
  var chosen = document.querySelector('input[name=' + name + ']:checked');
  return chosen ? chosen.value : '';
}
// The value-list dialogs (groups, payment types, membership statuses and levels): the column
// is "sourceFieldName" with its caption "sourceFieldDisplay"; the answer, what becomes of a
// value that names no entry of the list, goes on the clipboard as "valueoption" ("add" or
// "skip").
function initValueListDialog() {
  try {
    byId('column').textContent = columnText(clipText('sourceFieldDisplay'), clipText('sourceFieldName'));
    var kept = clipText('valueoption') || 'add';
    var boxes = document.getElementsByName('valueoption');
    for (var i = 0; i < boxes.length; i++) boxes[i].checked = boxes[i].value === kept;
  } catch (e) { showError(e); }
}
function answerValueListDialog() {
  try {
    var chosen = chosenValue('valueoption');
    if (!chosen) { showError('Choose what becomes of a value the list does not have.'); return; }
    setClipValue('valueoption', chosen);
    closeDialog(true);
  } catch (e) { showError(e); }
}
// The custom-field dialog: the custom fields of "CustomType" (-1 the donors', 2 the gifts') to
// choose from; the chosen field's id goes on the clipboard as "CustomFieldId".
var kDonorCustomFields = -1, kGiftCustomFields = 2;
function initCustomFieldDialog() {
  try {
    var type = Number(clipText('CustomType')), fields = window.external.Modules.Provider.CustomFields;
    if (type !== kDonorCustomFields && type !== kGiftCustomFields) {
      byId('ok').disabled = true;
      showError('There are no custom fields of this kind.');
      return;
    }
    var list = type === kGiftCustomFields ? fields.Definitions2(true) : fields.Definitions(true), html = '';
    for (var i = 1; i <= list.Count; i++) {
      var f = list.Item(i);
      html += '<label><input type="radio" name="customfield" value="' + escapeHtml(String(f.id)) + '"> ' +
              escapeHtml(String(f.Caption)) + '</label>';
    }
    byId('fields').innerHTML = html || '<p>The database has no custom fields of this kind yet.</p>';
    if (!html) byId('ok').disabled = true;
  } catch (e) { showError(e); }
}
function answerCustomFieldDialog() {
  try {
    var chosen = chosenValue('customfield');
    if (!chosen) { showError('Choose the custom field the column fills.'); return; }
    setClipValue('CustomFieldId', Number(chosen));
    closeDialog(true);
  } catch (e) { showError(e); }
}
// The column options dialog: the field the column "sourceField" fills, of the fields the
// import's target offers, chosen at first as the mapping page left it in the session
// ("import-column-field"). The program empties the clipboard once the page closed, so the answer
// is the return value: the field's key ("" for a column not imported), false when cancelled.
function initFieldOptionsDialog() {
  try {
    byId('column').textContent = columnText('', clipText('sourceField'));
    var fields = importFields(sessionValue('import-target') || 'donors');
    byId('fieldbox').innerHTML = '<select id="field">' + fieldOptions(fields, sessionValue('import-column-field')) + '</select>';
  } catch (e) { showError(e); }
}
function answerFieldOptionsDialog() {
  try { closeDialog(byId('field').value); } catch (e) { showError(e); }
}
// The source menu: where the records come from. The answer is the return value: "file",
// "cards" or "smart", false when cancelled.
function answerSourceMenuDialog() {
  var chosen = chosenValue('source');
  if (!chosen) { showError('Choose where the records come from.'); return; }
  closeDialog(chosen);
}
// The name-splitting dialog: the first values of the column "sourceField" of the rows
// "importRs", and how the import reads them.
var kParsePreviewRows = 5;
function initParseNameDialog() {
  try {
    var name = clipText('sourceField'), rs = clipValue('importRs'), html = '';
    byId('column').textContent = columnText('', name);
    if (!rs) { showError('There are no rows to show.'); return; }
    for (var n = 0; n < kParsePreviewRows && !rs.EOF; n++) {
      var v = rs.Fields.Item(name).Value;
      html += '<li>' + escapeHtml(text(v)) + '</li>';
      rs.MoveNext();
    }
    byId('values').innerHTML = html || '<li>The column has no values.</li>';
  } catch (e) { showError(e); }
}
