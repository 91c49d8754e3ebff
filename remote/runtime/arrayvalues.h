#pragma once
// The array and out-text values of the exports, with the level-3 detail line that names each array.
#include <QtGlobal>

class RapiStreamBase;

namespace rapi {

// Writes one array argument: the detail line "<label> = <length>" (through the stream's logger, at
// level 3), the array with its element count, then the length once more as an int32. Bytes travel as
// an array of 8-bit values. A negative length, or a null array with a positive one, throws -16 before
// anything of the request has gone out.
void writeArray(RapiStreamBase& s, const char* label, const qint32* data, qint32 length);
void writeArray(RapiStreamBase& s, const char* label, const float* data, qint32 length);
void writeArray(RapiStreamBase& s, const char* label, const double* data, qint32 length);
void writeArray(RapiStreamBase& s, const char* label, const char* data, qint32 length);

// Reads one array into a caller buffer of `capacity` elements: the detail line with the capacity, then
// the array; the count's elements go to the start of the buffer, nothing beyond. A null buffer gets
// nothing (the elements are read and dropped). -13 when the capacity is negative, or above 0 and below
// the count, or 0 with a buffer and a non-empty array, before anything is stored.
void readArray(RapiStreamBase& s, const char* label, qint32* buffer, qint32 capacity);
void readArray(RapiStreamBase& s, const char* label, float* buffer, qint32 capacity);
void readArray(RapiStreamBase& s, const char* label, double* buffer, qint32 capacity);
void readArray(RapiStreamBase& s, const char* label, char* buffer, qint32 capacity);

// Reads one text into a caller buffer of `capacity` bytes: stored with its NUL when both fit, else
// -13 with the buffer untouched (a capacity of 0 never fits). A null buffer gets nothing.
void readOutText(RapiStreamBase& s, char* buffer, qint32 capacity);

}  // namespace rapi
