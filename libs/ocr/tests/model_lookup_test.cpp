#include "ocr/model_lookup.hpp"

#include <gtest/gtest.h>

#include "ocr/limits.hpp"
#include "ocr_fixture.hpp"

namespace {

using namespace quill;
using namespace ocr_fixture;

// A folder with the chosen model files present.
fs::path model_folder(const TempDir& root, std::string_view name, bool detection, bool recognition) {
  const fs::path dir = root.file(name);
  fs::create_directories(dir);
  if (detection) write_file(dir / ocr::detection_model_file, "model");
  if (recognition) write_file(dir / ocr::recognition_model_file, "model");
  return dir;
}

TEST(ModelLookup, InstallFoldersLieBesideTheExecutable) {
  const auto dirs = ocr::install_dirs("/opt/app/bin");
  const std::vector<fs::path> expected = {"/opt/app/bin/models", "/opt/app/bin/../Resources/models",
                                          "/opt/app/bin/../share/brightfolio/models"};
  EXPECT_EQ(dirs, expected);
}

TEST(ModelLookup, CandidatesStartWithTheEnvironmentFolderUnchanged) {
  const fs::path exe_dir = fs::read_symlink("/proc/self/exe").parent_path();
  const auto install = ocr::install_dirs(exe_dir);
  for (const char* value : {"relative/../models/", "/abs/path", ""}) {
    EnvGuard env("BRIGHTFOLIO_MODELS", value);
    const auto dirs = ocr::model_dirs();
    ASSERT_GE(dirs.size(), 4u);
    EXPECT_EQ(dirs[0].string(), value);
    EXPECT_EQ(std::vector<fs::path>(dirs.begin() + 1, dirs.begin() + 4), install);
  }
  EnvGuard unset("BRIGHTFOLIO_MODELS", std::nullopt);
  const auto dirs = ocr::model_dirs();
  ASSERT_GE(dirs.size(), 3u);
  EXPECT_EQ(std::vector<fs::path>(dirs.begin(), dirs.begin() + 3), install);
  // Only a developer build adds the source tree's folder.
  EXPECT_LE(dirs.size(), 4u);
  if (dirs.size() == 4) {
    EXPECT_TRUE(dirs[3].string().ends_with("/../../assets/models")) << dirs[3];
  }
}

TEST(ModelLookup, FirstFolderHoldingBothFilesWins) {
  TempDir root;
  const fs::path user = model_folder(root, "user", true, true);
  const fs::path beside = model_folder(root, "beside", true, true);
  const fs::path only_detection = model_folder(root, "only-detection", true, false);
  const fs::path only_recognition = model_folder(root, "only-recognition", false, true);
  const fs::path missing = root.file("missing");

  // A model "file" that is a directory of that name does not count.
  const fs::path directory_model = model_folder(root, "directory-model", true, false);
  fs::create_directories(directory_model / ocr::recognition_model_file);

  struct Case {
    std::vector<fs::path> dirs;
    std::optional<fs::path> found;
  };
  const Case cases[] = {
      {{user, beside}, user},
      {{beside, user}, beside},
      {{only_detection, beside}, beside},
      {{only_recognition, missing, directory_model, user}, user},
      {{only_detection, only_recognition, directory_model, missing}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = ocr::find_models_in(c.dirs);
    if (!c.found) {
      EXPECT_FALSE(got);
      continue;
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(got->detection, *c.found / "osd.traineddata");
    EXPECT_EQ(got->recognition, *c.found / "eng.traineddata");
  }
}

TEST(ModelLookup, LinksAreFollowed) {
  TempDir root;
  const fs::path real = model_folder(root, "real", true, true);
  const fs::path linked = root.file("linked");
  fs::create_directories(linked);
  fs::create_symlink(real / ocr::detection_model_file, linked / ocr::detection_model_file);
  fs::create_symlink(real / ocr::recognition_model_file, linked / ocr::recognition_model_file);
  EXPECT_TRUE(ocr::models_in(linked));

  // A link to nothing, and a link to a directory, are passed over.
  const fs::path dangling = model_folder(root, "dangling", true, false);
  fs::create_symlink(root.file("nowhere"), dangling / ocr::recognition_model_file);
  EXPECT_FALSE(ocr::models_in(dangling));
  const fs::path to_dir = model_folder(root, "to-dir", true, false);
  fs::create_directory_symlink(root.path(), to_dir / ocr::recognition_model_file);
  EXPECT_FALSE(ocr::models_in(to_dir));
}

TEST(ModelLookup, EnvironmentFolderWinsAndNothingIsCached) {
  TempDir root;
  const fs::path user = model_folder(root, "user", true, false);
  EnvGuard env("BRIGHTFOLIO_MODELS", user.string());
  // Until the second file arrives the folder is passed over (whatever the
  // later candidates hold); once it is there, the very next search finds it.
  const auto before = ocr::find_models();
  if (before) {
    EXPECT_NE(before->detection.parent_path(), user);
  }
  write_file(user / ocr::recognition_model_file, "model");
  const auto after = ocr::find_models();
  ASSERT_TRUE(after);
  EXPECT_EQ(after->recognition, user / "eng.traineddata");
  EXPECT_EQ(after->detection, user / "osd.traineddata");
}

TEST(ModelLookup, EmptyEnvironmentValueNamesTheCurrentFolder) {
  TempDir root;
  model_folder(root, "cwd", true, true);
  const fs::path old = fs::current_path();
  fs::current_path(root.file("cwd"));
  EnvGuard env("BRIGHTFOLIO_MODELS", "");
  const auto found = ocr::find_models();
  fs::current_path(old);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->recognition, fs::path("eng.traineddata"));
  EXPECT_EQ(found->detection, fs::path("osd.traineddata"));
}

}  // namespace
