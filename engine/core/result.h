#pragma once
// The outcome of anything that can fail: file I/O, loading a scene, making a
// thing. Either it worked (with its value) or it did not, and then it says
// what it was about and why. Nothing that returns a Result logs: the caller
// decides what the failure means and logs it there, once (code that may run
// off the main thread, like the save writer, never touches the log).
//
//   FileResult r = Files::WriteAllText(path, text);
//   if (!r) Log::Error("Settings not saved: " + r.message());
//   TextResult t = Files::ReadAllText(path);
//   if (t) Use(t.value);
#include <string>
#include <utility>

namespace sky {

// What every Result holds besides its value.
struct ResultStatus {
  bool ok = true;
  std::string path;    // what failed (a file, a folder, a scene), when it has a name
  std::string reason;  // why: the system's text (strerror) or the engine's own words
  int errorCode = 0;   // the errno behind the reason, 0 when ok or when there is none

  explicit operator bool() const { return ok; }
  // "<path>: <reason>" ("<reason>" without a path), or "" when ok.
  std::string message() const;
};

// Fails with `errorCode`'s system text unless a reason is given.
ResultStatus FailureStatus(std::string path, int errorCode, std::string reason = {});

template <class T = void>
struct Result : ResultStatus {
  T value{};  // set when ok

  static Result Ok(T v) {
    Result r;
    r.value = std::move(v);
    return r;
  }
  static Result Fail(std::string path, int errorCode, std::string reason = {}) {
    return From(FailureStatus(std::move(path), errorCode, std::move(reason)));
  }
  // The failure of another step, passed on (the value stays empty).
  static Result From(ResultStatus status) {
    Result r;
    static_cast<ResultStatus&>(r) = std::move(status);
    return r;
  }
};

template <>
struct Result<void> : ResultStatus {
  static Result Ok() { return {}; }
  static Result Fail(std::string path, int errorCode, std::string reason = {}) {
    return From(FailureStatus(std::move(path), errorCode, std::move(reason)));
  }
  static Result From(ResultStatus status) {
    Result r;
    static_cast<ResultStatus&>(r) = std::move(status);
    return r;
  }
};

}  // namespace sky
