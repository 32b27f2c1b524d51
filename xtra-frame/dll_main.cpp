// A module's DLL entry: loading and unloading need no work, since the class table is
// constant data and the count of live interface objects starts at 0.
extern "C" int __stdcall DllMain(void*, unsigned long, void*) { return 1; }
