// Programs on Windows: started with CreateProcessW, found by bare name on
// the search path, placed in the tool's job object, and waited for.
#include <io.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/core/platform.h"
#include "support/core/windows/programs.h"
#include "support/core/windows/text.h"

namespace platform {

namespace {

// The rules by which the C runtime splits a command line: an argument with
// a space, a tab or a quote, or an empty one, is quoted; backslashes are
// literal unless a quote follows them, where they are doubled, and the
// quote is escaped.
std::wstring quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, L'\\');
  out += L'"';
  return out;
}

std::wstring commandLine(const std::vector<std::string>& args) {
  std::wstring line;
  for (const std::string& arg : args) {
    if (!line.empty()) line += L' ';
    line += quoted(wide(arg));
  }
  return line;
}

// The program to run: a bare name is looked up on the search path with
// ".exe" added where it has no extension.
bool findProgram(const std::string& name, std::wstring& found) {
  const std::wstring program = wide(name);
  wchar_t path[32768];
  const DWORD length = SearchPathW(nullptr, program.c_str(), L".exe", 32768, path, nullptr);
  if (length == 0 || length >= 32768) {
    errno = ENOENT;
    return false;
  }
  found = path;
  return true;
}

std::mutex programsMutex;
std::map<int, HANDLE> programs;  // the started programs not yet collected

// An inheritable copy of the handle of descriptor `fd`, or the standard
// handle where `fd` is -1.
HANDLE inheritable(int fd, DWORD standard) {
  const HANDLE source = fd >= 0 ? handleOf(fd) : GetStdHandle(standard);
  HANDLE copy = nullptr;
  if (source == INVALID_HANDLE_VALUE || source == nullptr ||
      !DuplicateHandle(GetCurrentProcess(), source, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
    return nullptr;
  }
  return copy;
}

}  // namespace

int spawnProgram(const std::vector<std::string>& args, int outputFd, int errorFd, int inputFd) {
  if (args.empty()) {
    errno = EINVAL;
    return -1;
  }
  std::wstring program;
  if (!findProgram(args[0], program)) return -1;
  std::wstring line = commandLine(args);
  // One start at a time: the inheritable copies of its handles exist only
  // during it, so that no other program inherits them.
  static std::mutex startMutex;
  const std::lock_guard<std::mutex> serial(startMutex);
  AcquireSRWLockShared(&startLock());
  if (beingInterrupted()) {
    ReleaseSRWLockShared(&startLock());
    errno = EAGAIN;
    return -1;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inheritable(inputFd, STD_INPUT_HANDLE);
  startup.hStdOutput = inheritable(outputFd, STD_OUTPUT_HANDLE);
  startup.hStdError = inheritable(errorFd, STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  const bool started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                                      nullptr, nullptr, &startup, &process) != 0;
  const DWORD error = GetLastError();
  for (const HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
    if (handle) CloseHandle(handle);
  }
  if (!started) {
    ReleaseSRWLockShared(&startLock());
    setErrnoFrom(error);
    return -1;
  }
  AssignProcessToJobObject(programJob(), process.hProcess);
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  const int id = static_cast<int>(process.dwProcessId);
  {
    const std::lock_guard<std::mutex> lock(programsMutex);
    programs[id] = process.hProcess;
  }
  ReleaseSRWLockShared(&startLock());
  return id;
}

// An exit status is the program's 32-bit code, so -1 stays -1.
bool waitForProgram(int id, bool block, ProgramEnd& end) {
  HANDLE handle = nullptr;
  {
    const std::lock_guard<std::mutex> lock(programsMutex);
    const auto found = programs.find(id);
    if (found == programs.end()) {
      end = ProgramEnd{ProgramEnd::Exited, -1};
      return true;
    }
    handle = found->second;
  }
  if (WaitForSingleObject(handle, block ? INFINITE : 0) == WAIT_TIMEOUT) return false;
  DWORD code = 0;
  GetExitCodeProcess(handle, &code);
  {
    const std::lock_guard<std::mutex> lock(programsMutex);
    programs.erase(id);
  }
  CloseHandle(handle);
  end = ProgramEnd{ProgramEnd::Exited, static_cast<int>(code)};
  return true;
}

void endPrograms(UINT status) {
  TerminateJobObject(programJob(), status);
  const std::lock_guard<std::mutex> lock(programsMutex);
  for (const auto& program : programs) WaitForSingleObject(program.second, 5000);
}

int processorCount() {
  const DWORD count = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  return count > 0 ? static_cast<int>(count) : 1;
}

}  // namespace platform
