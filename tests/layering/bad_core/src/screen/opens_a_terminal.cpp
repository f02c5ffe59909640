// Not built: the layering check's own test tree, a core file that talks to a terminal.
#include <termios.h>
