// The custom fields of donors and gifts as the pages show them, through the core's custom fields
// (App.Modules.Provider.CustomFields): their definitions, the kinds of field, the member of the
// record that holds a field's value, how a value is shown, the input that edits it, and the
// required fields still empty. A page that shows or edits the values loads the core's page
// helpers (../provider/provider.js) first: dates are shown and typed in the user's day form.
var kFieldKinds = { 1: 'Text', 2: 'Drop-down list', 3: 'Drop-down list with typing', 4: 'Date', 6: 'Check box',
                    7: 'Number', 8: 'Currency' };
function customFields() { return app().Modules.Provider.CustomFields; }
// -1 for donors' fields, 2 for gifts'.
function customTypeOf(value) { return String(value) === '2' ? 2 : -1; }
function fieldDefinitions(type, all) {
  var f = customFields();
  return itemsOf(type === 2 ? f.Definitions2(!!all) : f.Definitions(!!all));
}
function isListField(d) { return Number(d.FieldType) === 2 || Number(d.FieldType) === 3; }
// The code list of a list field ("custom104", "gifts_custom104").
function fieldListKey(type, d) { return (type === 2 ? 'gifts_custom' : 'custom') + Number(d.id); }
// The record's member of a field's slot.
function fieldMember(d) {
  var id = Number(d.id);
  return (id >= 100 && id <= 119 ? 'FKCustom' : 'Custom') + id;
}
function fieldEntries(type, d, all) { return itemsOf(app().Modules.Provider.Codes.GetList(fieldListKey(type, d), !!all)); }
// The day a date field's member holds (a date value, or a text the program wrote), or null for
// none and for the program's empty date (before 1900).
function storedDay(v) {
  if (v === null || v === undefined || v === '') return null;
  var d = v instanceof Date ? v : new Date(v);
  return isNaN(d.getTime()) || d.getFullYear() < 1900 ? null : d;
}
// The field's value on `record` as the user reads it.
function fieldText(type, d, record) {
  var v = record[fieldMember(d)], kind = Number(d.FieldType);
  if (kind === 2) {
    var id = Number(v) || 0, found = fieldEntries(type, d, true).filter(function (e) { return Number(e.id) === id; })[0];
    return found ? text(found.value) : '';
  }
  if (kind === 4) return dayText(storedDay(v));
  if (kind === 6) return isYes(v) ? 'Yes' : 'No';
  if ((kind === 7 || kind === 8) && (v === null || v === undefined || v === '')) return '';
  return text(v);
}
// Fills the list `dl` with the record's visible custom fields; none: `dl` stays empty.
function showFieldValues(type, record, dl) {
  dl.innerHTML = '';
  var defs = fieldDefinitions(type, false);
  defs.forEach(function (d) {
    var dt = document.createElement('dt'), dd = document.createElement('dd');
    dt.textContent = text(d.Caption);
    dd.textContent = fieldText(type, d, record);
    dd.id = 'field-' + Number(d.id);
    dl.appendChild(dt); dl.appendChild(dd);
  });
  return defs.length;
}
// One input per visible field into `box`, filled from `record`.
function editFieldValues(type, record, box) {
  box.innerHTML = '';
  var defs = fieldDefinitions(type, false);
  defs.forEach(function (d) {
    var kind = Number(d.FieldType), id = 'custom-' + Number(d.id), wrap = document.createElement('div');
    var label = document.createElement('label'), input;
    label.htmlFor = id;
    label.textContent = text(d.Caption) + (d.Required ? ' *' : '');
    if (kind === 2) {
      input = document.createElement('select');
      var none = document.createElement('option');
      none.value = '0'; none.textContent = '';
      input.appendChild(none);
      var current = Number(record[fieldMember(d)]) || 0;
      fieldEntries(type, d, true).forEach(function (e) {
        if (!e.Visible && Number(e.id) !== current) return;
        var o = document.createElement('option');
        o.value = String(e.id); o.textContent = text(e.value);
        input.appendChild(o);
      });
      input.value = String(current);
      if (input.value !== String(current)) input.value = '0';
    } else if (kind === 6) {
      input = document.createElement('input');
      input.type = 'checkbox';
      input.checked = fieldText(type, d, record) === 'Yes';
    } else {
      input = document.createElement('input');
      input.type = kind === 4 ? 'date' : 'text';
      // A date field is typed in the user's day form (the page helpers' typed date fields).
      input.value = kind === 4 ? isoDayText(storedDay(record[fieldMember(d)])) : fieldText(type, d, record);
      if (kind === 1 || kind === 3) input.maxLength = 255;
      if (kind === 3) {
        var list = document.createElement('datalist');
        list.id = id + '-entries';
        fieldEntries(type, d, false).forEach(function (e) {
          var o = document.createElement('option');
          o.value = text(e.value);
          list.appendChild(o);
        });
        wrap.appendChild(list);
        input.setAttribute('list', list.id);
      }
    }
    input.id = id;
    wrap.insertBefore(input, wrap.firstChild);
    wrap.insertBefore(label, input);
    box.appendChild(wrap);
    if (kind === 4) typedDateFields(input);
  });
  return defs;
}
// The value an input holds, as the record's member takes it; a number that does not read as one
// gives undefined. A date is read strictly in the user's day form (a day at midnight, the empty
// date when empty); one that is none, or out of the years the program keeps, is refused naming
// the field.
function inputValue(d, input) {
  var kind = Number(d.FieldType), v = kind === 6 ? input.checked : String(input.value).trim();
  if (kind === 2) return Number(v) || 0;
  if (kind === 6) return v ? '1' : '';
  if (kind === 7 || kind === 8) {
    if (v === '') return 0;
    return /^-?[0-9]+([.][0-9]+)?$/.test(v) ? Number(v) : undefined;
  }
  if (kind === 4) {
    var day = dayOfText(v);
    // None is the program's empty date (30 December 1899): a date member refuses an empty text.
    if (day === null) return new Date(1899, 11, 30);
    if (day === undefined) refuseField(input.id, '"' + v + '" is not a date for ' + text(d.Caption) + '.');
    if (day.getFullYear() < 1900 || day.getFullYear() > 9999)
      refuseField(input.id, 'Please enter a year from 1900 to 9999 for ' + text(d.Caption) + '.');
    return day;
  }
  return v;
}
// Whether an input of a required field is empty.
function isEmptyInput(d, input) {
  var kind = Number(d.FieldType);
  if (kind === 6) return !input.checked;
  if (kind === 2) return !(Number(input.value) > 0);
  return String(input.value).trim() === '';
}

