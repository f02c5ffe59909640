// Not built: the layering check's own test tree, a core file that reaches the wide curses.
#include <ncursesw/curses.h>
