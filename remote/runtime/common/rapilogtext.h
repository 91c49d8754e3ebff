#pragma once
#include <string>
#include <string_view>

// A text for a log line with its control characters made visible: CR, LF and TAB as "\r", "\n" and
// "\t", every other byte below 0x20 and DEL as "\xHH". Texts that come from a peer (function names,
// replies) go through it, so a peer cannot break a log line or forge entries.
std::string rapiLogText(std::string_view text);
// The same, appended to `out`.
void appendRapiLogText(std::string& out, std::string_view text);
