// The nest as a PDF: one page per sheet, each with the sheet drawn to
// scale, a legend of the parts on it and a title block (job, sheet n of N,
// kind, size, pieces, utilisation, date). Drawn with cairo where the tool
// was built with it.
#pragma once

#include <string>

#include "svg_writer.h"

namespace moltra {

// Whether this build can write PDF (cairo was found when it was built).
bool pdf_available();

// The PDF document; `date` (YYYY-MM-DD) goes into every title block and
// the document's creation date. A nest without sheets gets one page that
// lists the pieces without a place.
std::string nest_pdf(const SvgNest& nest, const std::string& date);

}  // namespace moltra
