/*
 * Builds the HUD's object tree in code and fills in the components that drive it. BuildHud creates
 * the audio object, the canvases and the managers. The helpers before it lay out the widgets and
 * store the labels, sliders and buttons they make in manager objects that are still locals of
 * BuildHud. Those prototypes are then handed to AddComponent, so a reference has to be in the
 * prototype before that call to reach the component. AddHud registers all this as callbacks of the
 * city build, with the click sounds in the later link step.
 */
#include "game/ui/hud_builder.h"

#include <string>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/ui.h"
#include "game/core/sound_set.h"
#include "game/ui/audio_manager.h"
#include "game/ui/hud_panels.h"
#include "game/ui/hud_state_dump.h"
#include "game/ui/panel_kit.h"
#include "game/ui/player_ui_manager.h"
#include "game/ui/graphics_quality.h"
#include "game/ui/settings_manager.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_particles.h"

namespace game {
namespace {

using sky::Color;
using sky::Vec2;

using namespace kit;  // the palette
constexpr int kUiLayer = ui_layers::kLayer;

// Adds the composite pieces that the canvases repeat to PanelKit's single nodes, images and texts.
// Positions are relative to the parent node passed in, so a piece moves as a whole when its
// outermost node is moved.
struct B : PanelKit {
  explicit B(sky::World& world) : PanelKit(world) {}

  // A counter: a pill with a coloured icon disc, a caption and the value.
  // The value's pivot is its centre, so its pulse grows in place.
  sky::Label& Counter(sky::GameObject* parent, const std::string& name, float x, float width, Color accent,
                      sky::Shape icon, const std::string& caption) {
    auto& pill = Pill(name + "Panel", parent, {0, 1}, {0, 1}, {x, -36}, {width, 104}, kCounterPanel, 52);
    auto& disc = Node("Icon", &pill, {0, 0.5f}, {0.5f, 0.5f}, {52, 0}, {84, 84});
    Img(disc, accent, sky::Sprite::Of(sky::Shape::Circle));
    auto& glyph = Node("Glyph", &disc, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {46, 46});
    Img(glyph, Color::White(), sky::Sprite::Of(icon));
    // The disc covers 10 to 94 from the pill's left edge; the text starts at 106 and stops 18
    // short of the right edge. For the wins counter, a width of 250 gives a textWidth of 126
    // centred at 169, which covers 106 to 232. A pill of 124 or less leaves no room for text.
    float textWidth = width - 124;
    auto& cap = Node("Caption", &pill, {0, 1}, {0.5f, 1}, {106 + textWidth / 2, -8}, {textWidth, 30});
    Text(cap, caption, 22, Color(1, 1, 1, 0.7f), true);
    auto& value = Node(name, &pill, {0, 0}, {0.5f, 0.5f}, {106 + textWidth / 2, 42}, {textWidth, 60});
    auto& l = Text(value, "0", 48, Color::White(), true);
    l.shadow = true;
    return l;
  }

  // A bonus burst template for a counter.
  sky::GameObject& BurstTemplate(const std::string& name, Color from, Color to, sky::Shape shape) {
    auto& t = w.CreateTemplate(name);
    t.SetLayer(kUiLayer);
    auto& rt = t.AddComponent<sky::RectTransform>();
    rt.sizeDelta = {10, 10};
    auto& p = t.AddComponent<UiParticleBurst>();
    p.startColor = from;
    p.endColor = to;
    p.shape = shape;
    return t;
  }

