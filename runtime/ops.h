// The operations of the matrix run-time, named after the matrix language.
//
// Shapes and rules, unless an operation says otherwise:
// - Elementwise operations take operands of equal size, or one single element
//   applied to every element of the other; other sizes raise
//   "Matrix dimensions must agree.".
// - Results are doubles; comparisons give 1 for true and 0 for false.
// - Positions and subscripts are 1-based and held as doubles.
// - Reductions without a dimension work along the first dimension whose size
//   is not 1 (dimension 1 when every size is 1); a 0-by-0 operand reduces to
//   a single value.
// - Reading an uninitialised value as an operand is an error here: the module
//   frame replaces such reads by an empty matrix before they reach an operation.
#pragma once

#include <cstdint>

#include "runtime/mwarray.h"

// ---- construction --------------------------------------------------------
mwArray colon();                                                  // the whole-dimension subscript
bool isColon(const mwArray& subscript) noexcept;
mwArray colon(const mwArray& first, const mwArray& last);         // first:last
mwArray colon(const mwArray& first, const mwArray& step, const mwArray& last);
mwArray zeros(const mwArray& rows, const mwArray& cols);
mwArray ones(const mwArray& rows, const mwArray& cols);
mwArray horzcat(std::initializer_list<mwArray> parts);
mwArray horzcat(const std::vector<mwArray>& parts);  // [parts{1}, parts{2}, ...], formed once
mwArray vertcat(std::initializer_list<mwArray> parts);

// ---- size ----------------------------------------------------------------
mwArray size(const mwArray& a);                        // the row of dimensions
mwArray size(const mwArray& a, const mwArray& dim);    // one dimension
// [rows, cols] = size(a): returns the rows; cols (when given) receives the
// product of the dimensions after the first.
mwArray size(mwArray* cols, const mwArray& a);
int lengthInt(const mwArray& a) noexcept;              // largest dimension; 0 when any is 0
mwArray length(const mwArray& a);
mwArray end(const mwArray& a, int position, int count);  // `end` in subscript position of count

// ---- elementwise arithmetic and comparison --------------------------------
mwArray operator+(const mwArray& a, const mwArray& b);  // plus
mwArray operator-(const mwArray& a, const mwArray& b);  // minus
mwArray operator-(const mwArray& a);                    // uminus
mwArray times(const mwArray& a, const mwArray& b);
mwArray rdivide(const mwArray& a, const mwArray& b);
mwArray abs(const mwArray& a);
mwArray sqrt(const mwArray& a);
mwArray atan2(const mwArray& y, const mwArray& x);
mwArray operator==(const mwArray& a, const mwArray& b);  // eq
mwArray operator!=(const mwArray& a, const mwArray& b);  // ne
mwArray operator<(const mwArray& a, const mwArray& b);   // lt
mwArray operator>(const mwArray& a, const mwArray& b);   // gt
mwArray operator<=(const mwArray& a, const mwArray& b);  // le
mwArray operator>=(const mwArray& a, const mwArray& b);  // ge
mwArray operator&&(const mwArray& a, const mwArray& b);  // and, elementwise
mwArray operator||(const mwArray& a, const mwArray& b);  // or, elementwise
mwArray operator!(const mwArray& a);                     // not, elementwise
// The condition forms: true only when the elementwise comparison holds for
// every element and is not empty.
bool eqBool(const mwArray& a, const mwArray& b);
bool neBool(const mwArray& a, const mwArray& b);
bool ltBool(const mwArray& a, const mwArray& b);
bool gtBool(const mwArray& a, const mwArray& b);
bool geBool(const mwArray& a, const mwArray& b);
bool tobool(const mwArray& a);  // not empty and every element nonzero

