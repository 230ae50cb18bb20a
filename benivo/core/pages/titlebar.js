// What every title bar page shares: the shell hands it the page's title, shown as text (never
// markup) in its "titletext" cell beside the bar's own heading.
function SetTitleText(Text) { document.getElementById("titletext").textContent = Text; }
