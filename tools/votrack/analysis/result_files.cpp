/*
 * Writes and reads the box file and the frame CSV of a run. Records are formatted to text and
 * written through a partial file. Reading goes the other way: the boxes come first and fix the
 * number of records, then the CSV, if there is one, fills in the rest row by row. Boxes are
 * 0-based in memory and 1-based in the file, and the CSV of three generations is recognised by its
 * exact header line.
 */
#include "analysis/result_files.h"

#include "analysis/result_csv.h"

#include "common/error.h"
#include "common/text_parse.h"
#include "dataset/ground_truth.h"
#include "media/annotate.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace votrack {
namespace {

// The order must match FormatFrameCsv and the field positions in ParseRow. The header also tells
// the reader which columns exist, so changing this line makes files already written unreadable
// unless the old text is kept as a further accepted header.
constexpr const char *kCsvHeader =
    "frame,ms,cpuMs,timed,tracking,event,mode,modeName,confidence,nearBorder,lowConfidence,stopReason";
// Files of a votrack that did not yet name the rule that ended tracking.
constexpr const char *kNoReasonCsvHeader =
    "frame,ms,cpuMs,timed,tracking,event,mode,modeName,confidence,nearBorder,lowConfidence";
// Files of a votrack that timed by the wall clock only: no cpuMs column, no stopReason.
constexpr const char *kWallOnlyCsvHeader =
    "frame,ms,timed,tracking,event,mode,modeName,confidence,nearBorder,lowConfidence";

// Indexed by the number of a FrameEvent, both when writing and when parsing, so the order must
// follow the enumerators.
const char *const kEventNames[] = {"start", "track", "fail", "skip"};

std::vector<std::string> TextLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // getline leaves the carriage return of a Windows line ending, which would make the header
        // comparison fail.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    // Only blank lines at the end go. One in the middle stays, so that line numbers in errors hold
    // and the row count is not silently shortened.
    while (!lines.empty() && Trim(lines.back()).empty()) {
        lines.pop_back();
    }
    return lines;
}

// Written beside and renamed into place, so a worker stopped halfway never
// leaves a file that looks whole to a resumed run.
void WriteText(const fs::path &path, const std::string &text)
{
    const fs::path partial = path.string() + kPartialSuffix;
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    file << text;
    // Closing flushes what is still buffered, so a write that fails late shows in the stream state
    // before the rename.
    file.close();
    std::error_code ec;
    // After a failed write the rename is left out, and a file already at the final path stays as
    // it was.
    if (file) {
        fs::rename(partial, path, ec);
    }
    if (!file || ec) {
        throw Error(path.string() + ": cannot write");
    }
}

bool ParseFlag(const std::string &text, bool &value)
{
    int number = 0;
    // Only 0 and 1 pass; another number makes the whole row malformed rather than counting as
    // true.
    if (!ParseInt(text, number) || (number != 0 && number != 1)) {
        return false;
    }
    value = number == 1;
    return true;
}

bool ParseEvent(const std::string &text, FrameEvent &event)
{
    for (size_t i = 0; i < sizeof(kEventNames) / sizeof(kEventNames[0]); ++i) {
        if (text == kEventNames[i]) {
            event = static_cast<FrameEvent>(i);
            return true;
        }
    }
    return false;
}

bool ParseRow(std::vector<std::string> fields, bool cpuColumn, bool reasonColumn, FrameRecord &record)
{
    // The columns that only some generations have are taken out first, the last one and then the
    // third, so the checks below see the same ten fields for every generation.
    if (reasonColumn) {
        if (fields.size() != 12) {
            return false;
        }
        // The writer puts "-" for no reason; it turns back into an empty string.
        record.stopReason = fields[11] == "-" ? "" : fields[11];
        fields.pop_back();
    }
    // Stays negative, meaning not measured, for files without the column.
    record.cpuMs = -1.0;
    if (cpuColumn) {
        if (fields.size() != 11 || !ParseDouble(fields[2], record.cpuMs)) {
            return false;
        }
        // From here timed is at 2, tracking at 3, event at 4 and mode at 5.
        fields.erase(fields.begin() + 2);
    }
    if (fields.size() != 10 || !ParseInt(fields[0], record.frame) || !ParseDouble(fields[1], record.ms) ||
        !ParseFlag(fields[2], record.timed) || !ParseFlag(fields[3], record.tracking) ||
        !ParseEvent(fields[4], record.event)) {
        return false;
    }
    // An empty mode field marks a row of a tracker other than the library; its remaining fields
    // are not read and the record keeps what it held.
    record.library = !fields[5].empty();
    if (!record.library) {
        return true;
    }
    // Field 6, the mode's name, is skipped: it is there for readers and follows from the mode
    // number.
    return ParseInt(fields[5], record.mode) && ParseDouble(fields[7], record.confidence) &&
           ParseInt(fields[8], record.nearBorder) && ParseInt(fields[9], record.lowConfidence);
}

} // namespace

std::string FormatBoxes(const std::vector<FrameRecord> &records)
{
    std::string text;
    char line[160];
    for (const FrameRecord &r : records) {
        // A box without area is written as lost, because ParseBoxes would read it as lost anyway.
        // Every record gives one line, which keeps line and frame in step.
        if (r.hasBox && r.box.width > 0 && r.box.height > 0) {
            // Only the corner moves to 1-based: x 9.5 becomes 10.5, and the size stays.
            std::snprintf(line, sizeof(line), "%.10g,%.10g,%.10g,%.10g\n", r.box.x + 1.0, r.box.y + 1.0, r.box.width,
                          r.box.height);
            text += line;
        } else {
            text += "0,0,0,0\n";
        }
    }
    return text;
}

