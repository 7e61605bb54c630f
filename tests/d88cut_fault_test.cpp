// The whole job on damaged and crafted images: each ends with the result
// the tool documents, never a crash, a hang or a stray file.
#include <gtest/gtest.h>

#include <vector>

#include <d88image/d88_image.h>

#include "catalogue_expectations.h"
#include "d88_builder.h"
#include "in_process.h"
#include "scratch.h"
#include "tool_texts.h"

namespace {

using d88image::D88Image;

using d88::Bytes;
using d88::Disk;
using d88::ExpectedFile;

const std::string& kDiskB = d88::kDiskBText;

// Stands for the image's path in an expected message.
const std::string kImage = "@IMAGE@";

// The demo disks hold tracks 0 to 79 in index order, sixteen 272-byte
// records each: where the data of sector R `r` of track `track` starts.
std::size_t dataOffset(int track, int r) {
  return 688 + static_cast<std::size_t>(track * 16 + r - 1) * 272 + 16;
}

// What the job must give for the demo DISK B cut to its first `length`
// bytes: a file for every cut whose first sector is whole, holding the
// sectors wholly present from its start, then zeros.
d88::JobResult expectedForCut(std::size_t length) {
  static const std::vector<std::pair<ExpectedFile, Bytes>> files = [] {
    std::vector<std::pair<ExpectedFile, Bytes>> all;
    for (const ExpectedFile& f : d88::diskBFiles()) all.emplace_back(f, d88::expectedBytes(f));
    return all;
  }();
  d88::JobResult expected;
  expected.status = 0;
  if (length < 688) {  // not even a disk header: no D88 image
    expected.status = 1;
    expected.err = d88::notD88Text(
        kImage,
        length == 0 ? "empty" : std::to_string(length) + " bytes, shorter than a disk header");
    return expected;
  }
  if (length < dataOffset(0, 1) + 18) {  // the label is not all there
    expected.err = d88::notFoundText(kImage, 1);
    return expected;
  }
  expected.out = kDiskB;
  for (const auto& [f, full] : files) {
    std::size_t got = 0;
    bool whole = true;
    for (const d88::Stretch& s : f.sectors) {
      for (int r = s.first; r <= s.last && whole; ++r) {
        whole = dataOffset(2 * s.c + s.h, r) + 256 <= length;
        if (whole) got += 256;
      }
    }
    if (got == 0) {
      expected.err += d88::firstSectorMissingText(f.name);
      continue;
    }
    expected.out += "cutting ... " + f.name + "\n";
    Bytes bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(got));
    bytes.resize(full.size(), 0);
    expected.files[f.name] = bytes;
    if (got < full.size()) {
      expected.err +=
          d88::shortRunText(f.name, static_cast<int>(got), static_cast<int>(full.size()));
    }
  }
  return expected;
}

// The summary a DISK B cut ends with when its catalogue was not written
// complete, from what the model expects of its files.
std::string summaryOf(const d88::JobResult& expected) {
  if (expected.out.rfind(kDiskB, 0) != 0) return "";
  const std::vector<ExpectedFile> files = d88::diskBFiles();
  int complete = 0;
  for (const ExpectedFile& f : files) {
    const auto it = expected.files.find(f.name);
    complete += it != expected.files.end() && it->second == d88::expectedBytes(f) ? 1 : 0;
  }
  const int written = static_cast<int>(expected.files.size());
  const int notCreated = static_cast<int>(files.size()) - written;
  return complete == written && notCreated == 0
             ? ""
             : d88::summaryText(complete, written - complete, notCreated, 0);
}

void expectJob(const d88::JobResult& expected, const d88::JobResult& got) {
  // A cut that leaves the catalogue short of whole ends with status 2.
  EXPECT_EQ(got.status, summaryOf(expected).empty() ? expected.status : 2);
  EXPECT_EQ(got.out, d88::consoleText(expected.out));
  std::string err = expected.err + summaryOf(expected);
  for (std::size_t at = 0; (at = err.find(kImage, at)) != std::string::npos;) {
    err.replace(at, kImage.size(), got.image);
    at += got.image.size();
  }
  EXPECT_EQ(got.err, d88::consoleText(err));
  ASSERT_EQ(got.files.size(), expected.files.size());
  for (const auto& [name, bytes] : expected.files) {
    const auto it = got.files.find(name);
    ASSERT_NE(it, got.files.end()) << name;
    ASSERT_EQ(d88::firstDifference(bytes, it->second), "") << name;
  }
}

