// The source lines a reader could not make sense of, kept for the summary.
#pragma once

#include <cstddef>
#include <vector>

namespace wren::contacts {

struct LineReport {
  // The first lines reported, in order; later ones are only counted.
  std::vector<int> lines;
  long total = 0;

  static constexpr std::size_t kept = 1000;

  void add(int line) {
    if (!lines.empty() && lines.back() == line) return;
    ++total;
    if (lines.size() < kept) lines.push_back(line);
  }
};

}  // namespace wren::contacts
