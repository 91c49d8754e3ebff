#pragma once
// The IS-801 error table that the protocol stack and the assistance generators share: 128 codes,
// 0 to 127, each with its text (four of them empty).
namespace agps {

constexpr int kIs801ErrorCount = 128;

// The text of a code; null for a code outside 0..127.
const char* Is801ErrorText(int code);

}  // namespace agps
