// The keyboard walk the toolbar and task menu pages share (res://qvapui.dll/focus-walk): from
// `start`, the numbers 0 to count - 1 in turn, cyclically, in `step`'s direction (trying `start`
// itself first when `tryCurrent`), until `take` accepts one (True). A walk that comes back to
// `start` answers True as well; one that never does (a start outside the numbers) is stopped
// once the list of the numbers it visited passes 100 characters, shown, and answers False.
function qvml__WalkFocus(start, step, count, tryCurrent, take) {
  var n = tryCurrent ? start : (start + step + count) % count, visited = "";
  for (;;) {
    visited += (visited ? "," : "") + n;
    if (visited.length > 100) {
      try { window.external.Shell.MsgBox("check triggered: " + visited); } catch (e) { }
      return false;
    }
    if (take(n)) return true;
    n = (n + step + count) % count;
    if (n === start) return true;
  }
}
