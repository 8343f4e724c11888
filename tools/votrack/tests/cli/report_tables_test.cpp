// Every table a report writes, read back as a reader of the report would:
// each tracker has its row in every table of trackers and its column in
// every table of sequences or attributes, in report.html, results.txt and
// scores.csv, under every protocol (their tables differ), with "n/a" where
// a figure is not known and only there.
#include "cli_fixture.h"
#include "eval_sequences.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <set>

namespace votrack_test {
namespace {

using votrack_cli::CsvFields;
using votrack_cli::Lines;
using votrack_cli::ReadFile;
using votrack_cli::RunResult;

struct Tracker {
    std::string key, name, label; // scores.csv, results.txt, report.html
};

struct Table {
    std::string id;
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
};

// The text between `open` and `close` from `at` on, `at` moved past it; empty
// at the end.
bool Between(const std::string &text, const std::string &open, const std::string &close, size_t &at, size_t end,
             std::string &found)
{
    const size_t start = text.find(open, at);
    if (start == std::string::npos || start >= end) {
        return false;
    }
    const size_t stop = text.find(close, start + open.size());
    found = text.substr(start + open.size(), stop - start - open.size());
    at = stop + close.size();
    return true;
}

std::vector<Table> HtmlTables(const std::string &html)
{
    std::vector<Table> tables;
    size_t at = 0;
    std::string id;
    while (Between(html, "<table id=\"", "\">", at, std::string::npos, id)) {
        Table table{id, {}, {}};
        const size_t headEnd = html.find("</thead>", at), bodyEnd = html.find("</tbody>", at);
        std::string cell, row;
        while (Between(html, "<th>", "</th>", at, headEnd, cell)) {
            table.header.push_back(cell);
        }
        while (Between(html, "<tr>", "</tr>", at, bodyEnd, row)) {
            table.rows.emplace_back();
            size_t in = 0;
            while (Between(row, "<td>", "</td>", in, std::string::npos, cell)) {
                table.rows.back().push_back(cell);
            }
        }
        tables.push_back(table);
    }
    return tables;
}

std::vector<std::string> Words(const std::string &text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// The names of a text header's columns: they stand at least two blanks apart ("med cpu ms").
std::vector<std::string> HeaderNames(const std::string &header)
{
    std::vector<std::string> names;
    for (size_t at = header.find_first_not_of(' '); at != std::string::npos;) {
        const size_t end = header.find("  ", at);
        names.push_back(header.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? end : header.find_first_not_of(' ', end);
    }
    return names;
}

// The figures of a row under the columns that may read "n/a" for want of
// knowledge: the tracked share and the times (their headers end "cpu ms").
std::string Watched(const std::vector<std::string> &header, const std::vector<std::string> &row)
{
    std::string watched;
    for (size_t c = 0; c < header.size() && c < row.size(); ++c) {
        const std::string &name = header[c];
        if (name == "tracked" || (name.size() > 6 && name.compare(name.size() - 6, 6, "cpu ms") == 0)) {
            watched += (watched.empty() ? "" : " ") + row[c];
        }
    }
    return watched;
}

// What the tables show of a tracker in the watched columns of the overall
// row, by its key; for the trackers not named, no "n/a" there in any row.
using Tails = std::map<std::string, std::string>;

// results.txt (and stdout): a table of trackers per sequence and overall,
// and the attribute table with a column per tracker.
void CheckText(const std::string &text, const std::vector<Tracker> &trackers, size_t sequences, size_t attributes,
               const Tails &overall)
{
    const std::vector<std::string> lines = Lines(text);
    size_t trackerTables = 0, attributeRows = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("  tracker ", 0) == 0) {
            ++trackerTables;
            const std::vector<std::string> header = HeaderNames(lines[i]);
            const bool isOverall = i > 0 && lines[i - 1].rfind("overall (", 0) == 0;
            for (size_t t = 0; t < trackers.size(); ++t) {
                const std::string &row = i + 1 + t < lines.size() ? lines[i + 1 + t] : "";
                SCOPED_TRACE(lines[i - 1] + " / " + trackers[t].name + ": '" + row + "'");
                ASSERT_EQ(row.rfind("  " + trackers[t].name + " ", 0), 0u);
                std::vector<std::string> figures = Words(row.substr(2 + trackers[t].name.size()));
                ASSERT_EQ(figures.size() + 1, header.size());
                figures.insert(figures.begin(), trackers[t].name);
                const std::string watched = Watched(header, figures);
                const auto expected = overall.find(trackers[t].key);
                if (expected != overall.end() && isOverall) {
                    EXPECT_EQ(watched, expected->second);
                } else if (expected == overall.end()) {
                    EXPECT_EQ(watched.find("n/a"), std::string::npos);
                }
            }
            const std::string after = i + 1 + trackers.size() < lines.size() ? lines[i + 1 + trackers.size()] : "";
            EXPECT_NE(after.rfind("  ", 0), 0u) << "a row beyond the trackers: " << after;
        } else if (lines[i].rfind("  attribute  seqs", 0) == 0) {
            size_t at = 0;
            for (const Tracker &t : trackers) {
                at = lines[i].find(" " + t.name, at);
                EXPECT_NE(at, std::string::npos) << "no column " << t.name << ": " << lines[i];
            }
            for (size_t r = i + 1; r < lines.size() && lines[r].rfind("  ", 0) == 0; ++r, ++attributeRows) {
                EXPECT_EQ(Words(lines[r]).size(), 2 + trackers.size()) << lines[r];
            }
        }
    }
    EXPECT_EQ(trackerTables, sequences + 1); // per sequence and overall
    EXPECT_EQ(attributeRows, attributes);
}

void CheckHtml(const std::string &html, const std::vector<Tracker> &trackers, size_t sequences, size_t attributes,
               const Tails &overall)
{
    std::set<std::string> ids;
    for (const Table &table : HtmlTables(html)) {
        SCOPED_TRACE(table.id);
        ids.insert(table.id);
        if (table.id == "provenance") { // a row per folder the results came from
            continue;
        }
        for (const auto &row : table.rows) {
            EXPECT_EQ(row.size(), table.header.size()) << (row.empty() ? "" : row.front());
        }
        if (table.id == "two-sided") { // a row per tracker in every scope: overall, attributes, sequences
            ASSERT_EQ(table.rows.size(), trackers.size() * (1 + attributes + sequences));
            for (size_t r = 0; r < table.rows.size(); ++r) {
                EXPECT_EQ(table.rows[r][1], trackers[r % trackers.size()].label) << r;
            }
        } else if (table.id == "stops") { // a row per stop, each of a tracker of the run
            for (const auto &row : table.rows) {
                EXPECT_TRUE(std::any_of(trackers.begin(), trackers.end(), [&](const Tracker &t) {
                    return t.label == row.front();
                })) << row.front();
            }
        } else if (table.header.front() == "tracker") { // a row per tracker
            ASSERT_EQ(table.rows.size(), trackers.size());
            for (size_t t = 0; t < trackers.size(); ++t) {
                EXPECT_EQ(table.rows[t].front(), trackers[t].label);
                const auto expected = overall.find(trackers[t].key);
                const std::string watched = Watched(table.header, table.rows[t]);
                if (expected != overall.end()) {
                    EXPECT_EQ(watched, expected->second) << trackers[t].label;
                } else {
                    EXPECT_EQ(watched.find("n/a"), std::string::npos) << trackers[t].label;
                }
            }
        } else { // a column per tracker after the table's own
            ASSERT_GE(table.header.size(), trackers.size());
            const size_t first = table.header.size() - trackers.size();
            for (size_t t = 0; t < trackers.size(); ++t) {
                EXPECT_EQ(table.header[first + t], trackers[t].label);
            }
            EXPECT_EQ(table.rows.size(), table.id == "sequences" ? sequences : attributes);
        }
    }
    ids.erase("stops"); // only where a rule ended tracking
    EXPECT_EQ(ids, (std::set<std::string>{"overall", "sequences", "attributes", "provenance", "two-sided"}));
}

void CheckScores(const std::string &csv, const std::vector<Tracker> &trackers, const std::vector<std::string> &seqs,
                 const Tails &overall)
{
    const std::vector<std::string> lines = Lines(csv);
    ASSERT_FALSE(lines.empty());
    const std::vector<std::string> header = CsvFields(lines[0]);
    const size_t tracked = votrack_cli::Column(header, "tracked");
    std::multiset<std::string> rows;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> fields = CsvFields(lines[i]);
        ASSERT_EQ(fields.size(), header.size()) << lines[i];
        rows.insert(fields[0] + "," + fields[1]);
        const auto expected = overall.find(fields[0]);
        const bool unknown = expected != overall.end() && expected->second.rfind("n/a", 0) == 0;
        EXPECT_EQ(fields[tracked] == "nan", unknown) << lines[i];
    }
    std::multiset<std::string> expected;
    for (const Tracker &t : trackers) {
        for (const std::string &s : seqs) {
            expected.insert(t.key + "," + s);
        }
    }
    EXPECT_EQ(rows, expected);
}

class ReportTables : public votrack_cli::VotrackCliTest {};

TEST_F(ReportTables, EveryTrackerHasItsRowAndColumnInEveryTable)
{
    MakeSequence(mDir / "seqs" / "a", 8, 2, "SV,OCC", 3);
    MakeSequence(mDir / "seqs" / "b", 8, 3, "SV", 4);
    MakeSequence(mDir / "seqs" / "c", 8, 1, "", 5);
    const std::vector<std::string> seqs{"a", "b", "c"};
    const struct {
        const char *name;
        std::vector<std::string> options;
        bool foreign;                         // results of another toolkit join through votrack report
        Tails tails;                          // overall rows that show "n/a"; the others show none
        std::vector<std::string> absent = {}; // words the pages must not use
    } cases[] = {
        // Boxes alone say neither what the tracker reported nor how long it took.
        {"touch", {"--trackers", "ours,kcf,mosse"}, true, {{"OtherNet", "n/a n/a n/a"}}},
        {"starts", {"--trackers", "ours,mosse", "--starts", "2"}, false, {}},
        {"tre", {"--trackers", "ours,kcf", "--protocol", "tre"}, false, {}},
        {"reset", {"--trackers", "ours,kcf", "--protocol", "reset"}, false, {}},
        // Holding a detection does no work to time; it does report a box. In 8
        // frames the library never takes up detection tracking: no time either.
        {"detection",
         {"--trackers", "ours,hold,kcf", "--protocol", "detection"},
         false,
         {{"hold", "100.0% n/a n/a"}, {"ours", "0.0% n/a n/a"}},
         {"touch track", "touch-track"}}, // the library is scored on detection and smart-zoom tracking
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = mDir / c.name;
        std::vector<std::string> args{"eval", (mDir / "seqs").string(), "--out", out.string(), "--no-progress"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const RunResult run = Run(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::vector<Tracker> trackers;
        const nlohmann::json manifest = nlohmann::json::parse(ReadFile(out / "eval.json"));
        for (const auto &t : manifest.at("trackers")) {
            trackers.push_back({t.at("key"), t.at("name"), t.at("label")});
        }
        fs::path report = out;
        if (c.foreign) {
            fs::create_directories(out / "results" / "OtherNet");
            for (const std::string &s : seqs) {
                std::ofstream boxes(out / "results" / "OtherNet" / (s + ".txt"));
                for (int i = 0; i < 8; ++i) {
                    boxes << 31 + 2 * i << "\t41\t24\t24\n";
                }
            }
            trackers.push_back({"OtherNet", "OtherNet", "OtherNet"});
            report = mDir / (std::string(c.name) + "-report");
            const RunResult merged = Run({"report", out.string(), "--out", report.string()});
            ASSERT_EQ(merged.exitCode, 0) << merged.err;
        }
        CheckText(ReadFile(report / "results.txt"), trackers, seqs.size(), 2, c.tails);
        CheckHtml(ReadFile(report / "report.html"), trackers, seqs.size(), 2, c.tails);
        CheckScores(ReadFile(report / "scores.csv"), trackers, seqs, c.tails);
        for (const std::string &word : c.absent) {
            EXPECT_EQ(ReadFile(report / "results.txt").find(word), std::string::npos) << word;
            EXPECT_EQ(ReadFile(report / "report.html").find(word), std::string::npos) << word;
        }
    }
}

} // namespace
} // namespace votrack_test