// ---- matrix arithmetic (runtime/linalg.cpp) -------------------------------
// a * b needs equal inner dimensions unless an operand has one element; a
// p-by-q matrix times a q-by-0 matrix is p-by-0. Otherwise the error
// "Inner matrix dimensions must agree.".
mwArray operator*(const mwArray& a, const mwArray& b);  // mtimes
// a / b: b * x = a solved as x = a * inv(b); with a scalar b, division of every
// element.
mwArray operator/(const mwArray& a, const mwArray& b);  // mrdivide
mwArray ctranspose(const mwArray& a);
mwArray diag(const mwArray& a);  // vector -> square diagonal matrix; matrix -> column of its diagonal
// The general inverse. An exactly singular matrix gives a warning on the print
// path and entries of Inf, not an error; a badly conditioned one a warning.
mwArray inv(const mwArray& a);
// The Moore-Penrose pseudo-inverse, tolerance max(size) * eps(largest singular value).
mwArray pinv(const mwArray& a);
// The full singular value decomposition a = U * S * V': returns U (S and V may
// be null when not wanted). The values
// are non-negative and non-increasing down the diagonal of S, V has
// orthonormal columns.
mwArray svd(mwArray* S, mwArray* V, const mwArray& a);
mwArray svd(const mwArray& a);  // the column of singular values
// The general eigen-decomposition a * V = V * D: returns V, D is diagonal with
// the eigenvalues in the order the solver gives them (ascending for an exactly
// symmetric a). Values are real only: a complex eigenvalue appears in D as its
// modulus and its eigenvector in V by its real part. NaN or Inf in a (as in
// svd and pinv) is an error.
mwArray eig(mwArray* D, const mwArray& a);
mwArray norm(const mwArray& a);  // 2-norm: Euclidean length of a vector, largest singular value of a matrix
mwArray corrcoef(const mwArray& a);  // Pearson correlations between the columns (a vector is one variable)
// (runtime/norms.cpp) norm(a, p) for p = 1, 2 or Inf: a vector's own p-norm, or
// the matrix norm (largest column sum of magnitudes, largest singular value,
// largest row sum of magnitudes). NaN in a gives NaN; an empty a gives 0.
mwArray norm(const mwArray& a, const mwArray& p);
// (runtime/nullspace.cpp) null(a, 'r'): the rational basis of the null space of
// the m x n matrix a, n x (n - r), from its reduced row echelon form (the pivot
// of largest magnitude in each column, the first on ties; an entry counts as
// zero at or below max(m, n) * eps * norm(a, Inf)). Column t belongs to the
// t-th non-pivot column f: 1 in row f, 0 in the rows of the other non-pivot
// columns, and in the row of each pivot column the negated reduced entry in
// that pivot's row and column f. n x 0 when every column has a pivot. NaN or
// Inf in a, or another option than 'r', is an error; so is an a whose
// norm(a, Inf) overflows, or whose reduction overflows.
mwArray null(const mwArray& a, const mwArray& option);

// ---- reductions -----------------------------------------------------------
mwArray sum(const mwArray& a);
mwArray sum(const mwArray& a, const mwArray& dim);
mwArray cumsum(const mwArray& a);
mwArray prod(const mwArray& a);
mwArray mean(const mwArray& a);
// std of the matrix language (the name `std` belongs to the C++ library):
// normalised by N - 1, 0 for a single value.
mwArray stdev(const mwArray& a);
mwArray any(const mwArray& a);
// Largest (smallest) element along the first non-singleton dimension.
mwArray max(const mwArray& a);
mwArray min(const mwArray& a);
// Elementwise larger (smaller) of two operands, with scalar expansion.
mwArray max(const mwArray& a, const mwArray& b);
mwArray min(const mwArray& a, const mwArray& b);
// [m, index] = min(a, [], dim) / max(a, [], dim): the positions along dim,
// the lowest position on ties. `b` must be empty.
mwArray max(mwArray* index, const mwArray& a, const mwArray& b, const mwArray& dim);
mwArray min(mwArray* index, const mwArray& a, const mwArray& b, const mwArray& dim);

