// The dialog marker (res://qvapui.dll/inc-dialog): a dialog page includes it instead of the
// page library, which then takes the dialog context.
var qvml_InternalDialog = window.external.Shell.Dialog;
document.write('<script src="res://qvapui.dll/inc"></scr' + 'ipt>');
