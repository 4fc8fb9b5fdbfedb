#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <fstream>

#include "jpeg/JpegImage.h"
#include "support/Files.h"

namespace quarnel {
namespace {

using ::testing::HasSubstr;

const std::string kData = QUARNEL_TEST_DATA;

// Pictures read from the test data, and files written into the test's own folder.
class Jpeg : public testing::TempFolderTest {
 protected:
  std::string TempFile(const std::string& name, const std::string& bytes) {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
};

TEST_F(Jpeg, DecodesThePixelsOfASmallPicture) {
  // 16 x 8: the left half red, the right half blue (quality 100, so within a few steps of the colours).
  const std::optional<RgbImage> image = LoadJpegFile(kData + "/redblue.jpg");
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, 16);
  EXPECT_EQ(image->height, 8);
  ASSERT_EQ(image->rgb.size(), 16u * 8 * 3);
  auto pixel = [&](int x, int y) {
    const std::size_t k = (static_cast<std::size_t>(y) * 16 + x) * 3;
    return std::array<int, 3>{image->rgb[k], image->rgb[k + 1], image->rgb[k + 2]};
  };
  for (int y = 0; y < 8; ++y) {
    for (int x : {0, 3, 6}) {
      EXPECT_GE(pixel(x, y)[0], 245) << x << "," << y;
      EXPECT_LE(pixel(x, y)[2], 10) << x << "," << y;
    }
    for (int x : {9, 12, 15}) {
      EXPECT_LE(pixel(x, y)[0], 10) << x << "," << y;
      EXPECT_GE(pixel(x, y)[2], 245) << x << "," << y;
    }
  }
}

TEST_F(Jpeg, AFileThatCannotBeOpenedGivesNothing) {
  EXPECT_FALSE(LoadJpegFile(kData + "/no-such-logo.jpg").has_value());
}

TEST_F(Jpeg, AFileThatIsNoJpegRaisesLibjpegsOwnError) {
  const std::string text = TempFile("text.jpg", "this is not a picture\n");
  try {
    LoadJpegFile(text);
    FAIL() << "no error";
  } catch (const JpegError& e) {
    EXPECT_THAT(e.what(), HasSubstr("Not a JPEG file"));
    EXPECT_THAT(e.what(), HasSubstr(text));
  }
  // Only the start-of-image marker: no picture in it.
  EXPECT_THROW(LoadJpegFile(TempFile("empty.jpg", std::string("\xFF\xD8", 2))), JpegError);
  // A picture whose end marker is missing is shown as far as it goes.
  const std::string whole = testing::ReadFile(kData + "/redblue.jpg");
  const std::optional<RgbImage> cut = LoadJpegFile(TempFile("cut.jpg", whole.substr(0, whole.size() - 2)));
  ASSERT_TRUE(cut.has_value());
  EXPECT_EQ(cut->width, 16);
}

}  // namespace
}  // namespace quarnel
