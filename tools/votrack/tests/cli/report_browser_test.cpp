// report.html opened in a real browser: Debian's headless Chromium loads the
// page of a small evaluation; the test checks what it rendered (the tables'
// rows, the embedded pictures, the trackers' colours on screen) and keeps a
// screenshot for a person to look at. Skipped, with the reason, where
// Chromium is not installed (CI installs it).
#include "cli_fixture.h"
#include "eval_sequences.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <unistd.h>

namespace votrack_test {
namespace {

constexpr const char *kChromium = "/usr/bin/chromium";

struct Outcome {
    int code = -1;
    std::string output; // stdout and stderr together
};

// `command` through the shell, its output captured.
Outcome Shell(const std::string &command)
{
    Outcome outcome;
    FILE *pipe = popen((command + " 2>&1 </dev/null").c_str(), "r");
    if (pipe == nullptr) {
        return outcome;
    }
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
        outcome.output.append(buffer, n);
    }
    const int status = pclose(pipe);
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

size_t Count(const std::string &text, const std::string &what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) {
        ++count;
    }
    return count;
}

// The body of the table with the given id.
std::string TableBody(const std::string &dom, const std::string &id)
{
    const size_t table = dom.find("<table id=\"" + id + "\">");
    const size_t body = dom.find("<tbody>", table);
    const size_t end = dom.find("</tbody>", body);
    return table == std::string::npos || body == std::string::npos ? "" : dom.substr(body, end - body);
}

// Headless, with nothing that reaches the network, in a new empty profile;
// the sandbox needs an unprivileged user, so as root it is off.
std::string Chromium(const fs::path &profile, const std::string &what, const fs::path &page)
{
    std::string command = std::string("timeout 120 ") + kChromium +
                          " --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking"
                          " --disable-component-update --disable-sync --user-data-dir='" +
                          profile.string() + "'";
    if (geteuid() == 0) {
        command += " --no-sandbox";
    }
    return command + " " + what + " 'file://" + page.string() + "'";
}

class ReportBrowser : public votrack_cli::VotrackCliTest {};

TEST_F(ReportBrowser, ChromiumRendersTheTablesAndPictures)
{
    if (access(kChromium, X_OK) != 0) {
        GTEST_SKIP() << kChromium << " is not installed (apt-get install chromium; scripts/install-deps.sh does)";
    }
    const fs::path dir = mDir;
    MakeSequence(dir / "seqs" / "glide", 12, 2, "SV,FM", 3);
    MakeSequence(dir / "seqs" / "crawl", 12, 1, "SV", 6);
    const fs::path out = dir / "eval";
    const votrack_cli::RunResult eval =
        Run({"eval", (dir / "seqs").string(), "--trackers", "ours,kcf,mosse", "--out", out.string(), "--video"});
    ASSERT_EQ(eval.exitCode, 0) << eval.err;
    EXPECT_TRUE(fs::is_regular_file(out / "videos" / "glide.avi"));

    fs::create_directories(dir / "profile");
    const Outcome dom = Shell(Chromium(dir / "profile", "--dump-dom", out / "report.html") + " 2>/dev/null");
    ASSERT_EQ(dom.code, 0) << dom.output.substr(0, 2000);
    EXPECT_NE(dom.output.find("<h1>Tracking evaluation: OPE (touch)</h1>"), std::string::npos);
    EXPECT_EQ(Count(TableBody(dom.output, "overall"), "<tr>"), 3u);   // a row per tracker
    EXPECT_EQ(Count(TableBody(dom.output, "sequences"), "<tr>"), 2u); // a row per sequence
    const std::string attributes = TableBody(dom.output, "attributes");
    EXPECT_EQ(Count(attributes, "<tr>"), 2u); // FM and SV
    EXPECT_NE(attributes.find("<td>SV</td><td>crawl glide</td>"), std::string::npos) << attributes;
    // On target and false box: a row per tracker overall, per attribute and per sequence.
    EXPECT_EQ(Count(TableBody(dom.output, "two-sided"), "<tr>"), 3u * (1u + 2u + 2u));
    // Overall success and precision, one per attribute, the two-sided picture, per sequence a
    // strip and two plots.
    EXPECT_EQ(Count(dom.output, "<img "), 2u + 2u + 1u + 2u * 3u);
    EXPECT_EQ(Count(dom.output, "src=\"data:image/png;base64,"), Count(dom.output, "<img "));
    EXPECT_NE(dom.output.find("href=\"videos/glide.avi\""), std::string::npos);

    // The screenshot is kept beside the test's other outputs for a person.
    const fs::path shot = fs::path(VOTRACK_TEST_TMP_DIR) / "report-screenshot.png";
    fs::remove(shot);
    const Outcome screenshot = Shell(
        Chromium(dir / "profile", "--window-size=1280,2400 --screenshot='" + shot.string() + "'", out / "report.html"));
    ASSERT_EQ(screenshot.code, 0) << screenshot.output.substr(0, 2000);
    const cv::Mat image = cv::imread(shot.string());
    ASSERT_FALSE(image.empty()) << screenshot.output.substr(0, 2000);
    EXPECT_EQ(image.cols, 1280);
    // The pictures were decoded and drawn: the library's red and KCF's blue
    // cover far more of the page than their swatches in the colour key.
    for (const cv::Scalar &colour : {cv::Scalar(40, 40, 220), cv::Scalar(200, 120, 20)}) {
        cv::Mat near;
        cv::inRange(image, colour - cv::Scalar(12, 12, 12), colour + cv::Scalar(12, 12, 12), near);
        EXPECT_GT(cv::countNonZero(near), 1500) << colour;
    }
}

// Every swatch of the colour key on the same line as its label, whatever the
// width: the page's key is narrowed step by step in the browser and each
// swatch compared with the first line of the text after it.
TEST_F(ReportBrowser, ColourKeyKeepsEachSwatchWithItsLabel)
{
    if (access(kChromium, X_OK) != 0) {
        GTEST_SKIP() << kChromium << " is not installed (apt-get install chromium; scripts/install-deps.sh does)";
    }
    const fs::path dir = mDir;
    MakeSequence(dir / "seqs" / "glide", 6, 2, "", 3);
    const fs::path out = dir / "eval";
    const votrack_cli::RunResult eval = Run({"eval", (dir / "seqs").string(), "--out", out.string()});
    ASSERT_EQ(eval.exitCode, 0) << eval.err;
    const char *const kMeasure = R"(<script>
let checked = 0, apart = [];
for (const key of document.querySelectorAll('p.key')) {
  for (let width = 120; width <= 900; width += 5) {
    key.style.width = width + 'px';
    for (const swatch of key.querySelectorAll('.swatch')) {
      const range = document.createRange();
      range.selectNodeContents(swatch.nextSibling);
      const label = range.getClientRects()[0], box = swatch.getBoundingClientRect();
      ++checked;
      if (!(box.top < label.bottom && box.bottom > label.top)) apart.push(width + ':' + swatch.nextSibling.textContent);
    }
  }
}
document.body.setAttribute('data-checked', checked);
document.body.setAttribute('data-apart', apart.slice(0, 5).join('|') || 'none');
</script>
</body>)";
    std::string html = votrack_cli::ReadFile(out / "report.html");
    const size_t end = html.rfind("</body>");
    ASSERT_NE(end, std::string::npos);
    html.replace(end, 7, kMeasure);
    WriteText(dir / "measured.html", html);

    fs::create_directories(dir / "profile");
    const Outcome dom = Shell(Chromium(dir / "profile", "--dump-dom", dir / "measured.html") + " 2>/dev/null");
    ASSERT_EQ(dom.code, 0) << dom.output.substr(0, 2000);
    const auto attribute = [&](const std::string &name) {
        const size_t at = dom.output.find(name + "=\"");
        return at == std::string::npos
                   ? std::string("(missing)")
                   : dom.output.substr(at + name.size() + 2,
                                       dom.output.find('"', at + name.size() + 2) - at - name.size() - 2);
    };
    // Two keys of five entries (ground truth and four trackers) at 157 widths.
    EXPECT_EQ(attribute("data-checked"), "1570");
    EXPECT_EQ(attribute("data-apart"), "none") << "width:label of the first swatches apart from their labels";
}

} // namespace
} // namespace votrack_test