  // A labelled slider row of the settings card.
  sky::Slider& SliderRow(sky::GameObject* card, const std::string& name, const std::string& caption, float y,
                         float value) {
    auto& cap = Node(name + "Label", card, {0, 1}, {0, 0.5f}, {70, y}, {300, 60});
    Text(cap, caption, 36, kInk, true, sky::TextAlign::MiddleLeft);
    auto& go = Node(name, card, {0, 1}, {0, 0.5f}, {380, y}, {450, 70});
    Img(go, Color(1, 1, 1, 0), sky::Sprite::Rect(), true);  // the whole row takes the pointer
    auto& track = Node("Background", &go, {0, 0.5f}, {0, 0.5f}, {0, 0}, {450, 22});
    // Node takes a single anchor point, so the stretch is set afterwards: anchorMax.x of 1 ties
    // the track to both ends of the row. sizeDelta is added to the anchored span, so it must then
    // drop from 450 to 0, or the track would be 900 wide in a row of 450.
    track.GetComponent<sky::RectTransform>()->anchorMax = {1, 0.5f};
    track.GetComponent<sky::RectTransform>()->sizeDelta = {0, 22};
    Img(track, kTrack, sky::Sprite::RoundedRect(11), false);
    // Stretched like the track, but created with a width of 0, so its sizeDelta needs no second
    // step.
    auto& fillArea = Node("Fill Area", &go, {0, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 22});
    fillArea.GetComponent<sky::RectTransform>()->anchorMax = {1, 0.5f};
    auto& fill = Fill("Fill", &fillArea);
    Img(fill, kSky, sky::Sprite::RoundedRect(11), false);
    auto& area = Node("Handle Slide Area", &go, {0, 0}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    area.GetComponent<sky::RectTransform>()->anchorMax = {1, 1};
    auto& handle = Node("Handle", &area, {0, 0}, {0.5f, 0.5f}, {0, 0}, {54, 0});
    // The handle is 54 wide and takes its height from the row through the anchors. Shadow and knob
    // have fixed sizes and are centred in it, so they stay round if the row's height changes.
    handle.GetComponent<sky::RectTransform>()->anchorMax = {0, 1};
    auto& hs = Node("Shadow", &handle, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -3}, {60, 60});
    Img(hs, Color(0, 0, 0, 0.25f), sky::Sprite::Of(sky::Shape::SoftCircle));
    auto& knob = Node("Knob", &handle, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {52, 52});
    Img(knob, Color::White(), sky::Sprite::Of(sky::Shape::Circle));
    auto& dot = Node("Dot", &knob, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {22, 22});
    Img(dot, kSky, sky::Sprite::Of(sky::Shape::Circle));
    auto& s = go.AddComponent<sky::Slider>();
    s.fillRect = fill.GetComponent<sky::RectTransform>();
    s.handleRect = handle.GetComponent<sky::RectTransform>();
    s.targetGraphic = knob.GetComponent<sky::Image>();
    // The value goes in last, when the fill and handle rects are known, and without notifying, so
    // building the row does not count as the player moving the slider.
    s.SetValueWithoutNotify(value);
    return s;
  }

};

void BuildGameCanvas(B& b, sky::GameObject& canvas, UIManager& ui, AltimeterController& alt,
                     LeftJumpCountController& jl) {
  // Each x is the previous counter's x plus its width and a gap of 20: 36 + 250 + 20 = 306, then
  // 306 + 270 + 20 = 596. Widening a counter means moving those to its right, and the increment
  // label has to follow the height counter, whose x of 596 and width of 330 it shares.
  ui.WinsText = &b.Counter(&canvas, "WinsText", 36, 250, kGold, sky::Shape::Star, "WINS");
  ui.JumpsText = &b.Counter(&canvas, "JumpsText", 306, 270, kSky, sky::Shape::Chevron, "JUMPS");
  ui.HeightText = &b.Counter(&canvas, "HeightText", 596, 330, kLeaf, sky::Shape::Arrow, "JUMP HEIGHT");

  // Centred under the height counter and no wider: on a phone held upright the
  // HUD's button column (and the wheel button's "!" marker) starts just right of it.
  auto& inc = b.Node("HeightIncrementText", &canvas, {0, 1}, {0, 1}, {596, -146}, {330, 40});
  auto& incLabel = b.Text(inc, "", 28, kLeaf, true, sky::TextAlign::MiddleCenter);
  // A longer announcement shrinks from 28 down to 20 to stay inside the 330 units instead of
  // needing a wider box.
  incLabel.autoSize = true;
  incLabel.fontSizeMin = 20;
  incLabel.fontSizeMax = 28;
  incLabel.shadow = true;
  incLabel.shadowColor = Color(0, 0, 0, 0.6f);
  ui.HeightIncrementText = &incLabel;

  // Settings: a round button in the top right corner with a cog.
  auto& btnShadow = b.Node("SettingsButtonShadow", &canvas, {1, 1}, {1, 1}, {-34, -42}, {108, 108});
  b.Img(btnShadow, kPanelShadow, sky::Sprite::Of(sky::Shape::SoftCircle));
  auto& btn = b.Node("SettingsButton", &canvas, {1, 1}, {1, 1}, {-36, -36}, {104, 104});
  b.Img(btn, kPanel, sky::Sprite::Of(sky::Shape::Circle), true);
  // Each bar runs through the centre and so makes two teeth: four bars at 0, 45, 90 and 135
  // degrees give eight. A bar reaches 36 from the centre and the cog disc 25, so 11 units of each
  // tooth show. The disc is added after the bars to cover their crossing.
  for (int i = 0; i < 4; ++i) {
    auto& tooth = b.Node("Tooth", &btn, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {15, 72});
    tooth.GetComponent<sky::RectTransform>()->localRotationZ = 45.0f * static_cast<float>(i);
    b.Img(tooth, Color::White(), sky::Sprite::RoundedRect(4));
  }
  auto& cog = b.Node("Cog", &btn, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 50});
  b.Img(cog, Color::White(), sky::Sprite::Of(sky::Shape::Circle));
  auto& hole = b.Node("Hole", &btn, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {22, 22});
  // Painted in the button's own colour, so it looks like a hole; the two colours have to change
  // together.
  b.Img(hole, kPanel, sky::Sprite::Of(sky::Shape::Circle));
  ui.SettingsButton = &btn.AddComponent<sky::Button>();

