/*
 * Checks the two files kept for each run: a text file with one box a line and a CSV file with the
 * other figures of each frame. Records are written and read back to show that nothing is lost
 * between them, and hand-written files stand for older or foreign formats that must still read.
 * Malformed files must end in an Error that says where the fault is. Each test works in a
 * temporary folder named after the process, so test processes running at once do not meet.
 */
#include "analysis/result_files.h"

#include "common/error.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace votrack {
namespace {

// Frame 1 is the start and is not timed; any other number gives a timed, tracked frame, so a run
// that begins at 5 has no start event here.
FrameRecord Tracked(int frame, Box box, double ms)
{
    FrameRecord r;
    r.frame = frame;
    r.hasBox = true;
    r.box = box;
    r.ms = ms;
    r.timed = frame > 1;
    r.tracking = true;
    r.event = frame == 1 ? FrameEvent::Start : FrameEvent::Tracked;
    return r;
}

TEST(ResultFiles, BoxesAreOneBasedAndALostFrameIsZeros)
{
    FrameRecord lost;
    lost.frame = 3;
    std::vector<FrameRecord> records{Tracked(1, Box{40, 40, 24, 24}, 0.5), Tracked(2, Box{42.25, 0, 24.5, 10}, 1.0),
                                     lost};
    // Only x and y move by one: 42.25 becomes 43.25 while the width stays 24.5. The record without
    // a box gives plain zeros, not zeros moved to 1.
    EXPECT_EQ(FormatBoxes(records), "41,41,24,24\n43.25,1,24.5,10\n0,0,0,0\n");
}

TEST(ResultFiles, WriteThenReadGivesTheSameRecords)
{
    const fs::path dir = fs::temp_directory_path() / ("votrack-results-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::vector<FrameRecord> written;
    // A record without library figures comes first, to show that the reader tells the two kinds
    // apart.
    written.push_back(Tracked(5, Box{10, 20, 30, 40}, 0.25));
    FrameRecord library = Tracked(6, Box{11.5, 20, 30, 41}, 1.5);
    library.library = true;
    library.mode = 4;
    library.confidence = 0.8125;
    library.nearBorder = 1;
    written.push_back(library);
    FrameRecord ended = library;
    ended.frame = 7;
    ended.hasBox = ended.tracking = false;
    // The comma inside the reason would split the CSV field if it were written as it stands.
    ended.stopReason = "late-confidence: conf=0.2 <= 0.236, trackCnt=40 >= 30";
    written.push_back(ended);
    // A failure has times but no box, whereas the skipped frame below has neither.
    FrameRecord failure;
    failure.frame = 8;
    failure.event = FrameEvent::Failure;
    failure.timed = true;
    failure.ms = 2.0;
    failure.cpuMs = 1.25;
    written.push_back(failure);
    FrameRecord skipped;
    skipped.frame = 9;
    skipped.event = FrameEvent::Skipped;
    written.push_back(skipped);
    WriteRunFiles(dir.string(), "seq_01", written);

    ASSERT_TRUE(RunFilesExist(dir.string(), "seq_01"));
    // The last argument is the number of the first frame, 5 here, because the lines of the box
    // file carry no frame numbers.
    const std::vector<FrameRecord> read = ReadRunFiles(dir.string(), "seq_01", 5);
    ASSERT_EQ(read.size(), written.size());
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i].frame, written[i].frame);
        EXPECT_EQ(read[i].hasBox, written[i].hasBox);
        // The ended record still holds the box copied from the library record, but the file has
        // zeros for it, so boxes are compared only where one was reported.
        if (written[i].hasBox) {
            EXPECT_DOUBLE_EQ(read[i].box.x, written[i].box.x);
            EXPECT_DOUBLE_EQ(read[i].box.y, written[i].box.y);
            EXPECT_DOUBLE_EQ(read[i].box.width, written[i].box.width);
            EXPECT_DOUBLE_EQ(read[i].box.height, written[i].box.height);
        }
        EXPECT_DOUBLE_EQ(read[i].ms, written[i].ms);
        EXPECT_DOUBLE_EQ(read[i].cpuMs, written[i].cpuMs);
        EXPECT_EQ(read[i].timed, written[i].timed);
        EXPECT_EQ(read[i].tracking, written[i].tracking);
        EXPECT_EQ(read[i].event, written[i].event);
        EXPECT_EQ(read[i].library, written[i].library);
        EXPECT_EQ(read[i].mode, written[i].mode);
        EXPECT_DOUBLE_EQ(read[i].confidence, written[i].confidence);
        EXPECT_EQ(read[i].nearBorder, written[i].nearBorder);
    }
    // The rule's reason is one field: its commas become semicolons.
    EXPECT_EQ(read[2].stopReason, "late-confidence: conf=0.2 <= 0.236; trackCnt=40 >= 30");
    EXPECT_EQ(read[1].stopReason, "");
    fs::remove_all(dir);
}

