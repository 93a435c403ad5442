// SPDX-License-Identifier: MIT
// Test program: makes the three Thrust calls that sortdemo's main makes
// (thrust::sort, thrust::stable_sort with thrust::greater<int>,
// thrust::sort_by_key with char values), on plain host pointers as main
// does, and compares each with the standard library on a table of inputs.
// It is built with the configuration's compiler and Thrust, so it checks
// the library that the program is built with on more than the report's six
// numbers.
//
// usage: sortdemo_thrust_sorts RELEASE [INPUT...]
//        sortdemo_thrust_sorts --inputs
//   --inputs the names of the inputs, one a line, and nothing else
//   RELEASE  the Thrust release that the build found (such as 3.0.1.0);
//            the headers compiled in must be that release
//   INPUT    the inputs that this release is known to sort wrongly: each
//            of them must come out wrong from all three calls, and every
//            other input right from all three
//
// Writes one line a call and input, "ok", "known defect" or "FAIL" with
// what came out, and exits with status 1 when any check failed, 2 on a
// usage error.

#include <thrust/functional.h>
#include <thrust/sort.h>
#include <thrust/version.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Input {
  std::string name;
  std::vector<int> keys;
};

// 4096 values from xorshift32 with a fixed seed: the same sequence with
// every compiler and standard library. mask keeps the bits wanted: all 32
// for values of either sign, the low 31 for non-negative ones.
std::vector<int> pseudo_random(std::uint32_t mask) {
  constexpr std::size_t count = 4096;
  std::uint32_t state = 2463534242U;
  std::vector<int> keys(count);
  for (int& key : keys) {
    state ^= state << 13U;
    state ^= state >> 17U;
    state ^= state << 5U;
    key = static_cast<int>(state & mask);
  }
  return keys;
}

std::vector<Input> inputs() {
  return {
      {"report-data", {1, 4, 2, 8, 5, 7}},
      {"empty", {}},
      {"one-element", {42}},
      {"negatives-and-zero", {3, -1, 2, -5, 0, -2}},
      {"all-negative", {-3, -8, -1, -6, -2, -7}},
      {"int-min-and-max", {INT_MAX, 0, INT_MIN, -1, 1, INT_MAX, INT_MIN}},
      {"duplicates", {5, 3, 5, 0, 3, 5, 0, 0}},
      {"already-ascending", {0, 1, 2, 4, 5, 7, 8, 9}},
      {"already-descending", {9, 8, 7, 5, 4, 2, 1, 0}},
      {"4096-non-negative", pseudo_random(0x7fffffffU)},
      {"4096-either-sign", pseudo_random(0xffffffffU)},
  };
}

std::string text(int key) { return std::to_string(key); }

// A key with the value that travels with it, as "-5d".
std::string text(const std::pair<int, char>& pair) {
  return std::to_string(pair.first) + pair.second;
}

// Up to shown elements of items from first on, separated by spaces.
template <typename T>
std::string excerpt(const std::vector<T>& items, std::size_t first) {
  constexpr std::size_t shown = 12;
  std::string result;
  const std::size_t end = std::min(items.size(), first + shown);
  for (std::size_t i = first; i < end; ++i) {
    result += (i == first ? "" : " ") + text(items[i]);
  }
  if (end < items.size()) {
    result += " ...";
  }
  return first == 0 ? result : "... " + result;
}

// Empty when got equals want; otherwise what came out against what was
// expected, from the first element that differs (from the start for short
// sequences).
template <typename T>
std::string difference(const std::vector<T>& got, const std::vector<T>& want) {
  if (got == want) {
    return "";
  }
  constexpr std::size_t short_sequence = 12;
  const auto mismatch = std::mismatch(got.begin(), got.end(), want.begin());
  const auto first_difference =
      static_cast<std::size_t>(mismatch.first - got.begin());
  const std::size_t from = want.size() <= short_sequence ? 0 : first_difference;
  std::string where;
  if (from > 0) {
    where = "from element " + std::to_string(from) + ": ";
  }
  return where + "gave " + excerpt(got, from) + ", expected " +
         excerpt(want, from);
}

std::string check_sort(const std::vector<int>& input) {
  std::vector<int> got = input;
  thrust::sort(got.data(), got.data() + got.size());
  std::vector<int> want = input;
  std::sort(want.begin(), want.end());
  return difference(got, want);
}

std::string check_stable_sort(const std::vector<int>& input) {
  std::vector<int> got = input;
  thrust::stable_sort(got.data(), got.data() + got.size(),
                      thrust::greater<int>());
  std::vector<int> want = input;
  std::stable_sort(want.begin(), want.end(), std::greater<>());
  return difference(got, want);
}

