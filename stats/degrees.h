// What the F and beta functions share beside the argument check.
#pragma once

#include "runtime/mwarray.h"
#include "runtime/ops.h"

// 1 where v holds a positive integer: a valid number of degrees of freedom.
inline mwArray positiveIntegers(const mwArray& v) { return (v > mwArray(0.0)) && (v == floor(v)); }

// zeros(size(a)).
inline mwArray zerosLike(const mwArray& a) { return mwArray::zeros(a.dims()); }
