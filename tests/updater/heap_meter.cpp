#include "heap_meter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace zuvola::testing {
namespace {

std::atomic<std::size_t> inUse{0};
std::atomic<std::size_t> peak{0};

void Count(void* block) {
  std::size_t now = inUse.fetch_add(malloc_usable_size(block)) + malloc_usable_size(block);
  std::size_t seen = peak.load();
  while (now > seen && !peak.compare_exchange_weak(seen, now)) {
  }
}

void Uncount(void* block) { inUse.fetch_sub(malloc_usable_size(block)); }

}  // namespace

std::size_t HeapBytesInUse() { return inUse.load(); }
void ResetHeapPeak() { peak.store(inUse.load()); }
std::size_t HeapPeakBytes() { return peak.load(); }

}  // namespace zuvola::testing

// The program's own operator new and delete: malloc and free with the bytes counted. The array, sized and
// non-throwing forms of the library pass through these two.
void* operator new(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  zuvola::testing::Count(block);
  return block;
}

void operator delete(void* block) noexcept {
  if (block == nullptr) return;
  zuvola::testing::Uncount(block);
  std::free(block);
}

void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