// ---- finding, sorting and sets --------------------------------------------
mwArray find(const mwArray& a);  // positions of nonzero elements, column-major
// [rows, cols] = find(a): the row numbers of the nonzero elements, column by
// column, top to bottom; cols (when given) receives their column numbers. Both
// are columns, or rows when a is a single row.
mwArray find(mwArray* cols, const mwArray& a);
// Ascending and stable, NaN after every number, along the first non-singleton
// dimension; index (when given) receives the 1-based positions in the input's shape.
mwArray sort(mwArray* index, const mwArray& a);
mwArray sort(const mwArray& a);
// The rows of a two-dimensional table in ascending order of the given column
// (a vector of columns: ties on one go to the next), stable, NaN after every
// number; index (when given) receives the permutation as a column, so that the
// sorted table is a(index, :). A table with no rows has nothing to sort: it is
// returned as it is, with a 0-by-1 permutation, whatever the column; a column
// beyond the width of a table with rows is an index error.
mwArray sortrows(mwArray* index, const mwArray& a, const mwArray& column);
// The distinct values in ascending order: a row for a row input, a column otherwise.
mwArray unique(const mwArray& a);
// The distinct values of a that are not in b, ascending, in the orientation unique gives a.
mwArray setdiff(const mwArray& a, const mwArray& b);

// ---- special values and functions (runtime/special.cpp) -------------------
mwArray isnan(const mwArray& a);  // 1 where an element is NaN
mwArray floor(const mwArray& a);  // elementwise, towards -Inf; NaN and infinities as they are
// betainc(x, a, b): the regularised incomplete beta function I_x(a, b),
// elementwise, with scalar expansion. NaN where an argument is NaN or outside
// its domain (x in [0, 1], a and b not negative and not both 0).
mwArray betainc(const mwArray& x, const mwArray& a, const mwArray& b);

// ---- histogram (runtime/hist.cpp) ------------------------------------------
// [counts, centers] = hist(y, bins): the number of elements of y in each bin,
// and the bins' centres, both rows. A scalar `bins` of n (a positive integer)
// makes n bins of equal width that span the smallest to the largest value of y
// (all values equal, or none: bins of width 1 around that value, or around 0);
// a vector gives the centres themselves, ascending, with the boundaries halfway
// between neighbours. The first and last bins reach below and above every
// value, a value on a boundary counts in the lower bin, and NaN counts nowhere.
mwArray hist(mwArray* centers, const mwArray& y, const mwArray& bins);

// ---- formatted text output (runtime/format.cpp) ----------------------------
// fprintf(format, values): the format written to the print path with each
// conversion (%d %i %u %f %e %g %E %G %x %o %c %s, with flags, width and
// precision; %% a percent sign) taking the next element of values, column by
// column. The format is used again while elements remain and ends at the first
// conversion that finds none. The escapes of the text are those of its source.
void fprintf(const mwArray& format, const mwArray& values);
void fprintf(const mwArray& format);

// ---- random numbers (process-wide generator) -------------------------------
// Uniform on the open interval (0, 1). The generator starts, when the process
// loads the run-time, in one fixed state, so a fresh process repeats its draws;
// every draw advances it and nothing in the libraries reseeds it. The generator
// is std::mt19937_64 started at seed 5489 (runtime/random.cpp); each value is
// k * 2^-53 for 53 random bits k, never 0 or 1.
mwArray rand(const mwArray& rows, const mwArray& cols);
void mclRandSeed(std::uint64_t seed);  // for tests and callers that want a known state

// ---- text output (runtime/display.cpp) --------------------------------------
// disp: the value on standard output through the print handler: a text row by
// row, numbers in right-aligned columns, an empty (or uninitialised) value as
// nothing at all.
void disp(const mwArray& a);
// mclPrintArray: the display of a value under its name: "name = 5" on one line
// for a single number or a one-row text, "name = []" for an empty value, and
// "name =" followed by the disp layout otherwise.
void mclPrintArray(const mwArray& a, const char* name);
// lasterr: the run-time's last error text, as a text value.
mwArray lasterr();

// ---- errors from modules --------------------------------------------------
// mlxError: raise an error whose message is the given text.
[[noreturn]] void error(const mwArray& message, const char* file, int line);
#define mlxError(message) ::error((message), __FILE__, __LINE__)
