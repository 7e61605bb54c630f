// Whether a file is a D88 image at all, judged from its bytes: which of the
// disk headers the scan found are plausible, and, for a file with none, the
// reason it is not a D88 image (an archive, another disk-image format, a
// raw sector dump, text ...). The judgement is the tool's, over what the
// reader found; it reads nothing itself.
//
// A disk header (688 bytes, laid out in d88image/d88_image.h) is plausible
// when its size field (0x1C) is at least 672, its media byte (0x1B) is 0x00,
// 0x10, 0x20, 0x30 or 0x40 and its write-protect byte (0x1A) is 0x00 or
// 0x10; a header whose lowest track offset is 0x2A0 or 0x2B0 (the tracks
// begin right after the header) is plausible whatever its write-protect
// byte, as some tools store other values there.
#ifndef D88CUT_TOOL_IMAGE_VERDICT_H
#define D88CUT_TOOL_IMAGE_VERDICT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// How many of a file's first bytes the verdict looks at.
constexpr std::size_t kVerdictLeadSize = 4096;
constexpr std::size_t kVerdictHeaderSize = 688;

struct HeaderVerdict {
  bool plausible = false;
  // The listing's note "not-a-disk: header not plausible (media 0xNN)":
  // an implausible header in a file that is a D88 image all the same.
  bool notADisk = false;
  int media = 0;  // the header's media byte, for that note
};

struct ImageVerdict {
  // At least one disk header is plausible.
  bool isImage = false;
  // Not an image: why, in plain ASCII (the same words in every language):
  // "empty", "ZIP archive: unzip it first", "text", "disk header not
  // plausible: size S, media 0xNN, write-protect 0xNN" ...
  std::string reason;
  std::vector<HeaderVerdict> headers;  // one per header taken, in order
  // An image whose last disk ends fewer than 688 bytes before the end of
  // the file: how many bytes follow it (the note "trailing: N bytes after
  // the last disk"); 0 for none.
  std::int64_t trailingBytes = 0;
};

// True when the 688 bytes at `header` are a plausible disk header.
bool isPlausibleHeader(const unsigned char* header);

// The fields of a disk header that decide most verdicts on it.
struct HeaderFields {
  std::int32_t size = 0;  // 0x1C, signed
  int media = 0;          // 0x1B
  int writeProtect = 0;   // 0x1A
};

// The verdict on a file, made header by header: the disk headers the
// reader's scan found one after another from offset 0 are taken one at a
// time, in order, and nothing of a header is kept but what the verdict
// needs. A file that begins with the signature of an archive or of another
// disk-image format has no plausible header, whatever its bytes at
// 0x1A-0x1F.
class ImageJudge {
 public:
  // For a file of `fileSize` bytes whose first bytes are lead[0..leadSize-1]
  // (up to kVerdictLeadSize of them, fewer only when the file is shorter);
  // the lead is read again by verdict(), and must stay until then. Room
  // for `expectedHeaders` headers is made at once (more may be taken).
  ImageJudge(const unsigned char* lead, std::size_t leadSize, std::uint64_t fileSize,
             std::size_t expectedHeaders);

  // Whether a header of these fields is judged by its track table too
  // (its write-protect byte is one of no tool's own): then addHeader must
  // be given its bytes.
  static bool needsHeaderBytes(const HeaderFields& fields);

  // Takes the next disk header, of `fields`; `header` is its
  // kVerdictHeaderSize bytes (read during the call only) where
  // needsHeaderBytes says so, else unused (nullptr will do).
  void addHeader(const HeaderFields& fields, const unsigned char* header);

  // The verdict on the file and on every header taken; the judge is spent.
  ImageVerdict verdict();

 private:
  const unsigned char* lead;
  std::size_t leadSize;
  std::uint64_t fileSize;
  bool forcedOut;  // a strong signature: no header is plausible
  bool anyHeader = false;
  HeaderFields first;  // of the first header taken
  // Where the last header taken begins, as the size fields before it place
  // it, and its size field.
  std::uint64_t lastStart = 0;
  std::int32_t lastSize = 0;
  ImageVerdict made;
};

#endif  // D88CUT_TOOL_IMAGE_VERDICT_H
