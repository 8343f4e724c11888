#include "replay/replay.h"

#include "common/progress.h"
#include "host/accelerator.h"
#include "host/host_session.h"
#include "media/frame_source.h"
#include "replay/replay_closing.h"
#include "replay/replay_plan.h"
#include "replay/replay_sinks.h"
#include "replay/replay_step.h"

#include <memory>

namespace votrack {

void RunReplay(const ReplayOptions &options)
{
    // Everything that can be checked before writing is checked first.
    FrameSource source(options.input);
    const ReplayPlan plan =
        PlanReplay(options, source.Size(), source.CountHint(), source.ExactCount() ? source.CountHint() : 0);
    ReplaySinks sinks(options, plan, source.Fps());
    Progress progress("replay", plan.total, options.progress && Progress::StderrIsTerminal());

    HostSession session(options.deviceDir, options.switches, static_cast<int>(source.Fps() + 0.5), true);
    std::shared_ptr<SoftAiv::SoftAivContext> accelerator;
    if (options.accelerator) {
        accelerator = MakeAccelerator(plan.evenSize.width, plan.evenSize.height);
        TKAivBuffer buffers[TK_AIV_BUFFER_NUM];
        accelerator->CopyBuffersTo(buffers);
        session.UseAccelerator(accelerator, buffers);
    }
    sinks.Log().Add(0, session.TakeLines());
    ReplayStep step(options, plan, session, sinks, source.Fps());
    cv::Mat frame;
    int frameNumber = 0;
    while (source.Next(frame, frameNumber)) {
        if (frameNumber < options.firstFrame) {
            continue;
        }
        if (plan.lastFrame > 0 && frameNumber > plan.lastFrame) {
            break;
        }
        step.Frame(frameNumber, frame);
        progress.Update(static_cast<int>(step.Records().size()));
    }
    progress.Finish();
    CloseReplay(options, plan, step, sinks, frameNumber, accelerator.get());
}

} // namespace votrack
