#include "game/bots/bot_template.h"

#include <memory>

#include "engine/physics/character_controller.h"
#include "engine/physics/colliders.h"
#include "engine/physics/layers.h"
#include "engine/render/components.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/ui/components.h"
#include "game/bots/bot_behavior.h"
#include "game/bots/bot_controller.h"
#include "game/bots/bot_parts.h"
#include "game/core/character_animator.h"
#include "game/core/game_layers.h"
#include "game/shop/character_model.h"
#include "game/world/overhead_label.h"

namespace game {
namespace {

using sky::Color;
using sky::GameObject;
using sky::Vec2;
using sky::Vec3;

std::shared_ptr<sky::Material> Paint(const Color& c, sky::ShaderKind kind = sky::ShaderKind::Lit) {
  auto m = sky::Material::Create(kind);
  m->SetColor("_Color", c);
  return m;
}

GameObject& Block(sky::World& w, GameObject& parent, const std::string& name, sky::PrimitiveType shape, Vec3 local,
                  Vec3 size, const std::shared_ptr<sky::Material>& m, int layer, bool shadows = true) {
  auto& go = w.CreateObject(name, &parent);
  go.SetLayer(layer);
  go.transform().SetLocalPosition(local);
  go.transform().SetLocalScale(size);
  auto& r = go.AddComponent<sky::MeshRenderer>();
  r.mesh = sky::Mesh::Primitive(shape);
  r.sharedMaterial = m;
  r.castShadows = shadows;
  return go;
}

sky::RectTransform& Rect(GameObject& go, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos, Vec2 size) {
  auto& rt = go.AddComponent<sky::RectTransform>();
  rt.anchorMin = anchorMin;
  rt.anchorMax = anchorMax;
  rt.pivot = pivot;
  rt.anchoredPosition = pos;
  rt.sizeDelta = size;
  return rt;
}

sky::Label& Text(sky::World& w, GameObject& parent, const std::string& name, Vec2 pos, Vec2 size, float fontSize,
                 const Color& c, sky::TextAlign align = sky::TextAlign::MiddleCenter, bool bold = true) {
  auto& go = w.CreateObject(name, &parent);
  go.SetLayer(sky::Layers::UI);
  Rect(go, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
  auto& l = go.AddComponent<sky::Label>();
  l.fontSize = fontSize;
  l.color = c;
  l.alignment = align;
  l.bold = bold;
  l.richText = false;  // names are shown as they are
  return l;
}

}  // namespace

GameObject& BuildBotTemplate(sky::World& w, const BotTuning& tuning) {
  auto& t = w.CreateTemplate("Bot");
  t.SetTag("Bot");
  t.SetLayer(game::Layers::Bot);
  auto& cc = t.AddComponent<sky::CharacterController>();
  cc.height = 2;
  cc.radius = 0.45f;

  CharacterModel body = BuildCharacterModel(w, t, ShippedWardrobe(), game::Layers::Bot);
  t.AddComponent<CharacterAnimator>().model = &body.model->transform();
  t.AddComponent<BotAnimator>();

  // The labels: a camera-facing layer above the head, like the player's. They
  // keep the size they have 10 units away out to 30 units (so a climber on a
  // façade stays readable from the street) and shrink only beyond; a dark
  // outline keeps them clear against the sky, the walls and each other.
  auto& labels = w.CreateObject("Labels", &t);
  labels.SetLayer(sky::Layers::UI);
  labels.transform().SetLocalPosition({0, kBotLabelHeight, 0});
  auto& canvas = labels.AddComponent<sky::Canvas>();
  canvas.renderMode = sky::Canvas::Mode::WorldSpace;
  canvas.worldUnitsPerCanvasUnit = 0.0042f;
  canvas.sizeReferenceDistance = 10;
  canvas.sizeMinDistanceScale = 0.5f;
  canvas.sizeMaxDistanceScale = 3;
  // The canvas grows upwards from its lower edge, so far away it never reaches down over the head.
  auto& labelRect = labels.AddComponent<sky::RectTransform>();
  labelRect.sizeDelta = {900, 240};
  labelRect.pivot = {0.5f, 0};
  auto outlined = [](sky::Label& l) -> sky::Label& {
    l.shadow = true;
    l.shadowColor = Color(0, 0, 0, 0.45f);
    l.shadowOffset = {3, -5};
    l.fontMaterial().outlineColor = Color::Hex(0x10131C, 0.9f);
    l.fontMaterial().outlineWidth = 4;
    return l;
  };
  auto& controller = t.AddComponent<BotController>();
  controller.moveSpeed = tuning.moveSpeed;
  controller.botNameText = &outlined(Text(w, labels, "Name", {0, 40}, {900, 84}, 62, Color::Hex(0xFFFFFF)));
  controller.maxJumpCountText = &outlined(Text(w, labels, "Jumps", {0, -28}, {900, 62}, 44, Color::Hex(0xFFE27A)));
  controller.maxJumpHeightText = &outlined(Text(w, labels, "Height", {0, -86}, {900, 62}, 44, Color::Hex(0x8CF5A8)));
  // Seen from above the lines stand beyond the head; in a crowd a farther bot's label makes way.
  auto& lift = labels.AddComponent<OverheadLabel>();
  lift.nameLine = controller.botNameText;
  lift.detailLines = {controller.maxJumpCountText, controller.maxJumpHeightText};

  auto& behaviour = t.AddComponent<BotBehavior>();
  behaviour.jumpTriggerDistance2D = tuning.jumpTriggerDistance2D;
  t.AddComponent<BotDestroy>().yThreshold = tuning.yThreshold;

  // The pets' slots, as the player's: right/left, behind/ahead, 1 unit up
  // (walking pets stand on the ground, flying ones float at the hips). The
  // spawner builds catalogue pets into the ones it shows.
  auto& folder = w.CreateObject("Bot", &t);
  auto& pets = w.CreateObject("Pets", &folder);
  const Vec3 slots[] = {{1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}};
  for (int i = 0; i < 4; ++i) {
    auto& slot = w.CreateObject("Slot" + std::to_string(i + 1), &pets);
    slot.SetLayer(game::Layers::Bot);
    slot.transform().SetLocalPosition(slots[i]);
    slot.SetActive(false);
  }
  return t;
}

// Boards ----------------------------------------------------------------------------

namespace {

struct BoardLook {
  const char* title;
  const char* column;
  Color accent;
};

BoardLook LookOf(LeaderboardType type) {
  switch (type) {
    case LeaderboardType::Wins: return {"TOP WINS", "WINS", Color::Hex(0xFFC93C)};
    case LeaderboardType::Jumps: return {"TOP JUMPS", "JUMPS", Color::Hex(0x5CD67A)};
    case LeaderboardType::Height: return {"TOP HEIGHT", "HEIGHT", Color::Hex(0x4FB3FF)};
    case LeaderboardType::Rebirth: return {"TOP REBIRTHS", "REBIRTHS", Color::Hex(0xC07BFF)};
  }
  return {"TOP", "", Color::White()};
}

// The face, in canvas units: the title and the column heads in the top 116,
// then the rows. Names shrink to fit their column (16 characters at most).
constexpr float kRowHeight = 52, kRowGap = 4, kListTop = 116;
constexpr float kBoardWidth = kBoardFaceWidth, kBoardHeight = kBoardFaceHeight;
static_assert(kListTop + kBoardVisibleRows * (kRowHeight + kRowGap) + 22 == kBoardFaceHeight);
constexpr float kInner = kBoardWidth - 40;
constexpr float kRankX = -kInner / 2 + 30, kRankWidth = 60;
constexpr float kNameLeft = -kInner / 2 + 66, kNameWidth = 360;
constexpr float kScoreX = kInner / 2 - 60, kScoreWidth = 116;

LeaderboardRow& RowTemplate(sky::World& w, const std::string& name) {
  auto& row = w.CreateTemplate(name);
  row.SetLayer(sky::Layers::UI);
  Rect(row, {0, 1}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {kInner, kRowHeight});
  auto& bg = row.AddComponent<sky::Image>();
  bg.sprite = sky::Sprite::RoundedRect(12);
  bg.color = Color(1, 1, 1, 0.07f);
  bg.raycastTarget = false;
  auto& r = row.AddComponent<LeaderboardRow>();
  r.rankText = &Text(w, row, "Rank", {kRankX, 0}, {kRankWidth, kRowHeight}, 42, Color::White());
  r.nameText = &Text(w, row, "Name", {kNameLeft + kNameWidth / 2, 0}, {kNameWidth, kRowHeight}, 42, Color::White(),
                     sky::TextAlign::MiddleLeft);
  r.nameText->autoSize = true;
  r.nameText->fontSizeMin = 26;
  r.nameText->fontSizeMax = 42;
  r.scoreText = &Text(w, row, "Score", {kScoreX, 0}, {kScoreWidth, kRowHeight}, 42, Color::White(),
                      sky::TextAlign::MiddleRight);
  return r;
}

}  // namespace

LeaderboardController& BuildLeaderboard(sky::World& w, GameObject* parent, LeaderboardType type,
                                        const BoardStand& stand) {
  const BoardLook look = LookOf(type);
  auto& root = w.CreateObject(std::string("Leaderboard") + LeaderboardTypeName(type), parent);
  root.transform().SetPosition(stand.at);
  root.transform().SetRotation(sky::Euler(0, stand.yaw, 0));

  // The stand: two posts (or one, beside a neighbour's), a beam in the board's
  // colour and a foot plate under each post, a little behind the face so the
  // face is drawn over them wherever they meet on screen.
  const float faceHeight = stand.faceHeight(), postX = stand.postOffset(), behind = -0.25f;
  const float postHeight = stand.faceBottom + faceHeight + 0.25f;
  auto post = Paint(Color::Hex(0x3A4154)), beam = Paint(look.accent);
  for (float x : {-postX, postX}) {
    if (!(x < 0 ? stand.leftPost : stand.rightPost)) continue;
    auto& p = Block(w, root, x < 0 ? "PostL" : "PostR", sky::PrimitiveType::Box, {x, postHeight / 2, behind},
                    {0.26f, postHeight, 0.26f}, post, game::Layers::Obstacle);
    p.AddComponent<sky::BoxCollider>();
    Block(w, root, x < 0 ? "FootL" : "FootR", sky::PrimitiveType::Box, {x, 0.08f, behind}, {0.9f, 0.16f, 0.9f}, post,
          game::Layers::Obstacle);
  }
  Block(w, root, "Beam", sky::PrimitiveType::Box, {0, postHeight + 0.1f, behind}, {2 * postX + 0.26f, 0.32f, 0.32f}, beam,
        game::Layers::Obstacle);

  // A back behind the face that the camera stays in front of (walkers pass
  // through). It is not drawn: the face is drawn at the depth of its middle,
  // so anything drawn this close behind it would hide parts of it whenever
  // the board is seen at an angle.
  auto& blocker = w.CreateObject("Back", &root);
  blocker.SetLayer(game::Layers::CameraBlock);
  blocker.transform().SetLocalPosition({0, stand.faceBottom + faceHeight / 2, -0.1f});
  blocker.transform().SetLocalScale({stand.faceWidth() - 0.12f, faceHeight - 0.12f, 0.08f});
  blocker.AddComponent<sky::BoxCollider>().isTrigger = true;

  // The face: a camera-facing canvas between the posts.
  auto& face = w.CreateObject("Board", &root);
  face.SetLayer(sky::Layers::UI);
  face.transform().SetLocalPosition({0, stand.faceBottom + faceHeight / 2, 0});
  auto& canvas = face.AddComponent<sky::Canvas>();
  canvas.renderMode = sky::Canvas::Mode::WorldSpace;
  canvas.worldUnitsPerCanvasUnit = stand.scale;
  face.AddComponent<sky::RectTransform>().sizeDelta = {kBoardWidth, kBoardHeight};
  auto& back = face.AddComponent<sky::Image>();
  back.sprite = sky::Sprite::RoundedRect(36);
  back.color = Color::Hex(0x18223B);  // opaque: nothing behind shows through the rows
  back.raycastTarget = false;
  auto& rim = w.CreateObject("Rim", &face);
  rim.SetLayer(sky::Layers::UI);
  rim.AddComponent<sky::RectTransform>().Stretch();
  auto& rimImg = rim.AddComponent<sky::Image>();
  rimImg.sprite = sky::Sprite::RoundedRectOutline(36, 6);
  rimImg.color = look.accent;
  rimImg.raycastTarget = false;
  auto& title = Text(w, face, "Title", {0, kBoardHeight / 2 - 46}, {kInner, 76}, 58, look.accent);
  title.SetText(look.title);
  title.shadow = true;
  const float headY = kBoardHeight / 2 - 98;
  const Color head(1, 1, 1, 0.6f);
  Text(w, face, "RankHead", {kRankX, headY}, {kRankWidth, 32}, 26, head).SetText("#");
  Text(w, face, "NameHead", {kNameLeft + kNameWidth / 2, headY}, {kNameWidth, 32}, 26, head, sky::TextAlign::MiddleLeft)
      .SetText("PLAYER");
  Text(w, face, "ScoreHead", {kScoreX - 20, headY}, {kScoreWidth + 40, 32}, 26, head, sky::TextAlign::MiddleRight)
      .SetText(look.column);

  // The rows, clipped to what the board can show.
  auto& view = w.CreateObject("Viewport", &face);
  view.SetLayer(sky::Layers::UI);
  const float listHeight = kBoardVisibleRows * (kRowHeight + kRowGap);
  Rect(view, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -kListTop}, {kInner, listHeight});
  view.AddComponent<sky::RectMask2D>();
  auto& content = w.CreateObject("Content", &view);
  content.SetLayer(sky::Layers::UI);
  Rect(content, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, listHeight});
  auto& list = content.AddComponent<sky::VerticalLayoutGroup>();
  list.spacing = kRowGap;

  auto& board = root.AddComponent<LeaderboardController>();
  board.leaderboardType = type;
  board.leaderboardContent = &content;
  board.rowTemplate = &RowTemplate(w, std::string("LeaderboardRow") + LeaderboardTypeName(type));
  return board;
}

}  // namespace game
