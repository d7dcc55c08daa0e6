#include "app/game_app.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "app/game_setup.h"
#include "app/replay_header.h"
#include "app/script_commands.h"
#include "game/core/input_bindings.h"
#include "game/save/game_auto_save.h"
#include "game/save/game_save_manager.h"
#include "game/ui/graphics_quality.h"
#include "game/ads/platform/ad_network.h"
#include "game/ads/platform/ad_presenter.h"
#include "engine/audio/audio.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/state_dump.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "engine/input/input_system.h"
#include "engine/platform/window.h"
#include "engine/render/render.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/ui/components.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"

namespace skyhop {
namespace {

using Json = nlohmann::ordered_json;

void RegisterAppDump(sky::StateDump& dump, std::uint64_t seed) {
  dump.Register("frame", [](sky::World& w, Json& out) { out["frame"] = w.time().frameCount; });
  dump.Register("time", [](sky::World& w, Json& out) { out["time"] = w.time().time; });
  dump.Register("seed", [seed](sky::World&, Json& out) { out["seed"] = seed; });
  dump.Register("quality", [](sky::World& w, Json& out) {
    out["quality"] = sky::RenderQualityName(sky::RenderSettings::environment(w).quality);
  });
  dump.Register("ui", [](sky::World& w, Json& out) {
    // Every label and slider by object path (the first one wins when two share a path).
    Json ui = Json::object();
    for (auto* label : w.FindObjectsOfType<sky::Label>(true)) {
      std::string path = label->gameObject().path();
      if (ui.contains(path)) continue;
      ui[path] = {{"active", label->gameObject().activeInHierarchy()}, {"text", label->text()}};
    }
    for (auto* slider : w.FindObjectsOfType<sky::Slider>(true)) {
      std::string path = slider->gameObject().path();
      if (ui.contains(path)) continue;
      ui[path] = {{"active", slider->gameObject().activeInHierarchy()}, {"value", slider->value()}};
    }
    out["ui"] = ui;
  });
  dump.Register("tags", [](sky::World& w, Json& out) {
    std::map<std::string, int> counts;
    for (auto& o : w.objects())
      if (o->activeInHierarchy() && o->tag() != "Untagged") ++counts[o->tag()];
    Json tags = Json::object();
    for (auto& [k, v] : counts) tags[k] = v;
    out["tags"] = tags;
  });
}

bool WriteDump(sky::World& world, const std::string& path) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) {
    sky::Log::Error("Cannot write the state dump to \"" + path + "\"");
    return false;
  }
  f << sky::StateDump::Collect(world).dump(2) << "\n";
  f.flush();
  if (!f) {
    sky::Log::Error("Cannot write the state dump to \"" + path + "\"");
    return false;
  }
  return true;
}

// The last frame as a PNG; a failure is logged here with the file and the reason.
bool SaveScreenshot(sky::Renderer& renderer, const std::string& path) {
  const sky::Result<> saved = renderer.SaveScreenshot(path);
  if (!saved) sky::Log::Error("Renderer: cannot write the screenshot \"" + saved.path + "\": " + saved.reason);
  return saved.ok;
}

std::optional<sky::UiKey> ToUiKey(sky::Key k, bool shift, bool ctrl) {
  using K = sky::Key;
  using U = sky::UiKey;
  switch (k) {
    case K::Backspace: return U::Backspace;
    case K::Delete: return U::Delete;
    case K::LeftArrow: return shift ? U::SelectLeft : U::Left;
    case K::RightArrow: return shift ? U::SelectRight : U::Right;
    case K::Home: return shift ? U::SelectHome : U::Home;
    case K::End: return shift ? U::SelectEnd : U::End;
    case K::Return:
    case K::KeypadEnter: return U::Enter;
    case K::Escape: return U::Escape;
    case K::Tab: return U::Tab;
    case K::A:
      if (ctrl) return U::SelectAll;
      return std::nullopt;
    default: return std::nullopt;
  }
}

void FeedUi(sky::InputSystem& input, sky::UiSystem& ui) {
  for (const sky::UiInputEvent& e : input.TakeUiEvents()) {
    using Kind = sky::UiInputEvent::Kind;
    switch (e.kind) {
      case Kind::PointerDown: ui.PointerDown(e.pointerId, e.position, e.button); break;
      case Kind::PointerMove: ui.PointerMove(e.pointerId, e.position); break;
      case Kind::PointerUp: ui.PointerUp(e.pointerId, e.position); break;
      case Kind::Scroll: ui.Scroll(e.position, e.notches); break;
      case Kind::Text: ui.TextInput(e.text); break;
      case Kind::KeyDown: {
        bool shift = sky::Input::GetKey(sky::Key::LeftShift) || sky::Input::GetKey(sky::Key::RightShift);
        bool ctrl = sky::Input::GetKey(sky::Key::LeftControl) || sky::Input::GetKey(sky::Key::RightControl);
        if (auto k = ToUiKey(e.key, shift, ctrl)) ui.KeyDown(*k);
        break;
      }
    }
  }
}

