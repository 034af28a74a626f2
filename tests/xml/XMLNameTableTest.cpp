// The name table: its hash, probing, growth (including the double grow) and
// its bound on memory under names crafted to share one hash.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "XMLTestSupport.h"
#include "xml/XCXMLKey.h"

using namespace KorvelXML;

namespace {

// Names "n0", "n1", ... whose hash is `wanted` modulo `modulus`.
std::vector<std::string> NamesWithHash(uint32_t wanted, uint32_t modulus, size_t count,
                                       const std::set<std::string>& exclude = {}) {
    std::vector<std::string> names;
    for (unsigned i = 0; names.size() < count; ++i) {
        std::string name = "n" + std::to_string(i);
        if (CHashKey::Hash(name.c_str()) % modulus == wanted && !exclude.count(name))
            names.push_back(name);
    }
    return names;
}

}  // namespace

TEST(XMLNameTable, HashesByRotateAndXor) {
    // hash = rotl(hash, 5) ^ hash ^ b ^ (b << 4), from 0.
    EXPECT_EQ(CHashKey::Hash(""), 0u);
    EXPECT_EQ(CHashKey::Hash("a"), 0x671u);
    EXPECT_EQ(CHashKey::Hash("ab"), 0xCE13u);
    EXPECT_EQ(CHashKey::Hash("\xff"), 0xFFFu ^ 0xF0u);
}

TEST(XMLNameTable, StartsAt64SlotsAndFindsWhatItHolds) {
    CHashKey table(0, 10);
    table.Grow(64);
    EXPECT_EQ(table.Capacity(), 64);
    EXPECT_EQ(table.ProbeLimit(), 11);
    const XCXMLKey* empty = table.FindKey("a");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->IsNull());
    EXPECT_EQ(empty, &table.GetKey("a"));  // inserted in the first free slot of its path
    EXPECT_EQ(&table.GetKey("a"), table.FindKey("a"));
    EXPECT_EQ(table.Count(), 1);
}

TEST(XMLNameTable, GrowsUnderCollidingNamesWithoutLosingAny) {
    CHashKey table(0, 10);
    table.Grow(64);
    // Twelve names on one probe run: the twelfth finds the run full.
    std::vector<std::string> names = NamesWithHash(5, 64, 12);
    std::vector<const char*> interned;
    for (const std::string& name : names)
        interned.push_back(table.GetKey(name.c_str()).c_str());
    EXPECT_GE(table.Capacity(), 128);
    EXPECT_EQ(table.Count(), 12);
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(table.GetKey(names[i].c_str()).c_str(), interned[i]) << names[i];
        EXPECT_STREQ(interned[i], names[i].c_str());
    }
    EXPECT_EQ(table.Count(), 12);
}

TEST(XMLNameTable, GrowsTwiceWhenTheGrownTableCannotPlaceAName) {
    // In 64 slots, eleven names of hash 62 (mod 128) wrap to slots 63, 0..9 and
    // seven of hash 69 (mod 128) fill 10..16. In 128 slots the wrapped names
    // come first and push the name of slot 63 beyond its probe limit.
    std::vector<std::string> wrapped = NamesWithHash(62, 128, 12);
    std::vector<std::string> after = NamesWithHash(69, 128, 7);
    xmltest::RecordingReporter reporter;
    Korvel::XStPushReporter scope(&reporter, false);

    CHashKey table(0, 10);
    table.Grow(64);
    std::vector<const char*> interned;
    for (size_t i = 0; i < 11; ++i)
        interned.push_back(table.GetKey(wrapped[i].c_str()).c_str());
    for (const std::string& name : after)
        interned.push_back(table.GetKey(name.c_str()).c_str());
    EXPECT_EQ(table.Capacity(), 64);
    EXPECT_TRUE(reporter.messages.empty());

    interned.push_back(table.GetKey(wrapped[11].c_str()).c_str());
    EXPECT_TRUE(reporter.Has(Korvel::XIReporter::kWarning, "CHashKey::Grow - Double grow needed"));
    EXPECT_EQ(table.Capacity(), 256);
    EXPECT_EQ(table.ProbeLimit(), 13);
    EXPECT_EQ(table.Count(), 19);
    std::vector<std::string> all(wrapped.begin(), wrapped.begin() + 11);
    all.insert(all.end(), after.begin(), after.end());
    all.push_back(wrapped[11]);
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(table.GetKey(all[i].c_str()).c_str(), interned[i]) << all[i];
    }
}

