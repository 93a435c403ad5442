// SPDX-License-Identifier: MIT
// Stand-in for Thrust's <thrust/sort.h>, for the test program that compiles
// main.cpp against it: each of the three calls that main makes writes one
// line on standard error, "thrust: CALL ARGUMENTS: INPUT", naming the
// element types it was given, the comparator, and the range's contents as
// the call found them, then sorts as Thrust does, through the standard
// library. Where SORTDEMO_THRUST_FAIL names the call, it throws instead,
// as Thrust reports a failure, with the description "the stand-in's CALL
// failed". A call of any other form does not compile.
#ifndef SORTDEMO_THRUST_STAND_IN_SORT_H
#define SORTDEMO_THRUST_STAND_IN_SORT_H

#include <thrust/functional.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace thrust {
namespace stand_in {

// The element types that the record names.
inline const char* type_name(const int* /*unused*/) { return "int"; }
inline const char* type_name(const char* /*unused*/) { return "char"; }
template <typename T>
const char* type_name(const T* /*unused*/) {
  return "another type";
}

inline std::string element(int value) { return std::to_string(value); }
inline std::string element(char value) { return std::string(1, value); }

template <typename T>
std::string contents(const T* first, std::ptrdiff_t count) {
  std::string text;
  for (std::ptrdiff_t i = 0; i < count; i++) {
    text += element(first[i]);
    text += ' ';
  }
  return text;
}

inline void record(const char* call, const std::string& line) {
  std::fprintf(stderr, "thrust: %s %s\n", call, line.c_str());
  const char* failing = std::getenv("SORTDEMO_THRUST_FAIL");
  if (failing != nullptr && std::strcmp(failing, call) == 0) {
    throw std::runtime_error(std::string("the stand-in's ") + call + " failed");
  }
}

}  // namespace stand_in

template <typename T>
void sort(T* first, T* last) {
  stand_in::record("sort", std::string(stand_in::type_name(first)) + "[" +
                               std::to_string(last - first) +
                               "]: " + stand_in::contents(first, last - first));
  std::sort(first, last);
}

template <typename T, typename Compare>
void stable_sort(T* first, T* last, Compare compare) {
  const char* comparator = std::is_same<Compare, greater<T>>::value
                               ? "greater<int>"
                               : "another comparator";
  stand_in::record("stable_sort", std::string(stand_in::type_name(first)) +
                                      "[" + std::to_string(last - first) +
                                      "] " + comparator + ": " +
                                      stand_in::contents(first, last - first));
  std::stable_sort(first, last, compare);
}

template <typename Key, typename Value>
void sort_by_key(Key* keys_first, const Key* keys_last, Value* values_first) {
  const std::ptrdiff_t count = keys_last - keys_first;
  stand_in::record("sort_by_key", std::string(stand_in::type_name(keys_first)) +
                                      "[" + std::to_string(count) + "] by " +
                                      stand_in::type_name(values_first) + ": " +
                                      stand_in::contents(keys_first, count) +
                                      "/ " +
                                      stand_in::contents(values_first, count));
  std::vector<std::pair<Key, Value>> pairs;
  for (std::ptrdiff_t i = 0; i < count; i++) {
    pairs.emplace_back(keys_first[i], values_first[i]);
  }
  std::stable_sort(
      pairs.begin(), pairs.end(),
      [](const std::pair<Key, Value>& lhs, const std::pair<Key, Value>& rhs) {
        return lhs.first < rhs.first;
      });
  for (std::ptrdiff_t i = 0; i < count; i++) {
    keys_first[i] = pairs[static_cast<std::size_t>(i)].first;
    values_first[i] = pairs[static_cast<std::size_t>(i)].second;
  }
}

}  // namespace thrust

#endif
