/*
 * Keeps a small JSON object in memory and serves typed reads and writes from it. Each getter and
 * setter goes through Data(), which reads the file on the first access, so callers need no load
 * step. Setters change memory and mark the store dirty, and Save writes the file only when that
 * mark is set. The state is one function-local static with no lock around it.
 */
#include "engine/core/prefs.h"

#include <cmath>
#include <limits>

#include "engine/core/json.h"
#include "engine/core/log.h"

namespace sky {

namespace {

struct Store {
  std::string pathOverride;
  Json data = Json::object();
  bool loaded = false;
  bool dirty = false;
};

Store& S() {
  static Store s;
  return s;
}

Json& Data() {
  Store& s = S();
  if (!s.loaded) {
    // Set before the file is read, so a damaged file is tried and warned about once, not on every
    // access.
    s.loaded = true;
    s.dirty = false;
    s.data = Json::object();
    const std::string file = Prefs::path();
    if (Files::Exists(file)) {
      TextResult r = Files::ReadAllText(file);
      Result<Json> parsed = r ? ParseJson(r.value, file) : Result<Json>::From(r);
      if (!r) {
        Log::Warning("Prefs: cannot read " + r.message());
      } else if (!parsed || !parsed.value.is_object()) {
        Log::Warning("Prefs: damaged file " + file + " ignored" + (parsed ? "" : ": " + parsed.reason));
      } else {
        s.data = std::move(parsed.value);
      }
    }
  }
  return s.data;
}

const Json* Find(std::string_view key) {
  Json& d = Data();
  auto it = d.find(std::string(key));
  return it == d.end() ? nullptr : &*it;
}

void Put(std::string_view key, Json value) {
  Json& d = Data();
  Json& slot = d[std::string(key)];
  // A new key starts as a null slot, which differs from the value put there. Putting an equal
  // value leaves the store unmarked.
  if (slot != value) {
    slot = std::move(value);
    S().dirty = true;
  }
}

}  // namespace

bool Prefs::HasKey(std::string_view key) { return Find(key) != nullptr; }

int Prefs::GetInt(std::string_view key, int defaultValue) {
  const Json* v = Find(key);
  if (!v) return defaultValue;
  // A stored 3.5, or an integer beyond int's range such as 3000000000, yields the default instead
  // of being truncated.
  if (v->is_number_integer()) {
    auto i = v->get<std::int64_t>();
    if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()) return static_cast<int>(i);
  }
  return defaultValue;
}

void Prefs::SetInt(std::string_view key, int value) { Put(key, value); }

float Prefs::GetFloat(std::string_view key, float defaultValue) {
  const Json* v = Find(key);
  if (!v || !v->is_number()) return defaultValue;
  return v->get<float>();
}

void Prefs::SetFloat(std::string_view key, float value) {
  // JSON has no NaN or infinity; such a value is not stored.
  if (!std::isfinite(value)) return;
  Put(key, value);
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
  const Json* v = Find(key);
  if (!v || !v->is_string()) return std::string(defaultValue);
  return v->get<std::string>();
}

void Prefs::SetString(std::string_view key, std::string_view value) { Put(key, std::string(value)); }

void Prefs::DeleteKey(std::string_view key) {
  if (Data().erase(std::string(key)) > 0) S().dirty = true;
}

void Prefs::DeleteAll() {
  // Loads first: otherwise the file's keys would go unnoticed here and come back at the next
  // access.
  Json& d = Data();
  if (!d.empty()) {
    d = Json::object();
    S().dirty = true;
  }
}

FileResult Prefs::Save() {
  Data();
  Store& s = S();
  if (!s.dirty) return FileResult::Ok();
  FileResult r = Files::WriteAllText(path(), DumpJson(s.data) + "\n");
  // A failed write leaves the mark set, so the next Save tries again.
  if (r) s.dirty = false;
  return r;
}

std::string Prefs::path() {
  const Store& s = S();
  return s.pathOverride.empty() ? Files::Combine(Files::ConfigPath(), "prefs.json") : s.pathOverride;
}

void Prefs::SetPath(std::string file) {
  Store& s = S();
  s.pathOverride = std::move(file);
  // Makes the next access read the new file.
  s.loaded = false;
  s.dirty = false;
  s.data = Json::object();
}

}  // namespace sky
