// What the lists' place says while the user has none: the table's headings alone say nothing.
var kNoSmartLists = 'There are no SmartLists yet. To make one, click New SmartList.';
// The list of the user's SmartLists with their actions (open, edit, copy, its criteria; on the
// manage page rename and delete too), shared by the overview and the manage page.
function listTable(manage) {
  var table = byId('lists'), none = byId('nolists'), count = 0;
  table.textContent = '';
  table.appendChild(row(['Name', 'Type', 'Category', 'Description', '']));
  var lists = manager().GetLists(app().Security.CurrentUser.id);
  each(lists, function (l) {
    count++;
    var actions = document.createElement('span');
    var id = l.id;
    actions.appendChild(button('Open', function () { go('quorvane://sievra/list-browse-list?id=' + id); }));
    actions.appendChild(button('Edit', function () { manager().Builder.EditList(id); }));
    actions.appendChild(button('Copy', function () {
      var d = sievra().Dialogs.NewDialog('copysmartlist');
      d.FromId = id; d.FromName = l.Name; d.Title = 'Copy a SmartList';
      d.Create();
      listTable(manage);
    }));
    actions.appendChild(button('Criteria', function () {
      var d = sievra().Dialogs.NewDialog('viewcriteria');
      d.FromId = id; d.FromName = l.Name; d.Title = 'SmartList Criteria';
      d.Create();
    }));
    if (manage) {
      actions.appendChild(button('Rename', function () { sievra().Dialogs.RenamePersonalList(id); listTable(manage); }));
      actions.appendChild(button('Delete', function () { sievra().Dialogs.DeletePersonalList(id); listTable(manage); }));
    }
    table.appendChild(row([l.Name, manager().ListTypeToName(l.ContentType), l.Category, l.Description, actions]));
  });
  table.style.display = count ? '' : 'none';
  none.textContent = count ? '' : kNoSmartLists;
  none.style.display = count ? 'none' : 'block';
}
function createList() { try { manager().Builder.CreateList(); } catch (e) { showError(e); } }
