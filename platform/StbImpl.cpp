// The one place where the stb single-file libraries are compiled.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
