#pragma once
// The range tests of the Display Testing page and `vistrel-cli range`: each shows 32 character
// codes of one range, as 0B (cursor home), 16 codes, four blanks, the next 16 codes, four blanks,
// sent as they are (no handshake). The window's buttons carry the tag; the tool names the range by
// its first code.

#include <array>
#include <string_view>

namespace vistrel {

struct RangeTest {
  int tag;                 // the window button's tag
  std::string_view start;  // the first code in hex, as the tool takes it
  std::string_view hex;    // the bytes sent
};

inline constexpr auto kRangeTests = std::to_array<RangeTest>({
    {101, "20",
     "0B202122232425262728292a2b2c2d2e2f20202020303132333435363738393a3b3c3d3e3f20202020"},
    {102, "40",
     "0B404142434445464748494a4b4c4d4e4f20202020505152535455565758595a5b5c5d5e5f20202020"},
    {103, "60",
     "0B606162636465666768696a6b6c6d6e6f20202020707172737475767778797a7b7c7d7e7f20202020"},
    {201, "80",
     "0B808182838485868788898a8b8c8d8e8f20202020909192939495969798999a9b9c9d9e9f20202020"},
    {202, "A0",
     "0Ba0a1a2a3a4a5a6a7a8a9aaabacadaeaf20202020b0b1b2b3b4b5b6b7b8b9babbbcbdbebf20202020"},
    {203, "C0",
     "0Bc0c1c2c3c4c5c6c7c8c9cacbcccdcecf20202020d0d1d2d3d4d5d6d7d8d9dadbdcdddedf20202020"},
    {204, "E0",
     "0Be0e1e2e3e4e5e6e7e8e9eaebecedeeef20202020f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff20202020"},
});

// The test of the tag, or null.
inline const RangeTest* RangeTestOfTag(int tag) {
  for (const RangeTest& test : kRangeTests) {
    if (test.tag == tag) return &test;
  }
  return nullptr;
}

// The test whose range starts at `start`, or null.
inline const RangeTest* RangeTestStartingAt(std::string_view start) {
  for (const RangeTest& test : kRangeTests) {
    if (test.start == start) return &test;
  }
  return nullptr;
}

}  // namespace vistrel
