#pragma once
// The save file's record and its JSON form.
//
// Writing: every key is always written, in the file's fixed order, as compact
// JSON; an unset value is written as its default (so no null ever reaches the
// file), non-finite reals are written as their default, the nickname is made
// valid UTF-8 and capped.
//
// Reading: the text must be one JSON object (not empty, not truncated, not
// nested absurdly deep, not larger than kMaxSaveFileBytes). Inside it every
// value is checked on its own: a key that is missing or has the wrong JSON type
// stays unset (the reader keeps the scene's value), non-finite reals are
// dropped, integers saturate to 32 bits, counts that cannot be negative are
// clamped at 0, the nickname is repaired and capped. Values the game cannot be
// played with read as absent too: a jump count of 0 or less, a jump height of
// 0 or less. Each repaired or dropped value is listed with its reason.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct PositionData {
  std::optional<float> x, y, z;  // world units
};

struct PetSaveData {
  std::string name;  // the pet's petName
  std::optional<bool> bought, equipped;
};

struct PetShopData {
  std::optional<int> freePetsReceived;
};

struct OutfitCategory {
  std::string categoryName;
  std::vector<std::string> activeItems;
};

struct BonusData {
  std::string bonusName;
  std::optional<bool> isCollected;
};

struct TutorialData {
  std::optional<int> currentTutorialIndex;
  // The player's GUIDE switch (false: turned off). Files from before it was
  // kept have no such key: the load then leaves the tutorial's own rule.
  std::optional<bool> isTutorialVisible;
};

struct AudioSaveData {
  std::optional<float> musicVolume, sfxVolume;  // linear factors, 1 = full
};

struct SensitivityData {
  std::optional<float> pcSensitivityX, pcSensitivityY, mobileSensitivityX, mobileSensitivityY;
};

struct SaveDataWrapper {
  std::optional<std::string> playerName;
  std::optional<int> wins;
  std::optional<int> maxJumpCount;
  std::optional<float> maxJumpHeight;  // game metres
  std::optional<int> autoMaxJumpHeightIncrement;
  std::optional<int> rebirthCount;
  std::optional<int> winsForRebirth;
  std::optional<int> winsIncrementStep;
  std::optional<float> rebirthBonus;
  std::optional<float> rebirthBonusIncrement;
  std::optional<PositionData> lastPosition;
  std::optional<std::vector<PetSaveData>> pets;
  std::optional<PetShopData> petShopData;
  std::optional<std::vector<OutfitCategory>> playerOutfit;
  std::optional<std::vector<BonusData>> jumpBonuses;
  std::optional<std::vector<BonusData>> heightBonuses;
  std::optional<TutorialData> tutorialData;
  std::optional<AudioSaveData> audioSettings;
  std::optional<SensitivityData> sensitivitySettings;
};

// What is written for a value that is unset (the game's starting values).
namespace save_defaults {
inline constexpr int kMaxJumpCount = 3;
inline constexpr float kMaxJumpHeight = 1000;
inline constexpr int kAutoMaxJumpHeightIncrement = 10;
inline constexpr int kRebirthCount = 0;
inline constexpr int kWinsForRebirth = 10;
inline constexpr int kWinsIncrementStep = 5;
inline constexpr float kRebirthBonus = 50;
inline constexpr float kRebirthBonusIncrement = 10;
inline constexpr float kVolume = 1;
inline constexpr float kPcSensitivityX = 20, kPcSensitivityY = 10;
inline constexpr float kMobileSensitivityX = 0.16f, kMobileSensitivityY = 0.5f;
}  // namespace save_defaults

// Longest nickname kept, in code points.
inline constexpr std::size_t kMaxPlayerNameLength = 64;
// A save file larger than this is not one of ours.
inline constexpr std::size_t kMaxSaveFileBytes = 4u << 20;
// Deepest nesting of arrays and objects accepted (the record itself uses 3).
inline constexpr int kMaxSaveNesting = 32;

// Valid UTF-8 (each invalid byte sequence becomes U+FFFD), at most
// `maxCodePoints` code points, cut only between code points.
std::string SanitizeUtf8(std::string_view text, std::size_t maxCodePoints);

// The record as one line of JSON, keys in the file's order.
std::string SerializeSave(const SaveDataWrapper& data);

struct SaveParseResult {
  bool ok = false;
  std::string error;  // why the text is not a save, when !ok
  SaveDataWrapper data;
  // Every value that was repaired or dropped, once each, as "key: why"
  // ("wins: a string where an integer belongs; dropped, the game keeps its own
  // value"). Empty for a file the game wrote itself.
  std::vector<std::string> repairs;
  bool needsRepair() const { return ok && !repairs.empty(); }
};
// Never throws, whatever the text.
SaveParseResult ParseSave(std::string_view text);

}  // namespace game
