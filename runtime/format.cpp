// Formatted text output through the print path.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/internal.h"
#include "runtime/ops.h"

using namespace mclrt;

namespace {

// One segment of a format: literal text, or a conversion with its C pattern
// ("%-13.8" and the conversion character).
struct Segment {
    std::string text;
    char conversion = 0;  // 0 for literal text
};

std::vector<Segment> parse(const std::string& format) {
    std::vector<Segment> segments;
    std::string literal;
    for (std::size_t k = 0; k < format.size(); ++k) {
        if (format[k] != '%') {
            literal += format[k];
            continue;
        }
        if (k + 1 < format.size() && format[k + 1] == '%') {
            literal += '%';
            ++k;
            continue;
        }
        std::size_t j = k + 1;
        while (j < format.size() && std::string("-+ #0").find(format[j]) != std::string::npos) ++j;
        while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) ++j;
        if (j < format.size() && format[j] == '.') {
            ++j;
            while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) ++j;
        }
        if (j >= format.size() || std::string("diufFeEgGxXocs").find(format[j]) == std::string::npos) {
            literal += format.substr(k, j - k);  // not a conversion: written as it stands
            k = j - 1;
            continue;
        }
        if (!literal.empty()) segments.push_back({literal, 0});
        literal.clear();
        segments.push_back({format.substr(k, j - k), format[j]});
        k = j;
    }
    if (!literal.empty()) segments.push_back({literal, 0});
    return segments;
}

template <class... T>
std::string cFormat(const std::string& pattern, T... value) {
    const int size = std::snprintf(nullptr, 0, pattern.c_str(), value...);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0) + 1, '\0');
    std::snprintf(&out[0], out.size(), pattern.c_str(), value...);
    out.resize(out.size() - 1);
    return out;
}

// One number by one conversion. Infinities and NaN are written as Inf, -Inf
// and NaN in the conversion's width; an integer conversion of a number that is
// not an integer uses the exponential form.
std::string convert(const Segment& p, double v) {
    const std::string pattern = p.text;
    if (p.conversion == 'c' || p.conversion == 's')
        return cFormat(pattern + "s", std::string(1, static_cast<char>(static_cast<int>(v))).c_str());
    if (!std::isfinite(v)) {
        std::string flags = pattern;
        const std::size_t dot = flags.find('.');
        if (dot != std::string::npos) flags.resize(dot);
        return cFormat(flags + "s", std::isnan(v) ? "NaN" : v > 0 ? "Inf" : "-Inf");
    }
    const bool integral = v == std::floor(v) && std::fabs(v) < 9.2e18;
    switch (p.conversion) {
    case 'd':
    case 'i':
    case 'u':
        return integral ? cFormat(pattern + "lld", static_cast<long long>(v)) : cFormat(pattern + "e", v);
    case 'x':
    case 'X':
    case 'o':
        return integral && v >= 0 ? cFormat(pattern + "ll" + p.conversion, static_cast<unsigned long long>(v))
                                  : cFormat(pattern + "e", v);
    default:
        return cFormat(pattern + p.conversion, v);
    }
}

std::string formatted(const mwArray& format, const mwArray* values) {
    requireValue(format);
    const std::vector<Segment> segments = parse(format.text());
    std::string out;
    if (!values || values->isEmpty()) {  // no data: the conversions write nothing
        for (const Segment& p : segments)
            if (!p.conversion) out += p.text;
        return out;
    }
    requireValue(*values);
    const std::size_t count = values->numel();
    std::size_t next = 0;
    for (;;) {
        const std::size_t before = next;
        for (const Segment& p : segments) {
            if (!p.conversion) {
                out += p.text;
            } else if (next == count) {
                return out;
            } else if (p.conversion == 's' && values->isText()) {
                for (; next < count; ++next) out += static_cast<char>(static_cast<int>(values->get(next)));
            } else {
                out += convert(p, values->get(next++));
            }
        }
        if (next == count || next == before) return out;  // all written, or a format without conversions
    }
}

}  // namespace

void fprintf(const mwArray& format, const mwArray& values) { mclPrint(formatted(format, &values)); }

void fprintf(const mwArray& format) { mclPrint(formatted(format, nullptr)); }
