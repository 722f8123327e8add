// Times one piece of work of a benchmark and prints the milliseconds it took.
#pragma once

#include <chrono>
#include <cstdio>

namespace kw::bench {

template <class F>
void Time(const char* What, F&& Work) {
  const auto start = std::chrono::steady_clock::now();
  Work();
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  std::printf("%-44s %10.1f ms\n", What, took.count());
}

}  // namespace kw::bench
