/*
 * Steps one category of the preview through its items by switching their active flags. Start
 * launches a coroutine that fills the item list over several frames and connects the two buttons,
 * whose clicks both end in one shared step. That step reads the worn item from the objects
 * themselves rather than from the stored index, so changes made to the preview from elsewhere, as
 * when the shop opens, are taken into account.
 */
#include "game/shop/shop_item_manager.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace game {
namespace {
constexpr const char* kType = "ShopItemManager";
}  // namespace

void ShopItemManager::Awake() {
  if (!playerTransform) sky::Log::Error(std::string(kType) + ": Player Transform не назначен в инспекторе.");
  if (!itemsParent) sky::Log::Error(std::string(kType) + ": Items Parent не назначен в инспекторе.");
  if (!buttonPlus || !buttonMinus)
    sky::Log::Error(std::string(kType) + ": Кнопки ButtonPlus и/или ButtonMinus не назначены в инспекторе.");
}

void ShopItemManager::Start() {
  StartCoroutine(InitializeItems());
  if (buttonPlus) plusListener_ = buttonPlus->onClick.Add([this] { OnButtonPlusClicked(); }, this);
  if (buttonMinus) minusListener_ = buttonMinus->onClick.Add([this] { OnButtonMinusClicked(); }, this);
}

// The ids start at -1, so a button that Start never connected is left alone.
void ShopItemManager::OnDestroy(bool) {
  if (buttonPlus && plusListener_ >= 0) buttonPlus->onClick.Remove(plusListener_);
  if (buttonMinus && minusListener_ >= 0) buttonMinus->onClick.Remove(minusListener_);
}

sky::Routine ShopItemManager::InitializeItems() {
  if (!playerTransform || !itemsParent) {
    sky::Log::Error(gameObject().name() + ": Не назначены необходимые ссылки");
    co_return;
  }
  itemsList.clear();
  currentItemIndex = -1;
  // A copy: the walk waits a frame per item.
  std::vector<sky::Transform*> children = itemsParent->transform().children();
  for (sky::Transform* child : children) {
    itemsList.emplace_back(&child->gameObject());
    // With several items worn the last one sets the index, while Step begins at the first; the
    // index is overwritten at each completed step.
    if (child->gameObject().activeSelf()) currentItemIndex = static_cast<int>(itemsList.size()) - 1;
    co_await sky::NextFrame();
  }
}

void ShopItemManager::SetAllItemsActive(bool isActive) {
  for (auto& item : itemsList)
    if (item) item->SetActive(isActive);
}

void ShopItemManager::OnButtonPlusClicked() { Step(+1, "OnButtonPlusClicked"); }
void ShopItemManager::OnButtonMinusClicked() { Step(-1, "OnButtonMinusClicked"); }

void ShopItemManager::Step(int direction, const char* operation) {
  try {
    if (itemsList.empty()) {
      sky::Log::Warning(gameObject().name() + ": Список предметов пуст");
      return;
    }
    const int count = static_cast<int>(itemsList.size());
    int c = -1;
    for (int i = 0; i < count && c < 0; ++i)
      if (itemsList[static_cast<std::size_t>(i)] && itemsList[static_cast<std::size_t>(i)]->activeSelf()) c = i;
    // Has to follow the search above, which reads the flags this call clears.
    SetAllItemsActive(false);
    if (direction > 0) {
      // With 3 items, plus from index 2 gives 3, which is past the end and becomes -1, nothing
      // worn; the next plus gives 0.
      c = c == -1 ? 0 : c + 1;
      if (c >= count) c = -1;
    } else {
      // With 3 items, minus from index 0 gives -1, nothing worn, and the next minus gives 2.
      c = c == -1 ? count - 1 : c - 1;
    }
    currentItemIndex = c;
    if (c >= 0 && itemsList[static_cast<std::size_t>(c)]) itemsList[static_cast<std::size_t>(c)]->SetActive(true);
  } catch (const std::exception& e) {
    sky::Log::Error(gameObject().name() + ": Ошибка в " + operation + " - " + e.what());
  }
}

}  // namespace game
