#include "ui/shell/shell.hpp"
#include "ui/theme/text_styles.hpp"

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <thread>

#include "ui/gfx/cursors.hpp"
#include "platform/log.hpp"
#include "renderers.hpp"
#include "ui/shell/png_image.hpp"

namespace quill::ui::shell {

namespace log = platform::log;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::string_view kTarget = "brightfolio::shell";
constexpr const char* kWindowKey = "window";

ImGuiContext* create_imgui() {
  ImGuiContext* context = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // kept in the storage file instead
  io.LogFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NoMouseCursorChange;
  io.MouseDoubleClickTime = 0.30f;
  io.MouseDoubleClickMaxDist = 6.0f;
  install_key_map(io);
  theme::add_text_styles(io.Fonts);
  return context;
}

// The steps every frame shares, windowed or headless.
void run_frame(Application& app, FrameContext& frame, InputLog& pending, InputLog& carry, InputState& state) {
  app.raw_input_hook(pending);
  ImGuiIO& io = ImGui::GetIO();
  apply_to_imgui(pending, state, io, carry);
  frame.input = &pending;
  ImGui::NewFrame();
  frame.time = ImGui::GetTime();
  app.logic(frame);
  app.ui(frame);
  if (frame.window) gfx::apply_cursor(frame.window, gfx::frame_cursor());
  ImGui::Render();
  pending = std::move(carry);
  carry.clear();
}

struct WindowState {
  InputLog pending;
  RepaintRef repaint;
  Application* app = nullptr;
  double last_click_time[5] = {-1, -1, -1, -1, -1};
  float last_click_x[5] = {}, last_click_y[5] = {};
  int click_count[5] = {};
  float to_points = 1.0f;  // window coordinates to ImGui points
};

WindowState* state_of(GLFWwindow* window) { return static_cast<WindowState*>(glfwGetWindowUserPointer(window)); }

std::uint8_t modifiers_of(int mods) {
  std::uint8_t m = 0;
  if (mods & GLFW_MOD_SHIFT) m |= kShift;
  if (mods & GLFW_MOD_CONTROL) m |= kCtrl;
  if (mods & GLFW_MOD_ALT) m |= kAlt;
  if (mods & GLFW_MOD_SUPER) m |= kSuper;
  return m;
}

std::uint8_t current_modifiers(GLFWwindow* w) {
  int mods = 0;
  auto down = [&](int a, int b) { return glfwGetKey(w, a) == GLFW_PRESS || glfwGetKey(w, b) == GLFW_PRESS; };
  if (down(GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_SHIFT)) mods |= GLFW_MOD_SHIFT;
  if (down(GLFW_KEY_LEFT_CONTROL, GLFW_KEY_RIGHT_CONTROL)) mods |= GLFW_MOD_CONTROL;
  if (down(GLFW_KEY_LEFT_ALT, GLFW_KEY_RIGHT_ALT)) mods |= GLFW_MOD_ALT;
  if (down(GLFW_KEY_LEFT_SUPER, GLFW_KEY_RIGHT_SUPER)) mods |= GLFW_MOD_SUPER;
  return modifiers_of(mods);
}

void install_callbacks(GLFWwindow* window) {
  glfwSetCursorPosCallback(window, [](GLFWwindow* w, double x, double y) {
    auto* s = state_of(w);
    s->pending.push(PointerMoved{static_cast<float>(x) * s->to_points, static_cast<float>(y) * s->to_points});
  });
  glfwSetCursorEnterCallback(window, [](GLFWwindow* w, int entered) {
    if (!entered) state_of(w)->pending.push(PointerLeft{});
  });
  glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int button, int action, int mods) {
    auto* s = state_of(w);
    double cx = 0, cy = 0;
    glfwGetCursorPos(w, &cx, &cy);
    float x = static_cast<float>(cx) * s->to_points, y = static_cast<float>(cy) * s->to_points;
    int b = button == GLFW_MOUSE_BUTTON_RIGHT ? 1 : button == GLFW_MOUSE_BUTTON_MIDDLE ? 2 : button;
    if (b < 0 || b >= 5) return;
    int count = 1;
    if (action == GLFW_PRESS) {
      double now = glfwGetTime();
      const ImGuiIO& io = ImGui::GetIO();
      bool near = std::hypot(x - s->last_click_x[b], y - s->last_click_y[b]) <= io.MouseDoubleClickMaxDist;
      s->click_count[b] = (now - s->last_click_time[b] <= io.MouseDoubleClickTime && near) ? s->click_count[b] + 1 : 1;
      s->last_click_time[b] = now;
      s->last_click_x[b] = x;
      s->last_click_y[b] = y;
      count = s->click_count[b];
    } else {
      count = s->click_count[b];
    }
    s->pending.push(PointerButton{x, y, b, action == GLFW_PRESS, modifiers_of(mods), count});
  });
  glfwSetScrollCallback(window, [](GLFWwindow* w, double dx, double dy) {
    state_of(w)->pending.push(Wheel{static_cast<float>(dx), static_cast<float>(dy), current_modifiers(w)});
  });
  glfwSetKeyCallback(window, [](GLFWwindow* w, int key, int, int action, int mods) {
    auto* s = state_of(w);
    if (key < 0) return;
    std::uint8_t m = modifiers_of(mods);
    // GLFW reports the modifier state before a modifier key changes it.
    auto flip = [&](int a, int b, std::uint8_t bit) {
      if (key == a || key == b) m = action == GLFW_RELEASE ? (m & ~bit) : (m | bit);
    };
    flip(GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_SHIFT, kShift);
    flip(GLFW_KEY_LEFT_CONTROL, GLFW_KEY_RIGHT_CONTROL, kCtrl);
    flip(GLFW_KEY_LEFT_ALT, GLFW_KEY_RIGHT_ALT, kAlt);
    flip(GLFW_KEY_LEFT_SUPER, GLFW_KEY_RIGHT_SUPER, kSuper);
    s->pending.push(Key{key, action != GLFW_RELEASE, action == GLFW_REPEAT, m});
    if (action != GLFW_RELEASE && (m & (kCtrl | kAlt | kSuper)) == kCtrl) {
      if (key == GLFW_KEY_C) s->pending.push(Copy{});
      if (key == GLFW_KEY_X) s->pending.push(Cut{});
      if (key == GLFW_KEY_V) {
        const char* text = glfwGetClipboardString(w);
        s->pending.push(Paste{text ? text : ""});
      }
    }
  });
  glfwSetCharCallback(window, [](GLFWwindow* w, unsigned int codepoint) {
    state_of(w)->pending.push(Text{static_cast<char32_t>(codepoint)});
  });
  glfwSetDropCallback(window, [](GLFWwindow* w, int count, const char** paths) {
    FilesDropped dropped;
    for (int i = 0; i < count; ++i) dropped.paths.emplace_back(paths[i]);
    state_of(w)->pending.push(std::move(dropped));
  });
  glfwSetWindowRefreshCallback(window, [](GLFWwindow* w) { state_of(w)->repaint->request_repaint(); });
  glfwSetFramebufferSizeCallback(window, [](GLFWwindow* w, int, int) { state_of(w)->repaint->request_repaint(); });
  glfwSetWindowFocusCallback(window, [](GLFWwindow* w, int) { state_of(w)->repaint->request_repaint(); });
  glfwSetWindowCloseCallback(window, [](GLFWwindow* w) {
    auto* s = state_of(w);
    // The application may cancel the close (unsaved documents).
    if (s->app && !s->app->close_requested()) glfwSetWindowShouldClose(w, GLFW_FALSE);
    s->repaint->request_repaint();
  });
}