namespace {

// The hash of `length` raw bytes (zeros included), as the table computes it.
uint32_t RawHash(const uint8_t* bytes, size_t length) {
    uint32_t hash = 0;
    for (size_t i = 0; i < length; ++i) {
        uint32_t b = bytes[i];
        hash = ((hash << 5) | (hash >> 27)) ^ hash ^ b ^ (b << 4);
    }
    return hash;
}

// The hash is linear over GF(2) for a fixed length: every combination of
// vectors of its kernel keeps a name's hash. Returns `count` distinct
// 8-byte names (bytes 0x80-0xFF) sharing one hash.
std::vector<std::string> NamesSharingOneHash(size_t count) {
    constexpr size_t kLength = 8;
    struct Row {
        uint32_t hash;
        std::array<uint8_t, kLength> bits;
    };
    std::vector<Row> rows;
    for (size_t byte = 0; byte < kLength; ++byte) {
        for (int bit = 0; bit < 7; ++bit) {
            Row row{};
            row.bits[byte] = static_cast<uint8_t>(1u << bit);
            row.hash = RawHash(row.bits.data(), kLength);
            rows.push_back(row);
        }
    }
    // Gaussian elimination on the hash bits; rows reduced to hash 0 span the kernel.
    std::vector<std::array<uint8_t, kLength>> kernel;
    std::vector<Row> pivots;
    for (Row row : rows) {
        for (const Row& pivot : pivots) {
            uint32_t top = 1u << (31 - __builtin_clz(pivot.hash));
            if (row.hash & top) {
                row.hash ^= pivot.hash;
                for (size_t i = 0; i < kLength; ++i)
                    row.bits[i] ^= pivot.bits[i];
            }
        }
        if (row.hash == 0) {
            kernel.push_back(row.bits);
        } else {
            // Keep pivots with distinct leading bits, highest first.
            for (Row& pivot : pivots) {
                uint32_t top = 1u << (31 - __builtin_clz(row.hash));
                if (pivot.hash & top) {
                    pivot.hash ^= row.hash;
                    for (size_t i = 0; i < kLength; ++i)
                        pivot.bits[i] ^= row.bits[i];
                }
            }
            pivots.push_back(row);
        }
    }
    std::vector<std::string> names;
    for (size_t n = 0; n < count; ++n) {
        std::array<uint8_t, kLength> name;
        name.fill(0xC1);
        for (size_t k = 0; k < kernel.size() && k < 32; ++k) {
            if (n & (size_t{1} << k)) {
                for (size_t i = 0; i < kLength; ++i)
                    name[i] ^= kernel[k][i];
            }
        }
        names.emplace_back(name.begin(), name.end());
    }
    return names;
}

}  // namespace

TEST(XMLNameTable, KeepsMemoryProportionalUnderNamesSharingOneHash) {
    std::vector<std::string> names = NamesSharingOneHash(2000);
    const uint32_t hash = CHashKey::Hash(names[0].c_str());
    for (const std::string& name : names)
        ASSERT_EQ(CHashKey::Hash(name.c_str()), hash);
    ASSERT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());

    xmltest::RecordingReporter reporter;
    Korvel::XStPushReporter scope(&reporter, false);
    CHashKey table(0, 10);
    table.Grow(64);
    std::vector<const char*> interned;
    for (const std::string& name : names)
        interned.push_back(table.GetKey(name.c_str()).c_str());
    EXPECT_EQ(table.Count(), 2000);
    EXPECT_LE(table.Capacity(), 16 * 2001);
    EXPECT_GT(table.OverflowCount(), 0);
    for (size_t i = 0; i < names.size(); ++i) {
        ASSERT_EQ(table.GetKey(names[i].c_str()).c_str(), interned[i]);
        ASSERT_EQ(table.FindKey(names[i].c_str())->c_str(), interned[i]);
    }
    // Ordinary names still go to the slots and still grow the table.
    for (int i = 0; i < 5000; ++i)
        table.GetKey(("plain" + std::to_string(i)).c_str());
    EXPECT_EQ(table.Count(), 7000);
    EXPECT_GE(table.Capacity(), 8192);
    EXPECT_EQ(table.GetKey(names[7].c_str()).c_str(), interned[7]);
}
