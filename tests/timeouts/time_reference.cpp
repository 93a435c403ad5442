// SPDX-License-Identifier: MIT
// A fixed amount of compiler work: timeouts.cmake beside it times how long the
// tree's C++ compiler takes to check this file, and scales every test's
// timeout by how many times slower that is than on a native machine. It is
// never built into anything.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

int main() {
  std::map<std::string, std::vector<int>> lists{{"a", {3, 1, 2}}};
  std::vector<int>& list = lists["a"];
  std::sort(list.begin(), list.end());
  return list.front();
}