class CutShortImage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { full = new Bytes(d88::demoDiskB().build()); }
  static void TearDownTestSuite() { delete full; }
  static Bytes cut(std::size_t length) {
    return Bytes(full->begin(), full->begin() + static_cast<std::ptrdiff_t>(length));
  }
  static Bytes* full;
};
Bytes* CutShortImage::full = nullptr;

TEST_F(CutShortImage, LayoutIsAsTheModelAssumes) {
  for (const auto& [track, r] : {std::pair<int, int>{0, 2}, {9, 5}, {67, 15}, {79, 16}}) {
    EXPECT_EQ((*full)[dataOffset(track, r)], track / 2);
    EXPECT_EQ((*full)[dataOffset(track, r) + 1], track % 2);
    EXPECT_EQ((*full)[dataOffset(track, r) + 2], r);
  }
  expectJob(expectedForCut(full->size()), d88::runJob(*full));
}

// Every length of the first tracks gives the documented result. What the
// reader delivers of their sectors is taken at every length (cheap) and
// must only shrink as the file does; the whole job, whose result can change
// only where a header or a sector becomes whole or the label does, is run
// and checked exactly at each of those lengths and either side of them.
TEST_F(CutShortImage, AtEveryByteOfTheFirstTracks) {
  d88::ScratchDir dir;
  const std::string path = (dir.path() / "cut.d88").string();
  const auto delivered = [&](std::size_t length) {
    d88::writeFile(path, cut(length));
    D88Image reader;
    std::vector<int> counts(1 + 2 * 16, 0);
    counts[0] = reader.open(path.c_str()) ? reader.diskCount() : -1;
    if (!reader.selectDisk(0)) return counts;
    unsigned char buffer[256];
    for (int track = 0; track < 2; ++track) {
      for (int r = 1; r <= 16; ++r) {
        counts[static_cast<std::size_t>(1 + track * 16 + r - 1)] =
            reader.readSector(track, 0, track, r, 1, buffer, 256);
      }
    }
    return counts;
  };
  const std::size_t end = dataOffset(2, 1);
  std::vector<int> longer = delivered(end);
  for (std::size_t length = end; length-- > 0;) {
    const std::vector<int> counts = delivered(length);
    for (std::size_t i = 0; i < counts.size(); ++i) {
      ASSERT_LE(counts[i], longer[i]) << "length " << length << ", entry " << i;
    }
    longer = counts;
  }

  std::vector<std::size_t> edges = {0, 688, dataOffset(0, 1) + 18, end};
  for (int track = 0; track < 2; ++track) {
    for (int r = 1; r <= 16; ++r) {
      edges.push_back(dataOffset(track, r) - 16);   // the header starts
      edges.push_back(dataOffset(track, r));        // the header is whole
      edges.push_back(dataOffset(track, r) + 256);  // the sector is whole
    }
  }
  for (const std::size_t edge : edges) {
    for (const std::size_t length : {edge - 1, edge, edge + 1}) {
      if (length > end) continue;  // edge 0 less one wraps round
      SCOPED_TRACE("length " + std::to_string(length));
      expectJob(expectedForCut(length), d88::runJob(cut(length)));
      if (HasFatalFailure()) return;
    }
  }
}

TEST_F(CutShortImage, AtEverySectorBoundaryOfTheCatalogue) {
  for (const ExpectedFile& f : d88::diskBFiles()) {
    for (const d88::Stretch& s : f.sectors) {
      for (int r = s.first; r <= s.last; ++r) {
        const std::size_t data = dataOffset(2 * s.c + s.h, r);
        for (const std::size_t length : {data - 16, data - 1, data, data + 255, data + 256}) {
          SCOPED_TRACE(f.name + " R " + std::to_string(r) + ", length " + std::to_string(length));
          expectJob(expectedForCut(length), d88::runJob(cut(length)));
          if (HasFatalFailure()) return;
        }
      }
    }
  }
}

Bytes withSize(Disk disk, std::int64_t size) {
  disk.sizeField = size;
  return disk.build();
}

