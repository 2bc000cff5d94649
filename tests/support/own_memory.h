#pragma once

// Looks for byte strings in this process's own memory, as a core dump or a
// debugger would see it: every readable private mapping that /proc/self/maps
// lists, read through /proc/self/mem.
//
// The test's own copies of what it looks for must not count, so the test
// keeps them in a ScratchMemory: a mapping of its own that the scan leaves
// out and that is zeroed before it is given back. Whatever the test builds a
// secret from must not hold it whole either (see HiddenText).
//
//     ScratchMemory scratch(16 << 20);
//     std::span<unsigned char> bytes = scratch.Take(n);
//     ... fill the needle unit by unit ...
//     std::vector<MemoryHit> hits = FindInOwnMemory({{bytes}}, scratch);

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <span>
#include <stdexcept>
#include <string.h>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

// A text kept XOR-ed with a running key, so that neither the test program's
// file nor its memory holds it in the clear; the units are taken out one at a
// time, each where it is used.
template <typename Unit, std::size_t N>
class HiddenText {
public:
    consteval HiddenText(const Unit (&text)[N])
    {
        for (std::size_t i = 0; i + 1 < N; ++i)
            units_[i] = static_cast<Unit>(text[i] ^ KeyAt(i));
    }
    static constexpr std::size_t size() { return N - 1; }
    Unit operator[](std::size_t i) const
    {
        // Read as volatile, so that the compiler cannot work the text out
        // and put it into the program's code.
        const volatile Unit* units = units_;
        return static_cast<Unit>(units[i] ^ KeyAt(i));
    }

private:
    static constexpr Unit KeyAt(std::size_t i) { return static_cast<Unit>(0xC35A ^ (0x3D * i + 0x11)); }
    Unit units_[N - 1]{};
};

// Memory of its own for the test's copies of its secrets and for the scan's
// work: left out of every scan, zeroed and unmapped at the end.
class ScratchMemory {
public:
    explicit ScratchMemory(std::size_t size) : size_((size + 4095) & ~std::size_t{4095})
    {
        void* p = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::runtime_error("mmap failed");
        data_ = static_cast<unsigned char*>(p);
    }
    ~ScratchMemory()
    {
        explicit_bzero(data_, size_);
        ::munmap(data_, size_);
    }
    ScratchMemory(const ScratchMemory&) = delete;
    ScratchMemory& operator=(const ScratchMemory&) = delete;

    // The next `size` bytes, zeroed.
    std::span<unsigned char> Take(std::size_t size) { return Take<unsigned char>(size); }

    // Room for `count` objects of a trivial type T, zeroed.
    template <typename T>
    std::span<T> Take(std::size_t count)
    {
        const std::size_t start = (used_ + alignof(T) - 1) & ~(alignof(T) - 1);
        if (start > size_ || count > (size_ - start) / sizeof(T))
            throw std::runtime_error("scratch memory exhausted");
        used_ = start + count * sizeof(T);
        return {reinterpret_cast<T*>(data_ + start), count};
    }

    std::uintptr_t Begin() const { return reinterpret_cast<std::uintptr_t>(data_); }
    std::uintptr_t End() const { return Begin() + size_; }

private:
    unsigned char* data_ = nullptr;
    std::size_t size_;
    std::size_t used_ = 0;
};

// What to look for: a byte string, or, with `unit` set, a text held one unit
// to a record (as an undo history or any array of records holds characters):
// its units of `unit` bytes each at any one distance up to MaxSpread bytes.
struct Needle {
    std::span<unsigned char> bytes;
    std::size_t unit = 0;
};

inline constexpr std::size_t MaxSpread = 64;

struct MemoryHit {
    std::size_t needle;     // index into the needles
    std::uintptr_t address; // where it starts
    std::size_t spread;     // the distance between its units; 0 for a byte string
    std::string mapping;    // the mapping's line in /proc/self/maps
};

namespace own_memory_detail {

struct Range {
    std::uintptr_t begin, end;
    std::size_t line, length; // the mapping's line in the maps text
};

struct Found {
    std::size_t needle;
    std::uintptr_t address;
    std::size_t spread;
    std::size_t range;
};

inline std::string_view NextField(std::string_view& line)
{
    const std::size_t start = std::min(line.find_first_not_of(' '), line.size());
    const std::size_t end = std::min(line.find(' ', start), line.size());
    const std::string_view field = line.substr(start, end - start);
    line.remove_prefix(end);
    return field;
}

// The readable private mappings in `maps` but the kernel's [vvar] pages,
// whose reading fails or faults.
inline std::size_t ReadableRanges(std::string_view maps, std::span<Range> ranges)
{
    std::size_t count = 0;
    for (std::size_t at = 0; at < maps.size() && count < ranges.size();) {
        const std::size_t end = std::min(maps.find('\n', at), maps.size());
        std::string_view rest = maps.substr(at, end - at);
        Range range{0, 0, at, end - at};
        at = end + 1;
        const std::string_view span = NextField(rest), perms = NextField(rest);
        for (int skipped = 0; skipped < 3; ++skipped)
            NextField(rest); // offset, device, inode
        const std::string_view name = NextField(rest);
        const std::size_t dash = span.find('-');
        if (perms.size() < 4 || perms[0] != 'r' || perms[3] != 'p' || name.starts_with("[vvar") ||
            dash == std::string_view::npos)
            continue;
        std::from_chars(span.data(), span.data() + dash, range.begin, 16);
        std::from_chars(span.data() + dash + 1, span.data() + span.size(), range.end, 16);
        ranges[count++] = range;
    }
    return count;
}

// The bytes a needle takes up in memory, at most.
inline std::size_t Reach(const Needle& needle)
{
    if (needle.unit == 0)
        return needle.bytes.size();
    return (needle.bytes.size() / needle.unit - 1) * MaxSpread + needle.unit;
}

// Whether the needle's units lie `spread` bytes apart from `at` on.
inline bool SpreadAt(const Needle& needle, const unsigned char* at, std::size_t spread)
{
    for (std::size_t i = 1; i < needle.bytes.size() / needle.unit; ++i) {
        if (std::memcmp(at + i * spread, needle.bytes.data() + i * needle.unit, needle.unit) != 0)
            return false;
    }
    return true;
}

} // namespace own_memory_detail

