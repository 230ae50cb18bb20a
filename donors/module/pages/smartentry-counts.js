// How the SmartEntry pages say what a save writes or wrote: gifts and new donors counted apart,
// as "2 gifts and 1 donor" with the verb that goes with them.
// `verbs` is the verb's [singular, plural] ('is', 'are'); `noun` names what none of either is.
function entryCountsText(gifts, donors, verbs, noun) {
  function counted(n, what) { return n + ' ' + what + (n === 1 ? '' : 's'); }
  var parts = [];
  if (gifts > 0) parts.push(counted(gifts, 'gift'));
  if (donors > 0) parts.push(counted(donors, 'donor'));
  if (!parts.length) parts.push(counted(0, noun));
  var one = parts.length === 1 && (gifts + donors === 1);
  return parts.join(' and ') + ' ' + verbs[one ? 0 : 1];
}
