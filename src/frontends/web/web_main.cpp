// The web build's entry point: the page has no command line, only the interactive planner.
#include "frontends/web/web_frontend.hpp"

int main() { return traxplot::RunWebFrontend(); }