// Every place, outside `scratch`, where one of `needles` occurs in this
// process's readable private memory; ranges that cannot be read are passed
// over. Until the scan is over nothing is allocated on the heap, where it
// could land on freed memory that still holds what is looked for: the maps,
// the read buffer and the places found are all kept in `scratch`.
inline std::vector<MemoryHit> FindInOwnMemory(const std::vector<Needle>& needles, ScratchMemory& scratch)
{
    using namespace own_memory_detail;
    constexpr std::size_t Chunk = 1 << 20;
    std::size_t reach = 0;
    for (const Needle& needle : needles)
        reach = std::max(reach, Reach(needle));
    const std::span<unsigned char> buffer = scratch.Take(Chunk + reach);
    const std::span<char> mapsText = scratch.Take<char>(1 << 20);
    const std::span<Range> ranges = scratch.Take<Range>(8192);
    const std::span<Found> found = scratch.Take<Found>(1024);

    const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    const int mem = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (maps < 0 || mem < 0)
        throw std::runtime_error("cannot open /proc/self/maps or /proc/self/mem");
    std::size_t mapsSize = 0;
    for (ssize_t n; (n = ::read(maps, mapsText.data() + mapsSize, mapsText.size() - mapsSize)) > 0;)
        mapsSize += static_cast<std::size_t>(n);
    ::close(maps);
    const std::size_t rangeCount = ReadableRanges({mapsText.data(), mapsSize}, ranges);

    std::size_t foundCount = 0;
    auto scan = [&](std::uintptr_t begin, std::uintptr_t end, std::size_t range) {
        for (std::uintptr_t at = begin; at < end; at += Chunk) {
            // Each read takes `reach` bytes more, so that a needle across two
            // chunks is found; a hit counts in the chunk it starts in.
            const std::size_t want = static_cast<std::size_t>(std::min<std::uintptr_t>(end - at, Chunk + reach));
            const ssize_t got = ::pread(mem, buffer.data(), want, static_cast<off_t>(at));
            if (got <= 0)
                continue;
            const unsigned char* data = buffer.data();
            const auto size = static_cast<std::size_t>(got);
            for (std::size_t k = 0; k < needles.size(); ++k) {
                const Needle& needle = needles[k];
                // A spread needle is looked for by its first unit.
                const std::size_t first = needle.unit == 0 ? needle.bytes.size() : needle.unit;
                for (std::size_t from = 0; from < size && foundCount < found.size();) {
                    const void* hit = ::memmem(data + from, size - from, needle.bytes.data(), first);
                    if (!hit)
                        break;
                    const auto offset = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - data);
                    if (offset >= Chunk)
                        break;
                    from = offset + 1;
                    if (needle.unit == 0) {
                        found[foundCount++] = {k, at + offset, 0, range};
                        continue;
                    }
                    const std::size_t units = needle.bytes.size() / needle.unit;
                    for (std::size_t spread = needle.unit + 1; spread <= MaxSpread; ++spread) {
                        const bool fits = offset + (units - 1) * spread + needle.unit <= size;
                        if (fits && SpreadAt(needle, data + offset, spread) && foundCount < found.size())
                            found[foundCount++] = {k, at + offset, spread, range};
                    }
                }
            }
        }
    };
    for (std::size_t r = 0; r < rangeCount; ++r) {
        // The scratch memory is left out wherever it lies in the range.
        if (ranges[r].begin < scratch.Begin())
            scan(ranges[r].begin, std::min(ranges[r].end, scratch.Begin()), r);
        if (ranges[r].end > scratch.End())
            scan(std::max(ranges[r].begin, scratch.End()), ranges[r].end, r);
    }
    ::close(mem);
    explicit_bzero(buffer.data(), buffer.size());

    std::vector<MemoryHit> hits;
    for (const Found& f : found.first(foundCount)) {
        hits.push_back({f.needle, f.address, f.spread,
            std::string(mapsText.data() + ranges[f.range].line, ranges[f.range].length)});
    }
    return hits;
}
