// Statistics functions of the run-time that the analyses call as modules.
#pragma once

#include "runtime/mwarray.h"

// z = dist(w, p): z(i, j) is the Euclidean distance between row i of w (S x R)
// and column j of p (R x Q). A column count of w other than the row count of p
// raises "Inner matrix dimensions do not match.".
mwArray dist(mwArray w, mwArray p);
void initModule_dist();
void termModule_dist();
