#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// A text for a log line with its control characters made visible: CR, LF and TAB as "\r", "\n" and
// "\t", every other byte below 0x20 and DEL as "\xHH". Texts that come from a peer (function names,
// replies) go through it, so a peer cannot break a log line or forge entries.
std::string rapiLogText(std::string_view text);

// The pieces of that text: how many bytes at the front of `text` stand as they are, and the escape
// of one byte that does not (at most 4 characters into `out`; returns how many).
size_t rapiLogTextPlainLength(std::string_view text);
size_t rapiLogTextEscape(char byte, char* out);

// The same text appended to `out`: a std::string or a writer's own buffer with
// append(const char*, size_t).
template <class Out>
void appendRapiLogText(Out& out, std::string_view text) {
  while (!text.empty()) {
    const size_t plain = rapiLogTextPlainLength(text);
    out.append(text.data(), plain);
    if (plain == text.size()) return;
    char escape[4];
    out.append(escape, rapiLogTextEscape(text[plain], escape));
    text.remove_prefix(plain + 1);
  }
}
