#pragma once
// The web page's front-end: the program runs in the page's one canvas, its keys come from the
// page's key events and buttons, and its waits return to the browser (ASYNCIFY) so the page stays
// live while the program blocks as it does in the window.

namespace traxplot {

// Runs the planner in the page; when it ends, the page says so and the next key starts it again.
// Never returns while the page is open.
int RunWebFrontend();

}  // namespace traxplot
