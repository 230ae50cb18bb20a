// The label editor (KXLABEL.Editor, the page's <bv-kxlabel id="Labels1">) on the labels and
// envelopes pages: the sheet or envelope the page prints on handed to the editor's properties
// (in twips, 1440 an inch), one RTF text per label made with the editor's RTF tools (the lines
// and postal barcode the page's own print shows), laid out by PreviewLabels or PreviewEnvelopes
// with its progress in the mailing's progress window, whose Cancel stops the run. The user then
// edits the laid-out document, saves it (Save, SaveAs) and prints it (PrintLabels) there.
// Nothing of the mailing changes until the labels are printed.
var kTwipsPerInch = 1440;
function twips(inches) { return Math.round(inches * kTwipsPerInch); }
// The printer's paper codes of the sizes the sheets and envelopes are cut for.
var kPaperCodes = { '5160': 1, '5161': 1, '5162': 1, '5163': 1, 'L7160': 9,
                    'envelope-1': 20, 'envelope-2': 19, 'envelope-3': 38, 'envelope-4': 37, 'envelope-5': 27, 'envelope-6': 28 };
// The editor's properties for labels on `sheet` (one of `labelSheets`) from the place the user
// chose (row and column from 1), row by row or column by column: the labels' box on the paper as
// the page's own print places it, the right and bottom margins what the labels leave free.
function labelSheetProperties(sheet, row, column, byColumns) {
  var width = twips(sheet.paper.width), height = twips(sheet.paper.height);
  var left = twips(sheet.left), top = twips(sheet.top), labelWidth = twips(sheet.width), labelHeight = twips(sheet.height);
  var gapAcross = twips(sheet.columnGap), gapDown = twips(sheet.rowGap);
  return {
    LabelId: sheet.id, LabelDisplay: sheet.name, PaperSize: kPaperCodes[sheet.id] || 1, PaperOrientation: 1,
    PageWidth: width, PageHeight: height, PageMarginLeft: left, PageMarginTop: top,
    PageMarginRight: Math.max(0, width - left - sheet.across * labelWidth - (sheet.across - 1) * gapAcross),
    PageMarginBottom: Math.max(0, height - top - sheet.down * labelHeight - (sheet.down - 1) * gapDown),
    LabelsAcross: sheet.across, LabelsDown: sheet.down, LabelWidth: labelWidth, LabelHeight: labelHeight,
    LabelHorizontalSpacing: gapAcross, LabelVerticalSpacing: gapDown,
    LabelStartHorizontal: column, LabelStartVertical: row, LabelPrintOrientation: byColumns ? 1 : 0, LabelVerticalAlignment: 0
  };
}
// The editor's properties for envelopes of `size` (one of `envelopeSizes`), laid across the
// paper: the return address in the corner `edge` inches in, the addressee where the page's own
// print puts it (below the return address's block, 40% of the printable width in).
function envelopeProperties(size, edge, returnBlock) {
  var at = twips(edge);
  return {
    Envelope_Id: size.id, PaperSize: kPaperCodes['envelope-' + size.id] || 20, PaperOrientation: 2,
    PageWidth: twips(size.width), PageHeight: twips(size.height),
    Envelope_ReturnAddress_Top: at, Envelope_ReturnAddress_Left: at,
    Envelope_Addressee_Top: twips(edge + returnBlock), Envelope_Addressee_Left: twips(edge + 0.4 * (size.width - 2 * edge))
  };
}
function setProperties(editor, properties) {
  for (var name in properties) if (properties.hasOwnProperty(name)) editor[name] = properties[name];
}
// A barcode drawn as SVG (rectangles in the units of its viewBox) as a PNG picture for the
// rich text, `width` × `height` inches: { hex, widthTw, heightTw }; null for no barcode.
function barcodePicture(svg, width, height) {
  if (!svg) return null;
  var doc = new DOMParser().parseFromString(svg, 'image/svg+xml'), box = (doc.documentElement.getAttribute('viewBox') || '').split(/\s+/).map(Number);
  if (box.length !== 4 || !(box[2] > 0) || !(box[3] > 0)) return null;
  // Drawn at 300 dots an inch of the size it prints at, so that its bars stay sharp.
  var scale = Math.max(1, Math.round(width * 300 / box[2])), canvas = document.createElement('canvas'), g = canvas.getContext('2d');
  canvas.width = Math.ceil(box[2] * scale);
  canvas.height = Math.ceil(box[3] * scale);
  g.fillStyle = '#fff';
  g.fillRect(0, 0, canvas.width, canvas.height);
  g.fillStyle = '#000';
  Array.prototype.forEach.call(doc.getElementsByTagName('rect'), function (r) {
    var v = function (name) { return Number(r.getAttribute(name)) || 0; };
    g.fillRect((v('x') - box[0]) * scale, (v('y') - box[1]) * scale, v('width') * scale, v('height') * scale);
  });
  var bytes = atob(canvas.toDataURL('image/png').split(',')[1]), hex = [];
  for (var i = 0; i < bytes.length; i++) hex.push(('0' + bytes.charCodeAt(i).toString(16)).slice(-2));
  return { hex: hex.join(''), widthTw: twips(width), heightTw: twips(height) };
}
// One label's RTF text, made on the RTF tools' own document: the address lines in Arial of
// `points`, the barcode picture below them (above them when `barcodeFirst`).
function labelRtf(tools, lines, points, picture, barcodeFirst) {
  tools.Reset();
  var pict = picture ? '{\\pict\\pngblip\\picwgoal' + picture.widthTw + '\\pichgoal' + picture.heightTw + ' ' + picture.hex + '}' : '';
  if (pict && barcodeFirst) tools.AddRtf('{\\rtf1\\ansi' + pict + '}');
  tools.InsertText((pict && barcodeFirst ? '\n' : '') + lines.join('\n'), tools.CreateFont('Arial', points));
  if (pict && !barcodeFirst) tools.AddRtf('{\\rtf1\\ansi\\par' + pict + '}');
  return text(tools.Rtf);
}
// The run of the editor under way: the progress window (null when the program's dialog is in
// use by another window), the counts it shows, and whether the editor said it was cancelled.
var editorRun = null;
function openEditorProgress(description) {
  var shell = app().Shell, dialog = shell.Dialog;
  if (dialog.IsOpen) return null;
  var d = donorServices().Dialogs.NewDialog('printmailing-progress');
  d.Description = description;
  d.Create();
  dialog.WaitUntilInitialized(1000);
  d.ShowCancelButton(true);
  return {
    // Shows `what`, lets the window take the user's Cancel, and answers whether it is still open.
    show: function (what) { d.UpdateProgress(escapeHtml(what)); shell.DoEvents(); return !!dialog.IsOpen; },
    close: function () { if (dialog.IsOpen) dialog.Close(); }
  };
}
function editorProgress(what) {
  if (!editorRun || !editorRun.progress || editorRun.stopping) return;
  if (!editorRun.progress.show(what)) { editorRun.stopping = true; Labels1.Cancel(); }
}
function Labels1_SetupCount(count) {
  if (editorRun) editorProgress((editorRun.envelopes ? 'Envelope ' : 'Sheet ') + text(count && count.value !== undefined ? count.value : count) + ' of ' + editorRun.tables + ' laid out');
}
function Labels1_FillInCount(count) {
  if (editorRun) editorProgress((editorRun.envelopes ? 'Envelope ' : 'Label ') + text(count && count.value !== undefined ? count.value : count) + ' of ' + editorRun.labels + ' filled in');
}
function Labels1_Cancel() { if (editorRun) editorRun.cancelled = true; }
// Lays `labels` (RTF texts) out in the editor, fresh, with `properties`, through `preview`
// ('PreviewLabels' or 'PreviewEnvelopes'); `tables` is how many tables the run builds. Answers
// whether the run went to its end; a failure of the editor or a cancelled run is said in the
// page's message line, with `refusal(e)` giving the words for an error the editor raised (the
// editor closed again), a cancelled run with the editor showing what it had done.
function layOutInEditor(labels, properties, preview, tables, refusal) {
  byId('editorpart').style.display = '';
  var editor = Labels1;
  editor.Reset(true);
  setProperties(editor, properties);
  labels.forEach(function (rtf) { editor.AddLabel(rtf); });
  var envelopes = preview === 'PreviewEnvelopes', ok = false;
  var run = editorRun = { envelopes: envelopes, tables: tables, labels: labels.length, cancelled: false, stopping: false, progress: null };
  try {
    run.progress = openEditorProgress(envelopes ? 'Laying out the envelopes' : 'Laying out the labels');
    editor[preview]();
    ok = true;
  } catch (e) {
    if (e && e.name === 'QuorvaneStop') throw e;
    // What the editor refused leaves it closed: it holds nothing the user asked for.
    byId('editorpart').style.display = 'none';
    showError({ message: refusal(e) });
  } finally {
    editorRun = null;
    if (run.progress) run.progress.close();
  }
  if (ok && run.cancelled) {
    showError({ message: (envelopes ? 'The envelopes were' : 'The labels were') + ' not all laid out: the run was cancelled. ' +
                         'The editor shows what was done; press "Preview and edit..." to lay them all out again.' });
    return false;
  }
  if (ok) byId('editorpart').scrollIntoView({ block: 'start' });
  return ok;
}
// How many labels or envelopes the editor has laid out (0 until a run went to its end).
var editorLabels = 0;
// The labels or envelopes as the editor holds them printed; the mailing counts them as printed
// once there is a printer to print on.
function printFromEditor() {
  try {
    clearError();
    var j = mailingJob();
    Labels1.PrintLabels();
    if (!Labels1.PrintSettings.HasDefaultPrinter) return;
    if (j && editorLabels) setSetting(j, 'mailing-printed', String(editorLabels));
    byId('finish').style.display = '';
  } catch (e) { showError(e); }
}
function closeEditor() {
  try { Labels1.Reset(true); } catch (e) { showError(e); }
  byId('editorpart').style.display = 'none';
}
function saveEditor(as) {
  try { if (as) Labels1.SaveAs(); else Labels1.Save(); } catch (e) { showError(e); }
}
