// The command's cuts as a black box: what a damaged disk or a failing
// output does to the files of DISK B. (What a whole DISK B and DISK C give
// is the one-argument contract, d88cut_options_test.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "catalogue_expectations.h"
#include "d88_builder.h"
#include "scratch.h"
#include "tool_texts.h"

namespace fs = std::filesystem;

namespace {

using d88::Bytes;
using d88::Disk;
using d88::diskBFiles;
using d88::expectedBytes;
using d88::ExpectedFile;
using d88::kDiskCFiles;

const std::string& kDiskB = d88::kDiskBText;

std::string cuttingLines(const std::vector<ExpectedFile>& files) {
  std::string out;
  for (const ExpectedFile& f : files) out += "cutting ... " + f.name + "\n";
  return out;
}

// A scratch directory with the image beside an empty work directory.
struct Job {
  explicit Job(const Disk& disk) : work(dir.path() / "work") {
    fs::create_directory(work);
    image = dir.put("image.d88", disk.build());
  }
  d88::RunResult run(long long fileSizeLimit = -1) {
    return d88::runTool(work, {image}, fileSizeLimit);
  }
  std::set<std::string> written() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(work)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  Bytes file(const std::string& name) const { return d88::readFile((work / name).string()); }
  d88::ScratchDir dir;
  fs::path work;
  std::string image;
};

std::set<std::string> namesOf(const std::vector<ExpectedFile>& files) {
  std::set<std::string> names;
  for (const ExpectedFile& f : files) names.insert(f.name);
  return names;
}

// Each file is exactly its sectors' bytes; each holds CR, LF and EOF bytes
// (every demo sector does), which a text-mode write would change.
void expectFiles(const Job& job, const std::vector<ExpectedFile>& files) {
  for (const ExpectedFile& f : files) {
    const Bytes got = job.file(f.name);
    EXPECT_EQ(d88::firstDifference(expectedBytes(f), got), "") << f.name;
    for (const std::uint8_t b : {0x0D, 0x0A, 0x1A}) {
      EXPECT_NE(std::find(got.begin(), got.end(), b), got.end()) << f.name << " lacks " << int{b};
    }
  }
}

// Missing tracks: a cut whose first sector is absent is passed over, named
// on standard error; the others are written in full, and a summary ends.
TEST(Catalogue, CutsWhoseFirstSectorIsMissingAreSkipped) {
  const std::vector<ExpectedFile> all = diskBFiles();
  const struct Case {
    const char* what;
    std::vector<int> absentTracks;
    std::set<std::string> skipped;
  } cases[] = {
      {"no track 9", {9}, {"VIZIVE"}},
      {"no tracks 60 to 66",
       {60, 61, 62, 63, 64, 65, 66},
       {"MB000", "MB001", "MB002", "MB003", "MB004", "MB005", "MB006", "MB007", "MB008", "MB009"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Disk disk = d88::demoDiskB();
    for (int t : c.absentTracks) disk.tracks.erase(t);
    std::vector<ExpectedFile> kept;
    std::string notes;  // each skipped file is named on standard error, in order
    for (const ExpectedFile& f : all) {
      if (c.skipped.count(f.name) == 0) {
        kept.push_back(f);
      } else {
        notes += d88::firstSectorMissingText(f.name);
      }
    }
    Job job(disk);
    const d88::RunResult r = job.run();
    EXPECT_EQ(r.status, 2);  // files not created: an incomplete cut
    EXPECT_EQ(r.out, d88::consoleText(kDiskB + cuttingLines(kept)));
    const int notCreated = static_cast<int>(c.skipped.size());
    EXPECT_EQ(r.err, d88::consoleText(notes + d88::summaryText(23 - notCreated, 0, notCreated, 0)));
    EXPECT_EQ(job.written(), namesOf(kept));
    expectFiles(job, kept);
  }
}

// An odd entry in a track the job never reads (5) loses nothing: an offset
// inside the header, one before the disk, the disk's size, one pointing back
// into track 0. All 23 files are cut as from a sound disk.
TEST(Catalogue, AnOddEntryInAnUnusedTrackLosesNoFile) {
  Job sound(d88::demoDiskB());
  const d88::RunResult want = sound.run();
  ASSERT_EQ(want.status, 0);
  const std::uint32_t size = static_cast<std::uint32_t>(d88::demoDiskB().build().size());
  for (const std::uint32_t entry : {0x100U, 0x24U, 0xFFFFFFFFU, size, 0x2B0U + 16}) {
    SCOPED_TRACE(entry);
    Disk disk = d88::demoDiskB();
    disk.trackOffsetFields[5] = entry;
    Job job(disk);
    const d88::RunResult r = job.run();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, want.out);
    EXPECT_EQ(r.err, want.err);
    EXPECT_EQ(job.written(), namesOf(diskBFiles()));
    expectFiles(job, diskBFiles());
  }
}

TEST(Catalogue, AnExistingFileIsReplaced) {
  Job job(d88::demoDiskB());
  d88::writeFile((job.work / "VIZIVE").string(), Bytes(5000, 0x77));
  const d88::RunResult r = job.run();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(d88::firstDifference(expectedBytes(diskBFiles()[0]), job.file("VIZIVE")), "");
}

// A run that ends early gives a file of full length: the run's bytes, then
// zeros, never bytes of the file cut before it; a warning names it.
TEST(Catalogue, AShortRunIsZeroPastWhatWasReadAndWarned) {
  const std::vector<ExpectedFile> files = diskBFiles();
  for (const bool partial : {false, true}) {
    SCOPED_TRACE(partial ? "stopping sector holds 100 bytes" : "stopping sector missing");
    Disk disk = d88::demoDiskB();
    // MA001 reads track 10 R 13-16, then track 11 R 1-8: it stops at R 3.
    if (partial) {
      d88::findSector(disk, 11, 3)->data.resize(100);
    } else {
      d88::findSector(disk, 11, 3)->r = 200;
    }
    Job job(disk);
    const d88::RunResult r = job.run();
    EXPECT_EQ(r.status, 2);  // a short file: an incomplete cut
    EXPECT_EQ(r.out, d88::consoleText(kDiskB + cuttingLines(files)));
    EXPECT_EQ(r.err, d88::consoleText(d88::shortRunText("MA001", 1536, 3072) +
                                      d88::summaryText(22, 1, 0, 0)));
    Bytes expected = expectedBytes(files[4]);  // MA001
    std::fill(expected.begin() + 1536, expected.end(), 0);
    EXPECT_EQ(d88::firstDifference(expected, job.file("MA001")), "");
    // The rest, MA002 included (it starts at track 11 R 9), is whole.
    for (const ExpectedFile& f : files) {
      if (f.name != "MA001") {
        EXPECT_EQ(d88::firstDifference(expectedBytes(f), job.file(f.name)), "") << f.name;
      }
    }
  }
}

#ifndef _WIN32
// A write that fails part way (here under a file-size limit of 2,000 bytes,
// so every 3,072-byte file fails) leaves an earlier file of that name intact.
TEST(Catalogue, AFailedWriteLeavesTheOldFileIntact) {
  const std::vector<ExpectedFile> files = diskBFiles();
  Job job(d88::demoDiskB());
  const Bytes old(100, 0x42);
  d88::writeFile((job.work / "MA000").string(), old);
  const d88::RunResult r = job.run(2000);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, d88::consoleText(kDiskB + cuttingLines(files)));
  // A line for each of the 20 files that failed, then the summary.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 21) << r.err;
  EXPECT_EQ(r.err.substr(r.err.rfind('\n', r.err.size() - 2) + 1),
            d88::consoleText(d88::summaryText(3, 0, 0, 20)));
  for (const ExpectedFile& f : files) {
    const bool small = f.name == "VIZIVE" || f.name == "ZEDODA" || f.name == "BACKUP";
    EXPECT_EQ(r.err.find(f.name + ": ") != std::string::npos, !small) << f.name;
  }
  EXPECT_EQ(job.file("MA000"), old);
  EXPECT_EQ(job.written(), (std::set<std::string>{"VIZIVE", "ZEDODA", "BACKUP", "MA000"}));
  expectFiles(job, {files[0], files[1], files[2]});
}
#endif

}  // namespace
