/*
 * Builds the text of a web page from strings and pictures, with images embedded as Base64 data so
 * that the page needs no other files. HtmlImage encodes a picture and passes the bytes to
 * HtmlPngImage, which callers holding PNG bytes can use directly. Labels, table cells and titles
 * are escaped here, but the body given to HtmlPage goes in as it is, so whoever assembles it must
 * escape its plain text first.
 */
#include "report/report_html.h"

#include "common/error.h"

#include <opencv2/imgcodecs.hpp>

#include <cstdio>

namespace votrack {

std::string HtmlEscape(const std::string &text)
{
    std::string out;
    for (char c : text) {
        // Single quotes pass through unchanged, so attribute values built from this text must
        // stand in double quotes. Escaping twice would show: "&lt;" would become "&amp;lt;".
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string Base64(const std::string &bytes)
{
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four digits for every three bytes begun: 4 bytes need (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t left = bytes.size() - i;
        // The cast to unsigned char matters: where char is signed, a byte such as the 0x89 that
        // opens a PNG would be extended with ones and spoil the other digits.
        unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
        value |= left > 1 ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0u;
        value |= left > 2 ? static_cast<unsigned char>(bytes[i + 2]) : 0u;
        out += kDigits[(value >> 18) & 63];
        out += kDigits[(value >> 12) & 63];
        // Bytes missing from the last group become padding: "Ma" gives the values 19, 22 and 4,
        // then one '=', so "TWE=".
        out += left > 1 ? kDigits[(value >> 6) & 63] : '=';
        out += left > 2 ? kDigits[value & 63] : '=';
    }
    return out;
}

std::string HtmlColour(const cv::Scalar &bgr)
{
    char text[16];
    // OpenCV keeps blue first, so the channels are read backwards: (0, 150, 170) becomes
    // "#aa9600". Channels must lie in 0 to 255 to give two digits each.
    std::snprintf(text, sizeof(text), "#%02x%02x%02x", static_cast<int>(bgr[2]), static_cast<int>(bgr[1]),
                  static_cast<int>(bgr[0]));
    return text;
}

std::string EncodePng(const cv::Mat &image, const std::string &what)
{
    std::vector<uint8_t> png;
    // The empty picture is tested first, so that it too is reported as this Error with its name.
    if (image.empty() || !cv::imencode(".png", image, png)) {
        throw Error(what + ": cannot encode the picture");
    }
    return std::string(png.begin(), png.end());
}

std::string HtmlImage(const cv::Mat &image, const std::string &alt)
{
    return HtmlPngImage(EncodePng(image, alt), image.cols, alt);
}

std::string HtmlPngImage(const std::string &png, int width, const std::string &alt)
{
    return "<img alt=\"" + HtmlEscape(alt) + "\" width=\"" + std::to_string(width) + "\" src=\"data:image/png;base64," +
           Base64(png) + "\">\n";
}

std::string HtmlTable(const std::string &id, const std::vector<std::string> &header,
                      const std::vector<std::vector<std::string>> &rows)
{
    std::string html = "<table id=\"" + HtmlEscape(id) + "\">\n<thead><tr>";
    for (const std::string &cell : header) {
        html += "<th>" + HtmlEscape(cell) + "</th>";
    }
    html += "</tr></thead>\n<tbody>\n";
    for (const auto &row : rows) {
        html += "<tr>";
        for (const std::string &cell : row) {
            // Markup in a cell would show up as text, so links or images cannot be placed in a
            // table this way.
            html += "<td>" + HtmlEscape(cell) + "</td>";
        }
        html += "</tr>\n";
    }
    return html + "</tbody>\n</table>\n";
}

std::string HtmlPage(const std::string &title, const std::string &body)
{
    // The style rules refer to ids and classes the callers use; "#attributes" matches the table of
    // that id, whose second column holds names rather than numbers.
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + HtmlEscape(title) +
           "</title>\n<style>\n"
           "body { font-family: sans-serif; margin: 1.5em; color: #222; }\n"
           "table { border-collapse: collapse; margin: 0.5em 0 1.5em; }\n"
           "th, td { border: 1px solid #ccc; padding: 0.25em 0.6em; text-align: right; }\n"
           "th:first-child, td:first-child { text-align: left; }\n"
           "#attributes td:nth-child(2) { text-align: left; }\n"
           "thead { background: #f0f0f0; }\n"
           ".swatch { display: inline-block; width: 1.6em; height: 0.5em; margin: 0 0.3em 0 1em; }\n"
           ".key .entry { display: inline-block; white-space: nowrap; }\n"
           "img { max-width: 100%; height: auto; display: block; margin: 0.3em 0; }\n"
           ".plots img { display: inline-block; max-width: 48%; }\n"
           "pre { background: #f7f7f7; padding: 0.6em; }\n"
           ".warning { color: #c00; font-weight: bold; }\n"
           ".commands { white-space: pre-wrap; overflow-wrap: anywhere; }\n"
           "</style>\n</head>\n<body>\n<h1>" +
           HtmlEscape(title) + "</h1>\n" + body + "</body>\n</html>\n";
}

} // namespace votrack
