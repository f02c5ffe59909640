#pragma once
// Not built: the layering check's own test tree, a core file that reaches a front-end.
#include <cmath>

#include "frontends/window/window_frontend.hpp"
