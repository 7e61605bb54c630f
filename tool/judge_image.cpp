#include "judge_image.h"

#include <cstdint>

bool judgeOpenImage(d88image::D88Image& image, std::int64_t fileSize, ImageVerdict* verdict) {
  if (image.ioError()) return false;  // the size too may not be known
  unsigned char lead[kVerdictLeadSize];
  const int leadSize = image.readBytes(0, lead, static_cast<int>(sizeof lead));
  if (image.ioError()) return false;  // the first bytes could not be read
  ImageJudge judge(lead, static_cast<std::size_t>(leadSize), static_cast<std::uint64_t>(fileSize),
                   static_cast<std::size_t>(image.diskCount()));
  unsigned char header[kVerdictHeaderSize];  // a header's bytes, where its fields do not decide
  for (int i = 0; i < image.diskCount(); ++i) {
    d88image::D88Image::DiskInfo info{};
    if (image.diskInfo(i, &info) != d88image::D88Image::Status::kFound) return false;
    HeaderFields fields;
    fields.size = info.size;
    fields.media = info.media;
    fields.writeProtect = info.writeProtect;
    const bool needsBytes = ImageJudge::needsHeaderBytes(fields);
    // The header as the scan read it: the reader keeps those bytes.
    if (needsBytes && image.readBytes(info.offset, header, static_cast<int>(sizeof header)) !=
                          static_cast<int>(sizeof header)) {
      return false;
    }
    judge.addHeader(fields, needsBytes ? header : nullptr);
  }
  if (image.ioError()) return false;
  *verdict = judge.verdict();
  return true;
}