// The window's own geometry travels inside ImGui's settings text, as the
// section [Brightfolio][Window], so the one "window" entry holds both.
struct WindowMemory {
  GLFWwindow* window = nullptr;
  bool loaded = false;
  int x = 0, y = 0, width = 0, height = 0, maximized = 0;
};

void write_window_section(WindowMemory& memory, ImGuiTextBuffer* out) {
  if (!memory.window) return;
  int x = 0, y = 0, w = 0, h = 0;
  glfwGetWindowPos(memory.window, &x, &y);
  glfwGetWindowSize(memory.window, &w, &h);
  out->appendf("[Brightfolio][Window]\nPos=%d,%d\nSize=%d,%d\nMaximized=%d\n\n", x, y, w, h,
               glfwGetWindowAttrib(memory.window, GLFW_MAXIMIZED));
}

void install_window_memory(WindowMemory* memory) {
  ImGuiSettingsHandler handler;
  handler.TypeName = "Brightfolio";
  handler.TypeHash = ImHashStr("Brightfolio");
  handler.UserData = memory;
  handler.ReadOpenFn = [](ImGuiContext*, ImGuiSettingsHandler* h, const char* name) -> void* {
    return std::strcmp(name, "Window") == 0 ? h->UserData : nullptr;
  };
  handler.ReadLineFn = [](ImGuiContext*, ImGuiSettingsHandler*, void* entry, const char* line) {
    auto* m = static_cast<WindowMemory*>(entry);
    int a = 0, b = 0;
    if (std::sscanf(line, "Pos=%d,%d", &a, &b) == 2) {
      m->x = a;
      m->y = b;
    } else if (std::sscanf(line, "Size=%d,%d", &a, &b) == 2) {
      m->width = a;
      m->height = b;
      m->loaded = true;
    } else if (std::sscanf(line, "Maximized=%d", &a) == 1) {
      m->maximized = a;
    }
  };
  handler.WriteAllFn = [](ImGuiContext*, ImGuiSettingsHandler* h, ImGuiTextBuffer* out) {
    write_window_section(*static_cast<WindowMemory*>(h->UserData), out);
  };
  ImGui::GetCurrentContext()->SettingsHandlers.push_back(handler);
}

