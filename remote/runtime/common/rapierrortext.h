#pragma once

// The fixed text of a remote result code; codes outside -30..2 give an empty text.
const char* rapiErrorText(long code);
