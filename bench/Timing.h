// Times pieces of work of a benchmark and prints the milliseconds they took.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace kw::bench {

template <class F>
void Time(const char* What, F&& Work) {
  const auto start = std::chrono::steady_clock::now();
  Work();
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  std::printf("%-44s %10.1f ms\n", What, took.count());
}

// Runs the work `Runs` times; the milliseconds of each run.
template <class F>
std::vector<double> MeasureRuns(int Runs, F&& Work) {
  std::vector<double> ms;
  for (int i = 0; i < Runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    Work();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return ms;
}

// One line: the fastest and the mean of the runs, then a note.
inline void Report(const char* What, const std::vector<double>& Ms, const char* Extra = "") {
  double sum = 0;
  for (double ms : Ms) sum += ms;
  std::printf("%-44s min %8.2f ms  mean %8.2f ms  %s\n", What, *std::min_element(Ms.begin(), Ms.end()),
              sum / Ms.size(), Extra);
}

}  // namespace kw::bench
