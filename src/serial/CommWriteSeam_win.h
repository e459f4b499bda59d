#pragma once
// A seam in the Windows serial layer for the tests: CommWrite issues its writes through a
// function that a test may replace, to play a driver whose write time-out ends a write early
// (fewer bytes written, no error), which a real port shows only on a stalled line.

#include <windows.h>

namespace vistrel {

using WriteFileFunction = BOOL(WINAPI*)(HANDLE file, LPCVOID data, DWORD size, LPDWORD written,
                                        LPOVERLAPPED overlapped);

// Replaces the system's WriteFile for CommWrite; nullptr puts the system's back.
void SetCommWriteFileForTesting(WriteFileFunction function);

}  // namespace vistrel
