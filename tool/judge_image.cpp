#include "judge_image.h"

#include <cstdint>
#include <vector>

bool judgeOpenImage(d88image::D88Image& image, std::int64_t fileSize, ImageVerdict* verdict) {
  if (image.ioError()) return false;  // the size too may not be known
  std::vector<unsigned char> lead(kVerdictLeadSize);
  const int leadSize = image.readBytes(0, lead.data(), static_cast<int>(lead.size()));
  std::vector<DiskHeaderBytes> headers(static_cast<std::size_t>(image.diskCount()));
  for (int i = 0; i < image.diskCount(); ++i) {
    d88image::D88Image::DiskInfo info{};
    if (image.diskInfo(i, &info) != d88image::D88Image::Status::kFound) return false;
    // The header as the scan read it: the reader keeps those bytes.
    DiskHeaderBytes& header = headers[static_cast<std::size_t>(i)];
    if (image.readBytes(info.offset, header.data(), static_cast<int>(header.size())) !=
        static_cast<int>(header.size())) {
      return false;
    }
  }
  if (image.ioError()) return false;  // the first bytes could not be read
  lead.resize(static_cast<std::size_t>(leadSize));
  *verdict = judgeImage(lead.data(), lead.size(), static_cast<std::uint64_t>(fileSize), headers);
  return true;
}
