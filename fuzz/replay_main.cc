// A main for builds without libFuzzer: runs a fuzz target's LLVMFuzzerTestOneInput once on
// every file named on the command line and every file inside the folders named there. The
// saved corpus thus runs as an ordinary test in every build, and a reproducer can be
// replayed under a debugger with any compiler.
//
// A target reports a broken property by aborting; the runner then names the file being run
// before the process dies, so that the test log says which input failed.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// The input being run, for the crash handler; a signal handler can reach nothing else.
const char* g_current_input = nullptr;

void NameInputAndDie(int signal_number) {
  if (g_current_input != nullptr) {
    static constexpr char kPrefix[] = "\nfailing input: ";
    [[maybe_unused]] ssize_t ignored = ::write(2, kPrefix, sizeof kPrefix - 1);
    ignored = ::write(2, g_current_input, std::strlen(g_current_input));
    ignored = ::write(2, "\n", 1);
  }
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void InstallCrashHandlers() {
  for (const int signal_number : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
    ::signal(signal_number, NameInputAndDie);
  }
}

// The files to run, sorted within each folder so that every run goes in the same order.
bool CollectInputs(const std::string& argument, std::vector<std::string>& inputs) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!fs::is_directory(argument, error)) {
    if (!fs::is_regular_file(argument, error)) return false;
    inputs.push_back(argument);
    return true;
  }
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(argument, error)) {
    if (entry.is_regular_file()) found.push_back(entry.path().string());
  }
  if (error) return false;
  std::sort(found.begin(), found.end());
  inputs.insert(inputs.end(), found.begin(), found.end());
  return true;
}

bool RunInput(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::vector<char> content((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  // A buffer of exactly the input's size, so that a sanitizer sees any read past its end.
  const auto data = std::make_unique<uint8_t[]>(content.size());
  std::copy(content.begin(), content.end(), data.get());
  g_current_input = path.c_str();
  LLVMFuzzerTestOneInput(data.get(), content.size());
  g_current_input = nullptr;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CORPUS_FOLDER_OR_FILE...\n", argv[0]);
    return 2;
  }
  std::vector<std::string> inputs;
  for (int i = 1; i < argc; ++i) {
    if (!CollectInputs(argv[i], inputs)) {
      std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i]);
      return 1;
    }
  }
  // An empty corpus would make the test pass without testing anything.
  if (inputs.empty()) {
    std::fprintf(stderr, "%s: no inputs found\n", argv[0]);
    return 1;
  }
  InstallCrashHandlers();
  for (const std::string& path : inputs) {
    if (!RunInput(path)) {
      std::fprintf(stderr, "%s: cannot read %s\n", argv[0], path.c_str());
      return 1;
    }
  }
  std::printf("%zu inputs ran\n", inputs.size());
  return 0;
}