  // Altimeter: left edge, above the joystick's reach.
  auto& altPanel = b.Node("Altimeter", &canvas, {0, 0.5f}, {0, 0.5f}, {36, 130}, {200, 124});
  b.Img(altPanel, kCounterPanel, sky::Sprite::RoundedRect(30));
  auto& altIcon = b.Node("Icon", &altPanel, {0.5f, 1}, {0.5f, 1}, {0, -10}, {34, 34});
  b.Img(altIcon, kLeaf, sky::Sprite::Of(sky::Shape::Triangle));
  auto& altText = b.Node("AltimeterText", &altPanel, {0.5f, 0}, {0.5f, 0}, {0, 10}, {190, 70});
  alt.altimeterCanvas = &altPanel;
  alt.altimeterText = &b.Text(altText, "0m", 52, Color::White());

  // Jumps left: bottom centre, between the joystick and the jump button.
  auto& jlPanel = b.Node("LeftJumpCount", &canvas, {0.5f, 0}, {0.5f, 0}, {0, 40}, {312, 92});
  b.Img(jlPanel, kCounterPanel, sky::Sprite::RoundedRect(46));
  auto& jlCap = b.Node("Caption", &jlPanel, {0, 0.5f}, {0, 0.5f}, {34, 0}, {180, 60});
  b.Text(jlCap, "JUMPS LEFT", 28, Color(1, 1, 1, 0.75f), true, sky::TextAlign::MiddleLeft);
  // Round for one digit; two or three stretch it into a pill, and the panel with it.
  auto& jlDisc = b.Node("Disc", &jlPanel, {1, 0.5f}, {1, 0.5f}, {-14, 0}, {70, 70});
  // A radius of 35 is half of the 70 units, which makes a circle at the smallest size. A rounded
  // rectangle keeps its round ends when the badge is widened, where a stretched circle would turn
  // into an ellipse.
  b.Img(jlDisc, kSky, sky::Sprite::RoundedRect(35));
  auto& jlText = b.Fill("JumpsLeftText", &jlDisc);
  jl.leftJumpCountCanvas = &jlPanel;
  auto& jlLabel = b.Text(jlText, "0", 44, Color::White());
  jlLabel.autoSize = true;
  jlLabel.fontSizeMin = 28;
  jlLabel.fontSizeMax = 44;
  jl.jumpsLeftText = &jlLabel;
  auto& fit = jlPanel.AddComponent<kit::FitBadgeToText>();
  fit.text = &jlLabel;
  fit.badge = jlDisc.GetComponent<sky::RectTransform>();
  fit.panel = jlPanel.GetComponent<sky::RectTransform>();
}

// Puts the rows on the settings card at steps of 110, from -230 for the music to -560 for the
// graphics quality. The rows hang from the card's top edge and the restart button is anchored to
// the bottom edge, so a change of card height alters the space between them.
void BuildSettingsCanvas(B& b, ModalCard& modal, UIManager& ui, SettingsManager& settings) {
  sky::GameObject* card = modal.card;
  settings.musicVolumeSlider = &b.SliderRow(card, "MusicVolumeSlider", "Music", -230, 1);
  settings.sfxVolumeSlider = &b.SliderRow(card, "SFXVolumeSlider", "Effects", -340, 1);
  settings.sensitivitySlider = &b.SliderRow(card, "SensitivitySlider", "Look speed", -450, 0.5f);
  auto& qualityCap = b.Node("GraphicsQualityLabel", card, {0, 1}, {0, 0.5f}, {70, -560}, {300, 60});
  b.Text(qualityCap, "Graphics", 36, kInk, true, sky::TextAlign::MiddleLeft);
  auto& quality = card->AddComponent<GraphicsQualityRow>();
  // The order matters: a level's index here is also its index in quality.buttons, 0 for Low to 2
  // for High. The buttons land at x 450, 605 and 760, and a width of 140 leaves 15 between them.
  const char* levels[] = {"Low", "Medium", "High"};
  for (int i = 0; i < 3; ++i)
    quality.buttons[i] = &b.TextButton(card, std::string("Quality") + levels[i] + "Button", levels[i], {0, 1},
                                       {450 + 155.0f * static_cast<float>(i), -560}, {140, 70}, kTrack, 30);

  settings.RestartButton =
      &b.TextButton(card, "RestartButton", "Restart game", {0.5f, 0}, {0, 80}, {420, 96}, kDanger);
  // The close button goes to the UI manager, which also holds the settings button, while the
  // sliders and the restart button go to the settings manager.
  ui.SettingsCloseButton = modal.closeButton;
}

void BuildPlayerLabels(B& b, sky::GameObject& canvas, PlayerUIManager& pui) {
  // Makes one centred line whose box is 1.4 times the font size high, so size 64 gets 89.6 units.
  // Only y sets the lines apart; a larger font needs its neighbours moved by hand.
  auto label = [&](const std::string& name, float y, float size, Color c, const std::string& text) -> sky::Label& {
    auto& go = b.Node(name, &canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, y}, {900, size * 1.4f});
    auto& l = b.Text(go, text, size, c);
    l.shadow = true;
    l.shadowColor = Color(0, 0, 0, 0.55f);
    l.shadowOffset = {3, -4};
    return l;
  };
  pui.HeightBonusMessageText = &label("HeightBonusMessageText", 230, 64, Color::Green(), "");
  pui.JumpBonusMessageText = &label("JumpBonusMessageText", 160, 64, Color::Blue(), "");
  pui.PlayerNickName = &label("PlayerNickName", 70, 56, Color::White(), "");
  // A nickname is shown exactly as written, so tags typed into it are not read as markup.
  pui.PlayerNickName->richText = false;
  pui.CurrentHeightText = &label("CurrentHeightText", 6, 44, Color::Hex(0xE8F4FF), "Height 0 m");
  pui.JumpsLeftText = &label("JumpsLeftText", -50, 44, Color::Hex(0xFFE9A8), "Jumps left 0");
  // Outlines keep the pop-ups readable against the sky.
  for (sky::Label* l : {pui.HeightBonusMessageText.get(), pui.JumpBonusMessageText.get()}) {
    l->fontMaterial().outlineColor = Color::White();
    l->fontMaterial().outlineWidth = 3;
  }
}

}  // namespace

