// Wiping a string zeroes every byte its buffer held, not only the ones it
// still counts, and keeps the buffer in place.
#include "secure_zero.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace {

TEST(SecureClear, ZeroesTheWholeBufferAndKeepsIt)
{
    const struct {
        const char* where;
        std::size_t filled, kept; // bytes written, then the length cut to
    } cases[] = {
        {"inside the string object", 15, 3},
        {"on the heap", 300, 40},
        {"on the heap, cut to nothing", 300, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        std::string text(c.filled, 's');
        text.resize(c.kept);
        const char* buffer = text.data();
        const std::size_t capacity = text.capacity();
        SecureClear(text);
        EXPECT_TRUE(text.empty());
        EXPECT_EQ(text.data(), buffer);
        EXPECT_EQ(text.capacity(), capacity);
        // Beyond the length too, where clear() would have left the bytes.
        EXPECT_EQ(std::string_view(buffer, c.filled).find_first_not_of('\0'), std::string_view::npos);
    }
}

} // namespace
