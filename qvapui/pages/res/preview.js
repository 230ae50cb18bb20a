// The print-preview page's script (res://qvapui.dll/preview). The desktop prints and previews
// through its own print dialog; this page only offers printing the previewed document.
function PrintNow() { window.print(); }
function SetLayout(value) { document.body.setAttribute("layout", value); }
