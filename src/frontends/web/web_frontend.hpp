#pragma once
// The web page's front-end: the program runs in the page's one canvas, its keys come from the
// page's key events and buttons, and the browser's own loop steps it a tick at a time, so the page
// stays live and nothing in it waits.

namespace traxplot {

// Sets the planner up in the page and returns; the page's ticks run it from then on. When it
// ends, the page says so and the next key starts it again.
int RunWebFrontend();

}  // namespace traxplot
