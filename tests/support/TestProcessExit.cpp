/*
 * On Windows the process exit is moved off the main thread. FinishTestProcess flushes output,
 * starts ExitWhenAlone with a real handle to the main thread, and then ends the main thread. The
 * helper waits on that handle, polls the thread count, and exits the process with the code.
 * Natively the code is only returned.
 */
#include "support/TestProcessExit.h"

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#include <tlhelp32.h>

namespace {

struct ExitPlan {
  HANDLE mainThread;
  int code;
};

int ThreadsOfThisProcess() {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  // A failed snapshot gives -1, which ends the helper's wait at once.
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  int count = 0;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
  CloseHandle(snapshot);
  return count;
}

DWORD WINAPI ExitWhenAlone(void* param) {
  const ExitPlan plan = *static_cast<ExitPlan*>(param);
  WaitForSingleObject(plan.mainThread, INFINITE);
  // The thread-local watcher ends right after the main thread; give any other thread two seconds.
  for (int waited_ms = 0; waited_ms < 2000 && ThreadsOfThisProcess() > 1; ++waited_ms) Sleep(1);
  ExitProcess(static_cast<UINT>(plan.code));
}

}  // namespace

int FinishTestProcess(int code) {
  std::fflush(nullptr);
  static ExitPlan plan{};
  plan.code = code;
  HANDLE exiter = nullptr;
  // GetCurrentThread gives a pseudo-handle that would mean the helper itself when used there, so a
  // real handle is duplicated for the wait.
  if (DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &plan.mainThread,
                      SYNCHRONIZE, FALSE, 0))
    exiter = CreateThread(nullptr, 0, ExitWhenAlone, &plan, 0, nullptr);
  if (!exiter) return code;  // no thread to exit from: take the ordinary way out
  CloseHandle(exiter);
  ExitThread(static_cast<DWORD>(code));
}

#else

int FinishTestProcess(int code) { return code; }

#endif
