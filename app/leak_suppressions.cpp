// Leak-checked (sanitizer) builds of the executable: what system libraries we
// do not own keep at exit is not ours to report (the D-Bus client SDL opens,
// Mesa's GL drivers in their "dri" folder). A leak is skipped only when its
// allocation stack passes through one of them; the game's own leaks stay
// errors.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:/dri/\n";
}
#endif
