// Leak-checked (sanitizer) builds of the executable: what system libraries we
// do not own keep at exit is not ours to report (the D-Bus client SDL opens,
// Mesa's GL drivers in their "dri" folder). A leak is skipped only when its
// allocation stack passes through one of them; the game's own leaks stay
// errors.
#if defined(__SANITIZE_ADDRESS__)
// The leak checker's own bookkeeping of dynamic thread-local blocks goes stale
// when glibc grows a thread's TLS vector after Mesa and its LLVM have loaded
// (seen at the exit of a first windowed start), and its tracer then crashes
// while scanning the main thread, failing a clean run. Dynamic TLS blocks are
// ordinary heap blocks reachable from the thread, so the heap scan still sees
// what they point to; ASAN_OPTIONS in the environment overrides this.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:/dri/\n";
}
#endif
