// The run-time's uniform random generator.
//
// One process-wide state, held here in libmatrt so that every library loaded
// into the process draws from the same stream. The generator is the 64-bit
// Mersenne Twister (std::mt19937_64, whose output sequence the C++ standard
// fixes), and it starts from the fixed seed kInitialSeed: a fresh process
// therefore repeats its draws, run after run and machine after machine. Every
// draw advances the state; nothing in the libraries seeds it, and it is never
// taken from the clock or the system's entropy.
#include <cstdint>
#include <mutex>
#include <random>

#include "runtime/internal.h"
#include "runtime/ops.h"

using namespace mclrt;

namespace {

// The initial state: the default seed of std::mt19937_64.
constexpr std::uint64_t kInitialSeed = 5489u;

struct Generator {
    std::mutex lock;
    std::mt19937_64 engine{kInitialSeed};
};

Generator& generator() noexcept { return lasting<Generator>(); }

// A double strictly inside (0, 1) with 53 random bits: the top 53 bits of one
// output, scaled by 2^-53, give k * 2^-53 for k in [0, 2^53); k = 0 is drawn
// again (probability 2^-53), so the values run from 2^-53 to 1 - 2^-53 and
// are exact (no rounding can reach 0 or 1).
double uniform(std::mt19937_64& engine) {
    for (;;) {
        std::uint64_t k = engine() >> 11;
        if (k != 0) return static_cast<double>(k) * 0x1.0p-53;
    }
}

}  // namespace

mwArray rand(const mwArray& rows, const mwArray& cols) {
    requireValue(rows);
    requireValue(cols);
    std::size_t r = rows.isEmpty() ? 0 : countOf(rows.get(0));
    std::size_t c = cols.isEmpty() ? 0 : countOf(cols.get(0));
    mwArray out = mwArray::zeros(r, c);
    if (out.isEmpty()) return out;
    double* o = out.mutableData();
    Generator& g = generator();
    // One lock for the whole matrix: its draws are consecutive in the stream,
    // in column-major order.
    std::lock_guard<std::mutex> hold(g.lock);
    for (std::size_t k = 0, n = out.numel(); k < n; ++k) o[k] = uniform(g.engine);
    return out;
}

void mclRandSeed(std::uint64_t seed) {
    Generator& g = generator();
    std::lock_guard<std::mutex> hold(g.lock);
    g.engine.seed(seed);
}
