#pragma once
// ShopPlayerNameChanger: the nickname field of the outfit shop. The nickname
// is GameManager.playerName: shown above the character, on the leaderboards
// and stored in the save file.
//
// Before the first frame it fills the field with the nickname (initialName
// remembers what it was filled with) and applies the field whenever an edit
// ends with a text other than initialName. ApplyNameChange takes the field's
// text as the new nickname, cleaned first (CleanPlayerName): a nickname is
// never empty and never more than kMaxNicknameLength code points; an empty
// result or the current nickname leaves it unchanged. The new nickname
// reaches the save file with the next save.
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/ui/components.h"
#include "engine/ui/widgets.h"

namespace game {

inline constexpr std::size_t kMaxNicknameLength = 16;  // code points

// Valid UTF-8 (any script), control characters removed, white space trimmed
// at both ends, at most kMaxNicknameLength code points. May be empty.
std::string CleanPlayerName(std::string_view typed);

// Where a changed nickname is reported (the analytics service, when present).
class INameChangeListener {
 public:
  virtual ~INameChangeListener() = default;
  virtual void LogNameChanged(const std::string& newName) = 0;
};

class ShopPlayerNameChanger : public sky::Component {
 public:
  sky::Ref<sky::InputField> nameInputField;
  // Optional; when it carries a button, tapping it focuses the field with the
  // whole name selected (typing replaces it).
  sky::Ref<sky::Image> nameImage;
  std::string initialName;

  // Fills the field from GameManager.playerName (when both exist).
  void UpdatePlayerName();
  // Applies the field's text as the nickname (see above).
  void ApplyNameChange();

  void Start() override;
  void OnDestroy(bool sceneUnloading) override;

 private:
  int endEditListener_ = -1;
  int imageListener_ = -1;
};

}  // namespace game
