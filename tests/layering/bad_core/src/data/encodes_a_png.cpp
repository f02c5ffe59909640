// Not built: the layering check's own test tree, a core file that reaches libpng through its
// versioned folder.
#include <libpng16/png.h>
