// What the list builder's pages share: leaving them. Another of the builder's pages keeps the
// run; any other page (a toolbar button, Back, a link) ends it, asking first when the list has
// unsaved changes, so that a new list can be started afterwards.
function OnPageNavigateAway(url, allow) {
  var ok = true;
  try { ok = !!builderContext().LeaveTo(String(url)); } catch (e) { ok = true; }
  if (allow && typeof allow === 'object') allow.value = ok;
  return ok;
}
// A builder page reached again (Back) after its run ended has no list to show: it says so and
// offers only the way to the lists' overview.
function builderRunning() {
  if (builderContext().InProcess) return true;
  var parts = document.body.children;
  for (var i = 0; i < parts.length; i++) if (parts[i].id !== 'message') parts[i].style.display = 'none';
  showError(new Error('No SmartList is being built.'));
  byId('message').appendChild(button('SmartLists', function () { go('quorvane://sievra/list-overview'); }));
  return false;
}
