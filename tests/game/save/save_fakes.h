/*
 * Components that implement the game's save interfaces over plain public fields, so a test
 * prepares a subsystem by writing its fields and checks a load by reading them. They bind
 * themselves to game::Link for their interface when they wake, or while enabled in FakeRebirth's
 * case, and the save reaches them through that link. Setters mostly just store what they are
 * given. Some fields record the calls instead, so a test can tell a value that was applied from
 * one that was never touched.
 */
#pragma once
// Stand-ins for the subsystems the save talks to, and a private data folder
// per test.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/save/save_hooks.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/text_file.h"

namespace savetest {

// A fresh folder, made the persistent data folder while alive; whole files as text.
using TempDataFolder = sky::testing::DataFolder;
using sky::testing::Exists;
using sky::testing::ReadFile;
using sky::testing::WriteFile;

// GameManager and its character.
class FakeGame : public sky::Component, public game::ISaveGameState {
 public:
  // The state of a fresh scene: name, wins, jump count, jump height and height increment. Tests
  // rely on these numbers when a load is expected to leave a value alone.
  game::GameStateValues values{"Glimvault007", 0, 3, 1000, 10};
  bool hasCharacter = true;
  sky::Vec3 position{0, 1, 0};
  bool stopped = false;
  bool throwOnStop = false;

  void Awake() override { game::Link<game::ISaveGameState>::Bind(this, *this); }
  game::GameStateValues GetGameState() const override { return values; }
  void SetGameState(const game::GameStateValues& v) override { values = v; }
  bool HasCharacter() const override { return hasCharacter; }
  sky::Vec3 GetCharacterPosition() const override { return position; }
  void SetCharacterPosition(const sky::Vec3& p) override { position = p; }
  void StopForRestart() override {
    // Thrown before anything changes, so after a failed stop the component is still enabled and
    // stopped is still false.
    if (throwOnStop) throw std::runtime_error("routine table broken");
    stopped = true;
    SetEnabled(false);
  }
};

// AudioManager: linear volume <-> mixer decibels, as the mixer keeps it.
class FakeAudio : public sky::Component, public game::ISaveAudio {
 public:
  // 0 dB is full volume, so an untouched mixer reads back as 1.
  float musicDb = 0, sfxDb = 0;
  void Awake() override { game::Link<game::ISaveAudio>::Bind(this, *this); }
  // The logarithm of 0 is minus infinity, so silence gets a floor of -80 dB. Half volume gives
  // about -6.02 dB.
  static float ToDb(float v) { return v > 0 ? 20 * std::log10(v) : -80; }
  // The floor does not come back as 0: -80 dB gives 10 to the power of -4, or 0.0001.
  static float FromDb(float db) { return std::pow(10.0f, db / 20); }
  float GetMusicVolume() const override { return FromDb(musicDb); }
  float GetSFXVolume() const override { return FromDb(sfxDb); }
  void SetMusicVolume(float v) override { musicDb = ToDb(v); }
  void SetSFXVolume(float v) override { sfxDb = ToDb(v); }
};

class FakeSettings : public sky::Component, public game::ISaveSettings {
 public:
  // -1 means that no update has arrived, as it lies outside the slider positions the tests expect.
  float musicSlider = -1, sfxSlider = -1, sensitivitySlider = -1;
  void Awake() override { game::Link<game::ISaveSettings>::Bind(this, *this); }
  void UpdateVolumeSliders(float m, float s) override { musicSlider = m, sfxSlider = s; }
  void UpdateSensitivitySlider(float v) override { sensitivitySlider = v; }
};

class FakeInput : public sky::Component, public game::ISaveInput {
 public:
  game::SensitivityValues values;
  bool mobile = false;
  void Awake() override { game::Link<game::ISaveInput>::Bind(this, *this); }
  game::SensitivityValues GetSensitivities() const override { return values; }
  void SetSensitivities(const game::SensitivityValues& v) override { values = v; }
  bool isMobilePlatform() const override { return mobile; }
};

// Linked only while enabled, unlike the other fakes, so deactivating its object makes the save see
// no rebirth station at all.
class FakeRebirth : public sky::Component, public game::ISaveRebirth {
 public:
  game::RebirthValues values;
  void OnEnable() override { game::Link<game::ISaveRebirth>::Bind(this, *this); }
  void OnDisable() override { game::Link<game::ISaveRebirth>::Unbind(this); }
  game::RebirthValues GetRebirthValues() const override { return values; }
  void SetRebirthValues(const game::RebirthValues& v) override { values = v; }
};

class FakePets : public sky::Component, public game::ISavePets {
 public:
  std::vector<game::PetState> pets;
  int resets = 0;
  std::vector<std::string> equipped, deactivated;
  void Awake() override { game::Link<game::ISavePets>::Bind(this, *this); }
  std::vector<game::PetState> GetPets() const override { return pets; }
  void ResetAllPositions() override { ++resets; }
  // The index must be below pets.size(), as it is not checked. Each call also files the pet's name
  // under equipped or deactivated, which records the order of the calls.
  void RestorePet(std::size_t i, bool bought, bool eq) override {
    pets[i].petBought = bought;
    pets[i].petEquiped = eq;
    (eq ? equipped : deactivated).push_back(pets[i].petName);
  }
};

class FakePetShop : public sky::Component, public game::ISavePetShop {
 public:
  int freePets = 0;
  void Awake() override { game::Link<game::ISavePetShop>::Bind(this, *this); }
  int GetFreePetsReceived() const override { return freePets; }
  void SetFreePetsReceived(int n) override { freePets = n; }
};

class FakeTutorial : public sky::Component, public game::ISaveTutorial {
 public:
  int index = 0;
  // Stays -1 until Initialize runs, whereas index already has a valid value before any load.
  int initialized = -1;
  std::function<void()> onInitialize;  // the real tutorial saves its restored step here
  void Awake() override { game::Link<game::ISaveTutorial>::Bind(this, *this); }
  int CurrentIndex() const override { return index; }
  void Initialize(int i) override {
    // The step is stored before the callback runs, so a save made from inside it already reads the
    // restored index.
    initialized = i, index = i;
    if (onInitialize) onInitialize();
  }
};

}  // namespace savetest
