// SPDX-License-Identifier: MIT
// Test-only companion to the main object module: makes one chosen memory
// allocation fail while the program's main runs, as when memory runs out,
// so that the program's handling of a failing sort can be watched from
// outside.
//
// The test program is linked with --wrap=malloc and --wrap=main. The first
// sends the calls of malloc made by the linked objects (the sorting
// library's code inlined in the module among them) to __wrap_malloc here;
// allocations inside the shared C and C++ libraries are left alone. The
// second lets __wrap_main count only what happens while main runs, not
// start-up or exit. SORTDEMO_FAIL_ALLOCATION=K makes the K-th of those
// allocations (counting from 1) return null; every other one, and every one
// when the variable is unset, goes on to the real malloc.

#include <cstddef>
#include <cstdlib>

// The reserved names are the ones that the linker's --wrap options make.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" {
void* __real_malloc(std::size_t size);
void* __wrap_malloc(std::size_t size);
int __real_main();
int __wrap_main();
}

namespace {

// How many allocations are left until the one that fails; 0 while none is
// to fail.
long allocations_to_failure = 0;

}  // namespace

void* __wrap_malloc(std::size_t size) {
  if (allocations_to_failure > 0) {
    --allocations_to_failure;
    if (allocations_to_failure == 0) {
      return nullptr;  // one failure only: the error path may allocate again
    }
  }
  return __real_malloc(size);
}

int __wrap_main() {
  if (const char* setting = std::getenv("SORTDEMO_FAIL_ALLOCATION")) {
    const long count = std::strtol(setting, nullptr, 10);
    allocations_to_failure = count > 0 ? count : 0;
  }
  const int status = __real_main();
  allocations_to_failure = 0;
  return status;
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
