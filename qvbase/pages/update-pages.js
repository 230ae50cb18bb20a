// What the update wizard's pages share: the dialog's buttons (plain buttons that keep the ids
// and members of the framework's push button: Enabled, Caption, DefaultButton), the dialog
// clipboard, and the progress bar of three pixels per percent.
var App = window.external;
var Updates = App.Modules.Updates;
var HostDialog = App.Shell.Dialog;

function Button(id) {
  var b = document.getElementById(id);
  if (!b.qvbase__Wired) {
    b.qvbase__Wired = true;
    Object.defineProperty(b, "Enabled", { get: function () { return !this.disabled; }, set: function (v) { this.disabled = !v; } });
    Object.defineProperty(b, "Caption", { get: function () { return this.textContent; }, set: function (v) { this.textContent = v; } });
    Object.defineProperty(b, "DefaultButton", {
      get: function () { return this.classList.contains("default"); },
      set: function (v) { if (v) this.classList.add("default"); else this.classList.remove("default"); }
    });
  }
  return b;
}
function Show(id, shown) { document.getElementById(id).style.display = shown ? "" : "none"; }
function SetText(id, text) { document.getElementById(id).textContent = text; }
function ClipValue(name) { try { return HostDialog.ClipBoard["get:Value"](name); } catch (e) { return null; } }
function SetClipValue(name, value) { HostDialog.ClipBoard["put:Value"](name, value); }
function DrawBar(id, percent) {
  if (percent > 100) percent = 100;
  document.getElementById(id).style.width = Math.floor(percent * 3) + "px";
}
function CloseWith(value) {
  HostDialog.ReturnValue = value;
  HostDialog.Close();
}
function DoEvents() { try { App.Shell.DoEvents(); } catch (e) { } }