// Results of another toolkit: boxes only, tabs or commas, no frame file.
TEST(ResultFiles, BoxesAloneReadAsTrackedFromTheFirstFrame)
{
    const fs::path dir = fs::temp_directory_path() / ("votrack-foreign-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // The unnamed stream is destroyed at the end of the statement, which closes the file before it
    // is read.
    std::ofstream(dir / "seq.txt") << "1\t2\t3\t4\n0\t0\t0\t0\n5,6,7,8\n";
    const std::vector<FrameRecord> read = ReadRunFiles(dir.string(), "seq", 1);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_TRUE(read[0].hasBox && read[0].tracking);
    EXPECT_DOUBLE_EQ(read[0].box.x, 0.0);
    // A line of zeros means that nothing was reported, so the frame counts neither as having a box
    // nor as tracking.
    EXPECT_FALSE(read[1].hasBox || read[1].tracking);
    EXPECT_EQ(read[2].frame, 3);
    // Without a frame file there are no times to read, so even a frame after the first is untimed.
    EXPECT_FALSE(read[2].timed);
    fs::remove_all(dir);
}

// Frame files of a votrack that did not yet write the rule that ended tracking.
TEST(ResultFiles, FrameFilesWithoutTheStopReasonStillRead)
{
    const fs::path dir = fs::temp_directory_path() / ("votrack-noreason-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "r.txt") << "1,2,3,4\n0,0,0,0\n";
    std::ofstream(dir / "r.csv")
        << "frame,ms,cpuMs,timed,tracking,event,mode,modeName,confidence,nearBorder,lowConfidence\n"
           "1,0.5,0.4,0,1,start,4,touch,1.000000,0,0\n2,0.5,0.25,1,0,track,0,none,0.000000,0,0\n";
    const std::vector<FrameRecord> read = ReadRunFiles(dir.string(), "r", 1);
    ASSERT_EQ(read.size(), 2u);
    // The mode columns are filled in this row, which marks the record as the library's; a tracker
    // without such figures leaves them empty.
    EXPECT_TRUE(read[0].library);
    EXPECT_EQ(read[1].stopReason, "");
    EXPECT_DOUBLE_EQ(read[1].cpuMs, 0.25);
    EXPECT_FALSE(read[1].tracking);
    fs::remove_all(dir);
}

TEST(ResultFiles, MalformedFilesNameTheLine)
{
    const struct {
        const char *name;
        std::string boxes;
        std::string csv;
        std::string message;
    } cases[] = {
        {"three numbers", "1,2,3,4\n1,2,3\n", "", "r.txt:2:"},
        {"a word", "1,2,x,4\n", "", "r.txt:1:"},
        {"another header", "1,2,3,4\n", "frame,ms\n1,0\n", "r.csv:1:"},
        {"rows and boxes disagree", "1,2,3,4\n",
         "frame,ms,timed,tracking,event,mode,modeName,confidence,nearBorder,lowConfidence\n", "0 rows for 1 boxes"},
        {"unknown event", "1,2,3,4\n",
         "frame,ms,timed,tracking,event,mode,modeName,confidence,nearBorder,lowConfidence\n1,0.5,0,1,jump,,,,,\n",
         "r.csv:2:"},
        {"no CPU time under its header", "1,2,3,4\n",
         "frame,ms,cpuMs,timed,tracking,event,mode,modeName,confidence,nearBorder,lowConfidence\n1,0.5,0,1,start,,,,,"
         "\n",
         "r.csv:2:"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = fs::temp_directory_path() / ("votrack-bad-" + std::to_string(getpid()));
        fs::create_directories(dir);
        std::ofstream(dir / "r.txt") << c.boxes;
        // A missing frame file is valid and an empty one is another input, so the cases about
        // boxes alone write none.
        if (!c.csv.empty()) {
            std::ofstream(dir / "r.csv") << c.csv;
        }
        try {
            ReadRunFiles(dir.string(), "r", 1);
            ADD_FAILURE() << "no error";
        } catch (const Error &e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        // All cases share one folder name, so a frame file left behind would be read by the next
        // case.
        fs::remove_all(dir);
    }
}

// A frame file of a votrack that timed by the wall clock only still reads;
// its calls have no CPU time.
TEST(ResultFiles, WallClockOnlyFilesReadWithoutCpuTimes)
{
    const fs::path dir = fs::temp_directory_path() / ("votrack-wall-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "r.txt") << "1,2,3,4\n1,2,3,4\n";
    std::ofstream(dir / "r.csv") << "frame,ms,timed,tracking,event,mode,modeName,confidence,nearBorder,lowConfidence\n"
                                    "1,0.5,0,1,start,,,,,\n2,0.75,1,1,track,4,touch,0.5,0,0\n";
    const std::vector<FrameRecord> read = ReadRunFiles(dir.string(), "r", 1);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_DOUBLE_EQ(read[1].ms, 0.75);
    // A negative value marks a CPU time that was not measured, which 0 could not do, being a
    // possible time.
    EXPECT_LT(read[1].cpuMs, 0.0);
    EXPECT_TRUE(read[1].library && read[1].timed);
    fs::remove_all(dir);
}

} // namespace
} // namespace votrack
