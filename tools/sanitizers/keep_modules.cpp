// Linked into the sanitizer build's programs that open a window.
//
// LeakSanitizer reports when the process exits, after Mesa has unloaded its driver with the
// display. A leak whose allocating frame lies in an unloaded module prints as
// "<unknown module>", which no suppression can name, so the driver's own leaks could only be
// hidden by turning leak checks off. Keeping every module mapped until exit lets lsan.supp
// name the driver's libraries and nothing else.
extern "C" int dlclose(void*) {
    return 0;
}
