// The import's steps that need the import engine: the page names the step before it in
// `importBack`; Next says the engine is not there and stays, Back goes to that step.
function OnNavbarNext() { refuseNotYet(); }
function OnNavbarBack() { go('quorvane://provider/' + importBack); }
