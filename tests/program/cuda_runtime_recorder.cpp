// SPDX-License-Identifier: MIT
// Test-only stand-in for the CUDA runtime's module-registration entry
// points, linked with the CUDA-compiled main object module in place of the
// real runtime. It writes to standard error what the start-up and exit code
// that nvcc generates did with them, so that a test can check that the
// unit's device-code module is registered once before main runs and
// unregistered once, at exit, with the handle that registration returned.
//
// The program is linked with --wrap=main so that __wrap_main here sees main
// start and return. No kernel is ever launched: the launch entry points that
// the generated code of any Thrust release refers to end the test program
// if they are reached.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The reserved names are fixed: they are the runtime's entry points that the
// generated code calls, and the symbols that the linker's --wrap=main makes.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

extern "C" {
int __real_main();
int __wrap_main();

void** __cudaRegisterFatBinary(void* fat_binary);
void __cudaRegisterFatBinaryEnd(void** handle);
void __cudaUnregisterFatBinary(void** handle);
void __cudaRegisterFunction(void** handle, const char* host_function,
                            char* device_function, const char* device_name,
                            int thread_limit, void* thread_id, void* block_id,
                            void* block_dim, void* grid_dim, int* warp_size);
void __cudaRegisterVar(void** handle, char* host_variable, char* device_address,
                       const char* device_name, int external, std::size_t size,
                       int constant, int global);
char __cudaInitModule(void** handle);
void __cudaGetKernel();
void __cudaLaunchKernel();
void __cudaPopCallConfiguration();
void cudaLaunchKernel();
}

namespace {

// The wrapper that nvcc places around a fat binary starts with this magic
// number.
constexpr unsigned fat_binary_wrapper_magic = 0x466243b1U;

enum class Phase : std::uint8_t { before_main, in_main, after_main };

Phase phase = Phase::before_main;
int registrations = 0;
int unregistrations = 0;
void* module_handle_storage = nullptr;
void** const module_handle = &module_handle_storage;
bool entities_on_other_handle = false;

const char* phase_name() {
  switch (phase) {
    case Phase::before_main:
      return "before main";
    case Phase::in_main:
      return "while main runs";
    case Phase::after_main:
      return "after main";
  }
  return "?";
}

const char* handle_check(void** handle) {
  return handle == module_handle ? "same handle" : "another handle";
}

void record(const char* event, const char* detail) {
  std::fprintf(stderr, "cuda-runtime: %s %s, %s\n", event, phase_name(),
               detail);
}

[[noreturn]] void unexpected(const char* entry_point) {
  std::fprintf(stderr, "cuda-runtime: unexpected call of %s\n", entry_point);
  std::abort();
}

}  // namespace

// The parameter keeps the CUDA runtime's own type, which the registration
// code that nvcc generates calls with.
// cppcheck-suppress constParameterPointer
void** __cudaRegisterFatBinary(void* fat_binary) {
  ++registrations;
  unsigned magic = 0;
  if (fat_binary != nullptr) {
    magic = *static_cast<const unsigned*>(fat_binary);
  }
  record("register", magic == fat_binary_wrapper_magic
                         ? "fat binary descriptor"
                         : "not a fat binary descriptor");
  return module_handle;
}

// Each kernel and device variable of the module is registered with the
// handle that registration returned.
void __cudaRegisterFunction(void** handle, const char* /*host_function*/,
                            char* /*device_function*/,
                            const char* /*device_name*/, int /*thread_limit*/,
                            void* /*thread_id*/, void* /*block_id*/,
                            void* /*block_dim*/, void* /*grid_dim*/,
                            int* /*warp_size*/) {
  entities_on_other_handle |= handle != module_handle;
}

void __cudaRegisterVar(void** handle, char* /*host_variable*/,
                       char* /*device_address*/, const char* /*device_name*/,
                       int /*external*/, std::size_t /*size*/, int /*constant*/,
                       int /*global*/) {
  entities_on_other_handle |= handle != module_handle;
}

void __cudaRegisterFatBinaryEnd(void** handle) {
  record("register-end", handle_check(handle));
  if (entities_on_other_handle) {
    record("register-entity", "another handle");
  }
}

void __cudaUnregisterFatBinary(void** handle) {
  ++unregistrations;
  record("unregister", handle_check(handle));
  std::fprintf(stderr,
               "cuda-runtime: %d registration(s), %d unregistration(s)\n",
               registrations, unregistrations);
}

char __cudaInitModule(void** /*handle*/) { unexpected("__cudaInitModule"); }
void __cudaGetKernel() { unexpected("__cudaGetKernel"); }
void __cudaLaunchKernel() { unexpected("__cudaLaunchKernel"); }
void __cudaPopCallConfiguration() { unexpected("__cudaPopCallConfiguration"); }
// Thrust 1.17 and 2.3 instantiate CUB's EmptyKernel, whose host stub
// launches it through the runtime's public entry point.
void cudaLaunchKernel() { unexpected("cudaLaunchKernel"); }

int __wrap_main() {
  phase = Phase::in_main;
  const int status = __real_main();
  phase = Phase::after_main;
  return status;
}

// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
