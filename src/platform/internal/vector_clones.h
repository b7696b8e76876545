#pragma once
// Marks a loop-heavy function to be built twice, for the baseline processor and for
// one with 256-bit vectors, the right one being chosen when the program loads.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VECTOR_CLONES
#endif
