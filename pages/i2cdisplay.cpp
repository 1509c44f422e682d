#include "pages/i2cdisplay.h"

std::array<TSegmentEntry, kSegmentEntries> Segment_Table{};

void Fill_Segment_Table() {}
