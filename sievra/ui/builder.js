// What the list builder's pages share: leaving them. Another of the builder's pages keeps the
// run; any other page (a toolbar button, Back, a link) ends it, asking first when the list has
// unsaved changes, so that a new list can be started afterwards.
function OnPageNavigateAway(url, allow) {
  var ok = true;
  try { ok = !!builderContext().LeaveTo(String(url)); } catch (e) { ok = true; }
  if (allow && typeof allow === 'object') allow.value = ok;
  return ok;
}
