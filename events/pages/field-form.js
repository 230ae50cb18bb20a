// The reservation-field dialogs' form: a field's kind, name, description and starting value.
var kFieldTypes = [[1, 'Textbox'], [2, 'Dropdown List'], [3, 'Dropdown Edit'], [4, 'Date'], [6, 'Checkbox']];
function showFieldForm(type, name, description, value) {
  var sel = byId('type');
  kFieldTypes.forEach(function (t) { var o = document.createElement('option'); o.value = t[0]; o.textContent = t[1]; sel.appendChild(o); });
  sel.value = String(Number(type) || 1);
  byId('name').value = text(name);
  byId('fielddescription').value = text(description);
  byId('defaultvalue').value = text(value);
  byId('name').focus();
}
// The name typed, or null once the page has said why it cannot be taken: empty, or another
// field of `activity` (other than `self`) has it.
function fieldName(activity, self) {
  var name = byId('name').value.trim();
  if (!name) { showError('Please give the field a name.'); return null; }
  var fields = activity ? activity.ReservationFields : null;
  for (var i = 1; fields && i <= fields.Count; i++) {
    var f = fields.Item(i);
    if (f !== self && text(f.Name).toLowerCase() === name.toLowerCase() && (!self || text(self.Name).toLowerCase() !== name.toLowerCase())) {
      showError('The activity has a reservation field named "' + name + '" already.');
      return null;
    }
  }
  return name;
}
