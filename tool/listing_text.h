// The text listing (docs/d88cut.1.in, LISTING), in the encoding of
// standard output.
#ifndef D88CUT_TOOL_LISTING_TEXT_H
#define D88CUT_TOOL_LISTING_TEXT_H

#include <memory>

#include "listing_output.h"

// The text listing, written through `out`.
std::unique_ptr<ListingOutput> makeTextListing(Reporter& out);

#endif  // D88CUT_TOOL_LISTING_TEXT_H
