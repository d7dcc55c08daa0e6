/*
 * Keeps one process-wide list of recipes, each with the clip made from it, under a single mutex.
 * Get fills the clip on first use and then hands out the same pointer, while Generate bypasses it
 * and builds anew.
 */
#include "engine/audio/sound_bank.h"

#include <mutex>
#include <string>

namespace sky {
namespace {

struct Entry {
  std::string name;
  SoundRecipe recipe;
  std::shared_ptr<AudioClip> clip;
};

struct Bank {
  std::mutex mu;
  std::vector<Entry> entries;
  Entry* Find(std::string_view name) {
    for (Entry& e : entries)
      if (e.name == name) return &e;
    return nullptr;
  }
};

Bank& B() {
  static Bank b;
  return b;
}

std::shared_ptr<AudioClip> Make(std::string_view name, const SoundRecipe& r) {
  if (!r.make) return nullptr;
  if (r.frames > 0) return AudioClip::CreateDeferred(std::string(name), r.frames, r.channels, r.make);
  return AudioClip::Create(std::string(name), r.make(), AudioClip::kSampleRate, r.channels);
}

}  // namespace

namespace SoundBank {

void Register(std::string_view name, SoundRecipe recipe) {
  Bank& b = B();
  std::lock_guard<std::mutex> lock(b.mu);
  if (Entry* e = b.Find(name)) {
    e->recipe = std::move(recipe);
    // Holders of the old clip keep it alive; the next Get builds from the new recipe.
    e->clip.reset();
    return;
  }
  b.entries.push_back({std::string(name), std::move(recipe), nullptr});
}

bool Has(std::string_view name) {
  Bank& b = B();
  std::lock_guard<std::mutex> lock(b.mu);
  return b.Find(name) != nullptr;
}

std::shared_ptr<AudioClip> Get(std::string_view name) {
  Bank& b = B();
  std::lock_guard<std::mutex> lock(b.mu);
  Entry* e = b.Find(name);
  if (!e) return nullptr;
  // Made under the lock, so two callers cannot build it twice. A recipe that runs here must not
  // call the bank, as the mutex is not recursive.
  if (!e->clip) e->clip = Make(name, e->recipe);
  return e->clip;
}

std::vector<std::string> Names() {
  Bank& b = B();
  std::lock_guard<std::mutex> lock(b.mu);
  std::vector<std::string> names;
  for (const Entry& e : b.entries) names.push_back(e.name);
  return names;
}

void GenerateAll() {
  for (const std::string& n : Names()) Get(n);
}

std::shared_ptr<AudioClip> Generate(std::string_view name) {
  SoundRecipe r;
  {
    Bank& b = B();
    std::lock_guard<std::mutex> lock(b.mu);
    Entry* e = b.Find(name);
    if (!e) return nullptr;
    // Copied out so the maker runs with the lock released.
    r = e->recipe;
  }
  return Make(name, r);
}

}  // namespace SoundBank
}  // namespace sky
