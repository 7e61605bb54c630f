// The JSON listing (docs/list-json.md): one document for the run, in UTF-8
// whatever the locale or --encoding.
#ifndef D88CUT_TOOL_LISTING_JSON_H
#define D88CUT_TOOL_LISTING_JSON_H

#include <memory>

#include "listing_output.h"

// The JSON listing, written through `out`.
std::unique_ptr<ListingOutput> makeJsonListing(Reporter& out);

#endif  // D88CUT_TOOL_LISTING_JSON_H
