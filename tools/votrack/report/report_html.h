// The pieces of report.html: a page that holds everything it shows (plots
// and frames as embedded PNG), so it opens from a copied folder or a mail
// attachment without a network.
#ifndef VOTRACK_REPORT_HTML_H
#define VOTRACK_REPORT_HTML_H

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace votrack {

std::string HtmlEscape(const std::string &text);
std::string Base64(const std::string &bytes);
// "#rrggbb" of an OpenCV BGR colour.
std::string HtmlColour(const cv::Scalar &bgr);

// PNG bytes of the picture; throws Error naming `what` when it cannot be encoded.
std::string EncodePng(const cv::Mat &image, const std::string &what);
// <img> holding the picture, or its PNG bytes `width` pixels wide.
std::string HtmlImage(const cv::Mat &image, const std::string &alt);
std::string HtmlPngImage(const std::string &png, int width, const std::string &alt);

// A table with the given id: a header row, then one row per entry; cells are
// escaped text.
std::string HtmlTable(const std::string &id, const std::vector<std::string> &header,
                      const std::vector<std::vector<std::string>> &rows);

std::string HtmlPage(const std::string &title, const std::string &body);

} // namespace votrack

#endif // VOTRACK_REPORT_HTML_H
