// What the three custom-field dialogs share: the dialog's inputs, the definitions of the custom
// type through the core's services, the slot ranges of the field types, and closing with a
// result. Included by fields-dialog-*.htm.
var FieldDialog = (function () {
  var app = window.external;
  var dialog = app.Shell.Dialog;
  var types = [
    { code: 1, name: 'Text', first: 1, last: 25 },
    { code: 3, name: 'Drop-down list with typing', first: 1, last: 25 },
    { code: 6, name: 'Check box', first: 1, last: 25 },
    { code: 4, name: 'Date', first: 50, last: 59 },
    { code: 2, name: 'Drop-down list', first: 100, last: 119 },
    { code: 7, name: 'Number', first: 150, last: 159 },
    { code: 8, name: 'Currency', first: 200, last: 209 }
  ];
  function input(name) { return dialog.ClipBoard.Value(name); }
  function customType() { return Number(input('customtype')) === 2 ? 2 : -1; }
  // Every definition of the custom type, hidden ones included, as an array.
  function definitions() {
    var fields = app.Modules.Provider.CustomFields;
    var list = customType() === 2 ? fields.Definitions2(true) : fields.Definitions(true);
    var out = [];
    for (var i = 1; i <= list.Count; i++) out.push(list(i));
    return out;
  }
  function typeOf(code) {
    for (var i = 0; i < types.length; i++) if (types[i].code === code) return types[i];
    return types[0];
  }
  // The free (hidden) slot with the lowest id in the type's range, or null.
  function freeSlot(code) {
    var t = typeOf(code), best = null;
    definitions().forEach(function (d) {
      if (!d.Visible && d.id >= t.first && d.id <= t.last && (best === null || d.id < best.id)) best = d;
    });
    return best;
  }
  function close(result) {
    dialog.ReturnValue = result;
    dialog.Close();
  }
  function show(message) { document.getElementById('message').textContent = message; }
  return { types: types, input: input, customType: customType, definitions: definitions, freeSlot: freeSlot,
           close: close, show: show };
})();
