// The script tests run under the address and undefined-behaviour sanitizers, without the leak
// check: JavaScriptCore keeps allocations of its own (thread data, the VM's caches) until the
// process ends, and the library is built without frame pointers, so its allocations cannot
// be told apart from ours by their stacks. The tests count the host objects scripts held
// instead (ScriptControlLifetime).
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
