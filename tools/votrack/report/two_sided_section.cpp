/*
 * Builds the two-sided section of the report as one HTML string: the explanation, the plot, the
 * table of figures and, when there are any, the stops. Both tables are first gathered as rows of
 * text cells and then given to HtmlTable. The manifest supplies the tracker labels for both.
 */
#include "report/two_sided_section.h"

#include "report/report_html.h"

#include <cstdio>

namespace votrack {

std::string TwoSidedSection(const Evaluation &evaluation, const std::vector<TwoSidedRow> &rows,
                            const std::string &plotHtml)
{
    const Manifest &m = evaluation.manifest;
    // The same flag goes to the cells and to the explanation, so the text speaks of a deviation
    // only with several starts.
    const bool spread = m.starts > 1;
    std::vector<std::vector<std::string>> table;
    std::string previous;
    for (const TwoSidedRow &row : rows) {
        // Without reported stops the cell is "-", which keeps it apart from "0 (0)", a tracker
        // that reports them and had none.
        const bool stops = ReportsStops(evaluation, row.tracker);
        table.push_back(
            {row.scope == previous ? "" : row.scope, m.trackers[row.tracker].label,
             ShareText(row.figures.onTarget, spread), ShareText(row.figures.falseBox, spread),
             stops ? std::to_string(row.figures.stops) + " (" + std::to_string(row.figures.stopsOnTarget) + ")" : "-"});
        // A scope is printed only on the first of its consecutive rows, so the rows must come
        // grouped by scope.
        previous = row.scope;
    }
    std::vector<std::vector<std::string>> stopRows;
    for (const RunStop &s : AllStops(evaluation)) {
        char iou[32];
        std::snprintf(iou, sizeof(iou), "%.2f", s.stop.iou);
        stopRows.push_back({m.trackers[s.tracker].label, s.run, std::to_string(s.stop.frame), s.stop.rule, iou,
                            s.stop.onTarget ? "yes" : "no"});
    }
    std::string html =
        "<h2>On target and false box</h2>\n<p>On target: frames whose reported box overlaps the ground truth by "
        "IoU &ge; 0.5, over the frames with a target. False box: frames reported as tracked whose box does not "
        "touch the truth, over the reported frames. Frames pooled" +
        std::string(spread ? "; mean over the starts &plusmn; their standard deviation" : "") +
        ". Stops: the library's ends of tracking by one of its rules, on target when its last box overlapped the "
        "truth by IoU &ge; 0.5 (every one in stops.csv).</p>\n";
    html += "<div class=\"plots\">\n" + plotHtml + "</div>\n";
    html += HtmlTable("two-sided", {"scope", "tracker", "on target", "false box", "stops (on target)"}, table);
    // With no stops the heading goes too, not just the table.
    if (!stopRows.empty()) {
        html += "<h3>Stops</h3>\n" +
                HtmlTable("stops", {"tracker", "run", "frame", "rule", "IoU of the last box", "on target"}, stopRows);
    }
    return html;
}

} // namespace votrack
