#pragma once
// ShopItemManager: one category panel of the outfit shop. Its plus and minus
// buttons step through the items of one category of the preview model, with
// a "nothing worn" step between the last and the first item:
//   plus:  none → 1st → 2nd → … → last → none → 1st
//   minus: none → last → … → 2nd → 1st → none → last
// Stepping starts from the first worn item and always leaves at most one.
// The item list is built once, before the first frame, one item per frame
// (InitializeItems); the items of a category are fixed for the run.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/ui/widgets.h"

namespace game {

class ShopItemManager : public sky::Component {
 public:
  sky::Ref<sky::GameObject> playerTransform;  // required; not otherwise used
  sky::Ref<sky::GameObject> itemsParent;      // the preview model's category object
  sky::Ref<sky::Button> buttonPlus;
  sky::Ref<sky::Button> buttonMinus;
  std::vector<sky::Ref<sky::GameObject>> itemsList;
  int currentItemIndex = -1;

  void OnButtonPlusClicked();
  void OnButtonMinusClicked();
  void SetAllItemsActive(bool isActive);
  sky::Routine InitializeItems();

  void Awake() override;
  void Start() override;
  void OnDestroy(bool sceneUnloading) override;

 private:
  void Step(int direction, const char* operation);
  int plusListener_ = -1, minusListener_ = -1;
};

}  // namespace game
