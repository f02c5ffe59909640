/* The floor of a start: a dynamically linked "hello", what any program on this machine pays
   before it does any work of its own. */
#include <stdio.h>

int main(void) {
    puts("hello");
    return 0;
}
