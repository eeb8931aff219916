// The analysis function of Tolvane and its hooks.
#pragma once

#include "runtime/mwarray.h"

// [A, iflag] = MinimalSet(S): the rational null-space basis of S, one vector
// per row, reduced by pairwise elimination to minimal sets, then scaled and
// oriented; iflag is 1 when the passes settled, 0 when the pass limit ended them.
mwArray MinimalSet(mwArray* iflag, mwArray S);
void initModule_MinimalSet();
void termModule_MinimalSet();

// Steps after the basis, on any matrix of rows A: the elimination passes, then
// the scaling and orientation of every row. Not a module (MinimalSet reaches no
// other module): the part of MinimalSet that works on rows, callable on rows
// that no network gives.
mwArray ReduceRows(mwArray* iflag, mwArray A);
