#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// A text for a log line with its control characters made visible: CR, LF and TAB as "\r", "\n" and
// "\t", every other byte below 0x20 and DEL as "\xHH". Texts that come from a peer (function names,
// replies) go through it, so a peer cannot break a log line or forge entries.
std::string rapiLogText(std::string_view text);
// The same, appended to `out`.
void appendRapiLogText(std::string& out, std::string_view text);

// The pieces of that text, for writers with buffers of their own: how many bytes at the front of
// `text` stand as they are, and the escape of one byte that does not (at most 4 characters into
// `out`; returns how many).
size_t rapiLogTextPlainLength(std::string_view text);
size_t rapiLogTextEscape(char byte, char* out);
