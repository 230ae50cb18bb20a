// What the three custom-field dialogs share: the dialog's inputs, the definitions of the custom
// type through the core's services, the slot ranges of the field types, the three changes
// (add, edit, delete) and closing with a result. Each change answers "" when done, else the
// message to show. A field is filed under one of the categories (fields-categories.js, included
// first). Included by fields-dialog-*.htm.
var FieldDialog = (function () {
  var types = [
    { code: 1, name: 'Text', first: 1, last: 25 },
    { code: 3, name: 'Drop-down list with typing', first: 1, last: 25 },
    { code: 6, name: 'Check box', first: 1, last: 25 },
    { code: 4, name: 'Date', first: 50, last: 59 },
    { code: 2, name: 'Drop-down list', first: 100, last: 119 },
    { code: 7, name: 'Number', first: 150, last: 159 },
    { code: 8, name: 'Currency', first: 200, last: 209 }
  ];
  function app() { return window.external; }
  function dialog() { return app().Shell.Dialog; }
  function input(name) { return dialog().ClipBoard.Value(name); }
  function customType() { return Number(input('customtype')) === 2 ? 2 : -1; }
  // Every definition of the custom type, hidden ones included, as an array.
  function definitions() {
    var fields = app().Modules.Provider.CustomFields;
    var list = customType() === 2 ? fields.Definitions2(true) : fields.Definitions(true);
    var out = [];
    for (var i = 1; i <= list.Count; i++) out.push(list.Item(i));
    return out;
  }
  // Every slot of the custom type, whatever its category: a free slot left in a category that
  // was deleted is still taken into use.
  function slots() {
    var fields = app().Modules.Provider.CustomFields;
    var list = customType() === 2 ? fields.Definitions2(true, false) : fields.Definitions(true, '', false);
    var out = [];
    for (var i = 1; i <= list.Count; i++) out.push(list.Item(i));
    return out;
  }
  // The categories a field can be filed under: the visible ones, and `current` (a field's own).
  function categories(current) {
    return FieldCategories.list(customType()).filter(function (c) { return c.Visible || Number(c.id) === Number(current); });
  }
  // The category `id` when the type has it, else the one new fields go to.
  function categoryOf(id) {
    var known = categories(0).some(function (c) { return Number(c.id) === Number(id); });
    return known ? Number(id) : FieldCategories.defaultId(customType());
  }
  function byId(id) {
    var all = definitions();
    for (var i = 0; i < all.length; i++) if (all[i].id === id) return all[i];
    return null;
  }
  function typeOf(code) {
    for (var i = 0; i < types.length; i++) if (types[i].code === code) return types[i];
    return null;
  }
  // The free (hidden) slot with the lowest id in the type's range, or null.
  function freeSlot(type) {
    var best = null;
    slots().forEach(function (d) {
      if (!d.Visible && d.id >= type.first && d.id <= type.last && (best === null || d.id < best.id)) best = d;
    });
    return best;
  }
  function trimmed(text) { return String(text === undefined || text === null ? '' : text).trim(); }

  function add(caption, code, description, required, category) {
    caption = trimmed(caption);
    if (caption === '') return 'Please enter a caption for the field.';
    var type = typeOf(Number(code));
    if (type === null) return 'Please choose the type of the field.';
    var slot = freeSlot(type);
    if (slot === null) return 'There is no free field of this type left.';
    slot.FieldType = type.code;
    slot.Caption = caption;
    slot.Description = trimmed(description);
    slot.Required = !!required;
    slot.Visible = true;
    slot.Default = '';
    slot.FKCategory = categoryOf(category);
    slot.Update(customType(), true);
    return '';
  }
  // `values`: caption, description, defaultValue, required, columnSpan, category (the field's own
  // when not given).
  function edit(id, values) {
    var field = byId(Number(id));
    if (field === null) return 'This field no longer exists.';
    var caption = trimmed(values.caption);
    if (caption === '') return 'Please enter a caption for the field.';
    field.Caption = caption;
    field.Description = trimmed(values.description);
    // The lists' defaults come from the lists themselves.
    if (field.FieldType !== 2 && field.FieldType !== 3) field.Default = trimmed(values.defaultValue);
    field.Required = !!values.required;
    field.ColumnSpan = !!values.columnSpan;
    if (values.category !== undefined && Number(values.category) !== Number(field.FKCategory)) {
      var known = categories(field.FKCategory).some(function (c) { return Number(c.id) === Number(values.category); });
      if (!known) return 'This category no longer exists.';
      field.FKCategory = Number(values.category);
    }
    field.Update(customType(), false);
    return '';
  }
  // Takes the field off the forms; the values stored stay and come back if it is used again.
  function remove(id) {
    var field = byId(Number(id));
    if (field === null || !field.Visible) return 'This field no longer exists.';
    field.Visible = false;
    field.Required = false;
    field.Caption = 'Untitled Field';
    field.Update(customType(), true);
    return '';
  }
  function close(result) {
    dialog().ReturnValue = result;
    dialog().Close();
  }
  // Fills the list `select` with the categories, `current` chosen (the one new fields go to when 0).
  function offerCategories(select, current) {
    var chosen = current ? Number(current) : FieldCategories.defaultId(customType());
    categories(current).forEach(function (c) {
      var o = document.createElement('option');
      o.value = String(c.id);
      o.textContent = String(c.Name);
      select.appendChild(o);
    });
    select.value = String(chosen);
  }
  // Runs a change; closes with true when it was done, else shows its message.
  function finish(message) {
    if (message === '') return close(true);
    document.getElementById('message').textContent = message;
  }
  return { types: types, input: input, definitions: definitions, byId: byId, categories: categories, add: add,
           edit: edit, remove: remove, offerCategories: offerCategories, close: close, finish: finish };
})();
