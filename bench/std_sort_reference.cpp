// SPDX-License-Identifier: MIT
// The benchmark's reference: sortdemo's report made with the standard
// library's sorts instead of Thrust's, written the same way, so that the
// difference between the two is what the sorting library costs.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

namespace {

constexpr int N = 6;

int a[N] = {1, 4, 2, 8, 5, 7};

void print_a() {
  for (int i = 0; i < N; i++) {
    std::printf("%d ", a[i]);
  }
  std::putchar('\n');
}

}  // namespace

int main() {
  std::sort(a, a + N);
  std::printf("sort a: ");
  print_a();

  std::stable_sort(a, a + N, std::greater<>());
  std::printf("\nstable_sort a: ");
  print_a();

  std::pair<int, char> pairs[N] = {{1, 'a'}, {4, 'b'}, {2, 'c'},
                                   {8, 'd'}, {5, 'e'}, {7, 'f'}};
  std::stable_sort(pairs, pairs + N, [](const auto& left, const auto& right) {
    return left.first < right.first;
  });
  std::printf("\nsort_by_key values: ");
  for (int i = 0; i < N; i++) {
    std::printf("%c ", pairs[i].second);
  }
  std::putchar('\n');

  return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? EXIT_SUCCESS
                                                              : EXIT_FAILURE;
}
