// A memory budget for one fuzz input: the program's operator new counts the
// bytes it holds and throws std::bad_alloc beyond the budget, as a machine
// that runs out of memory would. The library must turn that into
// MT_EINTERNAL (NULL from mt_nest_create) and leave its outputs alone; the
// targets then skip the input, whose legal output is simply too large to
// fuzz (a format asking for thousands of digits in a loop, say).
#include "alloc_budget.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// Live bytes allocated through operator new, and whether a request was
// refused since the last reset. The fuzz programs are single-threaded.
size_t g_live = 0;
bool g_refused = false;

// Each block carries its size in front, kept at the alignment malloc gives.
constexpr size_t kHeader = alignof(std::max_align_t);

void* allocate(size_t size, bool nothrow) {
  if (size > fuzz::kAllocBudget || g_live + size > fuzz::kAllocBudget) {
    g_refused = true;
    if (nothrow) return nullptr;
    throw std::bad_alloc();
  }
  void* block = std::malloc(size + kHeader);
  if (block == nullptr) {
    if (nothrow) return nullptr;
    throw std::bad_alloc();
  }
  *static_cast<size_t*>(block) = size;
  g_live += size;
  return static_cast<char*>(block) + kHeader;
}

void release(void* p) {
  if (p == nullptr) return;
  void* block = static_cast<char*>(p) - kHeader;
  g_live -= *static_cast<size_t*>(block);
  std::free(block);
}

}  // namespace

namespace fuzz {

void budget_reset() { g_refused = false; }

bool budget_refused() { return g_refused; }

}  // namespace fuzz

void* operator new(size_t size) { return allocate(size, false); }
void* operator new[](size_t size) { return allocate(size, false); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return allocate(size, true); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return allocate(size, true); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, size_t) noexcept { release(p); }
void operator delete[](void* p, size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
