#pragma once
// Marks a loop-heavy function to be built for the baseline processor and again for
// processors with 256-bit and with 512-bit vectors; the right build is chosen when the
// program loads.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define VECTOR_CLONES
#endif
