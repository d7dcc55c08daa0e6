// The game's first windowed start, as the player sees it: each run starts the
// skyhop program built beside this benchmark (`--windowed --frames 1` with a
// fresh data folder) and reads the time it logs for its first frame on screen
// ("the first frame was on screen N ms after start"). Cold runs give Mesa an
// empty shader cache of their own (a first-ever start); warm runs share one
// cache filled by a start before them. A run that saves a screenshot draws
// its first frame in full (no quick first frame): argument 2 measures that,
// cold. `load` is the machine's load average as the runs ended. Needs a
// display (DISPLAY; a virtual X server will do):
//
//   xvfb-run -a -s "-screen 0 1280x720x24" build/relwithdebinfo/bench/render_bench --benchmark_filter=FirstStart
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace sky::bench {
namespace {

namespace fs = std::filesystem;

constexpr double kColdTargetMs = 350;  // a first-ever start on software GL
constexpr char kFirstFrameLine[] = "the first frame was on screen ";

fs::path GameProgram() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self.parent_path().parent_path() / "app" / "skyhop";
}

fs::path NewTempDir(const char* stem) {
  std::string pattern = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  return mkdtemp(buf.data()) ? fs::path(buf.data()) : fs::path();
}

// The first-frame time the game logged, in ms; negative when it logged none.
double StartOnce(const fs::path& program, const fs::path& shaderCache, bool fullFirstFrame) {
  fs::path data = NewTempDir("skyhop-bench-data");
  const std::string shot = (data / "shot.png").string();
  int fds[2];
  if (data.empty() || pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    setenv("MESA_SHADER_CACHE_DIR", shaderCache.c_str(), 1);
    unsetenv("MESA_SHADER_CACHE_DISABLE");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (fullFirstFrame)
      execl(program.c_str(), program.c_str(), "--windowed", "--size", "1280x720", "--data-dir", data.c_str(),
            "--frames", "1", "--screenshot", shot.c_str(), static_cast<char*>(nullptr));
    else
      execl(program.c_str(), program.c_str(), "--windowed", "--size", "1280x720", "--data-dir", data.c_str(),
            "--frames", "1", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  std::error_code ec;
  fs::remove_all(data, ec);
  auto at = out.find(kFirstFrameLine);
  if (at == std::string::npos) return -1;
  return std::atof(out.c_str() + at + sizeof kFirstFrameLine - 1);
}

double LoadAverage() {
  std::ifstream f("/proc/loadavg");
  double load = -1;
  f >> load;
  return load;
}

// Argument 0: cold (an empty shader cache every run), 1: warm, 2: cold with
// the full first frame.
void BM_GameFirstStart(benchmark::State& state) {
  const bool warm = state.range(0) == 1;
  const bool full = state.range(0) == 2;
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no DISPLAY (start a virtual X server)");
    return;
  }
  const fs::path program = GameProgram();
  if (program.empty() || !fs::exists(program)) {
    state.SkipWithError("the skyhop program is not built beside the benchmarks");
    return;
  }
  fs::path warmCache = warm ? NewTempDir("skyhop-bench-shaders") : fs::path();
  if (warm && StartOnce(program, warmCache, false) < 0) {
    state.SkipWithError("the game logged no first frame");
    return;
  }
  std::vector<double> times;
  for (auto _ : state) {
    fs::path cache = warm ? warmCache : NewTempDir("skyhop-bench-shaders");
    double ms = StartOnce(program, cache, full);
    std::error_code ec;
    if (!warm) fs::remove_all(cache, ec);
    if (ms < 0) {
      state.SkipWithError("the game logged no first frame");
      return;
    }
    times.push_back(ms);
    state.SetIterationTime(ms / 1000.0);
  }
  std::error_code ec;
  if (warm) fs::remove_all(warmCache, ec);
  std::sort(times.begin(), times.end());
  state.counters["median_ms"] = times[times.size() / 2];
  state.counters["max_ms"] = times.back();
  state.counters["load"] = LoadAverage();
  if (!warm && !full) state.counters["target_ms"] = kColdTargetMs;
  state.SetLabel(warm ? "warm shader cache"
                      : full ? "empty shader cache, full first frame (screenshot runs)"
                             : "empty shader cache, target <= 350 ms");
}
BENCHMARK(BM_GameFirstStart)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace sky::bench
