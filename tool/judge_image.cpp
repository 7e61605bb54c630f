#include "judge_image.h"

#include <cstdint>
#include <vector>

#include "image_peek.h"

bool judgeOpenImage(d88image::D88Image& image, const char* path, ImageVerdict* verdict) {
  if (image.ioError()) return false;
  std::vector<std::int64_t> offsets;
  for (int i = 0; i < image.diskCount(); ++i) {
    d88image::D88Image::DiskInfo info{};
    if (image.diskInfo(i, &info) != d88image::D88Image::Status::kFound) return false;
    offsets.push_back(info.offset);
  }
  ImagePeek peek;
  if (!peekImage(path, offsets, &peek)) return false;
  const std::int64_t size = image.fileSize();
  if (size < 0 || image.ioError()) return false;
  *verdict = judgeImage(peek.lead.data(), peek.lead.size(), static_cast<std::uint64_t>(size),
                        peek.headers);
  return true;
}
