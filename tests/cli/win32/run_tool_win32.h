// Runs the built quillon.exe with arguments, as a user's console would, and collects what it
// prints and its exit code. The tool is the one beside the tests: <build>\bin\quillon.exe.
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "quillon/rtl/wide_text.h"
#include "win32/command_line.h"

namespace quillon::test {

struct ToolResult {
  DWORD exitCode = 0;
  std::string out;
  std::string err;
};

// <build>\bin\quillon.exe, from this test program's own place (<build>\tests\).
inline std::wstring ToolPath() {
  std::wstring self(MAX_PATH, L'\0');
  self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  self.resize(self.find_last_of(L'\\'));
  return self.substr(0, self.find_last_of(L'\\')) + L"\\bin\\quillon.exe";
}

// Runs the tool with `args`; `input` is its standard input, closed after it, so that a
// question reads the end of input rather than waiting.
inline ToolResult RunTool(const std::vector<std::string>& args, const std::string& input = "") {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE in_read, in_write, out_read, out_write, err_read, err_write;
  if (!CreatePipe(&in_read, &in_write, &inherit, 0) || !CreatePipe(&out_read, &out_write, &inherit, 0) ||
      !CreatePipe(&err_read, &err_write, &inherit, 0))
    throw std::runtime_error("CreatePipe failed");
  for (HANDLE mine : {in_write, out_read, err_read}) SetHandleInformation(mine, HANDLE_FLAG_INHERIT, 0);
  std::vector<std::string> words{rtl::Utf8FromWide(ToolPath())};
  words.insert(words.end(), args.begin(), args.end());
  std::wstring line;
  if (!rtl::WideFromUtf8(cli::JoinCommandLine(words), line))
    throw std::runtime_error("an argument is not UTF-8");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in_read;
  startup.hStdOutput = out_write;
  startup.hStdError = err_write;
  PROCESS_INFORMATION process{};
  const std::wstring tool = ToolPath();
  if (!CreateProcessW(tool.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process))
    throw std::runtime_error("cannot start quillon.exe");
  for (HANDLE theirs : {in_read, out_write, err_write}) CloseHandle(theirs);
  ToolResult result;
  const auto drain = [](HANDLE pipe, std::string& text) {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  };
  std::thread out_reader(drain, out_read, std::ref(result.out));
  std::thread err_reader(drain, err_read, std::ref(result.err));
  DWORD written = 0;
  if (!input.empty()) WriteFile(in_write, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
  CloseHandle(in_write);
  out_reader.join();
  err_reader.join();
  WaitForSingleObject(process.hProcess, INFINITE);
  GetExitCodeProcess(process.hProcess, &result.exitCode);
  for (HANDLE done : {process.hProcess, process.hThread, out_read, err_read}) CloseHandle(done);
  return result;
}

}  // namespace quillon::test