void apply_window_memory(const WindowMemory& memory, int min_w, int min_h) {
  if (!memory.loaded || !memory.window) return;
  if (memory.width >= min_w && memory.height >= min_h && memory.width <= 16384 && memory.height <= 16384)
    glfwSetWindowSize(memory.window, memory.width, memory.height);
  if (memory.maximized) glfwMaximizeWindow(memory.window);
}

void save_all(Application& app, Storage* storage, WindowMemory* memory) {
  if (!storage) return;
  app.save(*storage);
  if (app.persist_interface_memory()) {
    std::size_t size = 0;
    const char* ini = ImGui::SaveIniSettingsToMemory(&size);
    storage->set(kWindowKey, std::string(ini, size));
  } else if (memory) {
    ImGuiTextBuffer text;
    write_window_section(*memory, &text);
    storage->set(kWindowKey, std::string(text.c_str(), text.size()));
  }
  if (auto error = storage->flush()) log::warn(kTarget, "couldn't save {}: {}", storage->path().string(), *error);
}

}  // namespace

std::expected<void, ShellError> run_window(const WindowOptions& options, const AppCreator& creator) {
  glfwSetErrorCallback([](int code, const char* text) { log::debug(kTarget, "GLFW error {}: {}", code, text); });
  // Initialised once and never ended: closing the X connection between the
  // Vulkan attempt and the OpenGL retry can find a virtual X server resetting.
  if (!glfwInit()) return std::unexpected(ShellError{ShellError::Kind::WindowSystem, "the window system didn't start"});

  const bool vulkan = options.renderer == RendererKind::Vulkan;
  if (vulkan && !glfwVulkanSupported())
    return std::unexpected(ShellError{ShellError::Kind::RendererStart, "the Vulkan renderer didn't start: no Vulkan loader or driver"});

  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);  // shown once the application exists
  glfwWindowHintString(GLFW_X11_CLASS_NAME, options.app_id.c_str());
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, options.app_id.c_str());
  if (vulkan) {
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
  } else {
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  }
  GLFWwindow* window = glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr);
  if (!window) {
    auto kind = vulkan ? ShellError::Kind::WindowSystem : ShellError::Kind::RendererStart;
    return std::unexpected(ShellError{kind, vulkan ? "the window couldn't be created" : "the OpenGL renderer didn't start: no OpenGL 3.3 context"});
  }
  struct WindowGuard {
    GLFWwindow* w;
    ~WindowGuard() { glfwDestroyWindow(w); }
  } window_guard{window};
  glfwSetWindowSizeLimits(window, options.min_width, options.min_height, GLFW_DONT_CARE, GLFW_DONT_CARE);
  if (!options.icon_png.empty()) {
    if (auto icon = decode_png(options.icon_png)) {
      GLFWimage image{icon->width, icon->height, icon->rgba.data()};
      glfwSetWindowIcon(window, 1, &image);
    } else {
      log::warn("brightfolio", "app icon: {}", icon.error());
    }
  }

  if (!vulkan) {
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);
  }

  ImGuiContext* imgui = create_imgui();
  struct ImGuiGuard {
    ImGuiContext* c;
    ~ImGuiGuard() { ImGui::DestroyContext(c); }
  } imgui_guard{imgui};
  ImGuiIO& io = ImGui::GetIO();
  io.BackendPlatformName = "brightfolio-glfw";
  io.SetClipboardTextFn = [](void* w, const char* text) { glfwSetClipboardString(static_cast<GLFWwindow*>(w), text); };
  io.GetClipboardTextFn = [](void* w) -> const char* { return glfwGetClipboardString(static_cast<GLFWwindow*>(w)); };
  io.ClipboardUserData = window;

  auto renderer = vulkan ? create_vulkan_renderer(window, options.display_devices) : create_gl_renderer(window);
  if (!renderer)
    return std::unexpected(ShellError{ShellError::Kind::RendererStart,
                                      fmt::format("the {} renderer didn't start: {}", vulkan ? "Vulkan" : "OpenGL", renderer.error())});

  std::optional<Storage> storage;
  if (options.persistence_folder) storage.emplace(*options.persistence_folder / kStorageFileName);
  WindowMemory window_memory;
  window_memory.window = window;
  install_window_memory(&window_memory);
  if (storage) {
    if (auto memory = storage->get(kWindowKey)) ImGui::LoadIniSettingsFromMemory(memory->data(), memory->size());
    apply_window_memory(window_memory, options.min_width, options.min_height);
  }

  WindowState state;
  state.repaint = std::make_shared<RepaintHandle>();
  state.repaint->set_waker([] { glfwPostEmptyEvent(); });
  glfwSetWindowUserPointer(window, &state);
  install_callbacks(window);

  CreationContext creation{state.repaint, storage ? &*storage : nullptr, (*renderer)->info(), window, renderer->get()};
  auto app = creator(creation);
  if (!app) return std::unexpected(ShellError{ShellError::Kind::Creator, app.error()});
  state.app = app->get();
  glfwShowWindow(window);

  FrameContext frame;
  frame.imgui = imgui;
  frame.repaint = state.repaint;
  frame.window = window;
  InputLog carry;
  InputState input_state;
  std::vector<std::uint64_t> screenshot_tags;
  std::vector<std::pair<std::uint64_t, Image>> screenshots;
  frame.request_screenshot = [&](std::uint64_t tag) {
    screenshot_tags.push_back(tag);
    (*renderer)->request_read_back();
  };
  auto next_save = Clock::now() + (*app)->auto_save_interval();
  auto last_frame = Clock::now();
  bool first = true;
  int settle_frames = 0;  // ImGui needs a frame or two after input to settle hover and animations

  while (!glfwWindowShouldClose(window)) {
    auto deadline = state.repaint->peek_deadline();
    bool due = first || settle_frames > 0 || !state.pending.empty() || (deadline && *deadline <= Clock::now());
    if (!due) {
      auto until = std::min(next_save, deadline.value_or(next_save));
      double wait = std::chrono::duration<double>(until - Clock::now()).count();
      if (wait > 0) glfwWaitEventsTimeout(wait);
      else glfwPollEvents();
    } else {
      glfwPollEvents();
    }
    if (glfwWindowShouldClose(window)) break;
    auto now = Clock::now();
    if (now >= next_save) {
      save_all(**app, storage ? &*storage : nullptr, &window_memory);
      next_save = now + (*app)->auto_save_interval();
    }
    deadline = state.repaint->peek_deadline();
    due = first || settle_frames > 0 || !state.pending.empty() || (deadline && *deadline <= now);
    if (!due) continue;
    if (deadline && *deadline <= now) state.repaint->take_deadline();
    bool had_input = !state.pending.empty();

    int win_w = 0, win_h = 0, fb_w = 0, fb_h = 0;
    glfwGetWindowSize(window, &win_w, &win_h);
    glfwGetFramebufferSize(window, &fb_w, &fb_h);
    float scale_x = 1, scale_y = 1;
    glfwGetWindowContentScale(window, &scale_x, &scale_y);
    float ppp = scale_x > 0 ? scale_x : 1.0f;
    float fb_per_window = win_w > 0 ? static_cast<float>(fb_w) / win_w : 1.0f;
    state.to_points = fb_per_window / ppp;
    io.DisplaySize = ImVec2(fb_w / ppp, fb_h / ppp);
    io.DisplayFramebufferScale = ImVec2(ppp, ppp);
    io.DeltaTime = std::max(1e-4f, std::chrono::duration<float>(now - last_frame).count());
    last_frame = now;

    (*renderer)->new_frame();
    frame.screenshots = std::exchange(screenshots, {});
    run_frame(**app, frame, state.pending, carry, input_state);
    auto clear = (*app)->clear_color();
    if (fb_w > 0 && fb_h > 0) (*renderer)->render(ImGui::GetDrawData(), clear.data());
    if (!screenshot_tags.empty()) {
      if (auto image = (*renderer)->read_back()) {
        for (std::uint64_t tag : screenshot_tags) screenshots.emplace_back(tag, *image);
        screenshot_tags.clear();
        state.repaint->request_repaint();  // delivered in the next frame
      }
    }
    first = false;
    settle_frames = had_input ? 2 : std::max(0, settle_frames - 1);
  }

  save_all(**app, storage ? &*storage : nullptr, &window_memory);
  (*app)->on_exit();
  app->reset();
  renderer->reset();
  return {};
}

