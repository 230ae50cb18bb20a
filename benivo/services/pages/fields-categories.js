// The categories the custom fields of donors (-1) and of gifts (2) are grouped in, through the
// core's category manager (App.Modules.Provider.AttributeManage): the list in display order,
// hidden ones included; a category added or renamed under a name the category dialog accepts; a
// category deleted while no field is filed under it. Each change runs in one transaction of the
// document and answers "" when done, else the message to show. The categories page and the field
// dialogs include this file.
var FieldCategories = (function () {
  var kLongest = 50;  // the category table's name column
  function app() { return window.external; }
  function manager() { return app().Modules.Provider.AttributeManage; }
  function kind(type) { return Number(type) === 2 ? 2 : -1; }
  function trimmed(text) { return String(text === undefined || text === null ? '' : text).trim(); }
  // The manager's collection of every category of the type.
  function collection(type) { return manager().GetCustomFieldCategories(kind(type), true); }
  function items(categories) {
    var out = [];
    for (var i = 1; i <= categories.Count; i++) out.push(categories.Item(i));
    return out;
  }
  function list(type) { return items(collection(type)); }
  function find(categories, id) {
    var all = items(categories);
    for (var i = 0; i < all.length; i++) if (Number(all[i].id) === Number(id)) return all[i];
    return null;
  }
  // Why `name` cannot name category `id` (0 for a new one) among `categories`; "" when it can.
  // Names are compared without regard to case, as the category dialog compares them.
  function refusal(categories, name, id) {
    name = trimmed(name);
    if (name === '') return 'Please enter a name for the category.';
    if (name.length > kLongest) return 'The name of a category can have at most ' + kLongest + ' characters.';
    var all = items(categories);
    for (var i = 0; i < all.length; i++)
      if (Number(all[i].id) !== Number(id) && trimmed(all[i].Name).toLowerCase() === name.toLowerCase())
        return 'Another category already has this name.';
    return '';
  }
  // The visible fields of the type filed under category `id`.
  function fieldsIn(type, id) {
    var fields = app().Modules.Provider.CustomFields;
    var defs = items(kind(type) === 2 ? fields.Definitions2(false) : fields.Definitions(false));
    return defs.filter(function (d) { return Number(d.FKCategory) === Number(id); });
  }
  // The category a new field is filed under: the default one, else the first.
  function defaultId(type) {
    var all = list(type), chosen = all.filter(function (c) { return c.Default; })[0] || all[0];
    return chosen ? Number(chosen.id) : 1;
  }
  var kBusy = 'The category was not saved: the database is in the middle of other work. Try again once it is done.';
  // Runs `work` in a transaction of its own: committed when it returns, rolled back when it throws.
  function inTransaction(work) {
    var doc = app().Document;
    if (!doc.BeginTrans()) return kBusy;
    var committed = false;
    try {
      work();
      doc.CommitTrans();
      committed = true;
    } finally {
      if (!committed) {
        try { doc.RollbackTrans(); } catch (ignored) { if (ignored && ignored.name === 'QuorvaneStop') throw ignored; }
      }
    }
    return '';
  }
  function add(type, name) {
    var categories = collection(type), why = refusal(categories, name, 0);
    if (why) return why;
    var last = 0;
    items(categories).forEach(function (c) { last = Math.max(last, Number(c.Order) || 0); });
    var category = manager().GetNewCustomFieldCategory(kind(type));
    category.Name = trimmed(name);
    category.Order = last + 1;
    return inTransaction(function () { manager().UpdateCustomFieldCategory(kind(type), category); });
  }
  function rename(type, id, name) {
    var categories = collection(type), category = find(categories, id);
    if (category === null) return 'This category no longer exists.';
    var why = refusal(categories, name, id);
    if (why) return why;
    if (trimmed(category.Name) === trimmed(name)) return '';
    category.Name = trimmed(name);
    return inTransaction(function () { manager().UpdateCustomFieldCategory(kind(type), category); });
  }
  // A category with fields is kept: its fields would drop off the forms with it. The default
  // category is kept too: new fields are filed under it.
  function remove(type, id) {
    var category = find(collection(type), id);
    if (category === null) return 'This category no longer exists.';
    if (category.Default) return 'The category "' + category.Name + '" is where new fields go; it cannot be deleted.';
    var held = fieldsIn(type, id).length;
    if (held) return 'The category "' + category.Name + '" still holds ' + held + (held === 1 ? ' field' : ' fields') +
                     '. Give ' + (held === 1 ? 'it' : 'them') + ' another category first.';
    return inTransaction(function () { manager().DeleteCustomFieldCategory(kind(type), category); });
  }
  // Opens the category dialog for a new name (`id` 0) or for category `id`'s; answers the name
  // the user confirmed, or null.
  function ask(type, id) {
    var categories = collection(type), current = id ? find(categories, id) : null;
    var dialog = app().CreateObject('Benivo.EditCustomCategoryDialog');
    var title = current ? 'Rename Category' : 'Add Category';
    dialog.Title = title;
    dialog.Heading = current ? 'Rename the category "' + current.Name + '"' : 'Name the new category';
    dialog.Action = current ? 'rename' : 'add';
    dialog.Name = current ? current.Name : '';
    dialog.CategoryId = current ? Number(current.id) : 0;
    dialog.CustomFieldCategories = categories;
    return dialog.Create() === true ? String(dialog.Name) : null;
  }
  return { list: list, refusal: refusal, fieldsIn: fieldsIn, defaultId: defaultId, add: add, rename: rename,
           remove: remove, ask: ask };
})();
