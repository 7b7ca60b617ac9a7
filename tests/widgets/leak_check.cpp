// Fontconfig parses its configuration once and keeps it for the life of the process; it frees it
// only when asked to shut down, which a program that may still draw text never does. The leak
// check leaves those blocks out; every other leak still fails the run.
// The leak checker asks for this hook by its reserved name.
extern "C" __attribute__((visibility("default"))) const char*
__lsan_default_suppressions() { // NOLINT(bugprone-reserved-identifier)
    return "leak:libfontconfig.so\n";
}
