// Persistent key-value store of 32-bit integers.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mv {

// a + b, kept within 32 bits: a counter at the top of the range stays there.
inline std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b) {
    const std::int64_t sum = std::int64_t{a} + b;
    if (sum > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (sum < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(sum);
}

class Store {
public:
    virtual ~Store() = default;
    virtual bool Has(std::string_view key) const = 0;
    virtual std::optional<std::int32_t> Get(std::string_view key) const = 0;
    // Durable when it returns, if the store is saving; otherwise kept for this run and
    // written again with the next Set and at Flush.
    virtual void Set(std::string_view key, std::int32_t value) = 0;
    // Several values at once, as Set each; a store on disk writes them in one go.
    virtual void SetMany(std::span<const std::pair<std::string, std::int32_t>> values) {
        for (const auto& [key, value] : values)
            Set(key, value);
    }
    // Adds `delta` to a counter (a missing key counts from 0; the sum stops at the ends of
    // the 32-bit range) and gives its new value. A store shared by several games at once
    // adds in one step, so that none loses what another added; its new value then includes
    // what the others added. Kept like Set when the store is not saving.
    virtual std::int32_t Add(std::string_view key, std::int32_t delta) {
        const std::int32_t value = SaturatingAdd(Get(key).value_or(0), delta);
        Set(key, value);
        return value;
    }
    // Keeps the larger of the stored value and `value`, for values that only grow (the
    // highest level unlocked, a best result), and gives what is kept; a missing key takes
    // `value`. A store on disk decides in the file, so that two games on it never put a
    // smaller value over a larger one.
    virtual std::int32_t Raise(std::string_view key, std::int32_t value) {
        if (const auto stored = Get(key); stored && *stored >= value)
            return *stored;
        Set(key, value);
        return value;
    }
    // Several counters at once, as Add each; a store on disk adds them in one go. The new
    // values in the order of `deltas`.
    virtual std::vector<std::int32_t> AddMany(
        std::span<const std::pair<std::string, std::int32_t>> deltas) {
        std::vector<std::int32_t> values;
        values.reserve(deltas.size());
        for (const auto& [key, delta] : deltas)
            values.push_back(Add(key, delta));
        return values;
    }
    // Between BeginGroup and EndGroup the writes of the calls above go to the file together
    // when the last group ends (a store on disk commits once, not once a call). What they
    // give back meanwhile is what the store holds in memory. Groups nest.
    virtual void BeginGroup() {}
    virtual void EndGroup() {}
    // False while values are only kept in memory: the file is read-only, the disk is full,
    // or no file could be made. The game tells the player that progress is not saved.
    virtual bool Saving() const { return true; }
    // Called by the frame loop once per displayed frame: a store whose writes can wait (for
    // another game's lock, for room on the disk) tries them again here, within the frame.
    virtual void OnFrame() {}
    // Writes what an earlier Set could not; true when nothing is left unsaved.
    virtual bool Flush() { return true; }
};

// One write group for as long as it lives.
class StoreGroup {
public:
    explicit StoreGroup(Store& store) : store_(store) { store_.BeginGroup(); }
    ~StoreGroup() { store_.EndGroup(); }
    StoreGroup(const StoreGroup&) = delete;
    StoreGroup& operator=(const StoreGroup&) = delete;

private:
    Store& store_;
};

// Keeps everything in memory; for tests and for runs that must leave nothing behind.
class MemoryStore : public Store {
public:
    bool Has(std::string_view key) const override { return values_.find(key) != values_.end(); }
    std::optional<std::int32_t> Get(std::string_view key) const override {
        auto it = values_.find(key);
        if (it == values_.end())
            return std::nullopt;
        return it->second;
    }
    void Set(std::string_view key, std::int32_t value) override {
        if (auto it = values_.find(key); it != values_.end()) {
            it->second = value;
        } else {
            values_.emplace(std::string(key), value);
        }
    }
    const std::map<std::string, std::int32_t, std::less<>>& values() const { return values_; }

private:
    std::map<std::string, std::int32_t, std::less<>> values_;
};

}  // namespace mv
