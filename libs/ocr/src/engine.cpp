#include "ocr/engine.hpp"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <mutex>
#include <system_error>

#include "engine_impl.hpp"
#include "ocr/alphabet.hpp"
#include "ocr/limits.hpp"

namespace quill::ocr {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view engine_path = "ocr engine";

// Tesseract keeps some parameters process-wide and sets them while a model
// loads, so loads never overlap; recognition itself runs in parallel.
std::mutex& init_mutex() {
  static std::mutex mutex;
  return mutex;
}

OcrError load_error(const fs::path& path, std::string message) {
  return OcrError{OcrError::Load{path.string(), std::move(message)}};
}

// Tesseract reports load failures only on standard error, so the file is
// read first to give the reason it cannot be. Only regular files are read:
// opening a named pipe would wait for a writer for ever.
std::expected<void, std::string> readable(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (fs::is_directory(status)) return std::unexpected(std::make_error_code(std::errc::is_a_directory).message());
  if (!ec && !fs::is_regular_file(status)) return std::unexpected(std::string("not a regular file"));
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::unexpected(std::error_code(errno, std::generic_category()).message());
  std::fclose(file);
  return {};
}

struct ModelName {
  std::string dir;
  std::string language;
};

// Tesseract loads "<dir>/<language>.traineddata".
std::expected<ModelName, std::string> model_name(const fs::path& path) {
  const std::string file = path.filename().string();
  if (file.size() <= model_extension.size() || !file.ends_with(model_extension)) {
    return std::unexpected(std::string("the file name does not end in ") + std::string(model_extension));
  }
  std::error_code ec;
  fs::path dir = path.parent_path().empty() ? fs::current_path(ec) : fs::absolute(path.parent_path(), ec);
  if (ec) return std::unexpected(ec.message());
  return ModelName{dir.string(), file.substr(0, file.size() - model_extension.size())};
}

std::expected<void, OcrError> load_model(const fs::path& path, tesseract::OcrEngineMode mode) {
  if (auto ok = readable(path); !ok) return std::unexpected(load_error(path, ok.error()));
  const auto name = model_name(path);
  if (!name) return std::unexpected(load_error(path, name.error()));
  try {
    tesseract::TessBaseAPI api;
    std::lock_guard lock(init_mutex());
    if (api.Init(name->dir.c_str(), name->language.c_str(), mode) != 0) {
      return std::unexpected(load_error(path, "Tesseract could not load the model"));
    }
  } catch (const std::exception& e) {
    return std::unexpected(load_error(path, e.what()));
  }
  return {};
}

}  // namespace

Engine::Engine(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Engine::~Engine() = default;
Engine::Engine(Engine&&) noexcept = default;
Engine& Engine::operator=(Engine&&) noexcept = default;

const ModelPaths& Engine::models() const { return impl_->models; }

std::expected<TesseractPtr, OcrError> Engine::Impl::make_instance() const {
  try {
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    std::lock_guard lock(init_mutex());
    if (api->Init(data_dir.c_str(), language.c_str(), tesseract::OEM_LSTM_ONLY) != 0) {
      return std::unexpected(load_error(models.recognition, "Tesseract could not load the model"));
    }
    // Automatic layout with orientation and script detection, which reads
    // the detection model from the same folder.
    api->SetPageSegMode(tesseract::PSM_AUTO_OSD);
    if (!api->SetVariable("tessedit_char_whitelist", alphabet_whitelist().c_str())) {
      return std::unexpected(
          OcrError{OcrError::Load{std::string(engine_path), "Tesseract refused the recognition alphabet"}});
    }
    return api;
  } catch (const std::exception& e) {
    return std::unexpected(OcrError{OcrError::Load{std::string(engine_path), e.what()}});
  }
}

Engine::Impl::Lease::~Lease() {
  if (!api_) return;
  api_->Clear();
  std::lock_guard lock(impl_->mutex);
  impl_->idle.push_back(std::move(api_));
}

std::expected<Engine::Impl::Lease, OcrError> Engine::Impl::acquire() {
  {
    std::lock_guard lock(mutex);
    if (!idle.empty()) {
      TesseractPtr api = std::move(idle.back());
      idle.pop_back();
      return Lease(*this, std::move(api));
    }
  }
  auto api = make_instance();
  if (!api) return std::unexpected(std::move(api.error()));
  return Lease(*this, std::move(*api));
}

std::expected<Engine, OcrError> build_engine(const ModelPaths& models) {
  if (auto ok = load_model(models.detection, tesseract::OEM_TESSERACT_ONLY); !ok) {
    return std::unexpected(std::move(ok.error()));
  }
  if (auto ok = load_model(models.recognition, tesseract::OEM_LSTM_ONLY); !ok) {
    return std::unexpected(std::move(ok.error()));
  }

  auto impl = std::make_unique<Engine::Impl>();
  impl->models = models;
  const auto name = model_name(models.recognition);
  if (!name) return std::unexpected(load_error(models.recognition, name.error()));
  impl->data_dir = name->dir;
  impl->language = name->language;

  // Tesseract's orientation detection loads "osd" from the recognition
  // model's folder, so the detection model has to be that file.
  const auto detection = model_name(models.detection);
  std::error_code ec;
  if (!detection || detection->language != "osd" ||
      !fs::equivalent(fs::path(detection->dir), fs::path(name->dir), ec)) {
    return std::unexpected(OcrError{
        OcrError::Load{std::string(engine_path), "the detection model must be " + std::string(detection_model_file) +
                                                     " in the folder of the recognition model"}});
  }

  auto first = impl->make_instance();
  if (!first) return std::unexpected(std::move(first.error()));
  impl->idle.push_back(std::move(*first));
  return Engine(std::move(impl));
}

std::expected<Engine, OcrError> load_engine() {
  const auto models = find_models();
  if (!models) return std::unexpected(OcrError{OcrError::ModelsMissing{}});
  return build_engine(*models);
}

}  // namespace quill::ocr
