#include "effects/block_grid.h"

#include "effects/effect_math.h"

namespace brisolo {

BlockGrid::BlockGrid(Surface& dest, const Surface& source, int width, int height, int step)
    : dest_(dest),
      source_(source),
      step_(step),
      columns_(RoundEven32(static_cast<double>(width) / step + 5) + 1),
      rows_(RoundEven32(static_cast<double>(height) / step + 5) + 1),
      flags_(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), 0) {}

}  // namespace brisolo
