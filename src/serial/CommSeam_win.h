#pragma once
// A seam in the Windows serial layer for the tests: the layer issues its writes, reads and waits
// for serial events through functions a test may replace, to play a driver that a real port shows
// only when something is wrong: a write time-out that ends a write early (fewer bytes written, no
// error), or an operation that never completes, not even when it is cancelled (Wine on some real
// serial devices). Also tells how many operations the layer has given up on.

#include <windows.h>

namespace vistrel {

using WriteFileFunction = BOOL(WINAPI*)(HANDLE file, LPCVOID data, DWORD size, LPDWORD written,
                                        LPOVERLAPPED overlapped);
using ReadFileFunction = BOOL(WINAPI*)(HANDLE file, LPVOID data, DWORD size, LPDWORD read,
                                       LPOVERLAPPED overlapped);
using WaitCommEventFunction = BOOL(WINAPI*)(HANDLE file, LPDWORD events, LPOVERLAPPED overlapped);

// Replace the system's WriteFile, ReadFile and WaitCommEvent for the serial layer; nullptr puts
// the system's back.
void SetCommWriteFileForTesting(WriteFileFunction function);
void SetCommReadFileForTesting(ReadFileFunction function);
void SetCommWaitEventForTesting(WaitCommEventFunction function);

// The operations the system did not end within their bound even after they were cancelled, since
// the program started. Each one's record stays allocated (the system may still write into it),
// and its port is given up: every later operation on it fails at once until it is closed.
int CommLostOperations();

}  // namespace vistrel
