#pragma once
// Pointer events of an object as events.
#include "engine/core/event.h"
#include "engine/ui/ui_behaviour.h"

namespace sky {

// Pointer events of its object as events, for code that wants to listen
// without a component of its own (press-and-hold buttons and the like).
class PointerEventRelay : public UiBehaviour {
 public:
  PointerEventRelay() : UiBehaviour(Kind::EventRelay) {}
  Event<const PointerEventData&> onPointerDown, onPointerUp, onPointerClick, onPointerEnter, onPointerExit,
      onBeginDrag, onDrag, onEndDrag, onScroll;
  void OnPointerDown(const PointerEventData& e) override { onPointerDown.Invoke(e); }
  void OnPointerUp(const PointerEventData& e) override { onPointerUp.Invoke(e); }
  void OnPointerClick(const PointerEventData& e) override { onPointerClick.Invoke(e); }
  void OnPointerEnter(const PointerEventData& e) override { onPointerEnter.Invoke(e); }
  void OnPointerExit(const PointerEventData& e) override { onPointerExit.Invoke(e); }
  void OnBeginDrag(const PointerEventData& e) override { onBeginDrag.Invoke(e); }
  void OnDrag(const PointerEventData& e) override { onDrag.Invoke(e); }
  void OnEndDrag(const PointerEventData& e) override { onEndDrag.Invoke(e); }
  void OnScroll(const PointerEventData& e) override { onScroll.Invoke(e); }
};

}  // namespace sky
