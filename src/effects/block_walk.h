#pragma once

namespace brisolo {

// How a block grid finds a ray's new blocks: eight samples at a time where the processor has
// AVX2 (Best), four at a time (Narrow, Best without AVX2), or one at a time (Plain, Best off
// x86-64 and in a build without the vector walks). All find the same blocks in the same
// order; the plain walk is the reference the others are tested against.
enum class BlockWalk { Best, Narrow, Plain };

}  // namespace brisolo
