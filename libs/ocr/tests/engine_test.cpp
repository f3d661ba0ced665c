#include "ocr/engine.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ocr/limits.hpp"
#include "ocr_fixture.hpp"

namespace {

using namespace quill;
using namespace ocr_fixture;

// A folder whose model files link to the installed ones, or hold the given
// bytes instead.
fs::path model_folder(const TempDir& root, std::string_view name, std::optional<std::string> detection,
                      std::optional<std::string> recognition) {
  const auto installed = installed_models();
  const fs::path dir = root.file(name);
  fs::create_directories(dir);
  if (detection) {
    write_file(dir / ocr::detection_model_file, *detection);
  } else {
    fs::create_symlink(*installed / "osd.traineddata", dir / ocr::detection_model_file);
  }
  if (recognition) {
    write_file(dir / ocr::recognition_model_file, *recognition);
  } else {
    fs::create_symlink(*installed / "eng.traineddata", dir / ocr::recognition_model_file);
  }
  return dir;
}

TEST(Engine, NoModelsGiveTheMissingModelsText) {
  TempDir empty;
  EnvGuard env("BRIGHTFOLIO_MODELS", empty.path().string());
  if (ocr::find_models()) GTEST_SKIP() << "models are installed beside the test or in the source tree";
  const auto engine = ocr::load_engine();
  ASSERT_FALSE(engine);
  EXPECT_TRUE(engine.error().is<ocr::OcrError::ModelsMissing>());
  EXPECT_EQ(engine.error().message(),
            "the text recognition models are not installed (reinstall PDF Quillora, or set BRIGHTFOLIO_MODELS to the "
            "folder that holds them)");
}

TEST(Engine, UnreadableModelFilesNameTheFile) {
  TempDir root;
  const fs::path dir = root.file("none");
  struct Case {
    ocr::ModelPaths paths;
    std::string message;
  };
  const Case cases[] = {
      {{dir / "osd.traineddata", dir / "eng.traineddata"},
       fmt::format("loading {}/osd.traineddata: No such file or directory", dir.string())},
      {{root.path(), dir / "eng.traineddata"}, fmt::format("loading {}: Is a directory", root.path().string())},
      // The lookup takes any file that is not a directory; a named pipe is
      // refused here instead of waiting for a writer.
      {{root.file("pipe"), dir / "eng.traineddata"},
       fmt::format("loading {}: not a regular file", root.file("pipe").string())},
  };
  ASSERT_EQ(::mkfifo(root.file("pipe").c_str(), 0600), 0);
  for (const Case& c : cases) {
    const auto engine = ocr::build_engine(c.paths);
    ASSERT_FALSE(engine);
    EXPECT_EQ(engine.error().message(), c.message);
  }
}

TEST(Engine, DamagedModelsNameTheFileThatFailed) {
  if (!installed_models()) GTEST_SKIP() << "the Tesseract models eng and osd are not installed";
  TempDir root;
  const std::string junk = "this is not a model\n";
  struct Case {
    fs::path dir;
    std::string failed;
  };
  const Case cases[] = {
      {model_folder(root, "bad-detection", junk, std::nullopt), "osd.traineddata"},
      {model_folder(root, "bad-recognition", std::nullopt, junk), "eng.traineddata"},
      {model_folder(root, "empty-recognition", std::nullopt, ""), "eng.traineddata"},
      {model_folder(root, "cut-recognition", std::nullopt,
                    read_file(*installed_models() / "eng.traineddata").substr(0, 100000)),
       "eng.traineddata"},
      {model_folder(root, "swapped", read_file(*installed_models() / "eng.traineddata"), std::nullopt),
       "osd.traineddata"},
  };
  for (const Case& c : cases) {
    const auto models = ocr::models_in(c.dir);
    ASSERT_TRUE(models);
    const auto engine = ocr::build_engine(*models);
    ASSERT_FALSE(engine);
    ASSERT_TRUE(engine.error().is<ocr::OcrError::Load>());
    EXPECT_EQ(engine.error().message(),
              fmt::format("loading {}: Tesseract could not load the model", (c.dir / c.failed).string()));
  }
}

TEST(Engine, DetectionModelMustLieBesideTheRecognitionModel) {
  if (!installed_models()) GTEST_SKIP() << "the Tesseract models eng and osd are not installed";
  TempDir root;
  const fs::path a = model_folder(root, "a", std::nullopt, std::nullopt);
  const fs::path b = model_folder(root, "b", std::nullopt, std::nullopt);
  const auto engine = ocr::build_engine({a / "osd.traineddata", b / "eng.traineddata"});
  ASSERT_FALSE(engine);
  EXPECT_EQ(engine.error().message(),
            "loading ocr engine: the detection model must be osd.traineddata in the folder of the recognition model");
}

TEST(Engine, LoadsTheModelsTheLookupFinds) {
  const auto installed = installed_models();
  if (!installed) GTEST_SKIP() << "the Tesseract models eng and osd are not installed";
  EnvGuard env("BRIGHTFOLIO_MODELS", installed->string());
  const auto engine = ocr::load_engine();
  ASSERT_TRUE(engine) << engine.error().message();
  EXPECT_EQ(engine->models().recognition, *installed / "eng.traineddata");
  EXPECT_EQ(engine->models().detection, *installed / "osd.traineddata");
}

}  // namespace
