// SPDX-License-Identifier: GPL-3.0-or-later
// Korvalin dial tester benchmarks - order statistics of measured figures.
#pragma once

#include <functional>
#include <vector>

namespace kvl::bench {

// The value below which the share q of the values lie (nearest rank); NaN
// for no values.
double quantile(std::vector<double> values, double q);
double maximum(const std::vector<double> &values);
double minimum(const std::vector<double> &values);
// Per cent of the values for which holds() is true; NaN for no values.
double sharePercent(const std::vector<double> &values, const std::function<bool(double)> &holds);
void append(std::vector<double> &to, const std::vector<double> &from);

}  // namespace kvl::bench