// The donor's own fields as the donor pages show them, section by section (`heading`, its
// `fields`): the record's member, its caption and its kind: text (with `entries` a typist may
// pick from), 'list' (a code list's entry, `list` naming the list), 'check' (yes or no) or
// 'preference' (a contact preference: none, welcome, or not to be contacted that way). A `wide`
// text takes the page's whole width; one with `lines` is a box of that many lines.
var kContactPreferences = [[0, 'No Preference'], [1, 'Welcome'], [2, 'Do not']];
var kDonorSections = [
  { key: 'names', heading: 'NAMES', fields: [
    { member: 'FName', caption: 'First name' }, { member: 'LName', caption: 'Last name' },
    { member: 'MName', caption: 'Middle name' }, { member: 'Nickname', caption: 'Nickname' },
    { member: 'Title', caption: 'Title', entries: ['Mr.', 'Mrs.', 'Ms.', 'Miss', 'Dr.', 'Rev.'] },
    { member: 'Suffix', caption: 'Suffix', entries: ['Jr.', 'Sr.', 'II', 'III'] },
    { member: 'CompanyName', caption: 'Organization' }] },
  { key: 'greetings', heading: 'SALUTATIONS AND ADDRESSEES', fields: [
    { member: 'SalutationFormal', caption: 'Formal salutation' },
    { member: 'SalutationInformal', caption: 'Informal salutation' },
    { member: 'AddresseeFormal', caption: 'Formal addressee' },
    { member: 'AddresseeInformal', caption: 'Informal addressee' }] },
  { key: 'about', heading: 'CATEGORY AND NOTES', fields: [
    { member: 'FKdonortype', caption: 'Donor category', kind: 'list', list: 'donortype' },
    { member: 'FKstatus', caption: 'Status', kind: 'list', list: 'status' },
    { member: 'FKsource', caption: 'Source', kind: 'list', list: 'source' },
    { member: 'Description', caption: 'Notes', wide: true, lines: 5 }] },
  { key: 'contact', heading: 'CONTACT PREFERENCES', fields: [
    { member: 'DoNotCall', caption: 'Phone calls', kind: 'preference' },
    { member: 'DoNotMail', caption: 'Mail', kind: 'preference' },
    { member: 'DoNotEmail', caption: 'E-mail', kind: 'preference' },
    { member: 'DoNotSolicit', caption: 'Solicitations', kind: 'preference' },
    { member: 'BestTimeToContact', caption: 'Best time to contact' },
    { member: 'BestWayToContact', caption: 'Best way to contact' },
    { member: 'FKcontactType', caption: 'Contact type', kind: 'list', list: 'contacttype' },
    { member: 'Anonymous', caption: 'Gives anonymously', kind: 'check' }] },
  { key: 'personal', heading: 'PERSONAL', fields: [
    { member: 'Gender', caption: 'Gender', entries: ['Male', 'Female'] },
    { member: 'MaritalStatus', caption: 'Marital status', entries: ['Single', 'Married', 'Divorced', 'Widowed', 'Separated'] }] },
  { key: 'work', heading: 'WORK', fields: [
    { member: 'JobTitle', caption: 'Job title' }, { member: 'Department', caption: 'Department' },
    { member: 'Profession', caption: 'Profession' }, { member: 'ManagerName', caption: 'Manager' },
    { member: 'AssistantName', caption: 'Assistant' }] },
  { key: 'web', heading: 'WEB', fields: [
    { member: 'Url', caption: 'Web address' }, { member: 'Facebook', caption: 'Facebook' },
    { member: 'Twitter', caption: 'Twitter' }, { member: 'LinkedIn', caption: 'LinkedIn' }] },
  { key: 'receipts', heading: 'RECEIPTS AND MATCHING GIFTS', fields: [
    { member: 'ReceiptGifts', caption: 'Receipts its gifts', kind: 'check' },
    { member: 'FKdefaultReceiptGroup', caption: 'Receipt group', kind: 'list', list: 'receiptgroup' },
    { member: 'AcceptsMatch', caption: 'Gifts are matched', kind: 'check' },
    { member: 'MatchDescription', caption: 'Matching gifts', wide: true, lines: 3 }] }
];
var kDonorFields = [].concat.apply([], kDonorSections.map(function (s) { return s.fields; }));
function fieldKind(f) { return f.kind || 'text'; }
// Whether a yes-or-no member holds yes, as the program hands it (True, -1, or 1).
function isYes(v) { return /^(1|-1|true|yes)$/i.test(text(v)); }
// The donor's own fields a settings page can make required or leave off a new donor's page:
// the text and coded ones (a yes or no and a preference always hold a value).
var kStandardFields = kDonorFields.filter(function (f) { return fieldKind(f) === 'text' || fieldKind(f) === 'list'; });
// A choice of fields kept as a donor default value (content type 0): the members, "|" between.
function defaultValues() { return app().Modules.Provider.DefaultValues; }
function fieldChoice(key) {
  var v = text(defaultValues().GetDefaultValues().ItemByKey('0', key).DefaultValue);
  return v ? v.split('|') : [];
}
function saveFieldChoice(key, members) {
  var all = defaultValues().GetDefaultValues();
  all.ItemByKey('0', key).DefaultValue = members.join('|');
  return defaultValues().UpdateDefaultValues(all);
}
// A settings page's check boxes over the donor's own fields (and `extra` entries of its own),
// ticked from the choice kept under `key`; Save keeps the ticked ones.
function showFieldChoice(key, extra) {
  try {
    var chosen = fieldChoice(key), box = byId('choices');
    box.innerHTML = '';
    kStandardFields.concat(extra || []).forEach(function (f) {
      var label = document.createElement('label'), check = document.createElement('input');
      check.type = 'checkbox';
      check.id = 'choice-' + f.member;
      check.value = f.member;
      check.checked = chosen.indexOf(f.member) >= 0;
      label.appendChild(check);
      label.appendChild(document.createTextNode(' ' + f.caption));
      box.appendChild(label);
    });
  } catch (e) { showError(e); }
}
function saveShownChoice(key, said) {
  try {
    var ticked = [].slice.call(byId('choices').querySelectorAll('input[type=checkbox]'))
        .filter(function (c) { return c.checked; }).map(function (c) { return c.value; });
    if (saveFieldChoice(key, ticked) === false) return;
    var box = byId('saved');
    box.textContent = said;
    box.style.display = 'block';
  } catch (e) { showError(e); }
}
