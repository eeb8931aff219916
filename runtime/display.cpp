// Text output of values: disp, the named display and the last error text.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/internal.h"
#include "runtime/ops.h"

using namespace mclrt;

namespace {

// One number as the display shows it: whole numbers without a fraction, others
// with four decimals (or in exponent form when very large or small).
std::string formatNumber(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Inf" : "-Inf";
    char buffer[64];
    const double magnitude = std::fabs(v);
    if (v == std::floor(v) && magnitude < 1e15) std::snprintf(buffer, sizeof buffer, "%.0f", v == 0 ? 0.0 : v);
    else if (magnitude >= 1e-4 && magnitude < 1e5) std::snprintf(buffer, sizeof buffer, "%.4f", v);
    else std::snprintf(buffer, sizeof buffer, "%.4e", v);
    return buffer;
}

// The rows of one page of numbers, each entry right-aligned to the widest of
// the page and set off by three blanks.
std::string numberPage(const double* x, std::size_t rows, std::size_t cols) {
    std::vector<std::string> cells(rows * cols);
    std::size_t width = 0;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        cells[k] = formatNumber(x[k]);
        width = std::max(width, cells[k].size());
    }
    std::string out;
    for (std::size_t i = 0; i < rows; ++i) {
        for (std::size_t j = 0; j < cols; ++j) {
            const std::string& cell = cells[i + j * rows];
            out.append(3 + width - cell.size(), ' ').append(cell);
        }
        out += '\n';
    }
    return out;
}

std::string textRows(const mwArray& a) {
    std::string out;
    const std::size_t R = a.rows(), C = a.cols();
    for (std::size_t i = 0; i < R; ++i) {
        for (std::size_t j = 0; j < C; ++j) out += static_cast<char>(static_cast<int>(a.get(i, j)));
        out += '\n';
    }
    return out;
}

// The disp layout; an array of more than two dimensions page by page, each
// page under its subscript "(:,:,p)".
std::string layout(const mwArray& a) {
    if (a.isUninitialized() || a.isEmpty()) return "";
    if (a.isText() && a.ndims() == 2) return textRows(a);
    const std::size_t R = a.rows(), C = a.dims()[1], pageSize = R * C, pages = a.numel() / pageSize;
    if (pages == 1) return numberPage(a.data(), R, C);
    std::string out;
    for (std::size_t p = 0; p < pages; ++p)
        out += "(:,:," + std::to_string(p + 1) + ") =\n" + numberPage(a.data() + p * pageSize, R, C);
    return out;
}

}  // namespace

void disp(const mwArray& a) {
    const std::string text = layout(a);
    if (!text.empty()) mclPrint(text);
}

void mclPrintArray(const mwArray& a, const char* name) {
    const std::string label = std::string(name) + " =";
    if (a.isUninitialized() || a.isEmpty()) mclPrint(label + " []\n");
    else if (a.isText() && a.ndims() == 2 && a.rows() == 1) mclPrint(label + " " + a.text() + "\n");
    else if (a.isScalar()) mclPrint(label + " " + formatNumber(a.get(0)) + "\n");
    else mclPrint(label + "\n" + layout(a));
}

mwArray lasterr() { return mwArray(mclLastError()); }
