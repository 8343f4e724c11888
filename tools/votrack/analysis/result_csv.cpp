/*
 * Builds the replay CSV as text, without touching a file. CsvHeader names the columns and CsvRow
 * fills them for one frame, in the same order, so a column added to one must be added at the same
 * place in the other. Both need the same groundTruth value. The object list and the stop reason
 * vary in length and are each packed into one field without commas.
 */
#include "analysis/result_csv.h"

#include "media/annotate.h"

#include <algorithm>
#include <cstdio>

namespace votrack {
namespace {

// What the host handed over: odInfoValid, objectNum, and every object as
// "x y w h label score" separated by ";" (one field, no commas), "-" for none.
std::string DetectionColumns(const HostInputs &inputs)
{
    char buffer[96];
    const size_t count = std::min(inputs.objects.size(), static_cast<size_t>(TK_MAX_OBJECT_NUM));
    // objectNum is the host's own number when it gave one, and may differ from the objects listed:
    // a host value of 5 with two objects writes 5 and then two entries. Without it the capped
    // count is written.
    std::snprintf(buffer, sizeof(buffer), ",%d,%d,", inputs.odInfoValid,
                  inputs.objectNum ? *inputs.objectNum : static_cast<int>(count));
    std::string columns = buffer;
    for (size_t i = 0; i < count; ++i) {
        const TKObject &o = inputs.objects[i];
        // Blanks within an object and semicolons between objects keep the list one field, as in
        // "10 20 30 40 1 0.900;50 60 30 40 2 0.800".
        std::snprintf(buffer, sizeof(buffer), "%s%d %d %d %d %d %.3f", i == 0 ? "" : ";", o.rect.x, o.rect.y,
                      o.rect.width, o.rect.height, o.label, static_cast<double>(o.score));
        columns += buffer;
    }
    // The dash keeps an empty list visible as a field.
    return count == 0 ? columns + "-" : columns;
}

} // namespace

std::string CsvText(std::string text)
{
    // "lost, score\nlow" becomes "lost; score low": a comma would shift the later columns and a
    // line break would split the row.
    std::replace(text.begin(), text.end(), ',', ';');
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

std::string CsvHeader(bool groundTruth)
{
    std::string header = "frame,ret,x,y,width,height,trackingType,mode,label,confidence,predictNum";
    // Four columns for each prediction slot, whatever predictNum says; CsvRow loops over the same
    // constant, so unused slots are written too.
    for (int i = 0; i < TK_PREDICT_NUM; ++i) {
        std::string p = "predict" + std::to_string(i) + "_";
        header += "," + p + "x," + p + "y," + p + "width," + p + "height";
    }
    header += ",trackingValid,modelRunState,imageWidth,imageHeight,trackCnt,nearBorder,lowConfidence";
    header += ",process_ms,touchId,touchTrackingOn,zoomRatio,szRoiConfidence";
    header += ",odInfoValid,objectNum,objects,stopReason";
    header += groundTruth ? ",iou,centreError\n" : "\n";
    return header;
}

std::string CsvRow(int frameNumber, int ret, const TKParamOut &out, const HostInputs &inputs, double milliseconds,
                   const CsvExtras &extras, bool groundTruth)
{
    char buffer[512];
    std::string row;
    // The row is built in pieces through one buffer, each appended before the next overwrites it.
    std::snprintf(buffer, sizeof(buffer), "%d,%d,%d,%d,%d,%d,%d,%s,%d,%.6f,%d", frameNumber, ret, out.rect.x,
                  out.rect.y, out.rect.width, out.rect.height, out.trackingType, ModeName(out.trackingType).c_str(),
                  out.label, out.confidence, out.predictNum);
    row += buffer;
    for (int i = 0; i < TK_PREDICT_NUM; ++i) {
        const TKRect &r = out.predictRects[i];
        std::snprintf(buffer, sizeof(buffer), ",%d,%d,%d,%d", r.x, r.y, r.width, r.height);
        row += buffer;
    }
    std::snprintf(buffer, sizeof(buffer), ",%d,%d,%d,%d,%d,%u,%u,%.3f,%d,%d,%g,%g", out.trackingValid,
                  out.modelRunState, out.imageWidth, out.imageHeight, out.trackCnt,
                  static_cast<unsigned>(out.nearBorder), static_cast<unsigned>(out.lowConfidence), milliseconds,
                  inputs.touchId, inputs.touchTrackingOn, static_cast<double>(inputs.zoomRatio),
                  static_cast<double>(inputs.szRoiConfidence));
    row += buffer;
    row += DetectionColumns(inputs) + "," + (extras.stopReason.empty() ? "-" : CsvText(extras.stopReason));
    if (groundTruth) {
        if (extras.scored) {
            std::snprintf(buffer, sizeof(buffer), ",%.4f,%.2f", extras.iou, extras.centreError);
            row += buffer;
        } else {
            // An unscored frame still fills both columns, so rows stay as long as the header.
            row += ",-,-";
        }
    }
    return row + "\n";
}

} // namespace votrack