// The keys ascending, and every key still paired with its value; the order
// of values under equal keys is left open, as sort_by_key is not stable.
std::string check_sort_by_key(const std::vector<int>& input) {
  std::vector<int> keys = input;
  std::vector<char> values(input.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    values[i] = static_cast<char>('a' + (i % 26));
  }
  std::vector<std::pair<int, char>> want;
  want.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    want.emplace_back(input[i], values[i]);
  }
  thrust::sort_by_key(keys.data(), keys.data() + keys.size(), values.data());
  std::vector<std::pair<int, char>> got;
  got.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    got.emplace_back(keys[i], values[i]);
  }
  std::stable_sort(want.begin(), want.end(), [](const auto& x, const auto& y) {
    return x.first < y.first;
  });
  std::vector<int> want_keys = input;
  std::sort(want_keys.begin(), want_keys.end());
  if (keys != want_keys) {
    return difference(got, want);
  }
  std::vector<std::pair<int, char>> got_pairs = got;
  std::vector<std::pair<int, char>> want_pairs = want;
  std::sort(got_pairs.begin(), got_pairs.end());
  std::sort(want_pairs.begin(), want_pairs.end());
  if (got_pairs != want_pairs) {
    return "a value left its key: " + difference(got, want);
  }
  return "";
}

struct Call {
  const char* name;
  std::string (*check)(const std::vector<int>&);
};

// The release of the Thrust headers compiled in, as "3.0.1".
std::string compiled_release() {
  return std::to_string(THRUST_MAJOR_VERSION) + "." +
         std::to_string(THRUST_MINOR_VERSION) + "." +
         std::to_string(THRUST_SUBMINOR_VERSION);
}

// Whether release (such as "3.0.1.0") names the compiled release: the same
// three numbers, with any further ones zero.
bool names_compiled_release(const std::string& release) {
  const std::string compiled = compiled_release();
  if (release.compare(0, compiled.size(), compiled) != 0) {
    return false;
  }
  const std::string rest = release.substr(compiled.size());
  return rest.empty() ||
         (rest[0] == '.' && rest.find_first_not_of(".0") == std::string::npos);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: sortdemo_thrust_sorts RELEASE [INPUT...]\n", stderr);
    return 2;
  }
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const std::string& release = arguments.front();
  // Each input is named once, as a known defect names it.
  const std::vector<Input> all_inputs = inputs();
  std::vector<std::string> names(all_inputs.size());
  std::transform(all_inputs.begin(), all_inputs.end(), names.begin(),
                 [](const Input& input) { return input.name; });
  std::sort(names.begin(), names.end());
  const auto twice = std::adjacent_find(names.begin(), names.end());
  if (twice != names.end()) {
    std::fprintf(stderr, "FAIL the input name '%s' stands twice in inputs()\n",
                 twice->c_str());
    return 1;
  }
  if (release == "--inputs" && arguments.size() == 1) {
    for (const Input& input : inputs()) {
      std::printf("%s\n", input.name.c_str());
    }
    return 0;
  }
  const std::set<std::string> known(arguments.begin() + 1, arguments.end());
  const std::string compiled = compiled_release();
  const std::vector<Input> table = inputs();
  const Call calls[] = {{"sort", check_sort},
                        {"stable_sort", check_stable_sort},
                        {"sort_by_key", check_sort_by_key}};

  int failures = 0;
  if (!names_compiled_release(release)) {
    std::printf(
        "FAIL the build found Thrust %s, but Thrust %s was compiled in\n",
        release.c_str(), compiled.c_str());
    ++failures;
  }
  for (const std::string& name : known) {
    const bool in_table =
        std::any_of(table.begin(), table.end(),
                    [&name](const Input& input) { return input.name == name; });
    if (!in_table) {
      std::printf(
          "FAIL the known defects of Thrust %s name '%s', which is "
          "not an input of this test\n",
          compiled.c_str(), name.c_str());
      ++failures;
    }
  }
  for (const Input& input : table) {
    const bool listed = known.count(input.name) != 0;
    for (const Call& call : calls) {
      const char* name = input.name.c_str();
      const std::string problem = call.check(input.keys);
      if (problem.empty() && !listed) {
        std::printf("ok   %s/%s\n", call.name, name);
      } else if (!problem.empty() && listed) {
        std::printf("known defect %s/%s: %s\n", call.name, name,
                    problem.c_str());
      } else if (!problem.empty()) {
        std::printf(
            "FAIL %s/%s: %s (a defect of Thrust %s that cannot be mended "
            "here goes in tests/thrust/defects.cmake)\n",
            call.name, name, problem.c_str(), compiled.c_str());
        ++failures;
      } else {
        std::printf(
            "FAIL %s/%s: sorted right, though listed as a known "
            "defect of Thrust %s: the defect is gone, so the input "
            "can be removed from its entry in tests/thrust/defects.cmake\n",
            call.name, name, compiled.c_str());
        ++failures;
      }
    }
  }
  std::printf("Thrust %s: %d check(s) failed\n", compiled.c_str(), failures);
  return failures == 0 ? 0 : 1;
}
