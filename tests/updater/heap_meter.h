// Measures how much memory the test program holds through operator new, in all its forms: the bytes in use now and
// the most held since the last reset. Every allocation of the program passes through it, on every thread.
#pragma once

#include <cstddef>

namespace zuvola::testing {

std::size_t HeapBytesInUse();
// The peak starts again from the bytes in use now.
void ResetHeapPeak();
std::size_t HeapPeakBytes();

}  // namespace zuvola::testing
