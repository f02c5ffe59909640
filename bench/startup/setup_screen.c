/* The setup screen's work in plain C11, the floor a start of traxplot is measured against: read
   the key script (a file, or standard input for "-"), clear an 80 x 25 text grid over a 640 x 200
   canvas, write the title and the first menu into both (8 x 8 glyphs from a made-up font), take
   the keys up to the first Enter, and end the run on the empty answer. Libc only, no tuning.
     setup_screen --keys FILE */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { Columns = 80, Rows = 25, Width = 640, Height = 200 };

struct Screen {
    char text[Rows][Columns];
    unsigned char *canvas;
    int row, column;
    unsigned char font[256][8];
};

static void MakeFont(struct Screen *screen) {
    for (int c = 0; c < 256; ++c) {
        for (int line = 0; line < 8; ++line) screen->font[c][line] = (unsigned char)(c * 37 + line * 11);
    }
}

static void PutCharacter(struct Screen *screen, char c) {
    if (c == '\n' || screen->column == Columns) {
        screen->column = 0;
        if (++screen->row == Rows) screen->row = Rows - 1;
        if (c == '\n') return;
    }
    screen->text[screen->row][screen->column] = c;
    for (int line = 0; line < 8; ++line) {
        unsigned char bits = screen->font[(unsigned char)c][line];
        unsigned char *pixel = screen->canvas + (size_t)(screen->row * 8 + line) * Width + screen->column * 8;
        for (int x = 0; x < 8; ++x) pixel[x] = (bits >> (7 - x)) & 1 ? 7 : 0;
    }
    ++screen->column;
}

static void Print(struct Screen *screen, const char *text) {
    for (; *text; ++text) PutCharacter(screen, *text);
}

int main(int argc, char **argv) {
    if (argc != 3 || strcmp(argv[1], "--keys") != 0) {
        fprintf(stderr, "usage: setup_screen --keys FILE\n");
        return 2;
    }
    FILE *keys = strcmp(argv[2], "-") == 0 ? stdin : fopen(argv[2], "rb");
    if (keys == NULL) {
        perror(argv[2]);
        return 2;
    }
    char script[4096];
    size_t length = fread(script, 1, sizeof script, keys);

    struct Screen *screen = calloc(1, sizeof *screen);
    if (screen == NULL) return 2;
    screen->canvas = calloc(Width, Height);
    if (screen->canvas == NULL) return 2;
    memset(screen->text, ' ', sizeof screen->text);
    MakeFont(screen);
    Print(screen, "T R A X   P L O T t e r\nby  Ostrovane,  May, 1986\n\nVersion 8.770 - 9/18/92\n\n\n");
    Print(screen, "Select video screen mode:\n\n1 = 40 character mode\n2 = 80 character mode\n");
    Print(screen, "9 = Demo track plan mode\n\nSelect (1,2 or 9, else Quit) ? ");

    char answer[256];
    size_t typed = 0;
    for (size_t i = 0; i < length && script[i] != '\n'; ++i) {
        if (typed + 1 < sizeof answer) answer[typed++] = script[i];
        PutCharacter(screen, script[i]);
    }
    answer[typed] = '\0';
    int status = typed == 0 ? 0 : 1;  /* anything but the empty answer would go on to the gauges */
    free(screen->canvas);
    free(screen);
    return status;
}