// Crafted headers and track tables around a DISK B.
TEST(CraftedImage, EndsWithTheDocumentedResult) {
  const Disk b = d88::demoDiskB();
  const Bytes plain = d88::formattedDisk(1, 2).build();
  const d88::JobResult whole = expectedForCut(SIZE_MAX);
  // No disk of the set among so many.
  const auto nothing = [](int disks) {
    d88::JobResult r;
    r.status = 0;
    r.err = d88::notFoundText(kImage, disks);
    return r;
  };
  // No plausible disk header: no D88 image.
  const auto notD88 = [](const std::string& reason) {
    d88::JobResult r;
    r.status = 1;
    r.err = d88::notD88Text(kImage, reason);
    return r;
  };
  // The whole cut of disk `disk` of `disks`.
  const auto wholeAs = [&whole](int disk, int disks) {
    d88::JobResult r = whole;
    r.err = d88::diskOfImageText(kImage, disk, disks);
    return r;
  };
  // The job without the named files.
  const auto without = [&](const std::vector<std::string>& names) {
    d88::JobResult r = whole;
    r.out = kDiskB;
    for (const ExpectedFile& f : d88::diskBFiles()) {
      bool dropped = false;
      for (const std::string& n : names) dropped = dropped || n == f.name;
      if (dropped) {
        r.files.erase(f.name);
        r.err += d88::firstSectorMissingText(f.name);
      } else {
        r.out += "cutting ... " + f.name + "\n";
      }
    }
    return r;
  };
  const auto withTrackOffset = [&](int track, std::uint32_t value) {
    Disk d = b;
    d.trackOffsetFields[track] = value;
    return d.build();
  };
  const Bytes built = b.build();
  const auto offsetOf = [&](int track) {
    return static_cast<std::uint32_t>(built[0x20 + 4 * track] | built[0x21 + 4 * track] << 8 |
                                      built[0x22 + 4 * track] << 16 |
                                      built[0x23 + 4 * track] << 24);
  };
  // Track 11 pointing at track 10: MA001 reads track 10 R 13-16, then finds
  // no C 5, H 1 sector there; MA002 (track 11 R 9) is not found at all.
  d88::JobResult sameTrackTwice = without({"MA002"});
  {
    Bytes ma001 = d88::expectedBytes(d88::diskBFiles()[4]);
    std::fill(ma001.begin() + 1024, ma001.end(), 0);
    sameTrackTwice.files["MA001"] = ma001;
    sameTrackTwice.err =
        d88::shortRunText("MA001", 1024, 3072) + d88::firstSectorMissingText("MA002");
  }
  std::vector<Bytes> sixtyFourPlain(64, plain);
  std::vector<Bytes> sixtyThreePlain(63, plain);
  sixtyFourPlain.push_back(built);
  sixtyThreePlain.push_back(built);

  const struct Case {
    const char* what;
    Bytes image;
    d88::JobResult expected;
  } cases[] = {
      // A size field below 672 makes the only header implausible.
      {"disk size 0: no track is within the disk, the last disk", withSize(b, 0),
       notD88("disk header not plausible: size 0, media 0x00, write-protect 0x00")},
      {"negative disk size", withSize(b, -1),
       notD88("disk header not plausible: size -1, media 0x00, write-protect 0x00")},
      {"disk size 2^31 - 1", withSize(b, 0x7FFFFFFF), whole},
      {"disk sizes summing past 2^31", d88::concat({plain, withSize(b, 0x7FFFFFFF), plain}),
       wholeAs(2, 2)},
      {"DISK B as the 65th disk", d88::concat(sixtyFourPlain), nothing(64)},
      {"DISK B as the 64th disk", d88::concat(sixtyThreePlain), wholeAs(64, 64)},
      {"track 9 past the disk", withTrackOffset(9, static_cast<std::uint32_t>(built.size()) + 1),
       without({"VIZIVE"})},
      {"track 9 into the header", withTrackOffset(9, 0x20), without({"VIZIVE"})},
      {"track 9 at 2^31", withTrackOffset(9, 0x80000000u), without({"VIZIVE"})},
      {"track 11 the same as track 10", withTrackOffset(11, offsetOf(10)), sameTrackTwice},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expectJob(c.expected, d88::runJob(c.image));
  }
}

}  // namespace