HeadlessShell::HeadlessShell(float width, float height, float pixels_per_point)
    : width_(width), height_(height), ppp_(pixels_per_point) {
  imgui_ = create_imgui();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(width_, height_);
  io.DisplayFramebufferScale = ImVec2(ppp_, ppp_);
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(1)));
}

HeadlessShell::~HeadlessShell() {
  app_.reset();
  ImGui::DestroyContext(imgui_);
}

std::expected<void, std::string> HeadlessShell::start(const AppCreator& creator, Storage* storage, RendererInfo renderer) {
  ImGui::SetCurrentContext(imgui_);
  CreationContext creation{repaint_, storage, std::move(renderer), nullptr};
  auto app = creator(creation);
  if (!app) return std::unexpected(app.error());
  app_ = std::move(*app);
  return {};
}

void HeadlessShell::frame(double delta_seconds) {
  ImGui::SetCurrentContext(imgui_);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(width_, height_);
  io.DeltaTime = static_cast<float>(delta_seconds);
  time_ += delta_seconds;
  FrameContext frame;
  frame.imgui = imgui_;
  frame.repaint = repaint_;
  if (screenshot_source)
    frame.request_screenshot = [this](std::uint64_t tag) { screenshot_tags_.push_back(tag); };
  frame.screenshots = std::exchange(screenshots_, {});
  repaint_->take_deadline();
  run_frame(*app_, frame, pending_, carry_, state_);
  if (!screenshot_tags_.empty() && screenshot_source) {
    if (auto image = screenshot_source()) {
      for (std::uint64_t tag : screenshot_tags_) screenshots_.emplace_back(tag, *image);
      screenshot_tags_.clear();
    }
  }
}

ImDrawData* HeadlessShell::draw_data() { return ImGui::GetDrawData(); }

void FrameContext::restore_window() const {
  if (window && glfwGetWindowAttrib(window, GLFW_ICONIFIED)) glfwRestoreWindow(window);
}
void FrameContext::focus_window() const {
  if (window) glfwFocusWindow(window);
}
void FrameContext::request_attention() const {
  if (window) glfwRequestWindowAttention(window);
}

const char* device_type_name(DeviceType type) {
  switch (type) {
    case DeviceType::Integrated: return "integrated";
    case DeviceType::Discrete: return "discrete";
    case DeviceType::Virtual: return "virtual";
    case DeviceType::Cpu: return "CPU";
    case DeviceType::Other: break;
  }
  return "other";
}

}  // namespace quill::ui::shell