// Hands the frame's pointer, wheel and text input to the UI inside the frame,
// so a click handler runs where game code expects it (a restart's scene
// reload, say, waits for the end of the frame instead of pulling the button
// out from under its own click).
class UiInputPump : public sky::WorldSystem {
 public:
  explicit UiInputPump(sky::World& world) : world_(world) {}
  void OnPhase(sky::FramePhase phase) override {
    if (phase == sky::FramePhase::EarlyUpdate) FeedUi(world_.System<sky::InputSystem>(), world_.System<sky::UiSystem>());
  }
  int order() const override { return 50; }  // after input and physics, before the UI's own step

 private:
  sky::World& world_;
};

// Builds the game on a worker thread while the caller opens the window: the
// window's driver loads in about a tenth of a second, the city in a third of
// that, and neither needs the other. Where there are no threads (a web build
// without them) the build runs at once, before the window. The build touches
// no window, GL or SDL video state, and nothing on the caller's side touches
// the world until Wait returns.
class BuildInBackground {
 public:
  BuildInBackground() = default;
  BuildInBackground(const BuildInBackground&) = delete;
  BuildInBackground& operator=(const BuildInBackground&) = delete;
  ~BuildInBackground() { Wait(); }

  void Start(std::function<void()> build) {
    auto run = [this, build = std::move(build)] {
      const auto t0 = std::chrono::steady_clock::now();
      build();
      ms_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    };
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    run();
#else
    thread_ = std::thread(std::move(run));
#endif
  }
  // Waits for the build; the milliseconds it took.
  double Wait() {
    if (thread_.joinable()) thread_.join();
    return ms_;
  }

 private:
  std::thread thread_;
  double ms_ = 0;
};

}  // namespace

