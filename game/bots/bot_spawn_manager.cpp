/*
 * Runs a coroutine that keeps adding bots to the world, each one copied from a shared template and
 * then varied by switching child objects on and off. SpawnBot does the work in a fixed order:
 * limit and setup checks, copy, outfit, BotAI, pets. A failed attempt returns null, and the loop
 * simply tries again after the next interval. currentBots ties the parts together: SpawnBot raises
 * it, and the handler it hangs on BotAI lowers it again.
 */
#include "game/bots/bot_spawn_manager.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh.h"
#include "engine/render/components.h"
#include "game/bots/bot_parts.h"
#include "game/bots/bot_random.h"
#include "game/pets/pet_animator.h"

namespace game {

void BotSpawnManager::Start() {
  // Checked only here, before the loop starts. With 70 and 60 the minimum drops to 60, so every
  // wait is 60 s.
  if (minSpawnInterval > maxSpawnInterval) {
    sky::Log::Warning(
        "minSpawnInterval больше, чем maxSpawnInterval. Устанавливаем minSpawnInterval равным maxSpawnInterval.");
    minSpawnInterval = maxSpawnInterval;
  }
  StartCoroutine(SpawnRoutine());
}

sky::Routine BotSpawnManager::SpawnRoutine() {
  if (waitForNavMesh) {
    sky::World* w = &world();
    // The system is looked up again on each check, and having no NavWorld ends the wait just as a
    // finished build does.
    co_await sky::WaitWhile([w] {
      auto* nav = w->FindSystem<sky::NavWorld>();
      return nav && nav->building();
    });
  }
  for (;;) {
    SpawnBot();
    co_await sky::WaitForSeconds(BotRandom::Of(world()).Real(minSpawnInterval, maxSpawnInterval));
  }
}

sky::GameObject* BotSpawnManager::Template() {
  if (!botTemplate && templateBuilder) botTemplate = &templateBuilder(world());
  return botTemplate.get();
}

sky::GameObject* BotSpawnManager::SpawnBot() {
  // Tested before Template(), so a full city never triggers the costly template build.
  if (currentBots >= maxBots) {
    sky::Log::Info("Достигнут максимальный лимит ботов.");
    return nullptr;
  }
  // This call may fill botTemplate, which is dereferenced below, so it has to come first.
  if (!Template()) {
    sky::Log::Error("Bot Template не назначен в BotSpawnManager!");
    return nullptr;
  }
  if (!teleportPoint) {
    sky::Log::Error("Teleport Point не назначен в BotSpawnManager!");
    return nullptr;
  }
  sky::GameObject& bot =
      world().Instantiate(*botTemplate, teleportPoint->transform().position(), sky::QuatIdentity());
  currentBots += 1;
  sky::GameObject* characters = bot.FindChild("Characters");
  if (!characters) {
    sky::Log::Error("BotSpawnManager: Папка 'Characters' не найдена в шаблоне бота!");
    world().Destroy(&bot);
    // The BotAI handler is not attached yet, so the count is taken back by hand.
    currentBots -= 1;
    return nullptr;
  }
  EnableRandomChild(*characters, bagPath, allowNoBag);
  EnableRandomChild(*characters, glovePath, allowNoGlove);
  EnableRandomChild(*characters, bottomPath, allowNoBottom);
  EnableRandomChild(*characters, shoesPath, allowNoShoes);
  EnableRandomChild(*characters, topPath, allowNoTop);
  EnableRandomChild(*characters, facePath, allowNoFace);
  EnableRandomChild(*characters, eyewearPath, allowNoEyewear);
  EnableRandomChild(*characters, hairPath, allowNoHair);
  auto& ai = bot.AddComponent<BotAI>();
  ai.onBotDestroyed.Add([this] { HandleBotDestroyed(); }, this);
  // Gets the bot itself because petsPath starts at its root, while the outfit paths start at
  // "Characters".
  HandlePets(bot);
  ++spawned_;
  return &bot;
}

// The floor keeps the limit honest: at -1, a maxBots of 10 would admit 11 bots.
void BotSpawnManager::HandleBotDestroyed() { currentBots = std::max(0, currentBots - 1); }

void BotSpawnManager::EnableRandomChild(sky::GameObject& parent, const std::string& relativePath, bool allowEmpty) {
  sky::GameObject* folder = parent.FindChild(relativePath);
  if (!folder) {
    sky::Log::Warning("Категория по пути '" + relativePath + "' не найдена!");
    return;
  }
  const auto children = folder->transform().children();  // a copy: activation does not change it
  const int n = static_cast<int>(children.size());
  if (n == 0) {
    sky::Log::Warning("В категории '" + relativePath + "' нет дочерних объектов!");
    return;
  }
  for (sky::Transform* c : children) c->gameObject().SetActive(false);
  // Everything is already off here, so returning leaves the category bare. Categories that must be
  // filled skip this draw altogether.
  if (allowEmpty && BotRandom::Of(world()).Value() < 0.2f) return;
  sky::GameObject& piece = children[static_cast<std::size_t>(BotRandom::Of(world()).Int(0, n - 1))]->gameObject();
  piece.SetActive(true);
  if (relativePath != hairPath) return;
  if (hairColors.empty()) {
    sky::Log::Error("BotSpawnManager: список hairColors пуст; цвет волос не меняется.");
    return;
  }
  // Drawn once, so all renderers of the piece share one colour.
  const sky::Color color = hairColors[static_cast<std::size_t>(BotRandom::Of(world()).Int(0, static_cast<int>(hairColors.size()) - 1))];
  for (sky::MeshRenderer* r : piece.GetComponentsInChildren<sky::MeshRenderer>(true))
    if (r->sharedMaterial) r->material().SetColor("_Color", color);
}

void BotSpawnManager::HandlePets(sky::GameObject& bot) {
  sky::GameObject* folder = bot.FindChild(petsPath);
  if (!folder) {
    sky::Log::Warning("Папка питомцев по пути '" + petsPath + "' не найдена!");
    return;
  }
  const auto children = folder->transform().children();
  for (sky::Transform* c : children) c->gameObject().SetActive(false);
  if (BotRandom::Of(world()).Value() > petChance) return;
  // Four is an upper bound: the loop below caps it at the number of slots.
  const int count = BotRandom::Of(world()).Value() < allPetsChance ? 4 : BotRandom::Of(world()).Int(1, 3);
  std::vector<sky::GameObject*> left;
  for (sky::Transform* c : children) left.push_back(&c->gameObject());
  if (left.empty()) {
    sky::Log::Warning("В папке питомцев нет объектов!");
    return;
  }
  if (loadPetCatalogue) {
    // Cleared before loading, so the catalogue is read once even if it comes back empty.
    loadPetCatalogue = false;
    petCatalogue = LoadPetCatalogue();
  }
  // These point into petCatalogue, which must not change while they are in use. DressPet removes
  // each kind it takes, so none repeats on this bot.
  std::vector<const PetDef*> kinds;
  for (const PetDef& d : petCatalogue) kinds.push_back(&d);
  // n is fixed up front because left shrinks: rechecking its size with count 3 and four slots
  // would stop after two pets.
  for (int i = 0, n = std::min(count, static_cast<int>(left.size())); i < n; ++i) {
    const auto at = static_cast<std::size_t>(BotRandom::Of(world()).Int(0, static_cast<int>(left.size()) - 1));
    left[at]->SetActive(true);
    DressPet(*left[at], kinds);
    left.erase(left.begin() + static_cast<std::ptrdiff_t>(at));
  }
}

void BotSpawnManager::DressPet(sky::GameObject& slot, std::vector<const PetDef*>& left) {
  // A slot with its own child keeps it; when the kinds run out, the slot stays active but empty.
  if (!slot.transform().children().empty() || left.empty()) return;
  const auto at = static_cast<std::size_t>(BotRandom::Of(world()).Int(0, static_cast<int>(left.size()) - 1));
  // Refers to the catalogue entry, not the list element, so it survives the erase.
  const PetDef& def = *left[at];
  left.erase(left.begin() + static_cast<std::ptrdiff_t>(at));
  auto& pet = world().CreateObject(def.name, &slot);
  pet.SetLayer(slot.layer());
  BuildPetModel(world(), pet, def, slot.layer());
  pet.AddComponent<PetAnimator>().SetBool("Fly", def.fly);
}

std::vector<sky::Color> BotSpawnManager::DefaultHairColors() {
  // The draw uses the list's size, so entries can be added or removed freely; a repeated colour
  // becomes likelier.
  return {{1, 0, 0, 1},         {0, 1, 0, 1},       {0, 0, 1, 1},       {1, 1, 0, 1},         {1, 0, 1, 1},
          {0, 1, 1, 1},         {1, 0.5f, 0, 1},    {0.5f, 0, 1, 1},    {1, 0, 0.5f, 1},      {0, 1, 0.5f, 1},
          {0.8f, 0.4f, 0, 1},   {0.6f, 0, 0, 1},    {0.9f, 0.75f, 0.1f, 1}, {0.7f, 0, 1, 1},  {0, 0.5f, 1, 1},
          {0.5f, 1, 0, 1},      {1, 0.3f, 0.3f, 1}, {0.6f, 0.3f, 0.1f, 1}, {0.9f, 0.5f, 0.7f, 1}, {0.3f, 0.7f, 0.9f, 1},
          {1, 0.8f, 0.6f, 1},   {0.6f, 0.2f, 0.4f, 1}, {0, 0.4f, 0.2f, 1}, {0.9f, 0.1f, 0.1f, 1}, {0.1f, 0.1f, 0.9f, 1},
          {1, 0.4f, 0.7f, 1},   {0.5f, 0.2f, 0, 1}, {0.9f, 0.9f, 0.5f, 1}, {0.4f, 0, 0.4f, 1},  {0, 0.8f, 0.4f, 1},
          {0.8f, 1, 0, 1},      {0.8f, 0, 0.4f, 1}};
}

}  // namespace game
