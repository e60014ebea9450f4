// A short list of numbers drawn from without putting back, held inline: the number and gate
// choices draw during play, where nothing may reach the heap.
#pragma once

#include <algorithm>

#include "platform/base/Services.h"

namespace mv {

template <int Capacity>
class DrawPool {
public:
    // Entries past the capacity are dropped; the lists drawn from stay well below it.
    void Add(int value) {
        if (count_ < Capacity)
            values_[count_++] = value;
    }
    bool empty() const { return count_ == 0; }
    bool full() const { return count_ == Capacity; }
    int size() const { return count_; }
    // Removes the entry at a uniform random position and gives it; the rest keep their order.
    // One random call. Not to be called on an empty pool.
    int Draw(Random& random) {
        const int at = random.Range(0, count_);
        const int value = values_[at];
        std::copy(values_ + at + 1, values_ + count_, values_ + at);
        --count_;
        return value;
    }

private:
    int values_[Capacity] = {};
    int count_ = 0;
};

}  // namespace mv
