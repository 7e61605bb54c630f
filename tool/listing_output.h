// Where d88cut --list writes what it finds (listing_model.h): the text
// listing or the JSON document. The listing calls them as it goes, so that
// the text of a disk is out before the next disk is read.
#ifndef D88CUT_TOOL_LISTING_OUTPUT_H
#define D88CUT_TOOL_LISTING_OUTPUT_H

#include <memory>

#include "listing_model.h"
#include "report.h"

class ListingOutput {
 public:
  ListingOutput() = default;
  virtual ~ListingOutput() = default;
  ListingOutput(const ListingOutput&) = delete;
  ListingOutput& operator=(const ListingOutput&) = delete;
  ListingOutput(ListingOutput&&) = delete;
  ListingOutput& operator=(ListingOutput&&) = delete;

  // The image was opened and judged (or could not be): what is known of
  // it before its disks.
  virtual void imageOpened(const ListedImage& image) = 0;
  // One disk, complete: the last of image.disks.
  virtual void diskListed(const ListedImage& image, const ListedDisk& disk) = 0;
  // The image is done, errors included.
  virtual void imageDone(const ListedImage& image) = 0;
  // Every image is done.
  virtual void finish() = 0;
};

enum class ListingFormat { kText, kJson };

// The output for `format`, writing through `out`; the JSON one writes the
// document's opening now.
std::unique_ptr<ListingOutput> makeListingOutput(Reporter& out, ListingFormat format);

#endif  // D88CUT_TOOL_LISTING_OUTPUT_H
