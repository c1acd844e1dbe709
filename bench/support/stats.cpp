// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester benchmarks - order statistics of measured figures.
#include "bench/support/stats.h"

#include <algorithm>
#include <cmath>

namespace kvl::bench {

// Order statistics of measured figures; every function but append answers NaN for an empty list.
double quantile(std::vector<double> values, double q) {
    if (values.empty()) return NAN;
    // Taken by value, so sorting leaves the caller's order alone.
    std::sort(values.begin(), values.end());
    // Nearest rank: 10 values at q = 0.9 give rank 9, index 8; q = 0 is raised to rank 1, and a q
    // above 1 is capped at the last value.
    const double rank = std::ceil(q * static_cast<double>(values.size()));
    const auto at = static_cast<std::size_t>(std::max(rank, 1.0)) - 1;
    return values[std::min(at, values.size() - 1)];
}

double maximum(const std::vector<double> &values) {
    return values.empty() ? NAN : *std::max_element(values.begin(), values.end());
}

double minimum(const std::vector<double> &values) {
    return values.empty() ? NAN : *std::min_element(values.begin(), values.end());
}

double sharePercent(const std::vector<double> &values, const std::function<bool(double)> &holds) {
    if (values.empty()) return NAN;
    const auto n = std::count_if(values.begin(), values.end(), holds);
    return 100.0 * static_cast<double>(n) / static_cast<double>(values.size());
}

void append(std::vector<double> &to, const std::vector<double> &from) {
    to.insert(to.end(), from.begin(), from.end());
}

}  // namespace kvl::bench
