// The front-end tests load the engine library itself, built without the sanitizers, into this
// sanitized program. The leak check's record of that library's thread-local block comes out
// wrong, and reading it as a root of live memory crashes the check at exit. So thread-local
// storage is not read as roots; the engines it points to are freed before the check runs
// (thread-local objects are destroyed before the program's exit handlers), so no leak hides.
extern "C" const char* __lsan_default_options() { return "use_tls=0"; }

// The C library keeps the text of the last failed library load in thread-local storage, which is
// no longer read as a root: that buffer is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:_dlerror_run\n"; }
