// A library without the registration entry: LoadLibraries must skip it and say so.
extern "C" int bv_plain_module_answer() { return 42; }
