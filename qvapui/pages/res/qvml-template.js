// The add-in page template (res://qvapui.dll/qvml-@KIND@): an add-in page includes it at the
// top of its body; it writes the add-in folder's scripts and the page's body element.
var qvml__includeDir = "../UI/Qvml";
document.write('<script src="' + qvml__includeDir + '/Common/qvml.inc"></scr' + 'ipt>');
document.write('<script src="' + qvml__includeDir + '/@FOLDER@/@FOLDER@.inc"></scr' + 'ipt>');
document.write('<body type="@KIND@"@EXTRA@ onkeydown="qvml__pageTabHandler(event)" onresize="qvml__pageResizeHandler(event)"' +
               ' style="margin-top:0; margin-left:0; display:block; behavior:url(' + qvml__includeDir + '/Controls/Body.htc)">');
