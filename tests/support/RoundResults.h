// What a round of practice or a drill leaves behind, as its tests count it: the stars a free
// level of that result earns, and the frames the record heard.
#pragma once

#include "core/NumberRecord.h"

namespace mv::test {

// Stars as on a free level: all right three, 90 % or one short two, 80 % or two short one.
inline int FreeLevelStars(int ok, int size) {
    const int percent = ok * 100 / size;
    if (percent >= 100)
        return 3;
    if (percent >= 90 || ok + 1 == size)
        return 2;
    if (percent >= 80 || ok + 2 == size)
        return 1;
    return 0;
}

inline int HeardSum(const NumberRecords& r) {
    int sum = 0;
    for (const NumberRecord& n : r.numbers)
        sum += n.heard;
    return sum;
}

}  // namespace mv::test