std::string FormatFrameCsv(const std::vector<FrameRecord> &records)
{
    std::string text = std::string(kCsvHeader) + "\n";
    char line[200];
    for (const FrameRecord &r : records) {
        std::snprintf(line, sizeof(line), "%d,%.4f,%.4f,%d,%d,%s,", r.frame, r.ms, r.cpuMs, r.timed ? 1 : 0,
                      r.tracking ? 1 : 0, kEventNames[static_cast<int>(r.event)]);
        text += line;
        if (r.library) {
            std::snprintf(line, sizeof(line), "%d,%s,%.6f,%d,%d,", r.mode, ModeName(r.mode).c_str(), r.confidence,
                          r.nearBorder, r.lowConfidence);
            text += line + (r.stopReason.empty() ? "-" : CsvText(r.stopReason)) + "\n";
        } else {
            // With the six commas already written this makes eleven, so the row has twelve fields
            // like the header, the last six empty.
            text += ",,,,,\n";
        }
    }
    return text;
}

std::vector<ResultBox> ParseBoxes(const std::string &text, const std::string &source)
{
    std::vector<ResultBox> boxes;
    const std::vector<std::string> lines = TextLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        double v[4];
        if (!ParseBoxFields(Trim(lines[i]), v)) {
            throw Error(source + ":" + std::to_string(i + 1) + ": expected four numbers x,y,w,h, got '" + lines[i] +
                        "'");
        }
        ResultBox box;
        // Tested on the size alone, so "0,0,0,0" is a lost frame whatever its corner; its box
        // keeps the default.
        box.hasBox = v[2] > 0 && v[3] > 0;
        if (box.hasBox) {
            box.box = Box{v[0] - 1.0, v[1] - 1.0, v[2], v[3]};
        }
        boxes.push_back(box);
    }
    return boxes;
}

void ParseFrameCsv(const std::string &text, const std::string &source, std::vector<FrameRecord> &records)
{
    const std::vector<std::string> lines = TextLines(text);
    if (lines.empty() || (lines[0] != kCsvHeader && lines[0] != kNoReasonCsvHeader && lines[0] != kWallOnlyCsvHeader)) {
        throw Error(source + ":1: not a votrack frame file (expected the header " + kCsvHeader + ")");
    }
    // Each older header lacks one column more: the middle one has cpuMs but no stopReason, the
    // oldest neither.
    const bool cpuColumn = lines[0] != kWallOnlyCsvHeader;
    const bool reasonColumn = lines[0] == kCsvHeader;
    // Rows are matched to boxes by position, so a differing count would give frames the wrong
    // data; it is refused before a record is changed.
    if (lines.size() - 1 != records.size()) {
        throw Error(source + ": " + std::to_string(lines.size() - 1) + " rows for " + std::to_string(records.size()) +
                    " boxes");
    }
    for (size_t i = 1; i < lines.size(); ++i) {
        if (!ParseRow(Split(lines[i], ','), cpuColumn, reasonColumn, records[i - 1])) {
            throw Error(source + ":" + std::to_string(i + 1) + ": malformed row '" + lines[i] + "'");
        }
    }
}

void WriteRunFiles(const std::string &trackerDir, const std::string &run, const std::vector<FrameRecord> &records)
{
    // A run is named by its sequence's path below the set's folder: its files sit as deep.
    const fs::path parent = (fs::path(trackerDir) / run).parent_path();
    std::error_code ec;
    // Folders that exist already are no error, so runs can share a parent.
    fs::create_directories(parent, ec);
    if (ec) {
        throw Error(parent.string() + ": cannot create the folder (" + ec.message() + ")");
    }
    // The suffix is appended to the name, not set as an extension, so a run called "a.b" gives
    // "a.b.txt" and keeps its ".b".
    WriteText(fs::path(trackerDir) / (run + ".txt"), FormatBoxes(records));
    WriteText(fs::path(trackerDir) / (run + ".csv"), FormatFrameCsv(records));
}

bool RunFilesExist(const std::string &trackerDir, const std::string &run)
{
    std::error_code ec;
    // Only the box file is looked for. With the error code a path that cannot be examined gives
    // false instead of an exception.
    return fs::is_regular_file(fs::path(trackerDir) / (run + ".txt"), ec);
}

std::vector<FrameRecord> ReadRunFiles(const std::string &trackerDir, const std::string &run, int firstFrame)
{
    const std::string boxPath = (fs::path(trackerDir) / (run + ".txt")).string();
    const std::vector<ResultBox> boxes = ParseBoxes(ReadTextFile(boxPath, "results"), boxPath);
    const fs::path csvPath = fs::path(trackerDir) / (run + ".csv");
    std::error_code ec;
    const bool withCsv = fs::is_regular_file(csvPath, ec);
    std::vector<FrameRecord> records(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
        // These are the values for boxes alone: a box stands for the tracker reporting the target,
        // and the first frame is the start. When there is a CSV, its rows replace frame, tracking
        // and event.
        records[i].frame = firstFrame + static_cast<int>(i);
        records[i].hasBox = boxes[i].hasBox;
        records[i].box = boxes[i].box;
        records[i].tracking = boxes[i].hasBox;
        records[i].selfReport = withCsv;
        records[i].event = i == 0 ? FrameEvent::Start : FrameEvent::Tracked;
    }
    if (withCsv) {
        ParseFrameCsv(ReadTextFile(csvPath.string(), "frame file"), csvPath.string(), records);
    }
    return records;
}

} // namespace votrack
