#pragma once
// The CDMA phone's identity as a test set reports it: the null and all-ones identities, the ESN of
// a mobile-information answer, the phone number's form in the mobile information and its area
// code, and the small text helpers they share (CdmaIdentity.cpp).
#include <cstddef>
#include <string>
#include <vector>

namespace cdma {

// The null identity (all '0', empty, or the all-zero MEID with the A0 prefix, hexadecimal or
// decimal) and the all-ones identities (MEID with and without the A prefix, ESN; hexadecimal and
// decimal).
bool nullIdentity(const std::string& id);
bool allOnesIdentity(const std::string& id);
// The decimal ESN of a mobile-information answer: field 9 (manufacturer, last 3 characters) and
// field 10 (serial number, last 8), each padded with '0' on the left.
std::string esnFromInfoAnswer(const std::string& answer);
std::string zeroPadded(const std::string& text, size_t width);
std::string lastChars(const std::string& text, size_t n);  // the whole text when it is shorter
std::string unquoted(const std::string& answer);           // first and last character dropped
std::string withoutSeparators(const std::string& id);      // blanks and '-' dropped
// The fields of a comma-separated answer, empty ones kept, and the first count of them joined again.
std::vector<std::string> fieldsOf(const std::string& text);
std::string joinedFields(const std::vector<std::string>& fields, size_t count);
// The mobile-information answer with its second field (the phone number) in the quoted form
// "(ddd) ddd-dddd" when it holds 13 or more digits starting with a country code 310 to 316 (the
// last ten digits are kept); any other answer unchanged. newField receives the rewritten field.
std::string formattedMin(const std::string& answer, std::string* newField);
// The area code of the phone number in an IMSI answer.
std::string areaCodeOfImsi(const std::string& answer);

}  // namespace cdma
