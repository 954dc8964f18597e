// The set of array addresses that libmx keeps its records in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mxapi.h"

namespace standin::detail {

// A set of array addresses for the host's records: open addressing with
// linear probing in a table of a power-of-two size at most half full, with
// erasure shifting the rest of a probe run back (no tombstones). A set of a
// few arrays lives in the object itself, so that a call that creates a few
// arrays allocates nothing to record them; a grown table keeps its size.
class ArraySet {
public:
    constexpr ArraySet() = default;
    ~ArraySet() { drop(); }
    ArraySet(const ArraySet&) = delete;
    ArraySet& operator=(const ArraySet&) = delete;

    size_t size() const { return size_; }
    size_t count(const mxArray* a) const { return slots_[locate(a)] == a ? 1 : 0; }

    // False when `a` was in the set already. May throw std::bad_alloc, the
    // set unchanged.
    bool insert(const mxArray* a)
    {
        size_t i = locate(a);
        if (slots_[i] == a) return false;
        if (2 * (size_ + 1) > mask_ + 1) {
            grow();
            i = locate(a);
        }
        slots_[i] = a;
        ++size_;
        return true;
    }

    void erase(const mxArray* a)
    {
        size_t i = locate(a);
        if (slots_[i] != a) return;
        slots_[i] = nullptr;
        --size_;
        // Move back every later entry of the run whose home is not in (i, j].
        for (size_t j = (i + 1) & mask_; slots_[j]; j = (j + 1) & mask_) {
            const size_t k = home(slots_[j]);
            const bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
            if (stays) continue;
            slots_[i] = slots_[j];
            slots_[j] = nullptr;
            i = j;
        }
    }

    void swap(ArraySet& o)
    {
        ArraySet t;
        t.take(*this);
        take(o);
        o.take(t);
    }

    class const_iterator {
    public:
        const_iterator(const mxArray* const* p, const mxArray* const* end) : p_(p), end_(end) { skip(); }
        const mxArray* operator*() const { return *p_; }
        const_iterator& operator++()
        {
            ++p_;
            skip();
            return *this;
        }
        bool operator!=(const const_iterator& o) const { return p_ != o.p_; }

    private:
        void skip()
        {
            while (p_ != end_ && !*p_) ++p_;
        }
        const mxArray* const* p_;
        const mxArray* const* end_;
    };
    const_iterator begin() const { return const_iterator(slots_, slots_ + mask_ + 1); }
    const_iterator end() const { return const_iterator(slots_ + mask_ + 1, slots_ + mask_ + 1); }

private:
    static constexpr size_t INLINE = 8;

    size_t home(const mxArray* a) const
    {
        const uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(a)) * 0x9E3779B97F4A7C15u;
        return static_cast<size_t>(h >> 32) & mask_;
    }

    // The slot of `a`, or the empty slot where it would go.
    size_t locate(const mxArray* a) const
    {
        size_t i = home(a);
        while (slots_[i] && slots_[i] != a) i = (i + 1) & mask_;
        return i;
    }

    void grow()
    {
        const size_t capacity = 2 * (mask_ + 1);
        const mxArray** fresh = new const mxArray*[capacity]();
        const mxArray** old = slots_;
        const size_t old_capacity = mask_ + 1;
        slots_ = fresh;
        mask_ = capacity - 1;
        for (size_t i = 0; i < old_capacity; ++i)
            if (old[i]) slots_[locate(old[i])] = old[i];
        if (old != inline_) delete[] old;
    }

    void drop()
    {
        if (slots_ != inline_) delete[] slots_;
        slots_ = inline_;
        mask_ = INLINE - 1;
        size_ = 0;
        for (const mxArray*& a : inline_) a = nullptr;
    }

    // Takes over the entries of `o`; this set is empty and inline before.
    void take(ArraySet& o)
    {
        if (o.slots_ == o.inline_) {
            for (size_t i = 0; i < INLINE; ++i) inline_[i] = o.inline_[i];
        } else {
            slots_ = o.slots_;
            o.slots_ = o.inline_;
        }
        mask_ = o.mask_;
        size_ = o.size_;
        o.drop();
    }

    const mxArray* inline_[INLINE] = {};
    const mxArray** slots_ = inline_;
    size_t mask_ = INLINE - 1;
    size_t size_ = 0;
};

}  // namespace standin::detail
