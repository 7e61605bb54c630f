/*
 * Maps the requested format to its renderer; anything but kJson gets text.
 */
#include "listing_output.h"

#include "listing_json.h"
#include "listing_text.h"

std::unique_ptr<ListingOutput> makeListingOutput(Reporter& out, ListingFormat format) {
  return format == ListingFormat::kJson ? makeJsonListing(out) : makeTextListing(out);
}
