// SPDX-License-Identifier: MIT
// Tells how this toolchain's static start-up registers a program's frames
// with the unwinder (libgcc), which decides whether a static program starts
// cheaper linked -static or -static-pie. Linked -static with
// --wrap=__register_frame_info and --wrap=__register_frame_info_bases (the
// start files call one or the other: i386's pass the bases that its
// pointer encodings need), it prints two flags, "S W":
//   S  1 when the start files registered the program's frames before main
//      (a -static start does; a -static-pie start finds them through the
//      PT_GNU_EH_FRAME header instead, only when something unwinds);
//   W  1 when registration reads the frame description entries at once, so
//      that start-up pays for every one of them; 0 when it only records
//      where they are and leaves the reading to the first unwind.
// W is seen by registering an .eh_frame whose first entry has a readable
// length word followed by an unreadable page: an eager registration reads
// on into that page and faults, a lazy one reads the length word alone.

// sigjmp_buf, sigsetjmp and sigaction are POSIX's, declared in the C
// headers only.
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

// The reserved names are the ones that the linker's --wrap option makes.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" void __real___register_frame_info(const void* begin, void* object);
extern "C" void __wrap___register_frame_info(const void* begin, void* object);
extern "C" void __real___register_frame_info_bases(const void* begin,
                                                   void* object, void* text,
                                                   void* data);
extern "C" void __wrap___register_frame_info_bases(const void* begin,
                                                   void* object, void* text,
                                                   void* data);
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

namespace {

bool registered_at_start = false;
sigjmp_buf read_on;

void on_fault(int /*signal*/) { siglongjmp(read_on, 1); }

// Room for libgcc's struct object, which registration fills in; larger than
// any release's.
alignas(16) unsigned char registration_record[256];

}  // namespace

extern "C" void __wrap___register_frame_info(const void* begin, void* object) {
  registered_at_start = true;
  __real___register_frame_info(begin, object);
}

extern "C" void __wrap___register_frame_info_bases(const void* begin,
                                                   void* object, void* text,
                                                   void* data) {
  registered_at_start = true;
  __real___register_frame_info_bases(begin, object, text, data);
}

int main() {
  const long page = sysconf(_SC_PAGESIZE);
  void* mapped =
      mmap(nullptr, static_cast<std::size_t>(2 * page), PROT_READ | PROT_WRITE,
           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) {
    return 1;
  }
  unsigned char* const second_page = static_cast<unsigned char*>(mapped) + page;
  const std::uint32_t length = 16;  // any non-zero length: not the end mark
  unsigned char* const entry = second_page - sizeof length;
  std::memcpy(entry, &length, sizeof length);
  if (mprotect(second_page, static_cast<std::size_t>(page), PROT_NONE) != 0) {
    return 1;
  }
  struct sigaction action = {};
  action.sa_handler = on_fault;
  if (sigaction(SIGSEGV, &action, nullptr) != 0) {
    return 1;
  }
  bool reads_entries = false;
  if (sigsetjmp(read_on, 1) == 0) {
    __real___register_frame_info(entry, registration_record);
  } else {
    reads_entries = true;
  }
  std::printf("%d %d\n", registered_at_start ? 1 : 0, reads_entries ? 1 : 0);
  std::fflush(stdout);
  // The registered entry is not a real one: leave without unwinding or
  // deregistering anything.
  _exit(0);
}