// Runs in a fixed order: each prototype is filled by its canvas helper, then completed with
// canvases, clips and effects, and only then turned into a component. The pointers in the returned
// Hud are those of the components and canvases in the world, not of the local prototypes.
Hud BuildHud(sky::World& w, const HudRefs& refs) {
  B b{w};
  Hud hud;

  // Audio first: it survives reloads, so a rebuilt scene's copy steps aside.
  auto& audioObj = w.CreateObject("AudioManager");
  auto& ui_src = audioObj.AddComponent<sky::AudioSource>();
  auto& common_src = audioObj.AddComponent<sky::AudioSource>();
  auto& music_src = audioObj.AddComponent<sky::AudioSource>();
  // Interface and common effects share one mixer group and the music has its own, so the two
  // volumes can be set apart.
  ui_src.group = common_src.group = sky::MixerGroup::SFX;
  music_src.group = sky::MixerGroup::Music;
  music_src.clip = game::GameSound("Music");
  music_src.loop = true;
  music_src.volume = kMusicSourceVolume;
  AudioManager audioProto;  // fields first: the sound tables are read on creation
  AudioManager* audio = &audioProto;
  audio->uiSfxSource = &ui_src;
  audio->commonSfxSource = &common_src;
  audio->musicSource = &music_src;
  audio->masterMixer = &sky::AudioMixer::Of(w);
  audio->uiSounds = {{"ButtonClick", game::GameSound("ButtonClick")}};
  // The same name serves as the table key and as the name of the sound, so another common sound
  // needs only its name in this list.
  for (const char* n : {"HeightBonus", "JumpBonus", "WinBonus", "RebirthBonus"})
    audio->commonSounds.push_back({n, game::GameSound(n)});
  hud.audio = &audioObj.AddComponent<AudioManager>(audioProto);

  auto& managers = w.CreateObject("UIManager");
  auto& gameCanvas = w.CreateObject("GameCanvas");
  gameCanvas.SetTag("GameCanvas");
  ScreenCanvas(gameCanvas, ui_layers::kHud);
  ModalCard settingsModal = BuildModalCard(w, "SettingsCanvas", "Settings", {940, 770}, ui_layers::kSettings);
  auto& settingsCanvas = *settingsModal.root;

  // The UI manager is added once its scene references are in place.
  UIManager proto;
  AltimeterController altProto;
  LeftJumpCountController jlProto;
  BuildGameCanvas(b, gameCanvas, proto, altProto, jlProto);
  SettingsManager settingsProto;
  BuildSettingsCanvas(b, settingsModal, proto, settingsProto);
  proto.GameCanvas = &gameCanvas;
  proto.SettingCanvas = &settingsCanvas;
  // The counter's own pulse, under the pickup's sound (the same clip in phase would double it).
  proto.bonusSoundClip = game::GameSound("CounterBonus");
  proto.winBonusParticleEffect =
      &b.BurstTemplate("WinBonusParticles", kGold, Color::Hex(0xFF9F1C, 0), sky::Shape::Star);
  proto.jumpBonusParticleEffect =
      &b.BurstTemplate("JumpBonusParticles", Color::Hex(0x8FD6FF), Color::Hex(0x3F6BF5, 0), sky::Shape::Diamond);
  proto.heightBonusParticleEffect =
      &b.BurstTemplate("HeightBonusParticles", Color::Hex(0xB6FF8F), Color::Hex(0x2DBE5B, 0), sky::Shape::Star);
  // The source is added first, so it is already on the object when the manager beside it is
  // created.
  managers.AddComponent<sky::AudioSource>();
  hud.ui = &managers.AddComponent<UIManager>(proto);
  // Both panel controllers sit on the managers object, which is not a child of the game canvas.
  // They keep polling while their own panel or the whole HUD is hidden; on the panel itself they
  // could not show it again.
  hud.altimeter = &managers.AddComponent<AltimeterController>(altProto);
  hud.jumpsLeft = &managers.AddComponent<LeftJumpCountController>(jlProto);
  hud.settings = &settingsCanvas.AddComponent<SettingsManager>(settingsProto);

  // The player's labels: a world-space layer above the character's head.
  PlayerUIManager puiProto;
  // As a child of the player the canvas moves with the character, and labelHeight is an offset
  // from the player's origin.
  auto& playerCanvas = w.CreateObject("PlayerCanvas", refs.player);
  playerCanvas.SetLayer(kUiLayer);
  playerCanvas.transform().SetLocalPosition({0, refs.labelHeight, 0});
  auto& pc = playerCanvas.AddComponent<sky::Canvas>();
  pc.renderMode = sky::Canvas::Mode::WorldSpace;
  // At this scale the 900 by 420 canvas measures 4.05 by 1.89 world units, before
  // sizeReferenceDistance comes into play.
  pc.worldUnitsPerCanvasUnit = 0.0045f;
  pc.sizeReferenceDistance = 8;  // readable from the closest zoom to the farthest
  pc.drawOverScene = true;  // a tree's crown or a post between the camera and the head hides none of it
  playerCanvas.AddComponent<sky::RectTransform>().sizeDelta = {900, 420};
  BuildPlayerLabels(b, playerCanvas, puiProto);
  puiProto.bonusSoundClip = game::GameSound("MessagePop");
  // Brighter than pure green and blue, which sink into the sky.
  puiProto.heightBonusColor = Color::Hex(0x3DF06A);
  puiProto.jumpBonusColor = Color::Hex(0x3D8BFF);
  auto& puiObj = w.CreateObject("PlayerUIManager");
  puiObj.AddComponent<sky::AudioSource>();
  hud.playerUi = &puiObj.AddComponent<PlayerUIManager>(puiProto);

  // Subsystems' buttons (rebirth, wheel, pets, outfits) stack down the right edge.
  auto& bar = b.Fill("HudButtons", &gameCanvas);
  hud.buttonBar = &bar.AddComponent<HudButtonBar>();

  hud.gameCanvas = &gameCanvas;
  hud.settingsCanvas = &settingsCanvas;
  hud.playerCanvas = &playerCanvas;

  return hud;
}

void AddClickSounds(sky::World& world) { world.CreateObject("UIAudioHandler").AddComponent<UIAudioHandler>(); }

// Only queues the callbacks; no object is created until the city build runs them. HudRefs gets
// just the player here, so labelHeight keeps its default of 2.6.
void AddHud(CityOptions& options) {
  options.extensions.push_back({
      .name = "hud",
      .build = [](CityBuild& b) { b.Provide(BuildHud(b.world, HudRefs{b.scene.player})); },
      // After every build: every button of every subsystem (and the phone controls) clicks.
      .link = [](CityBuild& b) { AddClickSounds(b.world); },
      .dump = RegisterHudStateDump,
  });
}

}  // namespace game
