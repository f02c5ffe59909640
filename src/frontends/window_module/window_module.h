#pragma once
/* The one entry point of the window module (traxplot-window.so), in plain C: the program hands
   it plain data and gets a plain int back, so no C++ object or exception ever passes between the
   program's C++ runtime and the module's. The module holds the whole window host and its own
   core; nothing of the program's state is shared with it. */

#ifdef __cplusplus
extern "C" {
#endif

/* The entry point's name carries the version of this interface. */
#define TRAXPLOT_WINDOW_ENTRY_NAME "traxplot_window_run_5"

/* What the entry point returns instead of an exit status (which is 0 or more). */
enum {
    /* No display to open a window on; nothing was started. */
    TRAXPLOT_WINDOW_NO_DISPLAY = -1,
    /* The module was built for another version of traxplot; nothing was started. */
    TRAXPLOT_WINDOW_OTHER_VERSION = -2
};

/* Runs the planner in a window until it ends and returns the exit status; program_version is the
   calling program's version, which must be the module's own. session_path is the session file
   (--session), already checked by the program, or NULL for a session kept in memory only;
   session_fd is the program's descriptor of it, which holds the file's lock (-1 without one).
   save_dir is the folder F2 and F12 save in (NULL: the module chooses it as the program would),
   and make_save_dir is 1 when that folder is to be made at the first save. table is the table the
   plan is to fit as given to --table, already checked by the program, or NULL for none;
   track_width_in is --track-width in inches, or below 0 for the gauge's own. */
typedef int (*TraxplotWindowRun)(const char* program_version, const char* session_path, int session_fd,
                                 const char* save_dir, int make_save_dir, const char* table, double track_width_in);

#ifdef __cplusplus
}
#endif