int RunGame(const Options& given, const LiveSource* live) {
  Options o = given;
  sky::Files::SetAppName("skyhop");  // the default data and config folders
  game::InstallInputBindings();       // the named axes and buttons, before any script is read
  const auto startTime = std::chrono::steady_clock::now();
  // Where a windowed start's time goes, logged with the first frame: each
  // step's milliseconds (the window and its context, the renderer's programs,
  // the game's world, then the first frame itself).
  std::chrono::steady_clock::time_point stepStart = startTime;
  std::string startSteps;
  auto stepDone = [&](const char* name) {
    const auto now = std::chrono::steady_clock::now();
    if (!startSteps.empty()) startSteps += ", ";
    startSteps += name + (" " + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now - stepStart).count())) +
                  " ms";
    stepStart = now;
  };
  if (!o.logFile.empty()) {
    if (auto sink = sky::Log::FileSink(o.logFile)) {
      sky::Log::AddSink(sink);
    } else {
      std::fprintf(stderr, "skyhop: cannot open the log file \"%s\"\n", o.logFile.c_str());
      return 2;
    }
  }
  if (!o.dataDir.empty()) {
    // Everything the game writes goes to the chosen folder.
    if (auto r = sky::Files::CreateDirectories(o.dataDir); !r) {
      std::fprintf(stderr, "skyhop: %s\n", r.message().c_str());
      return 2;
    }
    sky::Files::SetPersistentDataPath(o.dataDir);
    sky::Files::SetConfigPath(o.dataDir);
  }
  // The input script is read before anything starts, so a bad one fails fast;
  // a recording's header fills in the settings the command line leaves open.
  std::unique_ptr<sky::ScriptPlayer> player;
  bool takesScreenshots = false;
  if (!o.inputFile.empty()) {
    auto parsed = sky::InputScript::Load(o.inputFile);
    if (!parsed) {
      std::fprintf(stderr, "skyhop: %s\n", parsed.error.c_str());
      return 1;
    }
    ApplyRecordingHeader(parsed.header, o);
    for (const sky::ScriptEvent& ev : parsed.events) takesScreenshots |= ev.verb == sky::ScriptVerb::Screenshot;
    player = std::make_unique<sky::ScriptPlayer>(parsed.events);
    // An explicit --fixed-dt replays at that step instead of the recorded ones.
    player->SetFollowSteps(!o.fixedDt);
  }

  std::uint64_t seed = o.seed ? *o.seed
                              : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  sky::Random::Seed(seed);

  // Stand-in advertisements: `instant` headless, `fill` with a window, unless --ads says otherwise.
  // A scripted run has nobody to close an advertisement (its script waits on game
  // time, which stands still while one is up), so it gets `instant` ones too.
  const bool unattended = o.headless || !o.inputFile.empty();

  // The game's world, built at the size asked for (the window's own size
  // follows once it exists). Nothing here touches the window or GL, so a
  // windowed start builds it on a worker while the window, its driver and the
  // renderer's programs load (see BuildInBackground).
  std::unique_ptr<sky::World> world;
  std::optional<sky::RenderQuality> quality;
  auto buildGame = [&] {
    world = std::make_unique<sky::World>();
    world->MakeCurrent();
    // The screen size belongs to the world (the renderer keeps it up to date).
    sky::Screen::Of(*world).Set(o.width, o.height);
    RegisterAppDump(sky::StateDump::Of(*world), seed);
    // --quality is for this run only; otherwise the level chosen in the settings.
    quality = o.quality.empty() ? game::LoadGraphicsQuality()
                                : sky::ParseRenderQuality(o.quality).value_or(sky::RenderQuality::Medium);
    game::ApplyGraphicsQuality(*world, *quality);
    if (auto mode = game::AdNetwork::ModeForOption(o.adsMode, unattended)) game::AdNetwork::Of(*world).SetMode(*mode);
    sky::Audio::RegisterStateDump(sky::StateDump::Of(*world));
    sky::InputSystem& input = world->System<sky::InputSystem>();
    input.SetWindowSize(o.width, o.height, 1.0f);
    input.SetPhone(o.phone);
    world->System<sky::UiSystem>().SetScreenSize(o.width, o.height);
    world->System<UiInputPump>();
    SetUpGame(*world, o);
  };
  // Declared after the world: an early return waits for the build before the world goes.
  BuildInBackground builder;

  // Window and renderer (none headless).
  std::unique_ptr<sky::Window> window;
  std::unique_ptr<sky::Renderer> renderer;
  if (!o.headless) {
    builder.Start(buildGame);
    sky::WindowOptions wo;
    wo.width = o.width;
    wo.height = o.height;
    wo.fullscreen = !o.windowed;
    wo.fallbackToOffscreen = true;
    auto madeWindow = sky::Window::Create(wo);
    if (!madeWindow) {
      std::fprintf(stderr, "skyhop: cannot open a window: %s\n", madeWindow.message().c_str());
      return 1;
    }
    window = std::move(madeWindow.value);
    stepDone("window");
    // The first frame of a run that saves no screenshot draws what it can
    // without waiting for every shader (see RendererOptions::quickStart).
    sky::RendererOptions ro;
    ro.quickStart = o.screenshotFile.empty() && !takesScreenshots;
    auto madeRenderer = sky::Renderer::Create(*window, ro);
    if (!madeRenderer) {
      std::fprintf(stderr, "skyhop: cannot start the renderer: %s\n", madeRenderer.message().c_str());
      return 1;
    }
    renderer = std::move(madeRenderer.value);
    stepDone("renderer");
    const double builtMs = builder.Wait();
    stepDone("game");
    sky::Log::Info("Renderer: " + window->description());
    startSteps += " (built in " + std::to_string(static_cast<long long>(builtMs)) + " ms beside the window)";
  } else {
    buildGame();
  }

  const int screenW = window ? window->width() : o.width;
  const int screenH = window ? window->height() : o.height;

  // Headless runs are silent from the start. With a window the sound device is
  // opened once the first frame is on screen: probing a machine without a sound
  // card takes a tenth of a second, and until then sounds play silently.
  bool audioOpen = false;
  auto openAudio = [&] {
    if (audioOpen) return;
    audioOpen = true;
    sky::Audio::Options audioOptions;
    audioOptions.silent = o.headless;
    sky::Audio::Open(audioOptions);
  };
  if (o.headless) openAudio();

  world->MakeCurrent();
  sky::Screen::Of(*world).Set(screenW, screenH);
  sky::InputSystem& input = world->System<sky::InputSystem>();
  int windowW = screenW;
  if (window && window->sdlWindow()) {
    int wh = 0;
    SDL_GetWindowSize(window->sdlWindow(), &windowW, &wh);
  }
  input.SetWindowSize(screenW, screenH, windowW > 0 ? static_cast<float>(screenW) / windowW : 1.0f);
  if (!o.headless) input.EnableGamepads();
  sky::ScriptRecorder recorder;
  if (!o.recordFile.empty()) {
    // The settings a replay must match, and every frame's step.
    RecordedSettings settings;
    settings.seed = seed;
    settings.adsMode = game::AdNetworkModeName(game::AdNetwork::Of(*world).mode());
    settings.phone = o.phone;
    settings.width = screenW;
    settings.height = screenH;
    settings.quality = sky::RenderQualityName(*quality);
    if (sky::Result<> opened = recorder.Open(o.recordFile, MakeRecordingHeader(settings)); !opened) {
      std::fprintf(stderr, "skyhop: cannot write the input recording \"%s\": %s\n", opened.path.c_str(),
                   opened.reason.c_str());
      return 2;
    }
    recorder.SetWritesSteps(true);
    input.SetRecorder(&recorder);
  }
  sky::UiSystem& ui = world->System<sky::UiSystem>();
  ui.SetScreenSize(screenW, screenH);

  // While an advertisement is up the game is suspended (as on a phone): the
  // network runs this presenter on real time and gets every input.
  bool quit = false;
  bool adShown = false;
  if (renderer) {
    auto present = game::MakeAdPresenter({
        [] { return static_cast<double>(SDL_GetPerformanceCounter()) / SDL_GetPerformanceFrequency(); },
        [&](game::AdInputEvent& out) {
          SDL_Event e;
          while (SDL_PollEvent(&e)) {
            int ww = 0, wh = 0;
            if (window->sdlWindow()) SDL_GetWindowSize(window->sdlWindow(), &ww, &wh);
            float sx = ww > 0 ? static_cast<float>(window->width()) / ww : 1.0f;
            float sy = wh > 0 ? static_cast<float>(window->height()) / wh : 1.0f;
            auto at = [&](float x, float y) { return sky::Vec2(x * sx, window->height() - 1 - y * sy); };
            switch (e.type) {
              case SDL_QUIT:
                quit = true;
                out = {game::AdInputEvent::Kind::Quit, {}};
                return true;
              case SDL_MOUSEBUTTONDOWN:
              case SDL_MOUSEBUTTONUP:
                if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) continue;
                out = {e.type == SDL_MOUSEBUTTONDOWN ? game::AdInputEvent::Kind::PointerDown
                                                     : game::AdInputEvent::Kind::PointerUp,
                       at(static_cast<float>(e.button.x), static_cast<float>(e.button.y))};
                return true;
              case SDL_FINGERDOWN:
              case SDL_FINGERUP:
                out = {e.type == SDL_FINGERDOWN ? game::AdInputEvent::Kind::PointerDown : game::AdInputEvent::Kind::PointerUp,
                       sky::Vec2(e.tfinger.x * window->width(), (1.0f - e.tfinger.y) * window->height())};
                return true;
              case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
                  out = {game::AdInputEvent::Kind::Back, {}};
                  return true;
                }
                continue;
              default: continue;
            }
          }
          return false;
        },
        [&] {
          renderer->Render(*world, &ui.BuildDrawList(), &ui.atlas());
          window->Present();
        }});
    game::AdNetwork::Of(*world).SetPresenter([present, &adShown](game::AdNetwork& net) {
      present(net);
      adShown = true;
    });
  }


  const bool fixedStep = o.headless || o.fixedDt.has_value();
  const float fixedDt = o.fixedDt.value_or(1.0f / 60.0f);
  // A recording of frame steps runs to its end (its quit line) unless --frames says otherwise.
  const bool replaysSteps = player && player->stepped() && !o.fixedDt;
  const long long maxFrames = o.frames.value_or(o.headless && !replaysSteps ? 600 : -1);
  int code = 0;
  std::uint64_t last = SDL_GetPerformanceCounter();
  for (long long frame = 0; !quit && (maxFrames < 0 || frame < maxFrames); ++frame) {
    if (replaysSteps && !o.frames && player->finished()) break;  // a recording cut short (no quit line)
    if (live && live->events) {
      for (const SDL_Event& e : live->events(frame)) {
        if (e.type == SDL_QUIT) quit = true;
        input.HandleEvent(e);
      }
    }
    if (window && window->sdlWindow()) {
      SDL_Event e;
      while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) quit = true;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          int w = window->width(), h = window->height(), ww = 0, wh = 0;
          SDL_GetWindowSize(window->sdlWindow(), &ww, &wh);
          input.SetWindowSize(w, h, ww > 0 ? static_cast<float>(w) / ww : 1.0f);
          ui.SetScreenSize(w, h);
        }
        input.HandleEvent(e);
      }
    }

    std::vector<std::string> dumps, shots;
    std::optional<float> recordedStep;
    if (player) {
      // The unpaused clock: a paused game (the settings, the pet shop) still reads its script on.
      for (const sky::ScriptEvent& ev : player->Due(world->time().unscaledTime)) {
        if (input.Apply(ev)) continue;
        switch (ev.verb) {
          case sky::ScriptVerb::ClickUi: {
            sky::GameObject* go = world->Find(ev.text);
            auto* rt = go ? go->GetComponent<sky::RectTransform>() : nullptr;
            if (!go || !go->activeInHierarchy() || !rt) {
              sky::Log::Error("Input script line " + std::to_string(ev.line) + ": clickui: no active UI element at \"" +
                              ev.text + "\"");
              code = 1;
              quit = true;
              break;
            }
            sky::Rect r = rt->ScreenRect();
            input.InjectClick({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
            break;
          }
          case sky::ScriptVerb::Dump: dumps.push_back(ev.text); break;
          case sky::ScriptVerb::Screenshot: shots.push_back(ev.text); break;
          case sky::ScriptVerb::Quit: quit = true; break;
          case sky::ScriptVerb::Step: recordedStep = ev.value; break;
          case sky::ScriptVerb::Teleport: TeleportPlayer(ev.point); break;
          case sky::ScriptVerb::Look: PointCamera(ev.point.x, ev.point.y, ev.point.z); break;
          default: break;
        }
      }
    }
    if (code != 0) break;
    if (sky::Camera* cam = sky::Camera::main()) ui.SetWorldCamera(cam->viewProjectionMatrix());

    // The step: a replay's recorded one, else the fixed one or the real clock's.
    float dt = fixedDt;
    std::uint64_t now = SDL_GetPerformanceCounter();
    if (!fixedStep) dt = static_cast<float>(static_cast<double>(now - last) / SDL_GetPerformanceFrequency());
    if (live && live->step) dt = live->step(frame);
    if (recordedStep) dt = *recordedStep;
    last = now;
    world->Frame(dt);
    if (adShown) {
      // The advertisement's time is not game time, and what was held before it is let go.
      adShown = false;
      last = SDL_GetPerformanceCounter();
      input.ReleaseAll();
    }

    if (window && window->sdlWindow()) {
      // Text typing (with the platform's input method) only while a field has focus.
      bool wantText = ui.focusedField() != nullptr;
      if (wantText != (SDL_IsTextInputActive() == SDL_TRUE)) {
        if (wantText) {
          SDL_StartTextInput();
        } else {
          SDL_StopTextInput();
        }
      }
    }
    if (renderer) {
      // World-space labels are drawn with the camera as this frame left it (it
      // moved in its late update), so they stay on their owners while it moves.
      if (sky::Camera* cam = sky::Camera::main()) ui.SetWorldCamera(cam->viewProjectionMatrix());
      renderer->Render(*world, &ui.BuildDrawList(), &ui.atlas());
      window->Present();
      if (!audioOpen) {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - startTime).count();
        sky::Log::Info("Skyhop: the first frame was on screen " + std::to_string(ms) + " ms after start");
        stepDone("first frame");
        sky::Log::Info("Skyhop: start-up: " + startSteps);
      }
      openAudio();
    } else {
      ui.UpdateLayout();
    }
    for (auto& path : shots) {
      if (!renderer) {
        sky::Log::Error("screenshot \"" + path + "\": there is no window in a headless run");
        code = 1;
      } else if (!SaveScreenshot(*renderer, path)) {
        code = 1;
      }
    }
    for (auto& path : dumps)
      if (!WriteDump(*world, path)) code = 1;
  }

  if (!o.screenshotFile.empty()) {
    if (!renderer) {
      sky::Log::Error("--screenshot needs a window; a headless run has none");
      code = 1;
    } else if (!SaveScreenshot(*renderer, o.screenshotFile)) {
      code = 1;
    }
  }
  if (!o.dumpStateFile.empty() && !WriteDump(*world, o.dumpStateFile)) code = 1;
  // Quitting keeps what was played since the last autosave.
  if (auto* autoSave = game::GameAutoSave::Instance(); autoSave && autoSave->isEnabled) {
    if (auto* save = game::GameSaveManager::Instance()) {
      save->SaveGame(false);
      save->FlushWrites();
    }
  }
  // Stamped with the last frame's start, so a replay stops after that same frame.
  if (!o.recordFile.empty()) recorder.Write(sky::ScriptEvent::Quit(recorder.lastTime()));
  recorder.Close();
  sky::Audio::Close();  // fades out while the music still plays: no click at quit
  world.reset();
  renderer.reset();
  window.reset();
  return code;
}

}  // namespace skyhop
