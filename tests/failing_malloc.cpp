// Test-only companion to the main object module: makes one chosen memory
// allocation fail, as when memory runs out, so that the program's handling
// of a failing sort can be watched from outside.
//
// The test program is linked with --wrap=main, so start-up enters
// __wrap_main here, which arms the allocator and then runs the program's own
// main. SORTDEMO_FAIL_ALLOCATION=K makes the K-th allocation (counting from
// 1) made by the program's main return null; every other allocation, and
// every allocation when the variable is unset, is served by the C library.

#include <cstddef>
#include <cstdio>
#include <cstdlib>

extern "C" {
void* __libc_malloc(std::size_t size);
int __real_main();
int __wrap_main();
}

namespace {

long allocations_until_failure = 0;  // 0: nothing is armed
bool armed = false;

}  // namespace

extern "C" void* malloc(std::size_t size) {
  if (armed && --allocations_until_failure == 0) {
    armed = false;  // one failure only: the program's error path may allocate
    return nullptr;
  }
  return __libc_malloc(size);
}

extern "C" int __wrap_main() {
  // Give standard output a buffer of its own so that the C library does not
  // allocate one on the first write: only the program's own allocations count.
  static char stdout_buffer[BUFSIZ];
  std::setvbuf(stdout, stdout_buffer, _IOFBF, sizeof stdout_buffer);

  if (const char* setting = std::getenv("SORTDEMO_FAIL_ALLOCATION")) {
    allocations_until_failure = std::strtol(setting, nullptr, 10);
    armed = allocations_until_failure > 0;
  }
  return __real_main();
}
