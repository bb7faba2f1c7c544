// Order statistics of a sample of measurements.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace bench {

// Nearest-rank percentile, p in [0, 100]; 0 for an empty sample.
inline double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // For p = 50 and five values, ceil(2.5) is 3, the third smallest.
  size_t rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(v.size())));
  // Only p = 0 needs this: it then gives the minimum.
  if (rank == 0) rank = 1;
  return v[std::min(rank, v.size()) - 1];
}

inline double Median(const std::vector<double>& v) {
  if (v.empty()) return 0;
  std::vector<double> s = v;
  std::sort(s.begin(), s.end());
  size_t n = s.size();
  // An even count takes the mean of the middle two: 1, 2, 4, 9 gives 3.
  return n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
}

inline double Min(const std::vector<double>& v) {
  // An empty sample gives 0, which looks the same as a measured zero.
  return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

inline double Max(const std::vector<double>& v) {
  return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

}  // namespace bench
