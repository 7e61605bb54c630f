#include "judge_image.h"

#include <cstdint>
#include <vector>

#include "image_peek.h"

bool judgeOpenImage(d88image::D88Image& image, const char* path, ImageVerdict* verdict) {
  if (image.ioError()) return false;
  std::vector<unsigned char> lead(kVerdictLeadSize);
  std::vector<DiskHeaderBytes> headers(static_cast<std::size_t>(image.diskCount()));
  std::vector<PeekRead> reads = {{0, lead.data(), lead.size(), 0}};
  for (int i = 0; i < image.diskCount(); ++i) {
    d88image::D88Image::DiskInfo info{};
    if (image.diskInfo(i, &info) != d88image::D88Image::Status::kFound) return false;
    reads.push_back(
        {info.offset, headers[static_cast<std::size_t>(i)].data(), kVerdictHeaderSize, 0});
  }
  d88image::FileIdentity read{};
  if (!peekFile(path, reads, &read)) return false;
  // The path may name another file by now than the one the reader opened:
  // the bytes read are then none of the image's.
  d88image::FileIdentity open{};
  if (!image.identity(&open) || open.volume != read.volume || open.file != read.file) {
    return false;
  }
  for (std::size_t k = 1; k < reads.size(); ++k) {
    if (reads[k].got != kVerdictHeaderSize) return false;  // cut short since the scan
  }
  lead.resize(reads[0].got);
  const std::int64_t size = image.fileSize();
  if (image.ioError()) return false;  // the size is not known
  *verdict = judgeImage(lead.data(), lead.size(), static_cast<std::uint64_t>(size), headers);
  return true;
}
