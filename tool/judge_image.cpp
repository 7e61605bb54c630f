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
  // The path may name another file by now than the one the reader opened:
  // the bytes read are then none of the image's.
  d88image::FileIdentity open{};
  if (!image.identity(&open) || open.volume != peek.identity.volume ||
      open.file != peek.identity.file) {
    return false;
  }
  const std::int64_t size = image.fileSize();
  if (image.ioError()) return false;  // the size is not known
  *verdict = judgeImage(peek.lead.data(), peek.lead.size(), static_cast<std::uint64_t>(size),
                        peek.headers);
  return true;
}
