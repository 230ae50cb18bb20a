// The criterion pages of the builder: the criteria of the list's type and the common ones,
// grouped as the builder schema groups them; the criterion editor shows the chosen one's panel
// (checked list, amounts, numbers, dates with their ranges, text match, yes or no), and OK
// adds the criterion to the set named on the clipboard (or changes the one it names).
var categories = {};  // id → the category's element of the builder schema

function schemaDom() { return sievra().Schema.Dom; }
function allowed(operation) {
  if (!operation) return true;
  try { return !!app().Security.IsAllowed(operation); } catch (e) { return true; }
}
function fillCategories(list) {
  var dom = schemaDom(), select = byId('category');
  select.textContent = '';
  var none = document.createElement('option'); none.value = ''; none.textContent = '(choose a criterion)'; select.appendChild(none);
  var types = [String(list.ContentType), 'common'];
  types.forEach(function (type) {
    var groups = dom.selectNodes("/builder/action/type[@id='" + type + "']/groups/group");
    for (var g = 0; g < groups.length; g++) {
      var group = groups.item(g), gid = group.getAttribute('id');
      if (gid === 'donotshow' || !allowed(group.getAttribute('operation'))) continue;
      var nodes = dom.selectNodes("/builder/action/type[@id='" + type + "']/category[@group='" + gid + "']");
      if (!nodes.length) continue;
      var og = document.createElement('optgroup'); og.label = group.getAttribute('name');
      for (var i = 0; i < nodes.length; i++) {
        var n = nodes.item(i), o = document.createElement('option');
        o.value = n.getAttribute('id');
        o.textContent = n.selectSingleNode('name').text;
        categories[o.value] = n;
        og.appendChild(o);
      }
      select.appendChild(og);
    }
  });
}
function editedFilter() {
  if (clipValue('action') !== 'edit') return null;
  var set = clipValue('list').FilterSets.GetItemId(Number(clipValue('filtersetid')));
  return set.filters.GetItemById(Number(clipValue('filterid')));
}
function pick() {
  try {
    byId('message').style.display = 'none';
    var node = categories[byId('category').value];
    if (node) QBD.SetCategory(node); else QBD.ClearCategory();
    byId('about').textContent = node ? node.selectSingleNode('name').text + ': set what it must match below.' : '';
  } catch (e) { showError(e); }
}
function init() {
  try {
    var list = clipValue('list');
    QBD.Initialize(app(), String(list.ContentType));
    fillCategories(list);
    var f = editedFilter();
    if (f) {
      byId('category').value = f.Filter;
      pick();
      QBD.SetContext(f.Context);
    }
  } catch (e) { showError(e); }
}
// What stops OK: the editor's word on the inputs; but a text match is complete whatever its
// text, so an empty one goes into the set as a criterion without a value.
function inputProblem() {
  var node = categories[byId('category').value];
  if (node && node.getAttribute('type') === 'match' && QBD.IsComplete()) return '';
  return QBD.InputProblem();
}
function ok() {
  try {
    var problem = inputProblem();
    if (problem) throw new Error(problem);
    var key = String(QBD.GetCategoryId()), context = String(QBD.GetContext());
    // The filter keeps the category's id in front of what the editor gives.
    var data = context.length > key.length ? context.substring(key.length + 1) : '';
    var description = String(QBD.GetFormattedDescription());
    var list = clipValue('list'), set = list.FilterSets.GetItemId(Number(clipValue('filtersetid')));
    var f = editedFilter();
    if (f) {
      f.Context = context; f.Description = description;
      set.IsDirty = true; closeDialog(true); return;
    }
    var added = set.filters.Add(key, data, description, QBD.GetCategoryModuleId(), QBD.GetCategoryModuleDisplay());
    if (added) { set.IsDirty = true; closeDialog(true); }
  } catch (e) { showError(e); }
}
// A change of the criterion's inputs answers the message about the inputs before.
function QBD_Changed() { var m = byId('message'); if (m) m.style.display = 'none'; }
window.addEventListener('load', init);
