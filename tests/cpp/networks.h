// The metabolic networks of examples/data, for the tests and the benchmarks:
// e_coli_core (72 x 95, a dense CSV), salmonella (2436 x 3357, sparse
// triplets) and deterministic sub-networks of salmonella.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/mwarray.h"

#ifndef QV_DATA_DIR
#error "QV_DATA_DIR must name the project's examples/data"
#endif

namespace networks {

inline std::ifstream open(const std::string& relative) {
    std::ifstream in(std::string(QV_DATA_DIR) + "/" + relative);
    if (!in) throw std::runtime_error("cannot read " + relative);
    return in;
}

// Rows = metabolites, columns = reactions, comma-separated, no header.
inline mwArray eColiCore() {
    std::ifstream in = open("e_coli_core/e_coli_core_S.csv");
    std::vector<std::vector<double>> rows;
    for (std::string line; std::getline(in, line);) {
        std::vector<double> row;
        std::stringstream fields(line);
        for (std::string field; std::getline(fields, field, ',');) row.push_back(std::stod(field));
        rows.push_back(std::move(row));
    }
    mwArray S = mwArray::zeros(rows.size(), rows.empty() ? 0 : rows[0].size());
    double* x = S.mutableData();
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < rows[i].size(); ++j) x[i + j * rows.size()] = rows[i][j];
    return S;
}

// Line 1 "rows cols nnz", then "row col value", 1-based.
inline mwArray salmonella() {
    std::ifstream in = open("salmonella/S.txt");
    std::size_t m, n, nnz;
    in >> m >> n >> nnz;
    mwArray S = mwArray::zeros(m, n);
    double* x = S.mutableData();
    for (std::size_t k = 0; k < nnz; ++k) {
        std::size_t i, j;
        double v;
        in >> i >> j >> v;
        x[(i - 1) + (j - 1) * m] = v;
    }
    if (!in) throw std::runtime_error("salmonella/S.txt is cut short");
    return S;
}

// The sub-network of S on the given reactions (0-based, ascending): its rows
// are every metabolite that those reactions touch, in the network's order.
inline mwArray onReactions(const mwArray& S, const std::vector<bool>& taken) {
    const std::size_t m = S.rows(), n = S.cols();
    std::vector<std::size_t> rows, cols;
    std::vector<bool> touched(m, false);
    for (std::size_t j = 0; j < n; ++j) {
        if (!taken[j]) continue;
        cols.push_back(j);
        for (std::size_t i = 0; i < m; ++i)
            if (S.get(i, j) != 0) touched[i] = true;
    }
    for (std::size_t i = 0; i < m; ++i)
        if (touched[i]) rows.push_back(i);
    mwArray sub = mwArray::zeros(rows.size(), cols.size());
    double* x = sub.mutableData();
    for (std::size_t c = 0; c < cols.size(); ++c)
        for (std::size_t r = 0; r < rows.size(); ++r) x[r + c * rows.size()] = S.get(rows[r], cols[c]);
    return sub;
}

struct Incidence {
    std::vector<std::vector<std::size_t>> metabolitesOf, reactionsOf;
    explicit Incidence(const mwArray& S) : metabolitesOf(S.cols()), reactionsOf(S.rows()) {
        for (std::size_t j = 0; j < S.cols(); ++j)
            for (std::size_t i = 0; i < S.rows(); ++i)
                if (S.get(i, j) != 0) {
                    metabolitesOf[j].push_back(i);
                    reactionsOf[i].push_back(j);
                }
    }
};

// A compact connected sub-network: from reaction `seed` (1-based), reactions
// are added one at a time, each time the reaction that shares a metabolite with
// those taken and brings the fewest metabolites not yet touched (the lowest
// number on ties), until `reactions` are taken. Closely knit, so its null space
// is large: reaction 2 and 600 reactions give 393 x 600 with nullity 207.
inline mwArray compactSubNetwork(const mwArray& S, std::size_t seed, std::size_t reactions) {
    const Incidence g(S);
    const std::size_t n = S.cols();
    std::vector<bool> taken(n, false), touched(S.rows(), false);
    std::size_t count = 0;
    for (std::size_t next = seed - 1; next < n && count < reactions; ++count) {
        taken[next] = true;
        for (std::size_t i : g.metabolitesOf[next]) touched[i] = true;
        std::size_t best = n, fewest = 0;
        for (std::size_t j = 0; j < n; ++j) {
            if (taken[j]) continue;
            std::size_t fresh = 0;
            bool joined = false;
            for (std::size_t i : g.metabolitesOf[j]) {
                if (touched[i]) joined = true;
                else ++fresh;
            }
            if (joined && (best == n || fresh < fewest)) {
                best = j;
                fewest = fresh;
            }
        }
        next = best;
    }
    return onReactions(S, taken);
}

// A sub-network reached breadth first: from reaction `seed` (1-based), a
// reaction's metabolites in ascending order and each metabolite's reactions in
// ascending order, passing only through metabolites of at most `hubLimit`
// reactions (the currency metabolites such as water, protons and ATP would
// otherwise join everything at once), until `reactions` are taken. Loosely
// knit: more metabolites than reactions, a small null space.
inline mwArray reachedSubNetwork(const mwArray& S, std::size_t seed, std::size_t reactions, std::size_t hubLimit) {
    const Incidence g(S);
    std::vector<bool> taken(S.cols(), false), seen(S.rows(), false);
    std::vector<std::size_t> order{seed - 1};
    taken[seed - 1] = true;
    for (std::size_t head = 0; head < order.size() && order.size() < reactions; ++head)
        for (std::size_t i : g.metabolitesOf[order[head]]) {
            if (seen[i] || g.reactionsOf[i].size() > hubLimit) continue;
            seen[i] = true;
            for (std::size_t j : g.reactionsOf[i])
                if (!taken[j] && order.size() < reactions) {
                    taken[j] = true;
                    order.push_back(j);
                }
        }
    return onReactions(S, taken);
}

// The largest magnitude of S * Z, S taken as sparse (the product of a network
// matrix with a basis is mostly zero terms).
inline double residual(const mwArray& S, const mwArray& Z) {
    const std::size_t m = S.rows(), n = S.cols(), p = Z.cols();
    std::vector<double> SZ(m * p, 0.0);
    for (std::size_t j = 0; j < n; ++j)
        for (std::size_t i = 0; i < m; ++i) {
            const double s = S.get(i, j);
            if (s == 0) continue;
            for (std::size_t t = 0; t < p; ++t) SZ[i + t * m] += s * Z.get(j, t);
        }
    double largest = 0;
    for (double v : SZ) largest = std::max(largest, std::fabs(v));
    return largest;
}

}  // namespace networks
