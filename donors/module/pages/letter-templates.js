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
// The merge fields of a kind of letter: [{ id, name, category }] — the merge keys the
// preparation writes for that kind, captioned and grouped, then the fields the loaded modules
// offer for it (Donors.LetterFields). The one place the letter pages take their fields from.
function letterFields(kind) {
  var rows = window.external.CreateObject('Donors.LetterFields').Fields(Number(kind));
  var out = [];
  for (var i = 0; i < rows.length; i++) out.push({ id: String(rows[i][0]), name: String(rows[i][1]), category: String(rows[i][2]) });
  return out;
}
// The merge fields of the letters of `kinds` (a kind, or several when the letter's kind is not
// known) by their keys in lower case: { id, name }, the first kind that has a key giving it.
function fieldsByKey(kinds) {
  var byKey = {};
  try {
    [].concat(kinds).forEach(function (kind) {
      letterFields(kind).forEach(function (f) { if (!(f.id.toLowerCase() in byKey)) byKey[f.id.toLowerCase()] = f; });
    });
  } catch (e) { if (e && e.name === 'QuorvaneStop') throw e; }
  return byKey;
}
var kPlaceholder = /\{([A-Za-z][A-Za-z0-9_]*)\}/g;
// The words of a letter with its merge fields as the editor shows them: a field kept as {key}
// (the letters that came with the program) becomes <<Caption>>.
function captionedWords(words, kinds) {
  words = String(words === null || words === undefined ? '' : words);
  if (!words.match(kPlaceholder)) return words;
  var byKey = fieldsByKey(kinds);
  return words.replace(kPlaceholder, function (all, key) {
    var f = byKey[key.toLowerCase()];
    return f ? '<<' + f.name + '>>' : all;
  });
}
// A letter's HTML with each {key} of a merge field made the field the editor inserts for it
// (shown as <<Caption>>), so that the letters that came with the program show and keep their
// fields as the editor's own.
function placeholdersAsFields(html) {
  if (!html.match(kPlaceholder)) return html;
  var byKey = fieldsByKey([-1, 2, 4]);
  var esc = function (t) { return String(t).replace(/[&<>"]/g, function (c) { return { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' }[c]; }); };
  return html.replace(kPlaceholder, function (all, key) {
    var f = byKey[key.toLowerCase()];
    return f ? '<span data-field="' + esc(f.id) + '">' + esc('<<' + f.name + '>>') + '</span>' : all;
  });
}
// The fields in `select`, under a heading per category when they carry one; `chosen` selected.
function fillSelect(select, items, chosen) {
  select.innerHTML = '';
  var group = null, groupName = null;
  items.forEach(function (it) {
    var o = document.createElement('option');
    o.value = String(it.id);
    o.textContent = it.name;
    if (String(it.id) === String(chosen)) o.selected = true;
    if (it.category !== undefined && it.category !== groupName) {
      groupName = it.category;
      group = document.createElement('optgroup');
      group.label = it.category;
      select.appendChild(group);
    }
    (it.category !== undefined ? group : select).appendChild(o);
  });
}
// A template's content is RTF (what the editor keeps, page layout included); the templates
// that came with the program hold HTML.
function loadLetter(editor, content) {
  content = content === null || content === undefined ? '' : String(content);
  if (content.indexOf('{\\rtf') === 0) editor.text = content;
  else editor.Html = placeholdersAsFields(content);
}
// The letter editor's tools, for the pages that hold a letter in `editor`: a merge field of the
// letter's kind, or a calculated or conditional one, or the gifts table (`startPage` 'table'),
// put in at the caret through the merge-field dialogs.
function chooseLetterField(editor, contentType, startPage) {
  var d = window.external.Modules.donor.Dialogs.NewDialog(startPage === 'table' ? 'mailingtablecustomize' : 'mailingfieldchoose');
  d.Title = 'Merge Field';
  d.Heading = startPage === 'table' ? 'GIFTS TABLE' : 'INSERT A MERGE FIELD';
  d.Action = 'insert';
  if (startPage === 'table') d.TableId = 'PaymentTable';
  else { d.ContentType = contentType; d.Startpage = startPage || ''; }
  var answer = d.Create();
  if ((answer === true || answer === -1) && text(d.FieldId)) editor.InsertField(text(d.FieldName) || text(d.FieldId), text(d.FieldId));
}
// The field chosen in the list `select` put in at the caret.
function insertListedField(editor, select) {
  if (select.selectedIndex < 0) return;
  editor.InsertField(select.options[select.selectedIndex].textContent, select.value);
}
// The page layout dialog over the editor's paper, margins, header and footer (the editor keeps
// twips, the dialog inches).
var inch = 1440;
function letterLayout(editor) {
  var round = function (v) { return Math.round(Number(v) * 100) / 100; };
  var d = window.external.Modules.donor.Dialogs.NewDialog('mailingtemplatelayout');
  d.Title = 'Page Layout';
  d.Heading = 'PAGE LAYOUT';
  d.Size = editor.PaperSize;
  d.Orientation = editor.PaperOrientation;
  // The paper as it stands upright.
  var landscape = d.Orientation === 2;
  var control = editor.Control;
  d.SizeWidth = round((landscape ? control.PageHeight : control.PageWidth) / inch);
  d.SizeHeight = round((landscape ? control.PageWidth : control.PageHeight) / inch);
  d.MarginTop = round(editor.MarginTop / inch);
  d.MarginBottom = round(editor.MarginBottom / inch);
  d.MarginLeft = round(editor.MarginLeft / inch);
  d.MarginRight = round(editor.MarginRight / inch);
  d.Header = round(editor.header / inch);
  d.Footer = round(editor.Footer / inch);
  d.AllSections = editor.SectionMode === true;
  if (d.Create() !== true) return;
  editor.SectionMode = d.AllSections === true;
  editor.PaperSize = d.Size;
  editor.PaperOrientation = d.Orientation;
  if (d.Size === 0) {
    var wide = d.Orientation === 2;
    editor.Control.SetPageSize(Math.round((wide ? d.SizeHeight : d.SizeWidth) * inch), Math.round((wide ? d.SizeWidth : d.SizeHeight) * inch));
  }
  editor.MarginTop = Math.round(d.MarginTop * inch);
  editor.MarginBottom = Math.round(d.MarginBottom * inch);
  editor.MarginLeft = Math.round(d.MarginLeft * inch);
  editor.MarginRight = Math.round(d.MarginRight * inch);
  editor.header = Math.round(d.Header * inch);
  editor.Footer = Math.round(d.Footer * inch);
}
// The letter in `editor` saved in the library through the save dialog: over `template` (a
// library template, or null for a letter that is in none) or as a new template of
// `contentType`. Answers { id, name, created } once saved, null when the user cancelled or the
// manager refused (it has told the user).
function saveLetterToLibrary(editor, template, contentType) {
  var d = window.external.Modules.donor.Dialogs.NewDialog('savetemplate');
  d.Title = 'Save Letter';
  d.Heading = 'SAVE LETTER';
  d.TemplateId = template ? template.id : 0;
  d.TemplateName = template ? text(template.Name) : '';
  d.FKCategory = template ? template.FKCategory : 1;
  d.ContentType = contentType;
  if (d.Create() !== true) return null;
  var rtf = editor.text, plain = editor.Control.PlainText();
  if (d.SaveAction === 2 || !template) {
    var t = window.external.CreateObject('Donors.MailingTemplate');
    t.Name = text(d.TemplateName);
    t.FKCategory = d.FKCategory;
    t.ContentType = contentType;
    t.Visible = true;
    t.Content = rtf;
    t.TextContent = plain;
    var id = Number(mailingManage().InsertMailingTemplate(t, true));
    return id > 0 ? { id: id, name: text(d.TemplateName), created: true } : null;
  }
  template.Name = text(d.TemplateName);
  template.FKCategory = d.FKCategory;
  template.Content = rtf;
  template.TextContent = plain;
  return mailingManage().UpdateMailingTemplate(template) ? { id: Number(template.id), name: text(template.Name), created: false } : null;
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
