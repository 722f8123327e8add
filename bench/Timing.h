// Times one piece of work of a benchmark and prints the milliseconds it took.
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

// Runs the work `runs` times and prints the fastest and the mean run.
template <class F>
void Measure(const char* What, int runs, F&& Work) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    Work();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  double sum = 0;
  for (double m : ms) sum += m;
  std::printf("%-50s min %7.2f ms  mean %7.2f ms\n", What, *std::min_element(ms.begin(), ms.end()), sum / ms.size());
}

}  // namespace kw::bench
