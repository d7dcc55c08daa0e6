/*
 * Keeps the shop's name field and the game manager's player name in step. The field is filled from
 * the manager at start and on each shop opening, and `initialName` records what was put there. A
 * finished edit that differs from it applies the name at once, and the shop manager applies it
 * again after a confirmed purchase. Both routes clean the typed text first and stop when the
 * result is empty or already the current name, so a repeated call changes nothing.
 */
#include "game/shop/shop_player_name_changer.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/utf8.h"
#include "game/core/game_manager.h"
#include "game/core/links.h"
#include "game/ui/player_ui_manager.h"

namespace game {
namespace {

constexpr const char* kNoField = "ShopPlayerNameChanger: NameInputField не назначен в инспекторе.";
constexpr const char* kNoGameManager = "ShopPlayerNameChanger: GameManager.Instance не найден.";
constexpr const char* kUnchanged = "ShopPlayerNameChanger: Имя игрока не изменилось.";

// Tab and line breaks fall in this range, so they are dropped rather than treated as spaces: "A",
// tab, "B" becomes "AB".
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool IsSpace(char32_t c) {
  return c == U' ' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

// Works on code points, so the length cut never splits a multi-byte character. Spaces inside the
// name are kept. If the limit were 5, two spaces followed by "Anna Bell" would lose the leading
// spaces, be cut to "Anna " and end as "Anna". Text made only of spaces and control characters
// gives an empty string.
std::string CleanPlayerName(std::string_view typed) {
  std::u32string kept;
  for (std::size_t pos = 0; pos < typed.size();) {
    // Advances `pos` past the character it reads, which is why the loop has no step of its own.
    char32_t c = sky::NextCodePoint(typed, pos);
    if (!IsControl(c)) kept.push_back(c);
  }
  std::size_t first = 0, last = kept.size();
  while (first < last && IsSpace(kept[first])) ++first;
  // Trim after the cut, so a name cut inside its spaces does not end in one.
  last = std::min(last, first + kMaxNicknameLength);
  while (last > first && IsSpace(kept[last - 1])) --last;
  std::string out;
  for (std::size_t i = first; i < last; ++i) sky::AppendUtf8(out, kept[i]);
  return out;
}

void ShopPlayerNameChanger::Start() {
  if (!nameInputField) {
    sky::Log::Error(kNoField);
    return;
  }
  // The same limit is enforced again in CleanPlayerName, which measures it after the leading
  // spaces are gone.
  nameInputField->characterLimit = static_cast<int>(kMaxNicknameLength);
  endEditListener_ = nameInputField->onEndEdit.Add(
      [this](const std::string& text) {
        if (text != initialName) ApplyNameChange();
      },
      this);
  if (nameImage) {
    if (auto* button = nameImage->gameObject().GetComponent<sky::Button>()) {
      imageListener_ = button->onClick.Add(
          [this] {
            // The pencil starts a rename: the whole name is selected, so the
            // first typed character replaces it (Escape brings it back).
            if (!nameInputField) return;
            nameInputField->ActivateInputField();
            if (nameInputField->isFocused()) nameInputField->SelectAll();
          },
          this);
    }
  }
  GameManager* gm = GameManager::Instance();
  if (!gm) {
    sky::Log::Error(kNoGameManager);
    return;
  }
  // Set without notifying, so that filling the field is not taken for an edit by the player.
  nameInputField->SetTextWithoutNotify(gm->playerName);
  initialName = gm->playerName;
}

void ShopPlayerNameChanger::OnDestroy(bool) {
  if (nameInputField && endEditListener_ >= 0) nameInputField->onEndEdit.Remove(endEditListener_);
  if (nameImage && imageListener_ >= 0)
    if (auto* button = nameImage->gameObject().GetComponent<sky::Button>()) button->onClick.Remove(imageListener_);
}

void ShopPlayerNameChanger::UpdatePlayerName() {
  GameManager* gm = GameManager::Instance();
  if (!gm || !nameInputField) return;
  nameInputField->SetTextWithoutNotify(gm->playerName);
  initialName = gm->playerName;
}

void ShopPlayerNameChanger::ApplyNameChange() {
  GameManager* gm = GameManager::Instance();
  if (!gm) {
    sky::Log::Error(kNoGameManager);
    return;
  }
  // A missing field counts as an empty name and so ends in the unchanged branch.
  std::string name = CleanPlayerName(nameInputField ? nameInputField->text() : std::string());
  if (name.empty() || name == gm->playerName) {
    sky::Log::Info(kUnchanged);
    return;
  }
  // Stored before the nickname display is refreshed, since that call is given no name.
  gm->playerName = name;
  sky::Log::Info("ShopPlayerNameChanger: Имя игрока изменено на " + name + ".");
  if (auto* pui = PlayerUIManager::Instance()) pui->UpdatePlayerNickName();
  if (auto* analytics = Link<INameChangeListener>::Get()) analytics->LogNameChanged(name);
}

}  // namespace game
